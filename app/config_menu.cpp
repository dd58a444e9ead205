#include "app/config_menu.h"

#include <string>
#include <vector>

#include "core/config.h"
#include "core/context.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

std::string PrinterName(PrinterKind kind) {
  switch (kind) {
    case PrinterKind::Epson: return "Epson";
    case PrinterKind::LaserJet: return "HP";
    case PrinterKind::Ibm: return "IBM";
    case PrinterKind::Unknown: break;
  }
  return "";
}

// The type number as a printed number: the sign place, then the digits.
std::string InstrumentTypeText(const ConfigRecord& c) {
  const int type = c.InstrumentTypeNumber();
  const std::string digits = std::to_string(type);
  return "Instrument Type:" + (type < 0 ? digits : " " + digits) + "-X";
}

void ToggleInstrumentType(ConfigRecord& c) {
  c.Instrument = c.Instrument == InstrumentModel::Ppm548 ? InstrumentModel::MgM3_726 : InstrumentModel::Ppm548;
}
void TogglePort(ConfigRecord& c) { c.PortDigit = c.PortDigit == '1' ? '2' : '1'; }
// Epson, HP, IBM and round again; a code the program does not know goes to Epson.
void NextPrinter(ConfigRecord& c) {
  c.Printer = c.Printer == PrinterKind::Epson      ? PrinterKind::LaserJet
              : c.Printer == PrinterKind::LaserJet ? PrinterKind::Ibm
                                                   : PrinterKind::Epson;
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
    {[](const ConfigRecord& c) { return "Printer Type:    " + PrinterName(c.Printer); }, NextPrinter},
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
    Column column(0);
    const int choice = MenuSelect(ctx, column, Row(10), "Configuration Menu", labels, current);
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
