/*
 * Checks the simulated serial port against a simulated instrument on a clock the test moves by
 * hand. Bytes written to the port reach the instrument at the current time, and its replies become
 * readable only once that time has passed their arrival. The port must be open both to send and to
 * collect: what arrives while it is closed, or is still unread at Close, is gone.
 */
#include "sim/sim_serial_port.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vtx {
namespace {

class SimPort : public ::testing::Test {
 protected:
  SimInstrument sim;
  double now = 100;
  // The port reads the fixture's clock through this lambda, so assigning to now is all it takes to
  // let time pass; nothing sleeps.
  SimSerialPort port{sim, [this] { return now; }, '2'};
};

TEST_F(SimPort, OpensOnlyOnItsOwnDigitWhilePluggedIn) {
  EXPECT_EQ(port.Open('1'), ErrorNumber(68));
  EXPECT_FALSE(port.IsOpen());
  sim.SetPlugged(false);
  EXPECT_EQ(port.Open('2'), ErrorNumber(68));
  EXPECT_FALSE(port.IsOpen());
  sim.SetPlugged(true);
  EXPECT_EQ(port.Open('2'), kNoError);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.PollFd(), -1);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SimPort, ClosedPortSendsNothingAndReportsBadFileNumber) {
  EXPECT_EQ(port.Write("\x05\xef"), ErrorNumber(52));
  EXPECT_TRUE(sim.ReceivedBytes().empty());
  EXPECT_EQ(port.Available(), 0);
  EXPECT_EQ(port.Read(5), "");
}

TEST_F(SimPort, CarriesAnExchangeOnTheHarnessTime) {
  ASSERT_EQ(port.Open('2'), kNoError);
  ASSERT_EQ(port.Write("\x05\xef"), kNoError);
  EXPECT_EQ(sim.ReceivedLog().back().Time, 100);
  EXPECT_EQ(port.Available(), 0);
  const double echo = port.NextEventTime();
  EXPECT_GT(echo, now);
  EXPECT_LT(echo, now + 0.05);
  now = echo;
  EXPECT_EQ(port.Available(), 1);
  EXPECT_EQ(port.NextEventTime(), now);  // a character waits to be read
  EXPECT_EQ(port.Read(1), "\xef");
  EXPECT_EQ(port.NextEventTime(), INFINITY);

  now += 2;
  ASSERT_EQ(port.Write("\x02"), kNoError);
  now += 0.17;
  EXPECT_EQ(port.Available(), 8);
  // The reply is the 8 characters " MG/M3 ,": reading 3 leaves 5, and asking for 10 then returns
  // just those 5.
  EXPECT_EQ(port.Read(3), " MG");
  EXPECT_EQ(port.Available(), 5);
  EXPECT_EQ(port.Read(10), "/M3 ,");
}

TEST_F(SimPort, CharactersArrivingWhileClosedAreLost) {
  ASSERT_EQ(port.Open('2'), kNoError);
  sim.ScriptReadings({".062", ".031"});
  sim.SetReadingDelay(0.5);
  port.Write("\x05\xbe");
  now += 2;
  EXPECT_EQ(port.Read(port.Available()), "\xbe");
  port.Write("\x02");
  now += 0.2;
  port.Close();
  EXPECT_EQ(port.NextEventTime(), INFINITY);  // nothing to wake for while closed
  now += 1;                                   // the reading comes in now, to a closed port
  ASSERT_EQ(port.Open('2'), kNoError);
  EXPECT_EQ(port.Available(), 0);
  now += 10;
  EXPECT_EQ(port.Available(), 0);

  // Unread input is dropped by Close as well.
  port.Write("\x05\xbe");
  now += 2;
  // The lost reading used up ".062", so this request gets the second scripted one.
  port.Write("\x02");
  now += 1;
  EXPECT_EQ(port.Available(), 6);  // the echo and ".031,"
  port.Close();
  ASSERT_EQ(port.Open('2'), kNoError);
  EXPECT_EQ(port.Available(), 0);
}

}  // namespace
}  // namespace vtx
