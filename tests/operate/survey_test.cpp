// Survey mode on the test doubles: the single sample's fix and location
// question on the message line, the point it stores (the survey file's
// bytes), ESC storing nothing, the last location kept, a failed append
// said and nothing else lost, and a sampling run's readings as a track;
// the points to the live outlets as survey events.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "operate/operate_menu.h"
#include "operate/survey.h"
#include "tests/operate/auto_sample_support.h"
#include "tests/support/fake_gps.h"
#include "tests/support/test_live_outlets.h"
#include "tests/support/world.h"
#include "util/word_fit.h"

namespace vtx {
namespace {

using namespace test;

const std::string kHeader = SurveyHeaderLine();
constexpr char kPlusMinus = '\xF1';

GpsPosition Fix2d(double latitude, double longitude, std::optional<double> error = std::nullopt) {
  return {GpsFixKind::TwoD, latitude, longitude, std::nullopt, error};
}

// A world in survey mode, its points in survey.csv, its clock an hour
// ahead of UTC on 2 January 2027 at 10:15; the instrument answers in half
// a second, so a sample is shown at 10:15:05.
struct SurveyWorld : World {
  FakeGps gps;
  std::vector<std::string> messages;  // the message line at each wait, each change once
  SurveyWorld() {
    platform.gps = &gps;
    ctx.survey.File = "survey.csv";
    host.SetTime(2027, 1, 2, 10, 15, 0);
    host.SetUtcOffset(3600);
    instrument.SetReadingDelay(0.5);
    host.OnWait([this] {
      const std::string line = Row(25);
      if (messages.empty() || messages.back() != line) messages.push_back(line);
    });
  }
  // The message line's texts, blanks trimmed, that contain text.
  std::vector<std::string> MessagesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (std::string m : messages) {
      if (m.find(text) == std::string::npos) continue;
      m.erase(0, m.find_first_not_of(' '));
      m.erase(m.find_last_not_of(' ') + 1);
      found.push_back(m);
    }
    return found;
  }
};

// The keys of the location question, once the sample's reply is in (a key
// typed earlier is taken by the wait for the reply): the text, then the key
// that ends the field.
void Answer(World& w, const std::string& text, Key end = Key::Ascii(ascii::Enter)) {
  if (text.empty()) {
    w.host.Press(end, 30);
    return;
  }
  w.host.Press(Key::Ascii(static_cast<std::uint8_t>(text[0])), 30);
  w.host.Type(text.substr(1));
  w.host.Press(end);
}

class Survey : public ScenarioTest {};

std::vector<std::string> Locations(const SurveyFile& file) {
  std::vector<std::string> out;
  for (const SurveyPoint& p : file.Points) out.push_back(p.Location);
  return out;
}
std::vector<double> Values(const SurveyFile& file) {
  std::vector<double> out;
  for (const SurveyPoint& p : file.Points) out.push_back(p.Value.Value());
  return out;
}

TEST_F(Survey, EnterStoresTheReadingWithItsLocationAndTheFixTheMessageLineShowed) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062"});
  w.gps.Queued = {Fix2d(51.501233, -0.12345, 17.0)};
  w.gps.Fix = Fix2d(10, 10);  // never the answer: the position is asked once
  Answer(w, "Kitchen");
  TakeOneSample(w.ctx);
  EXPECT_EQ(w.gps.Asked, 1);
  // The fix and the question, the field after them on the same line.
  const std::string prompt = std::string("GPS 51.50123 -0.12345 ") + kPlusMinus + "17 m  Location: ";
  const std::vector<std::string> asked = w.MessagesWith("Location: ");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), prompt.substr(0, prompt.size() - 1));
  EXPECT_EQ(ReadText("survey.csv"),
            kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,,17.0,2d,sample\r\n");
  EXPECT_EQ(w.MessagesWith("Stored"), (std::vector<std::string>{"Stored: Kitchen"}));
  // Afterwards the box and the message line are gone, as after the key.
  EXPECT_EQ(w.FindRow("Data      Time"), 0);
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(w.ctx.survey.LastLocation, "Kitchen");
}

