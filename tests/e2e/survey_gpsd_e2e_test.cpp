// Survey mode with a real gpsd: gpsfake replays a receiver's fix at
// 51.501233 N, 0.12345 W; a sample taken in the real program against the
// real simulator is stored with the location typed and that position, and
// vtx-export gives it to a GIS as a GeoJSON Point. A gpsd whose receiver
// has no fix gives a point without a position.
#include <cmath>
#include <string>

#include "records/survey_point.h"
#include "records/value_field.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/gpsfake_session.h"
#include "tests/support/run_command.h"

namespace vtx::test {
namespace {

constexpr double kLatitude = 51.501233, kLongitude = -0.12345;

class SurveyGpsdE2eTest : public E2eTest {
 protected:
  TmuxSession& StartSurvey(const SimProcess& sim, const GpsfakeSession& gpsd) {
    return Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty(), "VTX_SURVEY=survey.csv", "VTX_GPSD=" + gpsd.Address()});
  }

  // Take One Sample until the question shows the fix wanted: the receiver
  // meets gpsd on its own thread, so the first samples may come before its
  // first report. ESC stores nothing, so the tries leave no point behind.
  ::testing::AssertionResult AskedWithTheFix(const std::string& fixText) {
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(0);
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!Session().WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
      Choose(1);
      if (!Session().WaitFor("Location:")) return ::testing::AssertionFailure() << "no question\n" << Dump();
      if (Session().Screen()[24].find(fixText) != std::string::npos) return ::testing::AssertionSuccess();
      Session().Send("Escape");
    }
    return ::testing::AssertionFailure() << "the fix \"" << fixText << "\" was never shown\n" << Dump();
  }
};

TEST_F(SurveyGpsdE2eTest, ASampleIsStoredWithItsLocationAndTheFixGpsdGives) {
  GpsfakeSession gpsd({.Fix = NmeaFix{kLatitude, kLongitude, 31.4}});
  ASSERT_TRUE(gpsd.Problem().empty()) << gpsd.Problem();
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = StartSurvey(sim, gpsd);
  ASSERT_TRUE(AskedWithTheFix("GPS 51.50123 -0.12345")) << gpsd.Output();
  const std::string shown = t.Cells(12, 33, 36);
  t.Type("Kitchen");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Stored: Kitchen")) << Dump();
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();

  const std::string text = ReadFile(PathOf("survey.csv"));
  ASSERT_EQ(text.rfind(SurveyHeaderLine(), 0), 0u) << text;
  const SurveyFile file = ParseSurveyFile(text);
  ASSERT_EQ(file.Problem, std::nullopt) << text;
  ASSERT_EQ(file.Points.size(), 1u) << text;
  const SurveyPoint& p = file.Points[0];
  EXPECT_EQ(p.Location, "Kitchen");
  EXPECT_NEAR(p.Value.Value(), DecodeValueField(shown).Value.Value(), 1e-6) << "the reading shown: " << shown;
  ASSERT_TRUE(p.Position) << text;
  EXPECT_EQ(p.Position->Fix, GpsFixKind::ThreeD);
  EXPECT_NEAR(p.Position->Latitude, kLatitude, 0.5e-4) << text;
  EXPECT_NEAR(p.Position->Longitude, kLongitude, 0.5e-4) << text;
  EXPECT_NE(text.find(",Kitchen,51.5012"), std::string::npos) << text;
  EXPECT_NE(text.find(",-0.1234"), std::string::npos) << text;

  const CommandResult geojson = RunCommandStdout("cd " + ShellQuote(Dir()) + " && timeout 60 " +
                                                 ShellQuote(std::string(VTX_BINARY_DIR) + "/vtx-export") +
                                                 " --survey survey.csv --geojson </dev/null");
  EXPECT_EQ(geojson.Status, 0);
  EXPECT_EQ(geojson.Output.rfind("{\"type\":\"FeatureCollection\",\"features\":[", 0), 0u) << geojson.Output;
  EXPECT_NE(geojson.Output.find(R"("geometry":{"type":"Point","coordinates":[-0.1234)"), std::string::npos)
      << geojson.Output;
  EXPECT_NE(geojson.Output.find(R"("location":"Kitchen")"), std::string::npos) << geojson.Output;
}

TEST_F(SurveyGpsdE2eTest, AReceiverWithoutAFixGivesAPointWithoutAPosition) {
  GpsfakeSession gpsd({.Fix = std::nullopt});
  ASSERT_TRUE(gpsd.Problem().empty()) << gpsd.Problem();
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = StartSurvey(sim, gpsd);
  ASSERT_TRUE(AskedWithTheFix("No GPS fix"));
  t.Type("Yard");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Stored: Yard")) << Dump();
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
  const std::string text = ReadFile(PathOf("survey.csv"));
  EXPECT_NE(text.find(",Yard,,,,,none,sample\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vtx::test
