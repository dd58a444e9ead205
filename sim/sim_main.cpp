// vtx-sim: the simulated analyser and data logger on a pseudo-terminal, in
// real time. The first line on stdout is the path of the terminal to give
// the program as VTX_COM1 or VTX_COM2; whatever follows is for people.
// With --control, a named pipe takes lines that change the instrument while
// it runs (a fault name, "none", or "burst N"), so a test can make the line
// noisy or silent in the middle of a sampling run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock/demo_speed.h"
#include "platform/clock/linux_waiter.h"
#include "platform/serial/linux_serial.h"
#include "sim/instrument.h"

namespace {

struct Options {
  vtx::InstrumentModel Model = vtx::InstrumentModel::MgM3_726;
  std::uint64_t Seed = 1;
  std::vector<std::string> Faults;
  bool Quiet = false;
  std::string Link;
  int LoggerSamples = -1;  // -1: the default recordings
  std::string Control;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: vtx-sim [--type 548|726] [--seed N] [--fault NAME]... [--link PATH] [--control FIFO]\n"
               "               [--logger-samples N] [--quiet]\n"
               "       vtx-sim --help | --version\n"
               "The simulated instrument on a pseudo-terminal (its path on the first line),\n"
               "or at the link PATH to it. See vtx-sim(1).\n"
               "faults: none no-echo late-echo echo-noise silence garbage short noncomm disconnected\n"
               "        late-reply readback-line-end old-firmware refuse-clock refuse-clear clock-line-end\n"
               "        clear-line-end short-download\n"
               "control lines: a fault name, none, or burst N (N noise characters at once)\n");
}

// --help or --version anywhere: answered on standard output, nothing else done.
bool AnsweredOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return true;
    }
    if (a == "--version") {
      std::printf("vtx-sim %s\n", VTX_VERSION);
      return true;
    }
  }
  return false;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--quiet") {
      o.Quiet = true;
    } else if (a == "--type" && value(v)) {
      // The type numbers as CONFIG.DAT holds them: 548 or 726.
      char* end = nullptr;
      const long type = std::strtol(v.c_str(), &end, 10);
      o.Model = v.empty() || *end != '\0' ? vtx::InstrumentModel::Unknown
                                          : vtx::InstrumentModelOfType(static_cast<int>(type));
      if (o.Model == vtx::InstrumentModel::Unknown) return false;
    } else if (a == "--seed" && value(v)) {
      char* end = nullptr;
      o.Seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0') return false;
    } else if (a == "--fault" && value(v)) {
      o.Faults.push_back(v);
    } else if (a == "--link" && value(v)) {
      o.Link = v;
    } else if (a == "--logger-samples" && value(v)) {
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 1 || n > 100000) return false;
      o.LoggerSamples = static_cast<int>(n);
    } else if (a == "--control" && value(v)) {
      o.Control = v;
    } else {
      return false;
    }
  }
  return true;
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      s.push_back(static_cast<char>(c));
    } else {
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      s += buf;
    }
  }
  return s;
}

