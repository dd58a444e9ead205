// The serial devices and the printer named on the command line, as a user
// follows vtx-sim(1)'s example in a fresh folder (a new CONFIG.DAT, whose
// port is COM2): the reading comes from the simulator the option or the
// variables name, and an option stands in place of its variable.
#include <fstream>
#include <ostream>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/tmux_session.h"

namespace vtx::test {
namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct PortCase {
  const char* Name;
  bool ByOption;  // --com2 LINK, with VTX_COM2 naming a missing device; else both variables name LINK
};
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.Name; }

class PortOptionsE2eTest : public E2eTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortOptionsE2eTest, TheSimulatorsExampleTakesAReadingInAFreshFolder) {
  const std::string link = PathOf("instrument");
  SimProcess sim("--link " + Quoted(link));
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t =
      GetParam().ByOption
          ? StartCommand(Vtx() + " --com2 " + Quoted(link), {"VTX_ADAPTER=none", "VTX_COM2=" + PathOf("no-such-port")})
          : StartCommand(Vtx(), {"VTX_ADAPTER=none", "VTX_COM1=" + link, "VTX_COM2=" + link});
  ASSERT_TRUE(PassTitle());
  Choose(0);
  ASSERT_TRUE(t.WaitFor("Take One Sample")) << Dump();
  Choose(1);
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    for (const auto& line : s)
      if (line.find("Press Any Key To Continue") != std::string::npos ||
          line.find("No Response On ComPort") != std::string::npos)
        return true;
    return false;
  })) << Dump();
  EXPECT_EQ(t.Cells(12, 33, 42), SimReadingField(1) + " mg/m3") << Dump();
  t.Send("x");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, PortOptionsE2eTest,
                         ::testing::Values(PortCase{"TheOptionInPlaceOfItsVariable", true},
                                           PortCase{"BothVariables", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

class PrinterOptionE2eTest : public E2eTest {};

TEST_F(PrinterOptionE2eTest, ThePrintoutGoesWhereTheOptionSaysNotWhereTheVariableDoes) {
  std::ofstream(PathOf("ALARM.LOG"), std::ios::binary)
      << " .512 mg/m3 10:10:00  03-14-1996  above Alarm level: .500 mg/m3 \r\n";
  TmuxSession& t = StartCommand(Vtx() + " --printer=" + Quoted(PathOf("option.prn")),
                                {"VTX_ADAPTER=none", "VTX_PRINTER=" + PathOf("variable.prn")});
  ASSERT_TRUE(PassTitle());
  Choose(1);  // "Display Stored Data"
  ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
  Choose(3);  // "View Alarm Log"
  ASSERT_TRUE(t.WaitFor("P=Print Data")) << Dump();
  t.Send("p");
  EXPECT_TRUE(t.WaitUntil([&](const ScreenLines&) {
    return ReadFile(PathOf("option.prn")).find("above Alarm level: .500 mg/m3") != std::string::npos;
  })) << Dump();
  ASSERT_TRUE(t.WaitFor("P=Print Data")) << Dump();
  EXPECT_FALSE(std::filesystem::exists(PathOf("variable.prn")));
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

}  // namespace
}  // namespace vtx::test
