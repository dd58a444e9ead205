// docs/serial-server.md's recipe for an analyser on another machine, on loopback: the
// simulator's terminal served over TCP by ser2net on 127.0.0.1, socat on the
// "user's" side making a local terminal of it, VTX_COM1 naming socat's link
// and COM1 chosen in the Configuration menu; a single sample goes through.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/instrument.h"
#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

// A helper program of the test, ended with the test; its output goes to log.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Running() const {
    int status;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

// A TCP port on 127.0.0.1 that nothing listens on now.
int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// True when /proc/net/tcp has a socket on 127.0.0.1:port in the state
// (0A listening, 01 established).
bool LoopbackSocket(int port, const char* state) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream tcp("/proc/net/tcp");
  for (std::string line; std::getline(tcp, line);) {
    std::istringstream fields(line);
    std::string slot, localAddress, remote, st;
    fields >> slot >> localAddress >> remote >> st;
    if (localAddress == local && st == state) return true;
  }
  return false;
}

// Waits, as a guard against a hang only, until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 300; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The simulator's (seed 1) answer to the first reading request.
std::string FirstReadingField() {
  SimInstrument sim(InstrumentModel::MgM3_726, 1);
  const std::string request{static_cast<char>(SimInstrument::kEnq), static_cast<char>(SimInstrument::kReadingRequest)};
  const std::string confirm{static_cast<char>(SimInstrument::kStx)};
  sim.Receive(request, 0);
  sim.Receive(confirm, 0.05);
  const std::string reply = sim.TakeOutput(50);
  return reply.size() == 6 ? reply.substr(1, 4) : "reply [" + reply + "]";
}

class SerialServerE2eTest : public E2eTest {};

TEST_F(SerialServerE2eTest, ASingleSampleThroughSer2netAndSocatOnLoopback) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);

  // The machine with the port: docs/serial-server.md's ser2net.yaml, on loopback only.
  const std::string config = PathOf("ser2net.yaml");
  std::ofstream(config) << "connection: &vtx\n"
                        << "  accepter: tcp,127.0.0.1," << port << "\n"
                        << "  connector: serialdev," << sim.Pty() << ",1200n82,local\n";
  Child server({"ser2net", "-n", "-c", config, "-P", PathOf("ser2net.pid")}, PathOf("ser2net.log"));
  ASSERT_TRUE(Eventually([&] { return LoopbackSocket(port, "0A"); }))
      << "ser2net does not listen: " << ReadFile(PathOf("ser2net.log"));

  // The user's machine: a local terminal that is the far port.
  const std::string link = PathOf("com1");
  Child client({"socat", "pty,link=" + link + ",raw,echo=0", "tcp:127.0.0.1:" + std::to_string(port)},
               PathOf("socat.log"));
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(link) && LoopbackSocket(port, "01"); }))
      << "socat did not connect: " << ReadFile(PathOf("socat.log"));

  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM1=" + link});
  ASSERT_TRUE(PassTitle());
  Choose(3);  // Configuration: the serial port from COM2 to COM1
  ASSERT_TRUE(t.WaitFor("Serial Port #:   COM2")) << Dump();
  t.Send("Down");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Serial Port #:   COM1")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  Choose(0);  // Operate Instrument, Take One Sample
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  Choose(1);
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue")) << Dump();
  EXPECT_EQ(t.Cells(12, 33, 44), FirstReadingField() + " mg/m3  ") << Dump();
  EXPECT_TRUE(server.Running());
  EXPECT_TRUE(client.Running());
  t.Send("x");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();
}

}  // namespace
}  // namespace vtx::test
