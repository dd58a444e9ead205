// Live outlets that cannot work are refused at start-up, before the
// terminal is looked at, with the reason and status 1: an unattended run
// would otherwise tell no one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx::test {
namespace {

struct Refusal {
  const char* Name;
  const char* Settings;
  const char* Message;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.Name; }

class LiveStartRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(LiveStartRefusals, EndTheProgramBeforeTheScreenWithStatus1) {
  TempDirectory dir;
  WriteFileBytes("pw", "secret\n");
  chmod("pw", 0644);
  const CommandResult r =
      RunCommand(std::string("env -u VTX_SOUND ") + GetParam().Settings + " " + VTX_BINARY_DIR + "/vtx </dev/null");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Output, GetParam().Message);
  EXPECT_EQ(r.Output.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LiveStartRefusals,
    ::testing::Values(
        Refusal{"ABrokerAddressWithoutPrefix", "VTX_MQTT=mqtt://localhost",
                "vtx: VTX_MQTT must be mqtt[s]://[USER@]HOST[:PORT]/PREFIX (no PREFIX)\n"},
        Refusal{"APasswordFileOthersCanRead", "VTX_MQTT=mqtts://lab@localhost/vtx VTX_MQTT_PASSWORD_FILE=pw",
                "vtx: VTX_MQTT_PASSWORD_FILE pw can be read or changed by others (mode 0644): chmod 600 it\n"},
        Refusal{"AStreamThatIsADevice", "VTX_STREAM=/dev/tty",
                "vtx: VTX_STREAM /dev/tty is neither a file nor a FIFO\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx::test