TEST_F(Survey, EscStoresNothingAndErasesTheBox) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062"});
  Answer(w, "Kitchen", Key::Ascii(ascii::Esc));
  TakeOneSample(w.ctx);
  EXPECT_FALSE(std::filesystem::exists("survey.csv"));
  EXPECT_TRUE(w.MessagesWith("Stored").empty());
  EXPECT_EQ(w.FindRow("Data      Time"), 0);
  EXPECT_EQ(w.FindRow("Location"), 0);
  EXPECT_EQ(w.ctx.survey.LastLocation, "");
}

// No sample, no question: the result line is "No Sample" and the key press
// ends it as ever.
TEST_F(Survey, NoSampleAsksNothing) {
  SurveyWorld w;
  w.instrument.Faults().Silent = true;
  EXPECT_THROW(TakeOneSample(w.ctx), ScriptEnded);
  EXPECT_EQ(w.Row(12, 33, 52), "     No Sample      ");
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
  EXPECT_TRUE(w.MessagesWith("Location").empty());
  EXPECT_EQ(w.gps.Asked, 0);
}

TEST_F(Survey, TheFieldHoldsTheLastLocationForTheNextSample) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".010", ".020", ".030", ".040"});
  Answer(w, "Hall");
  TakeOneSample(w.ctx);
  Answer(w, "");  // Hall again
  TakeOneSample(w.ctx);
  // Overwriting its first letters; ESC keeps the last one stored.
  w.ctx.screen.InsertMode = -1;
  Answer(w, "Wall", Key::Ascii(ascii::Esc));
  TakeOneSample(w.ctx);
  Answer(w, "B");  // "Ball"
  TakeOneSample(w.ctx);
  const SurveyFile file = ParseSurveyFile(ReadText("survey.csv"));
  ASSERT_EQ(file.Problem, std::nullopt);
  EXPECT_EQ(Locations(file), (std::vector<std::string>{"Hall", "Hall", "Ball"}));
  EXPECT_EQ(Values(file), (std::vector<double>{0.01, 0.02, 0.04}));
  EXPECT_EQ(w.ctx.survey.LastLocation, "Ball");
}

// What is typed, as the keys bring it (the code page's bytes, as the key
// decoder makes them of UTF-8), and what the file's location field holds.
struct LocationCase {
  const char* Name;
  std::string Typed;
  std::string Stored;  // the CSV field
  std::string Shown;   // after "Stored: "
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.Name; }

class SurveyLocation : public ScenarioTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(SurveyLocation, IsStoredAsTheUserTypedItInUtf8) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062"});
  Answer(w, GetParam().Typed);
  TakeOneSample(w.ctx);
  EXPECT_EQ(ReadText("survey.csv"),
            kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,," + GetParam().Stored + ",,,,,none,sample\r\n");
  EXPECT_EQ(w.MessagesWith("Stored"), (std::vector<std::string>{"Stored: " + GetParam().Shown}));
}

INSTANTIATE_TEST_SUITE_P(Typed, SurveyLocation,
                         ::testing::Values(LocationCase{"Plain", "Kitchen", "Kitchen", "Kitchen"},
                                           // The code page's letters come back as the characters typed.
                                           LocationCase{"AccentedLetters",
                                                        "Caf\x82 Stra\xE1"
                                                        "e",
                                                        "Caf\xC3\xA9 Stra\xC3\x9F"
                                                        "e",
                                                        "Caf\x82 Stra\xE1"
                                                        "e"},
                                           LocationCase{"GreekAndSigns", "\xE6g/m\xFD \xF1 5\xF8",
                                                        "\xC2\xB5g/m\xC2\xB2 \xC2\xB1 5\xC2\xB0",
                                                        "\xE6g/m\xFD \xF1 5\xF8"},
                                           // Signs the toolkit's other fields refuse, quoted as CSV wants.
                                           LocationCase{"CommaQuoteAndSlash", "Room \"B\", 1/2",
                                                        "\"Room \"\"B\"\", 1/2\"", "Room \"B\", 1/2"},
                                           LocationCase{"BlanksAroundAreNotKept", "  Shed  ", "Shed", "Shed"},
                                           LocationCase{"FortyCharactersAtMost", std::string(45, 'x'),
                                                        std::string(40, 'x'), std::string(40, 'x')}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Survey, APointWithoutAPositionSaysWhyWhereTheReceiverKnows) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062", ".070"});
  w.gps.Why = "VTX_GPSD: gpsd at 127.0.0.1:2947 does not answer: connection refused";
  Answer(w, "Kitchen");
  TakeOneSample(w.ctx);
  w.gps.Fix = Fix2d(51.501233, -0.12345, 17.0);  // a fix: the problem is not said
  Answer(w, "");                                 // the last location, kept
  TakeOneSample(w.ctx);
  const std::vector<std::string> stored = w.MessagesWith("Stored");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].rfind("Stored: Kitchen - no position: VTX_GPSD: gpsd at 127.0.0.1:2947 does not", 0), 0u)
      << stored[0];
  EXPECT_LE(stored[0].size(), 78u);
  EXPECT_EQ(stored[1], "Stored: Kitchen");
}

