#include "print/print_graph.h"

#include <string>

#include "core/context.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

enum class Dialect { Epson, Ibm, LaserJet };

struct Sequences {
  std::string Start, End;
};

Sequences SequencesOf(Dialect d) {
  using namespace std::string_literals;
  switch (d) {
    case Dialect::Epson:
      return {
          "\x1b"
          "A\x08"s,
          "\x1b"
          "A\x0c\x0c"s};
    case Dialect::Ibm:
      return {
          "\x1bm\x00\x1b"
          "A\x08\x1b"
          "2"s,
          "\x1b"
          "A\x0c\x1b"
          "2\x0c"s};
    case Dialect::LaserJet: break;
  }
  return {
      "\x1b"
      "E\x1b*p0x150Y\x1b*t75R\x1b*r1A"s,
      "\x1b*rB\x1b"
      "E\x0c"s};
}

// The screen memory a printout reads: its size in bytes across and pixel
// rows, and how often a dot-matrix band sends each row.
struct Screen {
  int BytesPerRow, Rows, Repeat;
  bool EscBetweenRasterRows;  // EGA/VGA LaserJet printing can be halted
};

bool ScreenOf(GraphicsCard card, Screen& s) {
  switch (card) {
    case GraphicsCard::Cga: s = {80, 200, 4, false}; return true;
    case GraphicsCard::Hgc: s = {90, 348, 2, false}; return true;
    case GraphicsCard::Ega:
    case GraphicsCard::Vga: s = {80, 350, 2, true}; return true;
    case GraphicsCard::None: break;
  }
  return false;
}

bool Lit(const Graphics& g, int px, int y) { return g.Point(px, y) != 0; }

// The screen byte at byte column x of row y: eight pixels, the leftmost in
// bit 7, a bit set where the pixel is lit (on EGA/VGA: its colour is not 0).
std::uint8_t ScreenByte(const Graphics& g, int x, int y) {
  std::uint8_t b = 0;
  for (int i = 0; i < 8; ++i)
    if (Lit(g, 8 * x + i, y)) b |= static_cast<std::uint8_t>(0x80 >> i);
  return b;
}

void HaltMessage(Context& ctx) {
  ShowMessage(ctx, "Printing halted at user request");
  SleepOrKey(ctx, 2);
}

// One band per byte column, from the bottom row up; false when the
// printout was given up.
bool PrintBands(Context& ctx, const Screen& s) {
  const int columns = s.Rows * s.Repeat;
  const std::string bandHeader{'\x1b', 'L', static_cast<char>(columns % 256), static_cast<char>(columns / 256)};
  for (int x = 0; x < s.BytesPerRow; ++x) {
    if (!PrinterSendText(ctx, bandHeader)) return false;
    for (int y = s.Rows - 1; y >= 0; --y) {
      const std::uint8_t b = ScreenByte(ctx.graphics, x, y);
      for (int k = 0; k < s.Repeat; ++k)
        if (!PrinterSendByte(ctx, b)) return false;
    }
    if (!PrinterSendText(ctx, "\n")) return false;
    if (EscPressed(ctx)) {
      HaltMessage(ctx);
      break;
    }
  }
  return true;
}

// One raster row per pixel column, its bytes packing the rows from the
// bottom up: CGA 4 rows of 2 dots a byte, the others 8 rows of 1 dot.
bool PrintRasterRows(Context& ctx, const Screen& s) {
  const bool doubled = s.Repeat == 4;
  const int rowsPerByte = doubled ? 4 : 8;
  const int bytes = (s.Rows + rowsPerByte - 1) / rowsPerByte;
  const std::string rowHeader = "\x1b*b" + std::to_string(bytes) + "W";
  for (int x = 0; x < s.BytesPerRow; ++x) {
    for (int bit = 7; bit >= 0; --bit) {
      const int px = 8 * x + (7 - bit);
      if (!PrinterSendText(ctx, rowHeader)) return false;
      for (int j = 0; j < bytes; ++j) {
        std::uint8_t b = 0;
        for (int k = 0; k < rowsPerByte; ++k) {
          const int y = s.Rows - 1 - (j * rowsPerByte + k);
          if (y < 0 || !Lit(ctx.graphics, px, y)) continue;
          b |= doubled ? static_cast<std::uint8_t>(0xC0 >> (2 * k)) : static_cast<std::uint8_t>(0x80 >> k);
        }
        if (!PrinterSendByte(ctx, b)) return false;
      }
    }
    if (s.EscBetweenRasterRows && EscPressed(ctx)) {
      HaltMessage(ctx);
      break;
    }
  }
  return true;
}

}  // namespace

void PrintGraph(Context& ctx) {
  if (!PrinterReady(ctx)) return;
  Dialect dialect = Dialect::Epson;  // each printer kind sets its own below
  switch (ctx.config.Printer) {
    case PrinterKind::Epson: dialect = Dialect::Epson; break;
    case PrinterKind::Ibm: dialect = Dialect::Ibm; break;
    case PrinterKind::LaserJet: dialect = Dialect::LaserJet; break;
    // A CONFIG.DAT with a printer code of no known printer: there are no
    // graph codes to send.
    case PrinterKind::Unknown: return;
  }
  const Sequences seq = SequencesOf(dialect);
  if (!PrinterSendText(ctx, seq.Start)) return;
  Screen screen;
  if (ScreenOf(ctx.GraphicsAdapter, screen)) {
    const bool sent = dialect == Dialect::LaserJet ? PrintRasterRows(ctx, screen) : PrintBands(ctx, screen);
    // Given up on a printer that takes nothing: no end sequence for it.
    if (!sent) return;
  }
  if (!PrinterSendText(ctx, seq.End)) return;
  FinishPrintout(ctx, PrintoutKind::Graph);
}

}  // namespace vtx
