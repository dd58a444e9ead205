// The live graph as a real sixel terminal shows it: an X server of its own
// (Xvfb), xterm started as a VT340 with 256 colour registers, the real
// program in it against the real simulator, driven by keys typed through the
// X server (xdotool) into a sampling run of two readings, and the screen
// read back (xwd). Nothing tells the program to draw sixel: it has to learn
// it from xterm's answer to the device attributes query.
//
// The expected pixels come from the graph's own drawing rules on a
// framebuffer of the same adapter: the axes, the ticks and labels of both
// axes, the alarm line and the curve through the two readings the data file
// holds. Every one of them must be lit in the screenshot in its palette
// colour, and the plot area around them must be the background, at the
// offset where the screenshot's axis stands (xterm's border). The texts
// whose contents depend on the wall clock (the header, the summary values)
// are not compared. The screenshot is left in the build folder as
// sixel-xterm-live-graph.png, for a person to look at.
//
// It waits on the wall clock (a minute between the two readings), so its
// suite is named Slow*.
#include <fcntl.h>
#include <poll.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include "core/context.h"
#include "records/data_record.h"
#include "graph/plot.h"
#include "operate/live_graph.h"
#include "platform/screen/png_snapshot.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"
#include "util/date_codec.h"

extern char** environ;

namespace vtx::test {
namespace {

// The poll step of the bounded waits below; the waits measure nothing.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

// Waits (bounded, as a guard against a hang only) until done() holds.
bool WaitUntil(const std::function<bool()>& done, double guardSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Pause();
  }
  return true;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool ToolPresent(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process that ends with the object (SIGTERM, then it is waited
// for), and with the test process however that ends.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // argv[0] is looked up in PATH; env replaces the environment; keepFd
  // stays open in the child (-1: none); dir is its working folder.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir = "",
             int keepFd = -1, bool quiet = false) {
    std::vector<char*> args, envs;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
      if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (quiet) dup2(null, STDERR_FILENO);
      environ = envs.data();
      execvp(args[0], args.data());
      _exit(127);
    }
    return pid_ > 0;
  }
  bool Running() {
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The environment of this process without its VTX_* and DISPLAY settings,
// with the given ones added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    if (s.rfind("VTX_", 0) == 0 || s.rfind("DISPLAY=", 0) == 0 || s.rfind("LC_ALL=", 0) == 0) continue;
    env.push_back(s);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// An X server on a display number of its own choosing, with no clients
// from outside the machine.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The server writes its display number to the descriptor once it takes
    // connections; a server that fails closes it.
    const bool started =
        server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                      EnvironmentWith({}), "", fds[1], true);
    close(fds[1]);
    std::string number;
    if (started) {
      pollfd p{fds[0], POLLIN, 0};
      char c;
      while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  // Empty when the server did not start.
  const std::string& Name() const { return name_; }

 private:
  Child server_;
  std::string name_;
};

// A screen read back from the X server: 8-bit red, green, blue per pixel.
struct Screenshot {
  int Width = 0, Height = 0;
  std::vector<Rgb> Pixels;
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return Rgb{1, 2, 3};  // no palette colour
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
  }
};

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

int MaskShift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) mask >>= 1, ++shift;
  return shift;
}

// A window dump in xwd's format: a big-endian header, the colour map, then
// the pixels. Only the Z-pixmap of a 24-bit TrueColor screen at 32 bits a
// pixel is read (what Xvfb -screen 0 WxHx24 gives); false for anything else.
bool ReadXwd(const std::string& bytes, Screenshot& shot, std::string& why) {
  if (bytes.size() < 100) return why = "no xwd header", false;
  const std::uint32_t headerSize = BigEndian32(bytes, 0), format = BigEndian32(bytes, 8),
                      width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20),
                      byteOrder = BigEndian32(bytes, 28), bitsPerPixel = BigEndian32(bytes, 44),
                      bytesPerLine = BigEndian32(bytes, 48), redMask = BigEndian32(bytes, 56),
                      greenMask = BigEndian32(bytes, 60), blueMask = BigEndian32(bytes, 64),
                      colours = BigEndian32(bytes, 76);
  if (format != 2 || bitsPerPixel != 32) return why = "not a 32-bit Z-pixmap", false;
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return why = "cut short", false;
  shot.Width = static_cast<int>(width);
  shot.Height = static_cast<int>(height);
  shot.Pixels.assign(static_cast<std::size_t>(width) * height, Rgb{});
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
        v |= byteOrder == 0 ? byte << (8 * k) : byte << (8 * (3 - k));  // 0: least significant first
      }
      shot.Pixels[static_cast<std::size_t>(y) * width + x] =
          Rgb{static_cast<std::uint8_t>((v & redMask) >> MaskShift(redMask)),
              static_cast<std::uint8_t>((v & greenMask) >> MaskShift(greenMask)),
              static_cast<std::uint8_t>((v & blueMask) >> MaskShift(blueMask))};
    }
  return true;
}

