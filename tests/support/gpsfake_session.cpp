/*
 * Builds the NMEA text for one fix or for none, and runs gpsfake to replay it on a loopback port.
 * The constructor writes the log before it calls Start, and a failed start is kept as text in
 * problem_ instead of being thrown. Stop and Kill differ only in the first signal they hand to
 * EndGroup. The field pid_ ties these together: while positive it names both the child and its
 * process group, and -1 lets Start spawn again on the same port and log.
 */
#include "tests/support/gpsfake_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/loopback.h"

extern char** environ;

namespace vtx::test {

namespace {

// The checksum is the XOR of the characters between "$" and "*", as two hex digits: a body of "AB"
// gives 0x41 ^ 0x42 = 0x03, so "$AB*03".
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// ddmm.mmmmm (or dddmm.mmmmm) and its hemisphere.
std::string Angle(double degrees, int degreeDigits, char positive, char negative) {
  const double a = std::fabs(degrees);
  int whole = static_cast<int>(a);
  double minutes = (a - whole) * 60;
  // Minutes that would print as 60.00000 are carried into the degrees: 0.99999999 has 59.9999994
  // minutes and becomes 0100.00000 with two degree digits. Elsewhere 51.501233 gives 5130.07398,N.
  if (std::round(minutes * 1e5) >= 60 * 1e5) {
    ++whole;
    minutes = 0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%08.5f,%c", degreeDigits, whole, minutes, degrees < 0 ? negative : positive);
  return text;
}

}  // namespace

std::string NmeaLog(const std::optional<NmeaFix>& fix) {
  const std::string time = "101500.00", date = "020127";
  if (!fix) {
    return Sentence("GPGGA," + time + ",,,,,0,00,99.99,,,,,,") + Sentence("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99") +
           Sentence("GPRMC," + time + ",V,,,,,,," + date + ",,,N");
  }
  const std::string where = Angle(fix->Latitude, 2, 'N', 'S') + "," + Angle(fix->Longitude, 3, 'E', 'W');
  char hdop[16], altitude[32], geoid[16];
  std::snprintf(hdop, sizeof hdop, "%.1f", fix->Hdop);
  std::snprintf(altitude, sizeof altitude, "%.1f,M", fix->AltitudeM);
  std::snprintf(geoid, sizeof geoid, "%.1f,M", fix->GeoidSeparationM);
  // Without a 3D fix the altitude is left empty but its unit stays, so the later fields keep their
  // places.
  return Sentence("GPGGA," + time + "," + where + ",1,08," + hdop + "," + (fix->ThreeD ? altitude : ",M") + "," +
                  geoid + ",,") +
         Sentence(std::string("GPGSA,A,") + (fix->ThreeD ? "3" : "2") + ",01,02,03,04,05,06,07,08,,,,,1.5," + hdop +
                  ",1.2") +
         Sentence("GPRMC," + time + ",A," + where + ",0.0,0.0," + date + ",,,A");
}

GpsfakeSession::GpsfakeSession(Options options)
    : options_(std::move(options)), port_(options_.Port ? options_.Port : FreeLoopbackPort()) {
  std::ofstream(dir_.PathOf("gps.log"), std::ios::binary) << NmeaLog(options_.Fix);
  if (!Start()) problem_ = "gpsfake did not start on port " + std::to_string(port_) + ":\n" + Output();
}

GpsfakeSession::~GpsfakeSession() { Stop(); }

bool GpsfakeSession::Start() {
  if (pid_ > 0) return true;
  const std::string port = std::to_string(port_), cycle = std::to_string(options_.SentenceSeconds),
                    log = dir_.PathOf("gps.log"), output = dir_.PathOf("gpsfake.out");
  std::vector<std::string> args = {"gpsfake", "-q", "-P", port, "-c", cycle, log};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending keeps the output of earlier runs when the session is started again.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A group of its own: gpsfake's gpsd is ended with it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child lead a group whose id is its own pid, which is what lets EndGroup
  // signal -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  const int rc = posix_spawnp(&pid_, "gpsfake", &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // A failed spawn leaves the pid unspecified, and EndGroup must not signal a stray number.
    pid_ = -1;
    return false;
  }
  return AwaitListening(pid_, port_, 2000);
}

void GpsfakeSession::EndGroup(int firstSignal) {
  // Also guards the negation below: with pid_ at -1, kill would be aimed at process 1.
  if (pid_ <= 0) return;
  kill(-pid_, firstSignal);
  // gpsfake is left unreaped until the group is gone, so that its id (the
  // group's) cannot be another process's meanwhile.
  for (int i = 0; i < 500; ++i) {
    siginfo_t info{};
    // WNOWAIT reports the exit without reaping. With WNOHANG the call also returns 0 when nothing
    // has exited yet, so si_pid, zeroed beforehand, tells the two apart.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // gpsd, gpsfake's child, may outlive gpsfake: the whole group goes.
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // gpsfake's control socket for its gpsd, named by its id, which it leaves
  // behind when killed.
  const std::string control = "/tmp/gpsfake-" + std::to_string(pid_) + ".sock";
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link or plain file of that name is left alone.
  if (lstat(control.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(control.c_str());
  pid_ = -1;
  for (int i = 0; i < 500 && LoopbackListening(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void GpsfakeSession::Stop() { EndGroup(SIGTERM); }

void GpsfakeSession::Kill() { EndGroup(SIGKILL); }

std::string GpsfakeSession::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string GpsfakeSession::Output() const {
  std::ifstream in(dir_.PathOf("gpsfake.out"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vtx::test
