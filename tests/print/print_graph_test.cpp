// Graph printing on the printer double. A decoder turns each stream back
// into pixels and compares them with the framebuffer they came from, for
// every adapter and printer type; the edge cases of the bands and raster
// rows, ESC, a time-out and the types that print nothing come after.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "print/print_graph.h"
#include "tests/operate/graph_text.h"
#include "tests/support/config_bytes.h"
#include "tests/support/world.h"
#include "ui/colors.h"

namespace vtx {
namespace {

using namespace test;
using namespace std::string_literals;

// What a printout is checked against: the graphics mode that a card is put in and the size of its
// picture in pixels.
struct Geometry {
  GraphicsMode Mode;
  int Width, Height;
};

// GraphicsCard::None falls to the default, so a world without an adapter still gets the EGA mode
// and a 640 by 350 picture to draw on.
Geometry GeometryOf(GraphicsCard card) {
  switch (card) {
    case GraphicsCard::Cga: return {GraphicsMode::Cga, 640, 200};
    case GraphicsCard::Hgc: return {GraphicsMode::Hercules, 720, 348};
    case GraphicsCard::Vga: return {GraphicsMode::Vga, 640, 350};
    default: return {GraphicsMode::Ega, 640, 350};
  }
}

// The names end up in test names, where gtest takes letters, digits and underscores, so they must
// stay free of spaces and punctuation.
const char* CardName(GraphicsCard c) {
  switch (c) {
    case GraphicsCard::Cga: return "Cga";
    case GraphicsCard::Hgc: return "Hgc";
    case GraphicsCard::Ega: return "Ega";
    case GraphicsCard::Vga: return "Vga";
    case GraphicsCard::None: break;
  }
  return "None";
}

// The literals here are split after \x1b because a hex escape takes in as many hex digits as
// follow: "\x1bA" would be read as a single escape. The same holds for E and 2 below.
const std::string kEpsonStart =
                      "\x1b"
                      "A\x08"s,
                  kEpsonEnd =
                      "\x1b"
                      "A\x0c\x0c"s;
// The s suffix matters here: the sequence holds a zero byte, and a std::string made from the plain
// literal would end in front of it.
const std::string kIbmStart =
                      "\x1bm\x00\x1b"
                      "A\x08\x1b"
                      "2"s,
                  kIbmEnd =
                      "\x1b"
                      "A\x0c\x1b"
                      "2\x0c"s;
const std::string kHpStart =
                      "\x1b"
                      "E\x1b*p0x150Y\x1b*t75R\x1b*r1A"s,
                  kHpEnd =
                      "\x1b*rB\x1b"
                      "E\x0c"s;

// A world on a graph screen of the adapter with the printer type set.
struct GraphWorld {
  // The filter that accepts every mode has to be in place before SetMode asks for one. The mode
  // comes from geometry, which the initializer list has filled by then.
  explicit GraphWorld(GraphicsCard card, const char* printerType = "EP") : geometry(GeometryOf(card)) {
    w.ctx.pump.SetRenderer({});
    w.ctx.GraphicsAdapter = card;
    w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
    w.ctx.graphics.SetMode(geometry.Mode);
    w.ctx.config = test::WithPrinterCode(w.ctx.config, printerType);
  }
  // A pattern with no symmetry to hide a turned or mirrored picture, in
  // several colours.
  void DrawPattern() {
    // The colours run from 1 to 3 and are never 0, so a pixel picked by the pattern is not drawn
    // in the background colour.
    for (int y = 0; y < geometry.Height; ++y)
      for (int x = 0; x < geometry.Width; ++x)
        if ((x * 7 + y * 13 + x * y) % 11 == 0) w.ctx.graphics.PSet(x, y, 1 + (x + y) % 3);
    w.ctx.graphics.Line(0, geometry.Height - 1, geometry.Width - 1, 0, 1);
  }
  // Any colour but 0 counts as a printed dot; the comparisons take no notice of which colour it
  // is.
  bool Lit(int x, int y) const { return w.ctx.graphics.Point(x, y) != 0; }
  World w;
  Geometry geometry;
};

// A printout taken apart: its start and end sequences and its bands or
// raster rows, each the data bytes after its header.
struct Decoded {
  // Stays false until the end sequence has been matched, so a decoding that gives up early cannot
  // pass for a good one.
  bool Ok = false;
  std::string Error;
  std::vector<std::string> Blocks;
};

// Walks the stream by the byte counts in the block headers instead of searching for the next
// escape, so data bytes that look like a command or a form feed do no harm. The walk ends when the
// whole rest of the stream equals the end sequence. On a malformed header it breaks off, and the
// check after the loop reports the byte it had reached.
Decoded Decode(const std::string& s, bool laser, const std::string& start, const std::string& end) {
  Decoded d;
  if (s.compare(0, start.size(), start) != 0) {
    d.Error = "no start sequence";
    return d;
  }
  std::size_t pos = start.size();
  while (pos < s.size() && s.compare(pos, std::string::npos, end) != 0) {
    std::size_t n = 0;
    if (laser) {
      if (s.compare(pos, 3, "\x1b*b") != 0) break;
      std::size_t w = s.find('W', pos);
      if (w == std::string::npos) break;
      // The count is the decimal text between the three header bytes and the W: in ESC *b50W the W
      // is at pos + 5, so two characters are taken and n is 50.
      n = std::stoul(s.substr(pos + 3, w - pos - 3));
      pos = w + 1;
    } else {
      if (s.compare(pos, 2, "\x1bL") != 0 || pos + 4 > s.size()) break;
      // The count is sent low byte first: 0x20 0x03 is 32 + 3 * 256 = 800. The casts keep a byte
      // such as 0xbc from turning negative where char is signed.
      n = static_cast<std::uint8_t>(s[pos + 2]) + 256 * static_cast<std::uint8_t>(s[pos + 3]);
      pos += 4;
    }
    if (pos + n > s.size()) break;
    d.Blocks.push_back(s.substr(pos, n));
    pos += n;
    if (!laser) {
      // The line feed is not part of the band's byte count, so it is checked and skipped
      // separately. A raster row has none.
      if (pos >= s.size() || s[pos] != '\n') {
        d.Error = "band without its line feed";
        return d;
      }
      ++pos;
    }
  }
  if (s.compare(pos, std::string::npos, end) != 0) {
    d.Error = "stream does not end with the end sequence at byte " + std::to_string(pos);
    return d;
  }
  d.Ok = true;
  return d;
}

// The pixel a dot-matrix band column bit stands for: band x, column c
// (each row sent `repeat` times, from the bottom row up), pin bit i.
bool BandsMatchScreen(const GraphWorld& g, const Decoded& d, int repeat, std::string& why) {
  const int H = g.geometry.Height;
  // A band is eight pixels wide, so there must be 80 bands for a width of 640 and 90 for the 720
  // of Hercules.
  if (static_cast<int>(d.Blocks.size()) != g.geometry.Width / 8) {
    why = "bands: " + std::to_string(d.Blocks.size());
    return false;
  }
  for (int x = 0; x < static_cast<int>(d.Blocks.size()); ++x) {
    const std::string& band = d.Blocks[x];
    if (static_cast<int>(band.size()) != H * repeat) {
      why = "band " + std::to_string(x) + " has " + std::to_string(band.size()) + " columns";
      return false;
    }
    for (int c = 0; c < H * repeat; ++c) {
      // Integer division maps the repeated columns to one row. On CGA, with repeat 4, columns 0 to
      // 3 give row 199 and columns 796 to 799 give row 0.
      const int y = H - 1 - c / repeat;
      const auto b = static_cast<std::uint8_t>(band[c]);
      for (int i = 0; i < 8; ++i) {
        // Pin 0 is the top bit and the leftmost pixel of the band, so pixel x = 1 shows up as 0x40
        // in band 0.
        if (((b >> (7 - i)) & 1) != g.Lit(8 * x + i, y)) {
          why = "band " + std::to_string(x) + " column " + std::to_string(c) + " pin " + std::to_string(i);
          return false;
        }
      }
    }
  }
  return true;
}

// The laser picture is turned on its side: a raster row holds one pixel column of the screen, from
// the bottom row up. When doubled, a pixel takes two neighbouring bits, so 50 bytes of 4 pixels
// hold the 200 CGA rows. Otherwise 44 bytes of 8 give 352 dots, a few more than the 348 or 350
// rows, and the surplus must be blank.
bool RasterMatchesScreen(const GraphWorld& g, const Decoded& d, bool doubled, std::string& why) {
  const int H = g.geometry.Height;
  const int perByte = doubled ? 4 : 8;
  const int bytes = doubled ? 50 : 44;
  if (static_cast<int>(d.Blocks.size()) != g.geometry.Width) {
    why = "raster rows: " + std::to_string(d.Blocks.size());
    return false;
  }
  for (int px = 0; px < g.geometry.Width; ++px) {
    const std::string& row = d.Blocks[px];
    if (static_cast<int>(row.size()) != bytes) {
      why = "raster row length " + std::to_string(row.size());
      return false;
    }
    for (int j = 0; j < bytes; ++j) {
      const auto b = static_cast<std::uint8_t>(row[j]);
      for (int k = 0; k < perByte; ++k) {
        // Goes negative in the padding of the last byte: with 350 rows, byte 43 dot 7 gives 349 -
        // 351 = -2.
        const int y = H - 1 - (j * perByte + k);
        // When doubled, dot k sits in bits 7 - 2k and 6 - 2k, so dot 0 is bits 7 and 6 and dot 3
        // is bits 1 and 0. Both must agree with the pixel.
        const int hi = doubled ? (b >> (7 - 2 * k)) & 1 : (b >> (7 - k)) & 1;
        const int lo = doubled ? (b >> (6 - 2 * k)) & 1 : hi;
        // The row test comes first so that Lit is not asked for a row below 0; padding dots are
        // then expected to be 0.
        const int want = y >= 0 && g.Lit(px, y);
        if (hi != want || lo != want) {
          why = "raster row " + std::to_string(px) + " byte " + std::to_string(j) + " dot " + std::to_string(k);
          return false;
        }
      }
    }
  }
  return true;
}

struct StreamCase {
  GraphicsCard Card;
  const char* Printer;
};

// gtest finds this by argument-dependent lookup and uses it to show the parameter in its messages,
// so it must stay in the namespace of StreamCase.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << CardName(c.Card) << "/" << c.Printer; }

class PrintGraphStream : public ::testing::TestWithParam<StreamCase> {};

// The screen is read after PrintGraph has returned, so the match also depends on the printing
// leaving the picture as it was drawn.
TEST_P(PrintGraphStream, DecodesBackToTheScreen) {
  const StreamCase& c = GetParam();
  GraphWorld g(c.Card, c.Printer);
  g.DrawPattern();
  PrintGraph(g.w.ctx);
  // Copied to a std::string so that the comparisons below look at the characters and not at the
  // pointers.
  const std::string code = c.Printer;
  const bool laser = code == "HP";
  const std::string& start = code == "EP" ? kEpsonStart : code == "IB" ? kIbmStart : kHpStart;
  const std::string& end = code == "EP" ? kEpsonEnd : code == "IB" ? kIbmEnd : kHpEnd;
  Decoded d = Decode(g.w.printer.Bytes(), laser, start, end);
  ASSERT_TRUE(d.Ok) << d.Error;
  std::string why;
  // CGA has the fewest rows and gets the larger scale: doubled dots on the laser and four columns
  // for each row on the dot-matrix types, against two for the other cards.
  if (laser) EXPECT_TRUE(RasterMatchesScreen(g, d, c.Card == GraphicsCard::Cga, why)) << why;
  else EXPECT_TRUE(BandsMatchScreen(g, d, c.Card == GraphicsCard::Cga ? 4 : 2, why)) << why;
  EXPECT_EQ(g.w.printer.Finished(), 1);
}

// The generator joins card and type into names such as CgaEP, which must be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(AllAdaptersAndTypes, PrintGraphStream,
                         ::testing::Values(StreamCase{GraphicsCard::Cga, "EP"}, StreamCase{GraphicsCard::Cga, "IB"},
                                           StreamCase{GraphicsCard::Cga, "HP"}, StreamCase{GraphicsCard::Hgc, "EP"},
                                           StreamCase{GraphicsCard::Hgc, "IB"}, StreamCase{GraphicsCard::Hgc, "HP"},
                                           StreamCase{GraphicsCard::Ega, "EP"}, StreamCase{GraphicsCard::Ega, "IB"},
                                           StreamCase{GraphicsCard::Ega, "HP"}, StreamCase{GraphicsCard::Vga, "EP"},
                                           StreamCase{GraphicsCard::Vga, "HP"}),
                         [](const auto& info) { return std::string(CardName(info.param.Card)) + info.param.Printer; });

TEST(PrintGraph, EpsonCgaIs80BandsOf800ColumnsFromTheBottomRowUp) {
  GraphWorld g(GraphicsCard::Cga, "EP");
  g.w.ctx.graphics.PSet(0, 199, 1);  // bottom row, leftmost pixel
  g.w.ctx.graphics.PSet(1, 198, 1);
  PrintGraph(g.w.ctx);
  const std::string& s = g.w.printer.Bytes();
  Decoded d = Decode(s, false, kEpsonStart, kEpsonEnd);
  ASSERT_TRUE(d.Ok) << d.Error;
  ASSERT_EQ(d.Blocks.size(), 80u);
  EXPECT_EQ(s.substr(kEpsonStart.size(), 4), "\x1bL\x20\x03");  // 800 columns
  for (const auto& band : d.Blocks) EXPECT_EQ(band.size(), 800u);
  // Row 199 fills the first four columns with pin 0, 0x80, and row 198 the next four with pin 1,
  // 0x40. A mirrored or upside-down picture would give other bytes.
  EXPECT_EQ(d.Blocks[0].substr(0, 8), "\x80\x80\x80\x80\x40\x40\x40\x40");
}

// Blank bands are not skipped or shortened: 350 rows sent twice make 700 columns, 0xbc 0x02 in the
// header, as 188 + 2 * 256 = 700.
TEST(PrintGraph, AllBlackEgaSendsOnlyZeroDataBytesAndEjectsThePage) {
  GraphWorld g(GraphicsCard::Ega, "EP");
  PrintGraph(g.w.ctx);
  Decoded d = Decode(g.w.printer.Bytes(), false, kEpsonStart, kEpsonEnd);
  ASSERT_TRUE(d.Ok) << d.Error;
  ASSERT_EQ(d.Blocks.size(), 80u);
  EXPECT_EQ(g.w.printer.Bytes().substr(kEpsonStart.size(), 4), "\x1bL\xbc\x02");  // 700 columns
  for (const auto& band : d.Blocks) EXPECT_EQ(band, std::string(700, '\0'));
  EXPECT_EQ(g.w.printer.Bytes().back(), '\f');
}

// The 200 rows at four to a byte make the 50 in the header. The bottom pixel is the first dot of
// the first raster row, and doubled it sets bits 7 and 6: 128 + 64 = 192.
TEST(PrintGraph, LaserJetCgaBottomRowPixelAtColumn0GivesFirstDataByte192) {
  GraphWorld g(GraphicsCard::Cga, "HP");
  g.w.ctx.graphics.PSet(0, 199, 1);
  PrintGraph(g.w.ctx);
  const std::string& s = g.w.printer.Bytes();
  const std::string header = "\x1b*b50W";
  ASSERT_EQ(s.compare(kHpStart.size(), header.size(), header), 0);
  EXPECT_EQ(static_cast<std::uint8_t>(s[kHpStart.size() + header.size()]), 192);
}

// Rows 347 and 340 share the first byte of the raster row of their pixel
// column: bit 7 and bit 0. The last byte holds rows 3 to 0 on top.
TEST(PrintGraph, LaserJetHerculesRasterRowBits) {
  GraphWorld g(GraphicsCard::Hgc, "HP");
  g.w.ctx.graphics.PSet(9, 347, 1);
  g.w.ctx.graphics.PSet(9, 340, 1);
  g.w.ctx.graphics.PSet(9, 0, 1);
  PrintGraph(g.w.ctx);
  Decoded d = Decode(g.w.printer.Bytes(), true, kHpStart, kHpEnd);
  ASSERT_TRUE(d.Ok) << d.Error;
  ASSERT_EQ(d.Blocks.size(), 720u);
  EXPECT_EQ(d.Blocks[9].size(), 44u);
  EXPECT_EQ(static_cast<std::uint8_t>(d.Blocks[9][0]), 0x81);
  EXPECT_EQ(static_cast<std::uint8_t>(d.Blocks[9][43]), 0x10);  // row 0 in the fourth bit, padding below
  // The neighbouring pixel column must stay blank, which shows that the dots went into raster row
  // 9 alone.
  EXPECT_EQ(d.Blocks[8], std::string(44, '\0'));
}

// ESC pressed while band 3 is being sent.
TEST(PrintGraph, EscStopsAnEpsonPrintoutAfterTheBandInHandAndStillEjects) {
  GraphWorld g(GraphicsCard::Cga, "EP");
  g.DrawPattern();
  // Two whole bands of 4 header bytes, 800 columns and a line feed come first; 100 more bytes land
  // well inside the third. The offer index can serve as a byte position because no byte is refused
  // here.
  const long band3 = static_cast<long>(kEpsonStart.size()) + 2 * (4 + 800 + 1) + 100;
  g.w.printer.OnOffer = [&](long index) {
    if (index == band3) g.w.host.PressEsc();
  };
  bool halted = false;
  // The message is looked for during the waits, since it need not be on the screen any more when
  // PrintGraph returns; once seen, the flag stays set.
  g.w.host.OnWait([&] {
    halted = halted || GraphText(g.w, 25, 1, 80).find("Printing halted at user request") != std::string::npos;
  });
  const double start = g.w.host.Elapsed();
  PrintGraph(g.w.ctx);
  Decoded d = Decode(g.w.printer.Bytes(), false, kEpsonStart, kEpsonEnd);
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_EQ(d.Blocks.size(), 3u);
  EXPECT_TRUE(halted);
  EXPECT_GE(g.w.host.Elapsed() - start, 2.0);  // the message stays its 2 seconds
}

struct LaserEscCase {
  GraphicsCard Card;
  std::size_t RasterRows;  // sent when ESC comes in the first byte column
};

void PrintTo(const LaserEscCase& c, std::ostream* os) { *os << CardName(c.Card); }

class PrintGraphLaserEsc : public ::testing::TestWithParam<LaserEscCase> {};

TEST_P(PrintGraphLaserEsc, EscStopsOnlyAnEgaOrVgaLaserJetPrintout) {
  GraphWorld g(GetParam().Card, "HP");
  g.DrawPattern();
  // Offer 100 falls in the second raster row: the start sequence takes 22 bytes and a row 50, or
  // 56 on CGA. EGA and VGA still finish the eight rows of that byte column before they stop, while
  // CGA and Hercules send the full width.
  g.w.printer.OnOffer = [&](long index) {
    if (index == 100) g.w.host.PressEsc();
  };
  PrintGraph(g.w.ctx);
  Decoded d = Decode(g.w.printer.Bytes(), true, kHpStart, kHpEnd);
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_EQ(d.Blocks.size(), GetParam().RasterRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintGraphLaserEsc,
                         ::testing::Values(LaserEscCase{GraphicsCard::Cga, 640}, LaserEscCase{GraphicsCard::Hgc, 720},
                                           LaserEscCase{GraphicsCard::Ega, 8}, LaserEscCase{GraphicsCard::Vga, 8}),
                         [](const auto& info) { return std::string(CardName(info.param.Card)); });

TEST(PrintGraph, AnotherPrinterTypeSendsNothingAndShowsNothing) {
  GraphWorld g(GraphicsCard::Cga, "XX");
  g.DrawPattern();
  // Read after the pattern is drawn, so that a later difference could come only from PrintGraph.
  const auto before = g.w.ctx.graphics.Version();
  PrintGraph(g.w.ctx);
  EXPECT_EQ(g.w.printer.Offers(), 0);
  EXPECT_EQ(g.w.printer.Finished(), 0);
  EXPECT_EQ(g.w.ctx.graphics.Version(), before);
  EXPECT_TRUE(g.w.host.Tones().empty());
}

TEST(PrintGraph, APrinterNotReadyGetsOnlyTheBeep) {
  GraphWorld g(GraphicsCard::Ega, "EP");
  g.w.printer.Deselected = true;
  const auto before = g.w.ctx.graphics.Version();
  PrintGraph(g.w.ctx);
  // The printer's state is found out before the start sequence, so not even one byte is offered.
  EXPECT_EQ(g.w.printer.Offers(), 0);
  EXPECT_FALSE(g.w.host.Tones().empty());
  EXPECT_EQ(g.w.ctx.graphics.Version(), before);
}

// The graphics object is in the EGA mode here, so it is the adapter setting of None that leaves
// out the bands. The page is still ejected by the end sequence.
TEST(PrintGraph, NoGraphicsAdapterSendsStartAndEndOnly) {
  GraphWorld g(GraphicsCard::None, "EP");
  PrintGraph(g.w.ctx);
  EXPECT_EQ(g.w.printer.Bytes(), kEpsonStart + kEpsonEnd);
}

// A byte refused with the time-out bit: the error beep, the same byte
// again, and the stream goes on whole.
TEST(PrintGraph, ATimeOutBeepsAndRetriesTheSameByte) {
  // An undisturbed run of the same picture gives the bytes and the number of offers to compare
  // with.
  GraphWorld clean(GraphicsCard::Cga, "EP");
  clean.DrawPattern();
  PrintGraph(clean.w.ctx);

  GraphWorld g(GraphicsCard::Cga, "EP");
  g.DrawPattern();
  g.w.printer.TimeOutAtByte = 5000;
  g.w.printer.TimeOutOffers = 3;
  PrintGraph(g.w.ctx);
  EXPECT_EQ(g.w.printer.Bytes(), clean.w.printer.Bytes());
  // A refused offer is counted too, so three refusals add exactly three offers, and no other byte
  // was sent twice.
  EXPECT_EQ(g.w.printer.Offers(), clean.w.printer.Offers() + 3);
  int beeps = 0;
  for (const auto& t : g.w.host.Tones())
    if (t.Freq == 500) ++beeps;
  EXPECT_EQ(beeps, 3 * 2);  // the error beep is two tones
}

// A printer that has gone away: ESC during the time-outs ends the
// printout; the end sequence is not sent to it.
TEST(PrintGraph, EscGetsTheUserOutOfAPrinterThatKeepsTimingOut) {
  GraphWorld g(GraphicsCard::Cga, "EP");
  g.DrawPattern();
  g.w.printer.TimeOutAtByte = 5000;
  // A count of -1 makes the refusals go on without end, so ESC is the way out.
  g.w.printer.TimeOutOffers = -1;
  // The key is scheduled beforehand because PrintGraph does not return while the printer keeps
  // refusing. The time limit above it stops the test from hanging if ESC is not noticed.
  g.w.host.PressEsc(30);
  g.w.host.LimitTimeTo(120);
  PrintGraph(g.w.ctx);
  // Bytes 0 to 4999 were accepted and the refused one is not in the stream. The printout counts as
  // abandoned and not as finished, unlike one halted on a working printer.
  EXPECT_EQ(g.w.printer.Bytes().size(), 5000u);
  EXPECT_EQ(g.w.printer.Abandoned(), 1);
  EXPECT_EQ(g.w.printer.Finished(), 0);
  EXPECT_GT(g.w.host.Tones().size(), 10u);
}

}  // namespace
}  // namespace vtx
