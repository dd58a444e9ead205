// The real program with its live outlets against a real broker and the
// simulator on a pty: a single sample reaches the broker and the stream as
// one object, "online" retained; two programs at once under two prefixes;
// one that dies leaves "offline" through the broker's will; without a
// variable no outlet is opened. The Slow journey keeps the broker away for
// a minute in the middle of a run.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <set>
#include <thread>

#include "platform/live/mqtt_topics.h"
#include "platform/live/outlet_thread.h"
#include "records/alarm_log_line.h"
#include "records/data_record.h"
#include "sim/instrument.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/watchdog.h"
#include "util/date_codec.h"

namespace vtx::test {
namespace {

constexpr double kBound = 30;  // seconds: a guard against a hang, not a timing

// The lines of a file, without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// A field of a flat JSON object as its text ("0.062", "\"run\"", "null").
std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  std::size_t to = from;
  if (json[from] == '"') to = json.find('"', from + 1) + 1;
  else to = json.find_first_of(",}", from);
  return json.substr(from, to - from);
}

// "online" or "offline" of a status message, "?" for neither.
std::string StateOf(const std::string& payload) {
  const std::optional<StatusSeen> seen = ReadStatusPayload(payload);
  return !seen ? "?" : seen->Online ? "online" : "offline";
}

std::string Hostname() {
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  return host;
}

int Seq(const std::string& json) { return std::atoi(Field(json, "seq").c_str()); }

// "YYYY-MM-DDTHH:MM:SS" by the local clock, as seconds since 1970.
std::time_t LocalSeconds(const std::string& iso) {
  std::tm tm{};
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6)
    return 0;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The kinds of the descriptors a process holds: "socket", "pipe", a path.
std::vector<std::string> OpenDescriptors(pid_t pid) {
  std::vector<std::string> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[512];
    const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0) out.emplace_back(target, static_cast<std::size_t>(n));
  }
  closedir(d);
  return out;
}

class LiveE2eTest : public E2eTest {
 protected:
  // Each wait has its bound; this one holds for what none of them sees.
  void SetUp() override { watchdog_ = std::make_unique<Watchdog>(WholeBound()); }
  virtual double WholeBound() const { return 300; }

