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

// The type number as a printed number: the sign place, then the digits.
std::string InstrumentTypeText(const ConfigRecord& c) {
  const std::string digits = std::to_string(c.InstrumentType);
  return "Instrument Type:" + (c.InstrumentType < 0 ? digits : " " + digits) + "-X";
}

void ToggleInstrumentType(ConfigRecord& c) { c.InstrumentType = c.InstrumentType == 548 ? 726 : 548; }
void TogglePort(ConfigRecord& c) { c.PortDigit = c.PortDigit == '1' ? '2' : '1'; }
void NextPrinter(ConfigRecord& c) {
  const std::string code = c.PrinterCode();
  const std::string next = code == "EP" ? "HP" : code == "HP" ? "IB" : "EP";
  c.PrinterType = {next[0], next[1]};
}
void ToggleDoubleCheck(ConfigRecord& c) { c.DoubleCheck = static_cast<std::int16_t>(~c.DoubleCheck); }

// Each item shows one setting and changes it when chosen; the last leaves.
struct ConfigItem {
  std::string (*Label)(const ConfigRecord& c);
  void (*Change)(ConfigRecord& c);
};

constexpr ConfigItem kItems[] = {
    {InstrumentTypeText, ToggleInstrumentType},
    {[](const ConfigRecord& c) { return std::string("Serial Port #:   COM") + c.PortDigit; }, TogglePort},
    {[](const ConfigRecord& c) { return "Printer Type:    " + PrinterName(c.PrinterCode()); }, NextPrinter},
    {[](const ConfigRecord& c) { return "Double Check High Readings: " + YesNoText(c.DoubleCheck); },
     ToggleDoubleCheck},
    {[](const ConfigRecord&) { return std::string("Previous Menu"); }, nullptr},
};

}  // namespace

void ConfigMenu(Context& ctx) {
  ConfigRecord& c = ctx.config;
  int current = 1;
  bool changed = false;
  for (;;) {
    std::vector<std::string> labels;
    for (const ConfigItem& item : kItems) labels.push_back(item.Label(c));
    int column = 0;
    const int choice = MenuSelect(ctx, column, 10, "Configuration Menu", labels, current);
    // ESC acts like the last item.
    const ConfigItem& item = kItems[choice >= 1 ? choice - 1 : std::size(kItems) - 1];
    if (!item.Change) break;
    item.Change(c);  // at once, in memory
    changed = true;
  }
  if (changed) {
    ShowMessage(ctx, "Saving Configuration Data");
    SaveConfig(ctx);
  }
}

}  // namespace vtx
