#include "logger/logger_menu.h"
namespace vtx {
void LoggerMenu(Context&) {}
}  // namespace vtx
