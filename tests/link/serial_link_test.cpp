/*
 * Drives the instrument's serial link on a simulated host and checks the bytes that reach the
 * instrument, the receive buffer and the message on row 25. A test builds a World, opens the
 * exchange port unless a closed port is its subject, sends a command and lets virtual time pass.
 * Replies reach ReceiveBuffer only while time runs, in Delay, AwaitReply or the send's own wait
 * for its echo. The alarm key tests reach the same send path through WaitKey, which runs the
 * routine of an enabled key.
 */
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include "core/error_handler.h"
#include "operate/alarm_keys.h"
#include "operate/instrument_commands.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

class SerialLink : public ScenarioTest {};

// The one byte that UnitsQuery puts on the wire. The cast is needed because 239 does not fit a
// signed char.
const std::string kUnits(1, static_cast<char>(239));

TEST_F(SerialLink, HandshakeSendsEnqAndCommandThenStxAfterTheEcho) {
  World w;
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::UnitsQuery);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "\x05" + kUnits + "\x02");
  EXPECT_EQ(w.ctx.link.ReceiveBuffer, "");  // emptied again after the echo
  Delay(w.ctx, 0.17);
  EXPECT_EQ(w.ctx.link.ReceiveBuffer, " MG/M3 ,");
  CloseExchangePort(w.ctx);
  EXPECT_FALSE(w.port.IsOpen());
}

TEST_F(SerialLink, EchoAmongOtherCharactersStillCounts) {
  World w;
  // The echo arrives as ".06", the command byte, then "2,", so the sender has to search the
  // received text for its byte instead of comparing the whole buffer.
  w.instrument.Faults().EchoPrefix = ".06";
  w.instrument.Faults().EchoSuffix = "2,";
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::UnitsQuery);
  EXPECT_EQ(w.instrument.ReceivedBytes().back(), '\x02');
  EXPECT_EQ(w.Row(25).find("No ECHO"), std::string::npos);
}

TEST_F(SerialLink, LateEchoGivesNoEchoReceivedAndNoStx) {
  World w;
  // SendCommand must give up before 2.5 s, yet the one-second Delay below must reach the echo, so
  // the send has to return between 1.5 and 2.5 s after the command byte.
  w.instrument.Faults().EchoDelay = 2.5;
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::UnitsQuery);
  EXPECT_NE(w.Row(25).find("No ECHO received"), std::string::npos);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "\x05" + kUnits);
  Delay(w.ctx, 1);
  EXPECT_EQ(w.ctx.link.ReceiveBuffer, kUnits);  // the late echo stands in the buffer
}

TEST_F(SerialLink, SendRawSendsTheTextAsItIs) {
  World w;
  OpenExchangePort(w.ctx);
  // Stale text, put here to show that SendRaw empties the buffer before the new reply comes in.
  w.ctx.link.ReceiveBuffer = "old";
  SendRaw(w.ctx, "H");
  EXPECT_EQ(w.ctx.link.ReceiveBuffer, "");
  Delay(w.ctx, 0.17);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "H");
  EXPECT_GE(w.ctx.link.ReceiveBuffer.size(), 8u);
}

TEST_F(SerialLink, FailedSendShowsTransmitErrorWithTheNumberAndGoesOn) {
  World w;  // the port is closed: the send fails
  // Both messages use row 25. Stopping the clock after one second catches the transmit error
  // before "No ECHO received" replaces it; the second world runs without a limit to see the later
  // message.
  w.host.LimitTimeTo(1.0);
  EXPECT_THROW(SendCommand(w.ctx, Command::UnitsQuery), test::TimeLimitReached);
  EXPECT_NE(w.Row(25).find("Transmit Error 52"), std::string::npos);
  World w2;
  SendCommand(w2.ctx, Command::UnitsQuery);
  EXPECT_NE(w2.Row(25).find("No ECHO received"), std::string::npos);
  EXPECT_EQ(w2.ctx.error.ErrorMode, HandlerMode::Correct);
}