TEST_F(Survey, NothingTypedIsStoredWithAnEmptyLocationAndSaidWithoutOne) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062"});
  Answer(w, "");
  TakeOneSample(w.ctx);
  EXPECT_EQ(w.MessagesWith("Stored"), (std::vector<std::string>{"Stored"}));
  EXPECT_EQ(ReadText("survey.csv"), kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,,,,,,none,sample\r\n");
}

// The fix as the message line shows it, and the line's room for the field:
// a long fix loses its error estimate first.
struct FixCase {
  const char* Name;
  std::optional<GpsPosition> Position;
  std::string Prompt;  // the message line up to the field
  std::string Csv;     // latitude to source
};
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.Name; }

class SurveyFix : public ScenarioTest, public ::testing::WithParamInterface<FixCase> {};

TEST_P(SurveyFix, IsShownBeforeTheLocationAndStoredWithIt) {
  SurveyWorld w;
  w.instrument.ScriptReadings({".062"});
  w.gps.Fix = GetParam().Position;
  Answer(w, "A");
  TakeOneSample(w.ctx);
  const std::vector<std::string> asked = w.MessagesWith("Location: ");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front() + " ", GetParam().Prompt);
  EXPECT_LE(GetParam().Prompt.size() + kSurveyLocationChars, 79u);
  EXPECT_EQ(ReadText("survey.csv"),
            kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,A," + GetParam().Csv + ",sample\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fixes, SurveyFix,
    ::testing::Values(FixCase{"NoFix", std::nullopt, "No GPS fix  Location: ", ",,,,none"},
                      FixCase{"TwoDWithoutAnErrorEstimate", Fix2d(51.501233, -0.12345),
                              "GPS 51.50123 -0.12345  Location: ", "51.5012330,-0.1234500,,,2d"},
                      FixCase{"ThreeDWithAltitudeAndError", GpsPosition{GpsFixKind::ThreeD, -12.5, 130.25, 35.44, 4.26},
                              std::string("GPS -12.50000 130.25000 ") + kPlusMinus + "4 m Location: ",
                              "-12.5000000,130.2500000,35.4,4.3,3d"},
                      FixCase{"ALongFixLeavesItsErrorOut", Fix2d(-33.1234567, -151.2345678, 1234.0),
                              "GPS -33.12346 -151.23457  Location: ", "-33.1234567,-151.2345678,,1234.0,2d"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Survey, WithoutAGpsEveryPointHasNoFix) {
  SurveyWorld w;
  w.platform.gps = nullptr;
  w.instrument.ScriptReadings({".062"});
  Answer(w, "Yard");
  TakeOneSample(w.ctx);
  EXPECT_EQ(w.MessagesWith("Location: ").front(), "No GPS fix  Location:");
  EXPECT_EQ(ReadText("survey.csv"), kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,Yard,,,,,none,sample\r\n");
}

// A status in place of a reading is a point too: its code in the status
// column, the value empty.
TEST_F(Survey, AStatusIsStoredByItsCode) {
  SurveyWorld w;
  w.instrument.ScriptReadings({"/888"});
  Answer(w, "Cellar");
  TakeOneSample(w.ctx);
  EXPECT_EQ(ReadText("survey.csv"), kHeader + "2027-01-02T10:15:05+01:00,,mg/m3,54,Cellar,,,,,none,sample\r\n");
}

TEST_F(Survey, AFileWithPointsGetsTheNextOneAfterThemAndNoSecondHeader) {
  SurveyWorld w;
  const std::string before = kHeader + "2027-01-01T09:00:00+01:00,0.001,mg/m3,,Old,,,,,none,sample\r\n";
  WriteText("survey.csv", before);
  w.instrument.ScriptReadings({".062"});
  Answer(w, "New");
  TakeOneSample(w.ctx);
  EXPECT_EQ(ReadText("survey.csv"), before + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,New,,,,,none,sample\r\n");
}

// Each point one append, synced, the header in the same one for a new or
// empty file.
TEST_F(Survey, TheHeaderAndTheFirstPointAreOneSyncedAppend) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "an empty file" : "no file");
    TempDirectory dir;
    SurveyWorld w;
    w.files.SetSyncs(true);
    if (empty) WriteText("survey.csv", "");
    w.instrument.ScriptReadings({".062"});
    Answer(w, "K");
    TakeOneSample(w.ctx);
    EXPECT_EQ(w.files.Calls(FileCall::Write), 1);
    EXPECT_EQ(w.files.Calls(FileCall::Sync), 1);
    EXPECT_EQ(ReadText("survey.csv"), kHeader + "2027-01-02T10:15:05+01:00,0.062,mg/m3,,K,,,,,none,sample\r\n");
  }
}

// An append that fails: the cause on the message line with a beep, the
// file as it was, the sample not asked for again; the message stands until
// a key.
struct FailureCase {
  const char* Name;
  FileCall Call;
  int Errno;
  std::string Message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }

class SurveyAppendFailure : public ScenarioTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SurveyAppendFailure, IsSaidAndLosesNothing) {
  SurveyWorld w;
  const std::string before = kHeader + "2027-01-01T09:00:00+01:00,0.001,mg/m3,,Old,,,,,none,sample\r\n";
  WriteText("survey.csv", before);
  w.files.FailNth(GetParam().Call, 1, GetParam().Errno);
  w.instrument.ScriptReadings({".062", ".070"});
  Answer(w, "Kitchen");
  w.host.Type("x", 5);  // the key that takes the message down
  TakeOneSample(w.ctx);
  EXPECT_EQ(ReadText("survey.csv"), before);
  EXPECT_EQ(w.MessagesWith("Error Writing File"), (std::vector<std::string>{FitToWidth(GetParam().Message, 78)}));
  EXPECT_TRUE(w.MessagesWith("Stored").empty());
  EXPECT_EQ(w.instrument.ReadingRequests(), 1);
  ASSERT_FALSE(w.host.Tones().empty());
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_EQ(w.FindRow("Data      Time"), 0);
  // The next point is stored again, where the location is kept.
  Answer(w, "");
  TakeOneSample(w.ctx);
  const SurveyFile file = ParseSurveyFile(ReadText("survey.csv"));
  EXPECT_EQ(Locations(file), (std::vector<std::string>{"Old", "Kitchen"}));
  EXPECT_EQ(Values(file), (std::vector<double>{0.001, 0.07}));
  EXPECT_EQ(w.ctx.survey.Problem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SurveyAppendFailure,
    ::testing::Values(
        FailureCase{"DiskFull", FileCall::Write, ENOSPC,
                    "Error Writing File: survey.csv: no room: the disk is full, or the file would pass the file-size "
                    "limit"},
        FailureCase{"WriteProtected", FileCall::Create, EACCES, "Error Writing File: survey.csv: permission denied"},
        FailureCase{"DeviceFailing", FileCall::Write, EIO,
                    "Error Writing File: survey.csv: write error (the device failed)"},
        FailureCase{"UnreadableStart", FileCall::Read, EIO,
                    "Error Writing File: survey.csv: read error (the device failed)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file put in the survey file's place after the start that holds
// something else is never written to.
TEST_F(Survey, AForeignFileInItsPlaceIsNotWrittenTo) {
  SurveyWorld w;
  const std::string foreign = "name,value\r\nKitchen,0.5\r\n";
  WriteText("survey.csv", foreign);
  w.instrument.ScriptReadings({".062"});
  Answer(w, "Kitchen");
  w.host.Type("x", 5);
  TakeOneSample(w.ctx);
  EXPECT_EQ(ReadText("survey.csv"), foreign);
  EXPECT_EQ(w.MessagesWith("Error Writing File"),
            (std::vector<std::string>{"Error Writing File: survey.csv: not a survey file"}));
}

// The start's check: a file that can be used, and two that cannot.
TEST_F(Survey, TheStartRefusesAFileThatIsNoSurveyFile) {
  TestFiles files;
  EXPECT_EQ(SurveyFileProblem(files, "new.csv"), std::nullopt);
  WriteText("points.csv", kHeader);
  EXPECT_EQ(SurveyFileProblem(files, "points.csv"), std::nullopt);
  WriteText("other.csv", "a,b\r\n");
  EXPECT_EQ(SurveyFileProblem(files, "other.csv"),
            "the survey file other.csv holds something else: its first line "
            "is not \"" +
                std::string(kSurveyHeader) + "\" (the file is left as it is)");
  files.FailNth(FileCall::Read, 1, EIO);
  EXPECT_EQ(SurveyFileProblem(files, "points.csv"),
            "cannot read the survey file points.csv: read error (the device "
            "failed)");
}

// ---- the sampling run ------------------------------------------------------

// One-minute readings from 14:00, then ESC and ESC.
void RunReadings(World& w, std::vector<std::string> readings) {
  w.instrument.SetReadingDelay(0.5);
  const std::size_t n = readings.size();
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = "run", .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = "0"});
  w.host.PressAtElapsed(10 + (n - 1) * 60.0 + 40, Key::Ascii(ascii::Esc));
  w.host.PressEsc(10);
  AutoSampleRun(w.ctx);
}

TEST_F(Survey, EveryReadingOfARunIsAPointOfItsTrack) {
  SurveyWorld w;
  PrepareGraphics(w);
  w.gps.Queued = {Fix2d(51.5, -0.1, 3.0), std::nullopt, GpsPosition{GpsFixKind::ThreeD, 51.5001, -0.1002, 20.0, 2.5}};
  RunReadings(w, {".030", "/888", ".050"});
  EXPECT_EQ(w.gps.Asked, 3);
  EXPECT_EQ(ReadText("survey.csv"), kHeader +
                                        "2026-12-22T14:00:01+01:00,0.030,mg/m3,,RUN.001,51.5000000,-0.1000000,,3.0,2d,"
                                        "run\r\n"
                                        "2026-12-22T14:01:02+01:00,,mg/m3,54,RUN.001,,,,,none,run\r\n"
                                        "2026-12-22T14:02:02+01:00,0.050,mg/m3,,RUN.001,51.5001000,-0.1002000,20.0,"
                                        "2.5,3d,run\r\n");
  // The data file has every reading, as without survey mode.
  const std::vector<StoredRecord> stored = ReadRecords("RUN.001");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_DOUBLE_EQ(stored[2].Value, 0.05);
  EXPECT_TRUE(ParseSurveyFile(ReadText("survey.csv")).Problem == std::nullopt);
}

// A point of the run that cannot be stored is said on the message line
// beside the outlets' problems, and stands until a point is stored again;
// the run and its data file go on.
TEST_F(Survey, ARunGoesOnWhenItsPointsCannotBeStored) {
  SurveyWorld w;
  PrepareGraphics(w);
  TestLiveOutlets live;
  w.platform.live = &live;
  live.Problems = {"Stream x: No space left on device"};
  const std::string failed = FitToWidth(
      "Error Writing File: survey.csv: no room: the disk is full, or the file would pass the file-size limit", 78);
  std::vector<std::string> seen;  // every text the message line held at a wait, each change once
  w.ctx.pump.SetRenderer([&] {
    std::string line = GraphText(w, 25, 1, 80);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (seen.empty() || seen.back() != line) seen.push_back(line);
  });
  // The survey's appends are the second, fourth, ... write (the data file's
  // save comes first): the first point fails.
  w.files.FailNth(FileCall::Write, 2, ENOSPC);
  RunReadings(w, {".030", ".031", ".032"});
  EXPECT_EQ(ReadRecords("RUN.001").size(), 3u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "Stream x: No space left on device | " + FitToWidth(failed, 37)), 1)
      << ::testing::PrintToString(seen);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), FitToWidth(failed, 78)), 1) << ::testing::PrintToString(seen);
  EXPECT_EQ(Values(ParseSurveyFile(ReadText("survey.csv"))), (std::vector<double>{0.031, 0.032}));
  EXPECT_EQ(w.ctx.survey.Problem, "");
}

