// A disk fault that ends the program, in the real program in a real
// terminal: the configuration saved onto a CONFIG.DAT that is a folder
// ends it with the handler's message, exit status 2, the message on the
// terminal's own screen and the whole terminal given back; the folder is
// left as it was.
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

class FatalDiskErrorE2eTest : public E2eTest {
 protected:
  // The terminal as it was before the program: its settings, the cursor
  // shown, the keypad modes and the alternate screen off.
  ::testing::AssertionResult TerminalGivenBack() {
    TmuxSession& t = Session();
    const std::string before = t.TerminalSettingsAtStart(), after = t.TerminalSettings();
    if (before.empty() || before != after)
      return ::testing::AssertionFailure() << "stty -g before [" << before << "] after [" << after << "]";
    const std::pair<const char*, const char*> flags[] = {{"cursor_flag", "1"},
                                                         {"keypad_flag", "0"},
                                                         {"keypad_cursor_flag", "0"},
                                                         {"alternate_on", "0"}};
    for (const auto& [flag, wanted] : flags)
      if (t.PaneFormat(flag) != wanted)
        return ::testing::AssertionFailure() << flag << " is " << t.PaneFormat(flag) << ", not " << wanted;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(FatalDiskErrorE2eTest, ASaveThatCannotBeMadeEndsTheProgramWithTheTerminalGivenBack) {
  ASSERT_EQ(::mkdir(PathOf("CONFIG.DAT").c_str(), 0755), 0);
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  Choose(3);
  ASSERT_TRUE(t.WaitFor("Instrument Type: 726-X")) << Dump();
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Instrument Type: 548-X")) << Dump();
  t.Send("Escape");
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 2);
  bool said = false;
  for (const auto& line : t.Screen())
    said = said || line.find("vtx: Path/File Access Error, Fatal Error, Program Aborting") != std::string::npos;
  EXPECT_TRUE(said) << Dump();
  EXPECT_TRUE(TerminalGivenBack());
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("CONFIG.DAT")));
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("CONFIG.DAT")));
}

}  // namespace
}  // namespace vtx::test
