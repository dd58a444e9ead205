#include "ui/sound.h"