// Without a live outlet the point that was not stored is said all the same.
TEST_F(Survey, ARunWithoutOutletsSaysItsPointsProblem) {
  SurveyWorld w;
  PrepareGraphics(w);
  std::vector<std::string> seen;
  w.ctx.pump.SetRenderer([&] {
    std::string line = GraphText(w, 25, 1, 80);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (seen.empty() || seen.back() != line) seen.push_back(line);
  });
  // Each reading's data file (its temporary) is made before its point's
  // append: the third point fails, after the screen's redraws are over.
  w.files.FailNth(FileCall::Create, 6, EACCES);
  RunReadings(w, {".030", ".031", ".032"});
  EXPECT_EQ(ReadRecords("RUN.001").size(), 3u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Error Writing File: survey.csv: permission denied"), seen.end())
      << ::testing::PrintToString(seen);
  EXPECT_EQ(Values(ParseSurveyFile(ReadText("survey.csv"))), (std::vector<double>{0.030, 0.031}));
}

// ---- the live outlets --------------------------------------------------------

TEST_F(Survey, ASampleAndItsPointGoToTheOutletsOneAfterTheOther) {
  SurveyWorld w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.instrument.ScriptReadings({".062", ".070"});
  w.gps.Fix = GpsPosition{GpsFixKind::ThreeD, 51.501233, -0.12345, 35.0, 17.0};
  Answer(w,
         "K\x81"
         "che");
  TakeOneSample(w.ctx);
  Answer(w, "", Key::Ascii(ascii::Esc));  // a sample without a point
  TakeOneSample(w.ctx);
  ASSERT_EQ(live.Sent.size(), 3u);
  EXPECT_EQ(live.Sent[1].Type, LiveEvent::Kind::Survey);
  EXPECT_FALSE(live.Sent[1].IsAlarm());
  EXPECT_EQ(live.Json()[1], R"({"seq":2,"survey":{"time":"2027-01-02T10:15:05+01:00","value":0.062,"unit":"mg/m3",)"
                            R"("status":null,"location":"Küche","latitude":51.5012330,"longitude":-0.1234500,)"
                            R"("altitude_m":35.0,"horizontal_error_m":17.0,"fix":"3d","source":"sample"}})");
  EXPECT_EQ(live.Sent[2].Type, LiveEvent::Kind::Reading);
  EXPECT_EQ(live.Sent[2].Seq, 3);
}

TEST_F(Survey, EachRunReadingIsFollowedByItsPoint) {
  SurveyWorld w;
  PrepareGraphics(w);
  TestLiveOutlets live;
  w.platform.live = &live;
  RunReadings(w, {".030", "/888"});
  ASSERT_EQ(live.Sent.size(), 4u);
  EXPECT_EQ(live.Sent[0].Type, LiveEvent::Kind::Reading);
  EXPECT_EQ(live.Sent[1].Type, LiveEvent::Kind::Survey);
  EXPECT_EQ(live.Sent[3].Type, LiveEvent::Kind::Survey);
  EXPECT_EQ(live.Json()[3], R"({"seq":4,"survey":{"time":"2026-12-22T14:01:02+01:00","value":null,"unit":"mg/m3",)"
                            R"("status":54,"location":"RUN.001","latitude":null,"longitude":null,"altitude_m":null,)"
                            R"("horizontal_error_m":null,"fix":"none","source":"run"}})");
}

}  // namespace
}  // namespace vtx