  // From the title to the Operate menu's item on line `downs`.
  ::testing::AssertionResult OpenOperateItem(TmuxSession& t, int downs) {
    if (!t.WaitFor("Vantor Communications Interface Program")) return ::testing::AssertionFailure() << "no title";
    t.Send("x");
    if (!t.WaitUntil(MainMenuShown)) return ::testing::AssertionFailure() << "no main menu";
    t.Send("Enter");
    if (!t.WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu";
    for (int i = 0; i < downs; ++i) t.Send("Down");
    t.Send("Enter");
    return ::testing::AssertionSuccess();
  }

  // The sample's result line once it shows, after ESC back to the main menu
  // and the quit; the program's exit status in status.
  std::string SampleAndQuit(TmuxSession& t, int& status) {
    EXPECT_TRUE(OpenOperateItem(t, 1));
    EXPECT_TRUE(t.WaitFor("Press Any Key To Continue"));
    const std::string line = t.Cells(12, 33, 52);
    t.Send("x");
    EXPECT_TRUE(t.WaitUntil(OperateMenuShown));
    t.Send("Escape");
    EXPECT_TRUE(t.WaitUntil(MainMenuShown));
    t.Send("Escape");
    EXPECT_TRUE(t.WaitFor("Quit (Y/N)?"));
    t.Send("y");
    status = -1;
    t.WaitForExit(status);
    return line;
  }

 private:
  std::unique_ptr<Watchdog> watchdog_;
};

TEST_F(LiveE2eTest, ASingleSampleGoesToTheBrokerAndTheStreamWithOnlineRetained) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "site/#");
  ASSERT_TRUE(sub.Subscribed());
  SimProcess sim, otherSim;
  ASSERT_FALSE(sim.Pty().empty());
  ASSERT_FALSE(otherSim.Pty().empty());
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port());
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty(), "VTX_MQTT=" + url + "/site/a",
                          "VTX_STREAM=" + PathOf("live.jsonl")});
  // A second program at once, on the same broker under a prefix of its own.
  TempDirectory otherDir{TempDirectory::Enter::No};
  TmuxSession other(otherDir.Path(), Vtx(),
                    {"VTX_ADAPTER=none", "VTX_COM2=" + otherSim.Pty(), "VTX_MQTT=" + url + "/site/b"});
  ASSERT_TRUE(sub.WaitUntil(
      [](const auto& all) {
        std::set<std::string> online;
        for (const ReceivedMessage& m : all)
          if (StateOf(m.Payload) == "online") online.insert(m.Topic);
        return online.size() == 2;
      },
      kBound));

  int status = -1, otherStatus = -1;
  const std::string line = SampleAndQuit(t, status);
  const std::string otherLine = SampleAndQuit(other, otherStatus);
  EXPECT_EQ(status, 0) << Dump();
  EXPECT_EQ(otherStatus, 0);

  // The stream's one line, and the same object on the broker.
  const std::vector<std::string> stream = LinesOf(ReadFile(PathOf("live.jsonl")));
  ASSERT_EQ(stream.size(), 1u) << ReadFile(PathOf("live.jsonl"));
  const std::string field = SimReadingField(1);
  ASSERT_EQ(line.substr(0, 4), field) << line;
  const std::string value = "0" + field;  // ".016" as a JSON number
  // The PC's reading carries its zone: "+HH:MM" after the local time.
  const std::string time = Field(stream[0], "time");
  ASSERT_EQ(time.size(), 27u) << stream[0];
  EXPECT_TRUE(std::regex_match(time.substr(20, 6), std::regex("[+-][0-9]{2}:[0-9]{2}"))) << time;
  EXPECT_EQ(stream[0], R"({"seq":1,"time":")" + time.substr(1, 25) + R"(","source":"sample","file":null,"value":)" +
                           value + R"(,"unit":"mg/m3","status":null,"note":null})");
  // The time is the one the screen showed.
  EXPECT_EQ(Field(stream[0], "time").substr(12, 8), line.substr(12, 8)) << line;
  ASSERT_TRUE(sub.WaitUntil(
      [](const auto& all) {
        int readings = 0;
        for (const ReceivedMessage& m : all) readings += m.Topic == "site/a/reading" || m.Topic == "site/b/reading";
        return readings == 2;
      },
      kBound));
  ASSERT_EQ(sub.On("site/a/reading").size(), 1u);
  EXPECT_EQ(sub.On("site/a/reading")[0].Payload, stream[0]);
  ASSERT_EQ(sub.On("site/b/reading").size(), 1u);
  EXPECT_EQ(Field(sub.On("site/b/reading")[0].Payload, "value"), "0" + otherLine.substr(0, 4));
  // Each said online while it ran, and offline when it ended, retained.
  for (const char* topic : {"site/a/status", "site/b/status"}) {
    ASSERT_TRUE(sub.WaitUntil(
        [topic](const auto& all) {
          return std::count_if(all.begin(), all.end(),
                               [topic](const ReceivedMessage& m) { return m.Topic == topic; }) == 2;
        },
        kBound))
        << topic;
    std::vector<std::string> said;
    for (const ReceivedMessage& m : sub.On(topic)) said.push_back(StateOf(m.Payload));
    EXPECT_EQ(said, (std::vector<std::string>{"online", "offline"})) << topic;
  }
  Subscriber late(broker.Port(), "site/a/status");
  ASSERT_TRUE(late.WaitUntil([](const auto& all) { return !all.empty(); }, kBound));
  EXPECT_TRUE(late.Messages()[0].Retained);
  EXPECT_EQ(StateOf(late.Messages()[0].Payload), "offline");
}

TEST_F(LiveE2eTest, OnlineIsRetainedWhileItRunsAndOneThatDiesIsOfflineByTheWill) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_MQTT=mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/w"});
  ASSERT_TRUE(t.WaitFor("Vantor Communications Interface Program"));
  {
    // A subscriber that came before the program said online gets it live;
    // one that comes after it gets it as the broker retained it.
    Subscriber early(broker.Port(), "w/status");
    ASSERT_TRUE(early.WaitUntil([](const auto& all) { return !all.empty(); }, kBound));
    EXPECT_EQ(StateOf(early.Messages()[0].Payload), "online");
    Subscriber sub(broker.Port(), "w/status");
    ASSERT_TRUE(sub.WaitUntil([](const auto& all) { return !all.empty(); }, kBound));
    EXPECT_EQ(StateOf(sub.Messages()[0].Payload), "online");
    // It names its instance: this host and the program's pid.
    EXPECT_EQ(ReadStatusPayload(sub.Messages()[0].Payload)->Instance,
              Hostname() + ":" + std::to_string(t.ProgramPid()));
    EXPECT_TRUE(sub.Messages()[0].Retained);
  }
  Subscriber sub(broker.Port(), "w/status");
  ASSERT_TRUE(sub.WaitUntil([](const auto& all) { return !all.empty(); }, kBound));
  const pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  ASSERT_TRUE(sub.WaitUntil([](const auto& all) { return all.size() >= 2; }, kBound));
  EXPECT_EQ(StateOf(sub.Messages()[1].Payload), "offline");
}