bool WriteScreenshotPng(const Screenshot& shot, const std::string& path) {
  std::vector<png_byte> rgb;
  for (const Rgb& p : shot.Pixels) rgb.insert(rgb.end(), {p.R, p.G, p.B});
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(shot.Width);
  png.height = static_cast<png_uint_32>(shot.Height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Sixel colours are whole percents: a channel comes back within 1.3 of 255.
bool CloseTo(Rgb a, Rgb b) {
  auto near = [](int x, int y) { return std::abs(x - y) <= 2; };
  return near(a.R, b.R) && near(a.G, b.G) && near(a.B, b.B);
}

std::string Describe(Rgb c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// xterm as a VT340 with sixel graphics, 80 x 25 cells of a fixed 10 x 20
// font (so the 640 x 350 EGA screen fits), at the top left of the display,
// running one command. What the command writes is logged to a file: the
// test looks for the sixel image there, and reads the text screens from a
// copy of the log played into a tmux pane (tmux would eat the sixel images,
// so it is only ever a reader of the copy, never between the program and
// xterm).
class SixelXterm {
 public:
  SixelXterm(const std::string& display, const std::string& dir, const std::string& logPath,
             const std::vector<std::string>& command, const std::vector<std::string>& env)
      : display_(display), log_(logPath) {
    std::vector<std::string> argv = {"xterm",
                                     "-display",
                                     display,
                                     "-ti",
                                     "vt340",
                                     "-xrm",
                                     "XTerm*decTerminalID: vt340",
                                     "-xrm",
                                     "XTerm*numColorRegisters: 256",
                                     "-xrm",
                                     "XTerm*maxGraphicSize: 1024x768",
                                     "-fn",
                                     "10x20",
                                     "-geometry",
                                     "80x25+0+0",
                                     "-l",
                                     "-lf",
                                     logPath,
                                     "-e"};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<std::string> withDisplay = env;
    withDisplay.push_back("DISPLAY=" + display);
    started_ = xterm_.Start(argv, EnvironmentWith(withDisplay), dir);
  }
  bool Started() const { return started_; }
  bool Running() { return xterm_.Running(); }

  // True once the bytes have been written to the terminal.
  bool WaitForOutput(const std::string& bytes, double guardSeconds = 30) {
    return WaitUntil([&] { return ReadFile(log_).find(bytes) != std::string::npos; }, guardSeconds);
  }

  // Keys through the X server, as typed on its keyboard: the pointer over
  // the window gives it the focus (there is no window manager).
  void Type(const std::string& text) { Xdotool("mousemove 100 100 type --delay 40 " + Quote(text)); }
  void Key(const std::string& keysym) { Xdotool("mousemove 100 100 key " + keysym); }

  bool Capture(Screenshot& shot, std::string& why) {
    const std::string bytes = RunCapture("xwd -display " + Quote(display_) + " -root -silent 2>/dev/null");
    return ReadXwd(bytes, shot, why);
  }

 private:
  void Xdotool(const std::string& args) { RunCapture("DISPLAY=" + Quote(display_) + " xdotool " + args + " 2>&1"); }
  std::string display_, log_;
  Child xterm_;
  bool started_ = false;
};

// The framebuffer part of the live graph after a full redraw with the
// stored readings: what the graph's drawing rules put there apart from the
// texts that depend on the wall clock. Returns the row of the alarm line.
int DrawExpectedGraph(Context& ctx, const DataSet& set, float alarmLevel) {
  LiveGraph graph;
  ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  EnterGraphScreen(ctx, graph, GraphicsCard::Ega);
  const GraphLayout& l = graph.Layout;
  const float level = static_cast<float>(DecodeReading(set.Records[static_cast<std::size_t>(set.Count)].Value));
  SetPlotColor(ctx, l, kPlotTextColor);
  DrawPlotAxes(ctx, l);
  const CalendarDate first = RecordDate(set.Records[1]);
  DrawTimeTicks(ctx, l, TimeAxis{DisplayPeriod::Hour, first.Day, 31});
  const ScaleChoice scale = DrawValueScale(ctx, l, level);
  SetPlotColor(ctx, l, kPlotCurveColor);
  const int alarmY = ValueToY(alarmLevel, scale.LabelStep, l.PlotTop, l.CellHeight);
  if (alarmLevel < scale.FullScale) ctx.graphics.Line(l.PlotLeft, alarmY, l.Right(), alarmY, kPlotCurveColor);
  CurvePen pen;
  DrawStoredReadings(ctx, l, scale.LabelStep, pen, TimeAxis{DisplayPeriod::Hour, first.Day, 31}, set, set.Count);
  return alarmY;
}

// The offset of the framebuffer's top left in the screenshot: where the
// axes of the expected framebuffer (its pixels on the vertical axis and the
// time axis) all stand in the screenshot, within a text cell of the top
// left (xterm's borders). False when no offset shows them all.
bool FindImageOrigin(const Screenshot& shot, const Graphics& expected, const GraphLayout& l, int& dx, int& dy) {
  std::vector<std::pair<int, int>> axis;
  for (int y = l.PlotTop; y <= l.Bottom(); ++y) axis.emplace_back(l.PlotLeft, y);
  for (int x = l.PlotLeft + 1; x <= l.Right(); ++x) axis.emplace_back(x, l.Bottom());
  std::erase_if(axis, [&](const auto& p) { return expected.Point(p.first, p.second) != kPlotTextColor; });
  const Rgb colour = expected.AttributeRgb(kPlotTextColor);
  for (int oy = 0; oy < 40; ++oy)
    for (int ox = 0; ox < 40; ++ox)
      if (std::all_of(axis.begin(), axis.end(),
                      [&](const auto& p) { return CloseTo(shot.At(p.first + ox, p.second + oy), colour); })) {
        dx = ox;
        dy = oy;
        return true;
      }
  return false;
}

struct Comparison {
  int Lit = 0, LitWrong = 0, Background = 0, BackgroundWrong = 0;
  std::string FirstFaults;
};

// Every lit pixel of the expected framebuffer, and every background pixel
// of its plot area, against the screenshot at the offset.
Comparison Compare(const Graphics& expected, const GraphLayout& l, const Screenshot& shot, int dx, int dy) {
  Comparison c;
  int faults = 0;
  auto fault = [&](int x, int y, Rgb want, Rgb got) {
    if (++faults > 10) return;
    c.FirstFaults += "  (" + std::to_string(x) + "," + std::to_string(y) + ") wants " + Describe(want) + ", shows " +
                     Describe(got) + "\n";
  };
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const int attr = expected.Point(x, y);
      const Rgb want = expected.AttributeRgb(attr), got = shot.At(x + dx, y + dy);
      const bool inPlot = x >= l.PlotLeft && x <= l.Right() && y >= l.PlotTop && y <= l.Bottom();
      if (attr != 0) {
        ++c.Lit;
        if (!CloseTo(got, want)) ++c.LitWrong, fault(x, y, want, got);
      } else if (inPlot) {
        ++c.Background;
        if (!CloseTo(got, want)) ++c.BackgroundWrong, fault(x, y, want, got);
      }
    }
  return c;
}

TEST(SlowSixelXtermE2eTest, TheLiveGraphShowsTheFramebuffersPixels) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"})
    ASSERT_TRUE(ToolPresent(tool)) << tool << " is missing (make deps installs it)";
  TempDirectory scratch{TempDirectory::Enter::No};
  const std::string dir = scratch.Path();
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty()) << "the simulator did not start";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  SixelXterm xterm(display.Name(), dir, scratch.PathOf("terminal.log"), {std::string(VTX_BINARY_DIR) + "/vtx"},
                   {"VTX_COM2=" + sim.Pty(), "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(xterm.Started());
  // The text screens, as the program drew them: the log played, raw, into
  // a pane of the same size.
  TmuxSession screen(dir, "stty raw -echo; exec tail -c +1 -F " + Quote(scratch.PathOf("terminal.log")), {});

  // The title screen is a graphics screen too: its image is the sign that
  // the program took xterm for a sixel terminal.
  ASSERT_TRUE(xterm.WaitForOutput("\033P9;1q")) << "no sixel image: the program did not see sixel in xterm's answer";
  xterm.Type("x");
  ASSERT_TRUE(screen.WaitFor("Operate Instrument")) << "no main menu";
  xterm.Key("Return");
  ASSERT_TRUE(screen.WaitFor("Start Auto Sample")) << "no Operate menu";
  xterm.Key("Return");
  for (const auto& [prompt, answer] : ShortRunAnswers(".001")) {
    ASSERT_TRUE(screen.WaitFor(prompt)) << prompt;
    xterm.Type(answer);
    xterm.Key("Return");
  }

  // Two readings, a sample interval apart, in the file the graph shows (a
  // new hour starts RUN.002): a curve, not a point. The bound is a guard
  // against a hang, not a timing.
  DataSet stored(SampleRunCapacity);
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string latest;
        for (const char* name : {"RUN.001", "RUN.002", "RUN.003"})
          if (std::string bytes = ReadFile(scratch.PathOf(name)); !bytes.empty()) latest = bytes;
        DecodeRecords(latest, stored);
        return stored.Count >= 2;
      },
      180))
      << "the run did not store two readings";
  stored.Count = 2;

  World world;
  const int alarmY = DrawExpectedGraph(world.ctx, stored, 0.001f);
  const Graphics& expected = world.ctx.graphics;
  const GraphLayout layout = LayoutFor(GraphicsCard::Ega);

  // The redraw after the second reading reaches the screen a moment after
  // the file: the screen is read again until it shows it (or the guard).
  Screenshot shot;
  std::string why;
  Comparison result;
  int dx = 0, dy = 0;
  bool found = false;
  WaitUntil(
      [&] {
        if (!xterm.Capture(shot, why)) return false;
        found = FindImageOrigin(shot, expected, layout, dx, dy);
        if (!found) return false;
        result = Compare(expected, layout, shot, dx, dy);
        return result.LitWrong == 0 && result.BackgroundWrong == 0;
      },
      30);
  const std::string artefact = std::string(VTX_BINARY_DIR) + "/sixel-xterm-live-graph.png";
  if (shot.Width > 0) WriteScreenshotPng(shot, artefact);
  WritePng(expected, std::string(VTX_BINARY_DIR) + "/sixel-xterm-expected.png");
  ASSERT_TRUE(why.empty()) << "xwd: " << why;
  ASSERT_TRUE(found) << "no axes in the screenshot " << artefact;
  // The image stands at the top left of the text area, inside xterm's
  // borders: a few pixels in, less than a text cell.
  EXPECT_LT(dx, 10);
  EXPECT_LT(dy, 20);
  // The axes, ticks and labels alone are well over a thousand pixels.
  EXPECT_GT(result.Lit, 1000);
  EXPECT_EQ(result.LitWrong, 0) << "of " << result.Lit << " lit pixels, at offset " << dx << "," << dy << "\n"
                                << result.FirstFaults << "screenshot: " << artefact;
  EXPECT_EQ(result.BackgroundWrong, 0) << "of " << result.Background << " background pixels of the plot\n"
                                       << result.FirstFaults << "screenshot: " << artefact;
  // The curve, off the alarm line: from the first reading's point to the
  // second's, every pixel in the curve colour.
  const Rgb curve = expected.AttributeRgb(kPlotCurveColor);
  int curvePixels = 0, curveShown = 0;
  for (int y = layout.PlotTop; y < layout.Bottom(); ++y)
    for (int x = layout.PlotLeft + 1; x <= layout.Right(); ++x)
      if (y != alarmY && expected.Point(x, y) == kPlotCurveColor) {
        ++curvePixels;
        if (CloseTo(shot.At(x + dx, y + dy), curve)) ++curveShown;
      }
  EXPECT_GE(curvePixels, 2) << "two readings, two points at least";
  EXPECT_EQ(curveShown, curvePixels) << "curve pixels in " << Describe(curve);
  EXPECT_TRUE(xterm.Running()) << "xterm ended early";
}

}  // namespace
}  // namespace vtx::test
