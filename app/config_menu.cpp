#include "app/config_menu.h"

#include <string>
#include <vector>

#include "core/config.h"
#include "core/context.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

std::string PrinterName(const std::string& code) {
  if (code == "EP") return "Epson";
  if (code == "HP") return "HP";
  if (code == "IB") return "IBM";
  return "";
}

}  // namespace

void ConfigMenu(Context& ctx) {
  int current = 1;
  bool changed = false;
  for (;;) {
    ConfigRecord& c = ctx.config;
    std::vector<std::string> items = {
        "Instrument Type: " + std::to_string(c.InstrumentType) + "-X",
        std::string("Serial Port #:   COM") + c.PortDigit,
        "Printer Type:    " + PrinterName(c.PrinterCode()),
        "Double Check High Readings: " + YesNoText(c.DoubleCheck),
        "Previous Menu",
    };
    if (c.InstrumentType < 0) items[0] = "Instrument Type:" + std::to_string(c.InstrumentType) + "-X";
    int column = 0;
    int choice = MenuSelect(ctx, column, 10, "Configuration Menu", items, current);
    switch (choice) {
      case 1: c.InstrumentType = c.InstrumentType == 548 ? 726 : 548; break;
      case 2: c.PortDigit = c.PortDigit == '1' ? '2' : '1'; break;
      case 3: {
        std::string code = c.PrinterCode();
        std::string next = code == "EP" ? "HP" : code == "HP" ? "IB" : "EP";
        c.PrinterType = {next[0], next[1]};
        break;
      }
      case 4: c.DoubleCheck = static_cast<std::int16_t>(~c.DoubleCheck); break;
      default:
        if (changed) {
          ShowMessage(ctx, "Saving Configuration Data");
          SaveConfig(ctx);
        }
        return;
    }
    changed = true;
  }
}

}  // namespace vtx