// A broker that refuses the password: what it said, and the reading it
// never got, are on standard error once the terminal is given back.
TEST_F(LiveE2eTest, ABrokerRefusingThePasswordIsOnStandardErrorAtTheEnd) {
  MosquittoBroker broker({.User = "lab", .Password = "right"});
  ASSERT_EQ(broker.Problem(), "");
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  const std::string password = PathOf("password");
  {
    std::FILE* f = std::fopen(password.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("wrong\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(chmod(password.c_str(), 0600), 0);
  const std::string at = "127.0.0.1:" + std::to_string(broker.Port());
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty(), "VTX_MQTT=mqtt://lab@" + at + "/site",
                          "VTX_MQTT_PASSWORD_FILE=" + password});
  int status = -1;
  SampleAndQuit(t, status);
  EXPECT_EQ(status, 0) << Dump();
  std::vector<std::string> said;
  for (const std::string& line : t.Screen())
    if (line.rfind("vtx: ", 0) == 0) said.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  EXPECT_EQ(said, (std::vector<std::string>{"vtx: MQTT: " + at + " refused the connection: Not authorized",
                                            "vtx: MQTT: 1 message never delivered to " + at}))
      << Dump();
}

// The descriptors the program holds at the main menu: with every live
// variable unset, no socket, FIFO or stream file; the same look finds the
// broker's socket when one is set.
TEST_F(LiveE2eTest, WithEveryVariableUnsetNoOutletIsOpened) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  auto descriptorsAtMainMenu = [this](const std::vector<std::string>& env) {
    TmuxSession& t = Start(env);
    EXPECT_TRUE(PassTitle());
    std::vector<std::string> fds = OpenDescriptors(t.ProgramPid());
    EXPECT_EQ(QuitFromMainMenu(), 0);
    return fds;
  };
  auto sockets = [](const std::vector<std::string>& fds) {
    return std::count_if(fds.begin(), fds.end(), [](const std::string& f) { return f.rfind("socket:", 0) == 0; });
  };
  const std::vector<std::string> unset = descriptorsAtMainMenu({"VTX_ADAPTER=none"});
  ASSERT_FALSE(unset.empty());
  EXPECT_EQ(sockets(unset), 0);
  for (const std::string& f : unset) EXPECT_EQ(f.find("live"), std::string::npos) << f;
  EXPECT_TRUE(ReadFile(PathOf("live.jsonl")).empty());
  const std::vector<std::string> set =
      descriptorsAtMainMenu({"VTX_ADAPTER=none", "VTX_MQTT=mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/fd"});
  EXPECT_GE(sockets(set), 1);
}

// A minute without the broker in the middle of a one-minute run: every
// reading reaches it (each seq at least once, first arrivals in order), the
// data file and ALARM.LOG are those a run without MQTT writes, no reading
// is taken late, and the alarm command sees its variables. The figures go
// to the test's output.
class SlowLiveE2eTest : public LiveE2eTest {
 protected:
  double WholeBound() const override { return 900; }
};

