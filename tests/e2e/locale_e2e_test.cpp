// The program started without a UTF-8 locale, as on a fresh machine with no
// LANG: the screens draw ASCII stand-ins, and Start Auto Sample's "No
// Graphics Card Present" box stands with the cause on the top line, unless
// the user turned graphics off (VTX_ADAPTER=none).
#include <ostream>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

struct LocaleCase {
  const char* Name;
  std::vector<std::string> Env;
  const char* TopLine;  // what the top line says while the box stands
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.Name; }

class LocaleE2eTest : public E2eTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleE2eTest, StartAutoSampleWithoutGraphicsSaysWhy) {
  // The terminal is asked nothing: the graphs would be braille dots.
  std::vector<std::string> env = {"LANG=", "LC_ALL=", "LC_CTYPE=", "VTX_GRAPHICS=braille"};
  env.insert(env.end(), GetParam().Env.begin(), GetParam().Env.end());
  TmuxSession& t = Start(env);
  ASSERT_TRUE(t.WaitFor("Vantor Communications Interface Program")) << Dump();
  t.Send("x");
  ASSERT_TRUE(t.WaitFor("Operate Instrument")) << Dump();
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("No Graphics Card Present")) << Dump();
  ASSERT_TRUE(t.WaitFor(GetParam().TopLine)) << Dump();
  EXPECT_NE(t.Screen()[0].find(GetParam().TopLine), std::string::npos) << Dump();
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    return !s.empty() && s[0].find("Vantor Communications Interface Program") != std::string::npos && s.size() > 10 &&
           s[10].find("No Graphics Card Present") == std::string::npos;
  })) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Exit Program")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Quit (Y/N)?")) << Dump();
  t.Send("y");
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LocaleE2eTest,
    ::testing::Values(LocaleCase{"NoLocale", {}, "no UTF-8 locale for the graph; set e.g. LANG=C.UTF-8"},
                      LocaleCase{"GraphicsTurnedOff", {"VTX_ADAPTER=none"}, "Vantor Communications Interface Program"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx::test