// Puts a symlink at linkPath to target, replacing only an older symlink.
bool MakeLink(const std::string& linkPath, const std::string& target) {
  struct stat st {};
  if (lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "vtx-sim: %s exists and is not a symlink\n", linkPath.c_str());
      return false;
    }
    unlink(linkPath.c_str());
  }
  if (symlink(target.c_str(), linkPath.c_str()) != 0) {
    std::fprintf(stderr, "vtx-sim: symlink %s: %s\n", linkPath.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the link only while it still points at our terminal.
void RemoveLink(const std::string& linkPath, const std::string& target) {
  char buf[4096];
  ssize_t n = readlink(linkPath.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = '\0';
  if (target == buf) unlink(linkPath.c_str());
}

// Makes the control pipe and opens it for reading. Opened read-write, it
// always has a writer, so it never reports an end of file between two
// writers and poll() sleeps on it.
int OpenControl(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    std::fprintf(stderr, "vtx-sim: mkfifo %s: %s\n", path.c_str(), std::strerror(errno));
    return -1;
  }
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "vtx-sim: open %s: %s\n", path.c_str(), std::strerror(errno));
    unlink(path.c_str());
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredOption(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  Options opt;
  if (!ParseOptions(argc, argv, opt)) {
    Usage(stderr);
    return 2;
  }
  vtx::SimInstrument instrument(opt.Model, opt.Seed);
  for (const auto& f : opt.Faults) {
    if (!vtx::ApplyFaultName(instrument.Faults(), f)) {
      std::fprintf(stderr, "vtx-sim: unknown fault %s\n", f.c_str());
      Usage(stderr);
      return 2;
    }
  }

  if (opt.LoggerSamples > 0) {
    // One recording of that many one-minute samples, from 1 July 1996.
    vtx::SimLoggerDataSet set;
    for (int i = 0; i < opt.LoggerSamples; ++i) {
      char field[8], stamp[16];
      std::snprintf(field, sizeof field, ".%03d", 5 + (i * 37) % 90);
      std::snprintf(stamp, sizeof stamp, "96%02d%02d%02d%02d00", 7 + i / 44640, 1 + (i / 1440) % 31, (i / 60) % 24,
                    i % 60);
      set.push_back({field, stamp});
    }
    instrument.LoggerMemory().assign(1, std::move(set));
  }

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("vtx-sim: pseudo-terminal");
    return 1;
  }
  char name[256];
  if (ptsname_r(master, name, sizeof name) != 0) {
    std::perror("vtx-sim: ptsname");
    return 1;
  }
  const std::string slavePath = name;
  // Our own hold on the far side keeps the terminal alive, with its settings,
  // while the program has it closed between exchanges.
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0 || vtx::ConfigureSerialLine(slave) != 0) {
    std::perror("vtx-sim: open terminal");
    return 1;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  int sigfd = signalfd(-1, &stops, SFD_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);
  if (sigfd < 0) {
    std::perror("vtx-sim: signalfd");
    return 1;
  }

  int control = -1;
  if (!opt.Control.empty() && (control = OpenControl(opt.Control)) < 0) return 1;
  if (!opt.Link.empty() && !MakeLink(opt.Link, slavePath)) return 1;

  std::printf("%s\n", slavePath.c_str());
  if (!opt.Quiet) {
    std::printf("vtx-sim: instrument type %d (%s), seed %llu; give the path above as VTX_COM1 or VTX_COM2%s%s\n",
                vtx::TypeNumberOf(opt.Model), vtx::UnitsWithoutBlanks(vtx::UnitsTextFor(opt.Model)).c_str(),
                static_cast<unsigned long long>(opt.Seed), opt.Link.empty() ? "" : ", or the link ", opt.Link.c_str());
  }
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  // The demonstration's clock (VTX_DEMO_SPEED) paces the instrument as it
  // paces the program.
  const double speed = vtx::DemoSpeed();
  auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * speed; };

  std::string sentLog;
  std::string controlText;  // control input not yet ended by a line end
  for (;;) {
    // To the microsecond: in whole milliseconds, a character due in a few
    // microseconds of a fast demonstration clock would go out seconds of
    // that clock late.
    timespec timeout{};
    const timespec* limit = nullptr;
    double next = instrument.NextOutputTime();
    if (next != std::numeric_limits<double>::infinity()) {
      timeout = vtx::PollTimeout(std::max(0.0, next - now()) / speed);
      limit = &timeout;
    }
    pollfd fds[3] = {{master, POLLIN, 0}, {sigfd, POLLIN, 0}, {control, POLLIN, 0}};
    if (ppoll(fds, control >= 0 ? 3 : 2, limit, nullptr) < 0 && errno != EINTR) {
      std::perror("vtx-sim: poll");
      break;
    }
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & POLLIN) {
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        std::string got(buf, static_cast<std::size_t>(n));
        instrument.Receive(got, now());
        if (!opt.Quiet) std::printf("%10.3f <- %s\n", now(), Hex(got).c_str());
      }
    }
    if (control >= 0 && (fds[2].revents & POLLIN)) {
      char buf[256];
      ssize_t n = read(control, buf, sizeof buf);
      if (n > 0) controlText.append(buf, static_cast<std::size_t>(n));
      for (std::size_t end; (end = controlText.find('\n')) != std::string::npos;) {
        std::string line = controlText.substr(0, end);
        controlText.erase(0, end + 1);
        bool known = vtx::ApplyControlLine(instrument, line, now());
        if (!known) std::fprintf(stderr, "vtx-sim: unknown control line %s\n", line.c_str());
        if (!opt.Quiet) std::printf("%10.3f control %s%s\n", now(), line.c_str(), known ? "" : " (unknown)");
      }
    }
    std::string out = instrument.TakeOutput(now());
    if (!out.empty()) {
      // A full terminal buffer means nobody is listening: the rest is lost,
      // as on a line with no one at the other end.
      ssize_t n = write(master, out.data(), out.size());
      (void)n;
      sentLog += out;
    }
    // A reply is logged as one line once it has gone out.
    if (!opt.Quiet && !sentLog.empty() && instrument.NextOutputTime() - now() > 0.05) {
      std::printf("%10.3f -> %s\n", now(), Hex(sentLog).c_str());
      sentLog.clear();
    }
    if (!opt.Quiet) std::fflush(stdout);
  }

  if (!opt.Link.empty()) RemoveLink(opt.Link, slavePath);
  if (control >= 0) {
    close(control);
    unlink(opt.Control.c_str());
  }
  close(slave);
  close(master);
  return 0;
}
