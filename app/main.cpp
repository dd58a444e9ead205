// The program entry: --help and --version, the serial devices, the printer
// and the survey file as options beside their variables (every other
// setting is in CONFIG.DAT), the sound output VTX_SOUND chooses, the Linux
// platform, one context, the run, and the terminal given back however the
// run ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "core/context.h"
#include "core/error_handler.h"
#include "app/startup.h"
#include "operate/survey.h"
#include "platform/process/broken_pipes.h"
#include "platform/clock/demo_speed.h"
#include "platform/screen/graphics_modes.h"
#include "platform/clock/linux_clock.h"
#include "platform/files/linux_files.h"
#include "platform/gps/linux_gps.h"
#include "platform/live/linux_live_outlets.h"
#include "platform/printer/linux_printer.h"
#include "platform/serial/linux_serial.h"
#include "platform/process/linux_shell.h"
#include "platform/sound/linux_sound.h"
#include "platform/terminal/linux_terminal.h"
#include "platform/clock/linux_waiter.h"
#include "platform/process/termination_signals.h"
#include "platform/sound/wav_recorder.h"
#include "ui/alert_display.h"
#include "ui/text_screen.h"

namespace {

// The installed package has no make demo to point to.
#ifdef VTX_PACKAGED
#define VTX_DEMO_SPEED_NOTE ""
#else
#define VTX_DEMO_SPEED_NOTE " (make demo)"
#endif

constexpr const char* kUsage =
    "usage: vtx [--com1 DEVICE] [--com2 DEVICE] [--printer TARGET] [--survey FILE]\n"
    "       vtx --help | --version\n";

void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "The companion program of the portable mercury-vapour analyser and its data\n"
      "logger, full screen in this terminal (at least 80 x 24). Its files are in\n"
      "the current folder: CONFIG.DAT (the settings of the Configuration menu),\n"
      "the data files and ALARM.LOG.\n"
      "\n"
      "  --com1 DEVICE     the serial device of COM1, in place of VTX_COM1\n"
      "  --com2 DEVICE     the serial device of COM2, in place of VTX_COM2 (a new\n"
      "                    CONFIG.DAT has COM2)\n"
      "  --printer TARGET  the printer, in place of VTX_PRINTER\n"
      "  --survey FILE     survey mode, its points in FILE, in place of VTX_SURVEY\n"
      "  --help            this text\n"
      "  --version         the version\n"
      "\n"
      "Environment:\n"
      "  VTX_COM1, VTX_COM2  the serial devices of COM1 and COM2 (/dev/ttyS0, /dev/ttyS1)\n"
      "  VTX_PRINTER         the printer: a device, a file, or |command\n"
      "  VTX_ADAPTER         HGC, CGA, EGA, VGA or none: the graphics adapter\n"
      "  VTX_GRAPHICS        sixel or braille: how the graphs are shown (unset: ask the terminal)\n"
      "  VTX_SOUND           audio (the default), bell, off, or FILE.wav to record the tones\n"
      "  COMSPEC, SHELL      the command interpreter of the DOS shell item\n"
      "  VTX_STREAM          a file or FIFO for a JSON line of every reading and alarm\n"
      "  VTX_MQTT            mqtt[s]://[USER@]HOST[:PORT]/PREFIX: the same to a broker\n"
      "  VTX_MQTT_PASSWORD_FILE, VTX_MQTT_CA, VTX_MQTT_DISCOVERY=homeassistant\n"
      "  VTX_ALARM_COMMAND   run by /bin/sh -c at each alarm rise and fall\n"
      "  VTX_SURVEY          survey mode: each sample stored with its location and\n"
      "                      position in this CSV file, and each reading of a run\n"
      "  VTX_GPSD            HOST:PORT of gpsd in survey mode (127.0.0.1:2947)\n"
      "  VTX_DEMO_SPEED      1 to 3600: the clock that many times as fast" VTX_DEMO_SPEED_NOTE
      "\n"
      "  NO_COLOR            set and not empty: no colours (highlights in reverse video)\n"
      "\n"
      "Exit status: 0 after Exit Program, 1 when it cannot start, 2 for a wrong\n"
      "option or a fatal error, 128+N when ended by signal N. See vtx(1).\n",
      stdout);
}

