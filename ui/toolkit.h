// The screen toolkit every screen is built from, in one include: the named
// colours and the current ones, boxes, the message and alert lines, menus,
// the field editor, the clock waits and the warning beep, and the texts of
// fixed-width fields. A screen uses most of them together; each has its own
// header for the code that needs only one.
#pragma once

#include "ui/boxes.h"
#include "core/clock.h"
#include "ui/colors.h"
#include "ui/current_colors.h"
#include "ui/field.h"
#include "ui/menu.h"
#include "ui/message_lines.h"
#include "ui/sound.h"
#include "util/field_text.h"