TEST_F(SlowLiveE2eTest, ABrokerAwayForAMinuteMissesNoReadingAndChangesNoFile) {
  MosquittoBroker broker({.Persistent = true});
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "run/#", {.PersistentId = "outage-watcher"});
  ASSERT_TRUE(sub.Subscribed());
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t =
      Start({"VTX_COM2=" + sim.Pty(), "VTX_MQTT=mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/run",
             "VTX_STREAM=" + PathOf("live.jsonl"),
             "VTX_ALARM_COMMAND=env | grep -E '^VTX_(EVENT|VALUE|UNIT|TIME|LEVEL|FILE)=' | sort >> alarm.env"});
  ASSERT_TRUE(OpenOperateItem(t, 0));
  // The survey display keeps every reading in RUN.001: the hour's display
  // would start RUN.002 at a reading in the first minute of an hour, which
  // a run of three minutes on the real clock meets now and then.
  for (auto [prompt, answer] : ShortRunAnswers(".001")) {
    if (prompt == "Enter Display Period (Hour,Day,Week):") answer = "SURV";
    ASSERT_TRUE(t.WaitFor(prompt)) << prompt << "\n" << Dump();
    t.Type(answer);
    t.Send("Enter");
  }
  auto streamLines = [this] { return LinesOf(ReadFile(PathOf("live.jsonl"))); };
  auto readingsInStream = [&] {
    int n = 0;
    for (const std::string& l : streamLines()) n += Field(l, "event").empty();
    return n;
  };
  // The first reading (and its alarm rise) reach the broker; then it dies.
  ASSERT_TRUE(sub.WaitUntil([](const auto& all) { return all.size() >= 3; }, 90)) << Dump();
  ASSERT_TRUE(broker.SaveSessions());
  broker.Kill();
  const double killedAt = MonotonicSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(60));
  ASSERT_TRUE(broker.Start());
  const double restartedAt = MonotonicSeconds();
  // The reading taken while it was away, and one more after.
  for (int i = 0; i < 900 && readingsInStream() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(readingsInStream(), 3) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();

  // The stream: three readings and the alarm rise after the first, in order.
  const std::vector<std::string> lines = streamLines();
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Seq(lines[static_cast<std::size_t>(i)]), i + 1) << lines[static_cast<std::size_t>(i)];
  EXPECT_EQ(Field(lines[1], "event"), "\"rise\"");
  const std::vector<std::string> readings = {lines[0], lines[2], lines[3]};

  // The broker got every object: each seq at least once, in order.
  ASSERT_TRUE(sub.WaitUntil(
      [](const auto& all) {
        return std::any_of(all.begin(), all.end(),
                           [](const ReceivedMessage& m) { return m.Payload.find("\"seq\":4,") != std::string::npos; });
      },
      kBound));
  std::vector<int> firsts;
  std::set<int> seen;
  int received = 0, duplicates = 0;
  double largestDelay = 0;
  for (const ReceivedMessage& m : sub.Messages()) {
    if (m.Topic != "run/reading" && m.Topic != "run/alarm") continue;
    ++received;
    const int seq = Seq(m.Payload);
    if (!seen.insert(seq).second) {
      ++duplicates;
      continue;
    }
    firsts.push_back(seq);
    EXPECT_EQ(m.Payload, lines[static_cast<std::size_t>(seq - 1)]);
    EXPECT_EQ(m.Topic, Field(m.Payload, "event").empty() ? "run/reading" : "run/alarm");
    largestDelay =
        std::max(largestDelay, m.Wall - static_cast<double>(LocalSeconds(Field(m.Payload, "time").substr(1, 19))));
  }
  EXPECT_EQ(firsts, (std::vector<int>{1, 2, 3, 4}));

  // No reading late: one a minute by the run's own schedule.
  const std::time_t first = LocalSeconds(Field(readings[0], "time").substr(1, 19));
  for (int k = 1; k < 3; ++k) {
    const double late =
        static_cast<double>(LocalSeconds(Field(readings[static_cast<std::size_t>(k)], "time").substr(1, 19)) - first) -
        60.0 * k;
    EXPECT_LE(std::abs(late), 1.5) << "reading " << k + 1;
  }

  // The data file and the alarm log a run without MQTT writes: the
  // simulator's readings at their reception times, one alarm line.
  DataSet expected(3);
  expected.Count = 3;
  for (int k = 0; k < 3; ++k) {
    const std::string iso = Field(readings[static_cast<std::size_t>(k)], "time").substr(1, 19);
    const int y = std::stoi(iso.substr(0, 4)), mo = std::stoi(iso.substr(5, 2)), d = std::stoi(iso.substr(8, 2));
    const int h = std::stoi(iso.substr(11, 2)), mi = std::stoi(iso.substr(14, 2)), s = std::stoi(iso.substr(17, 2));
    const std::string field = SimReadingField(k + 1);
    EXPECT_EQ(Field(readings[static_cast<std::size_t>(k)], "value"), "0" + field);
    expected.Records[static_cast<std::size_t>(k + 1)] = RecordOf(Level(std::stod(field)), {mo, d, y}, {h, mi, s});
  }
  EXPECT_EQ(ReadFile(PathOf("RUN.001")), EncodeRecords(expected, 3));
  const std::string riseWithZone = Field(lines[1], "time").substr(1, 25);
  const std::string rise = riseWithZone.substr(0, 19);
  EXPECT_EQ(ReadFile(PathOf("ALARM.LOG")),
            AlarmLogLine(SimReadingField(1), " mg/m3 ", rise.substr(11),
                         rise.substr(5, 2) + "/" + rise.substr(8, 2) + "/" + rise.substr(2, 2), true, 0.001f) +
                "\r\n");
  // The alarm command of the rise, with its variables.
  EXPECT_EQ(ReadFile(PathOf("alarm.env")),
            "VTX_EVENT=rise\nVTX_FILE=RUN.001\nVTX_LEVEL=0.001\nVTX_TIME=" + riseWithZone +
                "\nVTX_UNIT=mg/m3\nVTX_VALUE=0" + SimReadingField(1) + "\n");

  std::printf("broker away %.1f s; sent %zu, received %d (%zu distinct), duplicates %d, largest delay %.1f s\n",
              restartedAt - killedAt, lines.size(), received, seen.size(), duplicates, largestDelay);
}

}  // namespace
}  // namespace vtx::test