// What the command line asks for. A device or printer given here stands in
// place of its variable's.
struct CommandLine {
  bool Help = false;
  bool Version = false;
  std::optional<std::string> Com1, Com2, Printer, Survey;
};

// A usage error: its message and the usage on standard error, status 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vtx: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// Reads the command line into line; the exit status when it is all there is
// to do (help, version, a usage error), else -1. An option's value is the
// next argument or follows "=" (--com1=/dev/ttyUSB0); an empty one is
// refused, as a variable set empty would silently mean the default.
int HandleOptions(int argc, char** argv, CommandLine& line) {
  struct ValueOption {
    const char* Name;
    const char* Needs;
    std::optional<std::string> CommandLine::*Field;
  };
  static const ValueOption kValueOptions[] = {
      {"--com1", "a serial device", &CommandLine::Com1},
      {"--com2", "a serial device", &CommandLine::Com2},
      {"--printer", "a device, a file or |command", &CommandLine::Printer},
      {"--survey", "a file", &CommandLine::Survey},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.Help = true;
      continue;
    }
    if (arg == "--version") {
      line.Version = true;
      continue;
    }
    const ValueOption* option = nullptr;
    std::optional<std::string> value;
    for (const ValueOption& o : kValueOptions) {
      const std::string name = o.Name;
      if (arg == name) {
        option = &o;
        if (i + 1 < argc) value = argv[++i];
      } else if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        option = &o;
        value = arg.substr(name.size() + 1);
      }
    }
    if (option == nullptr) return UsageError("unknown option " + arg);
    if (!value || value->empty()) return UsageError(std::string(option->Name) + " needs " + option->Needs);
    line.*(option->Field) = *value;
  }
  if (line.Help) PrintHelp();
  else if (line.Version) std::printf("vtx %s\n", VTX_VERSION);
  else return -1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The live outlets for the whole run. They end when main returns, after
// the terminal is given back: what they could not do and no screen showed
// is then said on stderr.
// A variable's value, none when it is unset or empty.
std::optional<std::string> SetVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

