// A logger download to the live outlets: each stored record with the file
// it went to, and the alarm crossings, by the logger's own clock.
#include <gtest/gtest.h>

#include "logger/download_logger.h"
#include "tests/logger/logger_support.h"
#include "tests/support/test_live_outlets.h"

namespace vtx {
namespace {

using namespace test;

class LiveDownload : public ScenarioTest {};

TEST_F(LiveDownload, SendsEachStoredRecordWithItsFileAndTheAlarmsByTheLoggersClock) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.instrument.SetSetPointCommand("D000050");
  // The alarm that .060 starts in the first data set runs on through /888 and ends at .040 in the
  // second. The odd seconds matter: the file's time word holds them halved, so 09:05:01 can't be
  // rebuilt from the stored record.
  w.instrument.LoggerMemory() = {{At(".030", 9, 0), At(".060", 9, 5, 1)}, {At("/888", 9, 10), At(".040", 9, 15, 3)}};
  w.host.Type("log");
  w.host.PressEnter();
  EXPECT_THROW(DownloadLogger(w.ctx), ScriptEnded);
  // Leaves the closing brace off, so that a caller can end the object there or first add the
  // alarm's event and level.
  auto reading = [](int seq, const std::string& time, const std::string& file, const std::string& value) {
    return R"({"seq":)" + std::to_string(seq) + R"(,"time":"1996-07-04T)" + time + R"(","source":"download","file":")" +
           file + R"(","value":)" + value + R"(,"unit":"mg/m3","status":null,"note":null)";
  };
  // A crossing follows its own reading, repeats that reading's time, file and value, and takes the
  // next sequence number.
  const std::vector<std::string> expected = {
      reading(1, "09:00:00", "LOG.001", "0.030") + "}",
      reading(2, "09:05:01", "LOG.001", "0.060") + "}",
      reading(3, "09:05:01", "LOG.001", "0.060") + R"(,"event":"rise","level":0.05})",
      R"({"seq":4,"time":"1996-07-04T09:10:00","source":"download","file":"LOG.002","value":null,"unit":"mg/m3",)"
      R"("status":54,"note":"Sensor Saturated"})",
      reading(5, "09:15:03", "LOG.002", "0.040") + "}",
      reading(6, "09:15:03", "LOG.002", "0.040") + R"(,"event":"fall","level":0.05})",
  };
  EXPECT_EQ(live.Json(), expected);
  // Second 3 is stored as 3 / 2 = 1, and the status 54 as 54000 thousandths.
  EXPECT_EQ(ReadFileBytes("LOG.002"), RecordBytes(54000, 96, 7, 4, 9, 10, 0) + RecordBytes(40, 96, 7, 4, 9, 15, 3));
}

}  // namespace
}  // namespace vtx
