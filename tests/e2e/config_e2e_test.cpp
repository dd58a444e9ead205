// The Configuration menu of the real program writes CONFIG.DAT, and the next
// start reads it back.
#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

using ConfigE2eTest = E2eTest;

int Int16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
}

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

  std::string config = ReadFile(PathOf("CONFIG.DAT"));
  ASSERT_EQ(config.size(), 46u);
  EXPECT_EQ(Int16At(config, 0), 1);
  EXPECT_EQ(static_cast<unsigned char>(config[2]), 0xAA);
  EXPECT_EQ(static_cast<unsigned char>(config[3]), 0x55);
  EXPECT_EQ(Int16At(config, 39), 548);
  EXPECT_EQ(config[41], '1');
  EXPECT_EQ(config.substr(42, 2), "EP");
  EXPECT_EQ(Int16At(config, 44), 0);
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
