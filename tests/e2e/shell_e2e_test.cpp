// "Use DOS Shell" in the real program: COMSPEC names a short script that
// talks to the user on the normal screen; the terminal is handed over and
// taken back, a size change while away is picked up, and the Files menu
// comes back on the same item with the loaded file.
#include <sys/stat.h>

#include <fstream>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

using ShellE2eTest = E2eTest;

bool FilesMenuShown(const ScreenLines& s) {
  return s.size() >= 16 && Columns(s[8], 29, 51) == "╔[Files Menu]═════════╗";
}

TEST_F(ShellE2eTest, TheShellGetsTheNormalScreenAndTheMenuComesBackWithTheFile) {
  const std::string script = PathOf("command.sh");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\necho \"in the shell with $# arguments\"\nread answer\n";
  }
  chmod(script.c_str(), 0755);
  {
    std::ofstream data(PathOf("DATA.001"), std::ios::binary);
    data << std::string("\x3E\x00\xB5\xC6\x00\x50", 6);
  }
  TmuxSession& t = Start({"VTX_ADAPTER=none", "COMSPEC=" + script});
  ASSERT_TRUE(PassTitle());
  Choose(1);  // "Display Stored Data"
  ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
  t.Send("Enter");  // "Load File to Memory"
  ASSERT_TRUE(t.WaitFor("DATA.001      ")) << Dump();
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor(" filename ")) << Dump();
  Choose(2);  // from "Display Graph Mode" to "Use DOS Shell"

  ASSERT_TRUE(t.WaitFor("in the shell with 0 arguments")) << Dump();
  EXPECT_TRUE(t.WaitFor("Type EXIT to return to VTX")) << Dump();
  EXPECT_FALSE(t.AlternateScreen());  // the normal screen
  t.Resize(80, 23);                   // smaller while away
  t.Send("Enter");                    // the script ends
  ASSERT_TRUE(t.WaitFor("VTX needs a terminal of at least 80 x 24.")) << Dump();
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
  EXPECT_TRUE(t.AlternateScreen());
  EXPECT_EQ(t.Cells(21, 62, 73), "DATA.001    ");

  // The highlight stayed on "Use DOS Shell": ENTER goes there again.
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("in the shell with 0 arguments")) << Dump();
  t.Send("Enter");
  ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

}  // namespace
}  // namespace vtx::test