TEST_F(SerialLink, F5AfterThePortClosedGivesTransmitErrorThenNoEcho) {
  World w;
  AttachAlarmKeys(w.ctx);
  w.ctx.pump.EnableKey(scan::F5, true);  // left enabled by an earlier F6
  w.host.Press(Key::Extended(scan::F5));
  // F5 is taken by its routine and never returned, so WaitKey needs this second key to come back.
  w.host.Type("x", 10);
  WaitKey(w.ctx);
  EXPECT_NE(w.Row(25).find("No ECHO received"), std::string::npos);
  // The F5 routine switches its own key off and silences the tone even though its send failed.
  EXPECT_FALSE(w.ctx.pump.KeyEnabled(scan::F5));
  ASSERT_FALSE(w.host.Tones().empty());
  EXPECT_EQ(w.host.Tones().back().Freq, 0);  // silenced

  World w2;
  AttachAlarmKeys(w2.ctx);
  w2.ctx.pump.EnableKey(scan::F5, true);
  w2.host.Press(Key::Extended(scan::F5));
  w2.host.LimitTimeTo(1.0);
  EXPECT_THROW(WaitKey(w2.ctx), test::TimeLimitReached);
  EXPECT_NE(w2.Row(25).find("Transmit Error 52"), std::string::npos);
}

TEST_F(SerialLink, F6SoundsSendsAlarmOnAndEnablesF5) {
  World w;
  AttachAlarmKeys(w.ctx);
  OpenExchangePort(w.ctx);
  w.ctx.pump.EnableKey(scan::F6, true);
  w.host.Press(Key::Extended(scan::F6));
  w.host.Type("x", 5);
  Key k = WaitKey(w.ctx);
  EXPECT_EQ(k.Char, 'x');  // F6 itself went to its routine
  // ENQ, the alarm command 0xE8, then STX: the key routine goes through the full handshake, echo
  // included.
  EXPECT_EQ(w.instrument.ReceivedBytes(), std::string("\x05\xE8\x02", 3));
  EXPECT_TRUE(w.instrument.AlarmOn());
  EXPECT_TRUE(w.ctx.pump.KeyEnabled(scan::F5));
  ASSERT_FALSE(w.host.Tones().empty());
  EXPECT_EQ(w.host.Tones().front().Freq, 1500);
  EXPECT_EQ(w.host.Tones().front().Ticks, 27);
}

TEST_F(SerialLink, DisabledKeysReachTheForegroundAsKeys) {
  World w;
  AttachAlarmKeys(w.ctx);
  // No EnableKey call comes before this, so attaching the routines alone must not make F6 send
  // anything.
  w.host.Press(Key::Extended(scan::F6));
  EXPECT_EQ(WaitKey(w.ctx), Key::Extended(scan::F6));
  EXPECT_TRUE(w.instrument.ReceivedBytes().empty());
}

TEST_F(SerialLink, ReceiveEventDuringAProbeLeavesTheProbeStateAsItWas) {
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "probe failed before" : "probe clean before");
    World w;
    OpenExchangePort(w.ctx);
    // The send comes before the probe starts, so that its reply arrives while the probe is active.
    SendCommand(w.ctx, Command::UnitsQuery);  // the reply is on its way
    ProbeScope probe(w.ctx);
    // Records error 57 before the receive routine runs. If that routine reset the shared error
    // state, Failed() would turn false; in the other pass, it must not add a failure of its own.
    if (failed) Guarded(w.ctx, [] { return ErrorNumber(57); });
    Delay(w.ctx, 0.5);  // the receive routine runs in here
    EXPECT_EQ(w.ctx.link.ReceiveBuffer, " MG/M3 ,");
    EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Check);
    EXPECT_EQ(probe.Failed(), failed);
    EXPECT_EQ(probe.ErrorNumber(), failed ? ErrorNumber(57) : kNoError);
  }
}

