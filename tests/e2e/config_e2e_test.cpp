// The Configuration menu of the real program writes CONFIG.DAT, and the next
// start reads it back.
#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

using ConfigE2eTest = E2eTest;

// CONFIG.DAT as the program writes it from its defaults with the instrument
// type and the port changed, laid out field by field: format number 1,
// signature 0x55AA, 35 reserved bytes (zero when no file was read),
// instrument type 548 = 0x0224, port "1", printer "EP", double check off;
// 16-bit words little-endian.
const std::string kConfig548OnCom1 = std::string(
                                         "\x01\x00"
                                         "\xAA\x55",
                                         4) +
                                     std::string(35, '\0') +
                                     std::string(
                                         "\x24\x02"
                                         "1"
                                         "EP"
                                         "\x00\x00",
                                         7);

TEST_F(ConfigE2eTest, TogglesAreSavedOnEscapeAndLoadedAtTheNextStart) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  Choose(3);
  ASSERT_TRUE(t.WaitFor("Instrument Type: 726-X")) << Dump();
  t.Send("Enter");  // instrument type
  ASSERT_TRUE(t.WaitFor("Instrument Type: 548-X")) << Dump();
  t.Send("Down");
  t.Send("Enter");  // serial port
  ASSERT_TRUE(t.WaitFor("Serial Port #:   COM1")) << Dump();
  t.Send("Escape");
  // The saving message gives way to the main menu's help line at once.
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();

  const std::string config = ReadFile(PathOf("CONFIG.DAT"));
  EXPECT_EQ(config, kConfig548OnCom1);
  EXPECT_EQ(QuitFromMainMenu(), 0);

  TmuxSession& again = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  Choose(3);
  ASSERT_TRUE(again.WaitFor("Instrument Type: 548-X")) << Dump();
  EXPECT_TRUE(again.WaitFor("Serial Port #:   COM1")) << Dump();
  // Leaving without a change keeps the file as it was.
  again.Send("Escape");
  ASSERT_TRUE(again.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
  EXPECT_EQ(ReadFile(PathOf("CONFIG.DAT")), config);
}

}  // namespace
}  // namespace vtx::test
