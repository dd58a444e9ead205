/*
 * Shows the logger menu again after each download or programming session, until another choice
 * leaves it.
 */
#include "logger/logger_menu.h"

#include <string>
#include <vector>

#include "logger/download_logger.h"
#include "logger/program_logger.h"
#include "ui/toolkit.h"

namespace vtx {

void LoggerMenu(Context& ctx) {
  const std::vector<std::string> items = {"Download from Logger", "Program Data Logger", "Previous Menu"};
  for (;;) {
    Column column(0);
    int current = 1;
    switch (MenuSelect(ctx, column, Row(10), "Data Logger Menu", items, current)) {
      case 1: DownloadLogger(ctx); break;
      case 2: ProgramLogger(ctx); break;
      // "Previous Menu" is item 3; a result other than 1 or 2 ends the loop.
      default: return;
    }
  }
}

}  // namespace vtx