struct LiveOutletsForRun {
  std::unique_ptr<vtx::LinuxLiveOutlets> Outlets;
  ~LiveOutletsForRun() {
    if (!Outlets) return;
    for (const std::string& problem : Outlets->End()) std::fprintf(stderr, "vtx: %s\n", problem.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vtx;
  CommandLine line;
  if (int status = HandleOptions(argc, argv, line); status >= 0) return status;
  const std::optional<SoundSetting> sound = SoundSettingFrom(std::getenv("VTX_SOUND"));
  if (!sound) {
    std::fprintf(stderr, "vtx: VTX_SOUND must be audio, bell, off or a file name ending in .wav\n");
    return 1;
  }
  // A live outlet that cannot work is refused before the screen is taken:
  // an unattended run would otherwise tell no one.
  std::string liveProblem;
  const std::optional<LiveSettings> live = LiveSettingsFromEnvironment(liveProblem);
  // The broker's client library is loaded only when a broker is set.
  if (!live || (live->Mqtt && !LoadMqttLibrary(liveProblem))) {
    std::fprintf(stderr, "vtx: %s\n", liveProblem.c_str());
    return 1;
  }
  // Survey mode, when a survey file is named: gpsd's address and the file
  // itself are checked before the screen is taken, so a walk does not start
  // with points that could not be stored.
  LinuxFiles files;
  const std::optional<std::string> surveyFile = line.Survey ? line.Survey : SetVariable("VTX_SURVEY");
  const std::string gpsd = SetVariable("VTX_GPSD").value_or(kDefaultGpsd);
  if (surveyFile) {
    if (const std::optional<std::string> problem = GpsdAddressProblem(gpsd)) {
      std::fprintf(stderr, "vtx: %s\n", problem->c_str());
      return 2;
    }
    if (const std::optional<std::string> problem = SurveyFileProblem(files, *surveyFile)) {
      std::fprintf(stderr, "vtx: %s\n", problem->c_str());
      return 1;
    }
  }
  // A full-screen program needs a terminal to draw on and to read keys from.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vtx: needs a terminal (standard input and output)\n");
    return 1;
  }
  // One that cannot place the cursor is refused before anything is drawn.
  if (std::string problem = TerminalTypeProblem(); !problem.empty()) {
    std::fprintf(stderr, "vtx: %s\n", problem.c_str());
    return 1;
  }
  InstallTerminationSignals();
  IgnoreBrokenPipes();
  // The demonstration's clock, when VTX_DEMO_SPEED asks for one, runs fast
  // only while the program waits.
  DemoTime demoTime(DemoSpeed(), SystemSeconds);
  const bool demo = demoTime.Factor() != 1;
  LinuxClock clock(demo ? &demoTime : nullptr);
  // A recording is asked for by name: one that cannot be made is said before
  // the screen is taken over.
  std::unique_ptr<ToneOutput> recorder;
  if (sound->Type == SoundSetting::Kind::WavFile) {
    int error = 0;
    recorder = WavRecorder::Create(sound->Path, clock, error);
    if (!recorder) {
      std::fprintf(stderr, "vtx: cannot write %s: %s\n", sound->Path.c_str(), std::strerror(error));
      return 1;
    }
  }
  LiveOutletsForRun outlets;
  if (live->Any()) outlets.Outlets = std::make_unique<LinuxLiveOutlets>(*live);
  // gpsd is asked in survey mode only. Made before the terminal, as the
  // outlets are, so that its end (a bounded wait for its thread) comes after
  // the terminal is given back.
  std::unique_ptr<GpsReceiver> gps;
  if (surveyFile) gps = MakeGpsdReceiver(gpsd);
  LinuxSerialPort serial([&line](const std::string& name) -> std::optional<std::string> {
    if (name == "VTX_COM1" && line.Com1) return line.Com1;
    if (name == "VTX_COM2" && line.Com2) return line.Com2;
    return ProcessEnvironment(name);
  });
  LinuxWaiter linuxWaiter(serial, STDIN_FILENO);
  DemoWaiter demoWaiter(linuxWaiter, demoTime);
  Waiter& waiter = demo ? static_cast<Waiter&>(demoWaiter) : linuxWaiter;
  LinuxTerminal terminal;
  linuxWaiter.WatchOutputOf(&terminal);
  LinuxShell shell(terminal);
  LinuxPrinterPort printer(line.Printer ? PrinterTargetNamed(line.Printer->c_str()) : PrinterTargetFromEnvironment());
  std::unique_ptr<ToneOutput> tone =
      recorder ? std::move(recorder) : OpenToneOutput(*sound, terminal, STDIN_FILENO, "default");
  Platform platform{clock,    terminal, waiter, terminal, *tone, serial, files, shell, printer, outlets.Outlets.get(),
                    gps.get()};
  Context ctx(platform);
  if (surveyFile) ctx.survey.File = *surveyFile;
  ctx.Utf8 = terminal.Utf8();
  ctx.graphics.SetModeFilter(GraphicsModeFilter(std::getenv("VTX_ADAPTER"), terminal.CanShowGraphics()));
  // A terminal that can show no graphics screen is one outside a UTF-8
  // locale that does not speak sixel: the graph screens then say so.
  if (!terminal.CanShowGraphics() && AdapterSettingAllowsGraphics(std::getenv("VTX_ADAPTER")))
    ctx.WhyNoGraphics = NoGraphicsCause::NoUtf8Locale;
  AttachToolkit(ctx);
  try {
    RunProgram(ctx);
    terminal.Close();
    return 0;
  } catch (const FatalError& e) {
    serial.Close();
    terminal.Close();
    std::fprintf(stderr, "vtx: %s\n", e.what());
    return 2;
  } catch (const Terminated& t) {
    serial.Close();
    terminal.Close();
    return 128 + t.Signal;
  } catch (const std::exception& e) {
    serial.Close();
    terminal.Close();
    std::fprintf(stderr, "vtx: %s\n", e.what());
    return 3;
  }
}