TEST_F(SerialLink, ProbeOfAMissingPortIsSilentAndFalse) {
  struct Case {
    const char* Name;
    char PortDigit;
    bool Plugged;
  };
  const Case cases[] = {
      {"the other port", '1', true},  // the instrument hangs on COM2
      {"an unplugged port", '2', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    World w;
    w.ctx.config.PortDigit = c.PortDigit;
    w.instrument.SetPlugged(c.Plugged);
    DrawBackgroundScreen(w.ctx);
    // Puts known text on the message row, so a probe that drew there without restoring it would
    // show up in the row comparison.
    ShowMessage(w.ctx, "caller's screen");
    const std::string row11 = w.Row(11), row25 = w.Row(25);
    EXPECT_FALSE(OpenInstrumentPort(w.ctx));  // no key is waited for: the script is empty
    EXPECT_TRUE(w.host.Tones().empty());
    EXPECT_EQ(w.Row(11), row11);
    EXPECT_EQ(w.Row(25), row25);
    EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
    EXPECT_FALSE(w.port.IsOpen());
  }
}

TEST_F(SerialLink, ProbeOfAWorkingPortLeavesItClosed) {
  World w;
  EXPECT_TRUE(OpenInstrumentPort(w.ctx));
  // A successful probe only answers the question; code that wants to exchange data still has to
  // open the port.
  EXPECT_FALSE(w.port.IsOpen());
  EXPECT_TRUE(w.host.Tones().empty());
}

TEST_F(SerialLink, WaitingForAReplySleepsInThePump) {
  World w;
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::UnitsQuery);
  Delay(w.ctx, 30);
  // Under 100 waits for 30 s means more than 0.3 s per wait on average, which a polling loop would
  // exceed.
  EXPECT_LT(w.host.Waits(), 100);
}

// The waits for a reply: it is looked for at once and after each one-second
// wait, ESC ends the wait when asked, other keys are dropped.
TEST_F(SerialLink, AwaitReplyGivesTheReplyOnceItHasItsShape) {
  World w;
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::ReadingRequest);
  const Reply reply = AwaitReply(w.ctx, ReplyShape::FiveCharacters, 40, true);
  EXPECT_EQ(reply.End, ReplyEnd::Received);
  // The shape counts the closing comma: four value characters and the comma make five.
  EXPECT_EQ(reply.Text.size(), 5u);
  EXPECT_EQ(reply.Text.back(), ',');
}

TEST_F(SerialLink, AwaitReplyGivesUpAfterItsTriesOfOneSecond) {
  World w;
  w.instrument.Faults().Silent = true;
  OpenExchangePort(w.ctx);
  SendCommand(w.ctx, Command::ReadingRequest);
  const double before = w.host.Elapsed();
  w.host.Type("x");  // not ESC: dropped, the wait goes on
  const Reply reply = AwaitReply(w.ctx, ReplyShape::WithComma, 35, true);
  EXPECT_EQ(reply.End, ReplyEnd::TimedOut);
  // 35 waits that each end past a whole second on the tick clock.
  EXPECT_GT(w.host.Elapsed() - before, 35.0);
  // Leaves 2 s over 35 waits, about 0.057 s each, for rounding up to the next clock tick.
  EXPECT_LT(w.host.Elapsed() - before, 37.0);
  EXPECT_FALSE(w.ctx.pump.KeyWaiting());
}

TEST_F(SerialLink, AwaitReplyEndsAtEscWhenAskedAndNotOtherwise) {
  for (bool escHalts : {true, false}) {
    SCOPED_TRACE(escHalts ? "ESC halts" : "ESC ignored");
    World w;
    w.instrument.Faults().Silent = true;
    OpenExchangePort(w.ctx);
    SendCommand(w.ctx, Command::ReadingRequest);
    // The same ESC is scripted in both passes, so only the last argument of AwaitReply decides
    // between Halted and running out of tries.
    w.host.PressEsc(3);
    const Reply reply = AwaitReply(w.ctx, ReplyShape::FiveCharacters, 10, escHalts);
    EXPECT_EQ(reply.End, escHalts ? ReplyEnd::Halted : ReplyEnd::TimedOut);
  }
}

}  // namespace
}  // namespace vtx
