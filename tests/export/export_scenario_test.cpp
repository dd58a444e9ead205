// vtx-export and the graph pictures on whole runs: the records a sampling
// run stored come out once each, in order, with their date, time, value and
// note; damaged and missing files are reported while the others still come
// out; the PNG of a printed graph, and the one vtx-export draws, equal the
// framebuffer pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "data/data_file.h"
#include "data/graph_display.h"
#include "export/export_run.h"
#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

// A newline at the end of the text adds no empty last line, so the size of the result is the
// number of lines written. Empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Pixels run row by row from the top, left to right. Both functions that fill a picture keep this
// order, which lets them be compared index by index. A picture that was never filled stays 0 x 0.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<Rgb> Pixels;
};

// The PNG read back by libpng, as RGB.
Picture ReadPng(const std::string& path) {
  Picture p;
  png_image image{};
  // libpng's simplified interface wants the version set, and the rest of the structure zeroed,
  // before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // The format is chosen before the buffer is sized, because PNG_IMAGE_SIZE works from the format
  // together with the width and height read from the header.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which the loop below depends on when it steps
  // through the bytes in threes. On failure the picture is returned still empty, so a later
  // comparison reports the sizes.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) p.Pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return p;
}

// The framebuffer holds colour attributes, so each one is turned into the RGB it stands for before
// it can be compared with the PNG.
Picture FramebufferPicture(const Graphics& g) {
  Picture p{g.Width(), g.Height(), {}};
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) p.Pixels.push_back(g.AttributeRgb(g.Point(x, y)));
  return p;
}

// Where two pictures first differ, or "" when they are equal.
std::string FirstDifference(const Picture& a, const Picture& b) {
  // Equal sizes are needed before the pixel loop, which uses the indices of a on b. An index turns
  // back into column and row: in a picture 640 wide, pixel 1300 is reported as "pixel 20,2". Two
  // empty pictures count as equal, so the tests first assert that something was printed.
  if (a.Width != b.Width || a.Height != b.Height)
    return std::to_string(a.Width) + "x" + std::to_string(a.Height) + " against " + std::to_string(b.Width) + "x" +
           std::to_string(b.Height);
  for (std::size_t i = 0; i < a.Pixels.size(); ++i)
    if (!(a.Pixels[i] == b.Pixels[i]))
      return "pixel " + std::to_string(i % a.Width) + "," + std::to_string(i / a.Width);
  return "";
}

// Runs the exporter inside the test process on the World's own file layer, so faults set on
// w.files reach it. Both texts are replaced at each call. The status is 0 when all went well, 1
// when a file had a problem and 2 for wrong usage.
int Export(World& w, const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int status = RunExport(args, w.files, o, e);
  out = o.str();
  err = e.str();
  return status;
}

class ExportScenario : public ScenarioTest {};

TEST_F(ExportScenario, EveryRecordOfASamplingRunComesOutOnceInOrder) {
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings({".030", "/888", "1.25", ".000", "/EEE", "49.9"});
  w.host.SetTime(2026, 12, 31, 23, 55, 0);  // across midnight and the year
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "week"});
  // Esc comes 1800 seconds into the run. Starting at 23:55, that leaves about 25 minutes of
  // records in the new year.
  w.host.PressAtElapsed(30 * 60.0, Key::Ascii(ascii::Esc));
  RunUntilStopped(w);
  ASSERT_EQ(DataFiles(), std::vector<std::string>{"RUN.001"});
  const std::vector<StoredRecord> stored = ReadRecords("RUN.001");
  // Keeps the comparison loop from passing on next to nothing and makes the fixed line numbers
  // used below exist.
  ASSERT_GE(stored.size(), 20u);

  std::string out, err;
  EXPECT_EQ(Export(w, {"RUN.001"}, out, err), 0) << err;
  EXPECT_EQ(err, "");
  const std::vector<std::string> lines = Lines(out);
  // One header and one line per record: together with the numbered comparison in the loop this
  // shows that no record is lost or repeated.
  ASSERT_EQ(lines.size(), stored.size() + 1);
  EXPECT_EQ(lines[0], "file,record,datetime,value,unit,status,note");
  // The scripted fields first, then the simulator's own readings.
  EXPECT_EQ(lines[1], "RUN.001,1,2026-12-31T23:55:10,0.030,mg/m3,,");
  EXPECT_EQ(lines[2].substr(lines[2].find(",mg/m3,")), ",mg/m3,54,Sensor Saturated");
  EXPECT_EQ(lines[5].substr(lines[5].find(",mg/m3,")), ",mg/m3,58,Low Battery");
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(lines[i + 1]);
    const StoredRecord& r = stored[i];
    char expected[96];
    // Builds the start of the line up to the comma before the value. The number is i + 1 because
    // exported records count from 1 while the vector counts from 0.
    std::snprintf(expected, sizeof expected, "RUN.001,%zu,%04d-%02d-%02dT%s,", i + 1, r.Date.Year, r.Date.Month,
                  r.Date.Day, FormatTime(r.Time).c_str());
    EXPECT_EQ(lines[i + 1].substr(0, std::string(expected).size()), expected);
    // A stored value above the threshold is a status code and has no number to compare. For
    // readings, the two commas at the end of the pattern also require an empty status field.
    if (r.Value <= StatusThreshold) {
      std::snprintf(expected, sizeof expected, ",%.3f,mg/m3,,", r.Value);
      EXPECT_NE(lines[i + 1].find(expected), std::string::npos);
    }
  }
  // Matches a record from the first ten minutes after midnight, proof that the run did cross into
  // the new year.
  EXPECT_NE(out.find("2027-01-01T00:0"), std::string::npos);

  // The same records as JSON, one object a line.
  EXPECT_EQ(Export(w, {"--json", "RUN.001"}, out, err), 0);
  const std::vector<std::string> objects = Lines(out);
  // JSON has no header line, so objects[1] is the same record as lines[2] of the CSV.
  ASSERT_EQ(objects.size(), stored.size());
  EXPECT_EQ(objects[1].substr(objects[1].find("\"value\"")),
            R"("value":null,"unit":"mg/m3","status":54,"note":"Sensor Saturated"})");
}

TEST_F(ExportScenario, DamagedAndMissingFilesAreReportedAndTheGoodOnesStillExported) {
  World w;
  DataSet set(2);
  set.Records[1] = RecordOf(Level(0.5), {5, 6, 2026}, {7, 8, 10});
  set.Records[2] = set.Records[1];
  // EncodeRecords is told the number of records, so the set's Count can stay unset here. The whole
  // file is 12 bytes; the cut one keeps 9, which is one whole record and three bytes more, hence
  // the damage at offset 6.
  WriteText("GOOD.001", EncodeRecords(set, 2));
  WriteText("CUT.001", EncodeRecords(set, 2).substr(0, 9));
  std::filesystem::create_directory("DIR.001");
  // The configuration selects a ppm instrument, which is where the unit in the expected rows comes
  // from.
  ConfigRecord ppm;
  ppm.Instrument = InstrumentModel::Ppm548;
  const auto config = ppm.ToBytes();
  WriteText("CONFIG.DAT", std::string(config.begin(), config.end()));

  std::string out, err;
  // One bad file is enough for status 1, yet the files after it are still exported. CUT.001
  // appears in both outputs: its whole record as a row, its damage as a message. The messages
  // follow the order of the arguments.
  EXPECT_EQ(Export(w, {"CUT.001", "NONE.001", "DIR.001", "GOOD.001"}, out, err), 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"file,record,datetime,value,unit,status,note",
                                                  "CUT.001,1,2026-05-06T07:08:10,0.500,ppm,,",
                                                  "GOOD.001,1,2026-05-06T07:08:10,0.500,ppm,,",
                                                  "GOOD.001,2,2026-05-06T07:08:10,0.500,ppm,,"}));
  const std::vector<std::string> messages = Lines(err);
  ASSERT_EQ(messages.size(), 3u) << err;
  EXPECT_NE(messages[0].find("CUT.001: damaged"), std::string::npos);
  EXPECT_NE(messages[0].find("offset 6"), std::string::npos);
  EXPECT_EQ(messages[1], "vtx-export: NONE.001: no such file");
  EXPECT_EQ(messages[2], "vtx-export: DIR.001: not a regular file");

  // An unknown option is a usage error even though the file named with it is good; a call without
  // arguments gives the same status.
  EXPECT_EQ(Export(w, {"--bogus", "GOOD.001"}, out, err), 2);
  EXPECT_NE(err.find("usage: vtx-export"), std::string::npos);
  EXPECT_EQ(Export(w, {}, out, err), 2);
}

// The unit comes from the configuration the program loads, also when its
// name is in lower case.
TEST_F(ExportScenario, TheUnitComesFromALowerCaseConfigurationToo) {
  World w;
  DataSet set(1);
  set.Records[1] = RecordOf(Level(0.5), {5, 6, 2026}, {7, 8, 10});
  WriteText("GOOD.001", EncodeRecords(set, 1));
  ConfigRecord ppm;
  ppm.Instrument = InstrumentModel::Ppm548;
  const auto config = ppm.ToBytes();
  // The unit ppm in the result shows that this file was found: without a configuration the
  // exporter falls back to mg/m3.
  WriteText("config.dat", std::string(config.begin(), config.end()));
  std::string out, err;
  EXPECT_EQ(Export(w, {"GOOD.001"}, out, err), 0) << err;
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"file,record,datetime,value,unit,status,note",
                                                  "GOOD.001,1,2026-05-06T07:08:10,0.500,ppm,,"}));
}

// What vtx-export says of a file it cannot read: the cause, not a failing
// device for every failure.
struct ReadCase {
  const char* Name;
  const char* File;                         // the name given to vtx-export
  std::function<void(TestFiles&)> Arrange;  // in the test's own folder
  const char* Message;                      // after "vtx-export: FILE: "
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class ExportReadProblems : public ScenarioTest, public ::testing::WithParamInterface<ReadCase> {};

// The same cause must be named in the same words by all four forms of output. The whole error text
// is compared, so a second message would fail too.
TEST_P(ExportReadProblems, NameTheCause) {
  const ReadCase& c = GetParam();
  World w;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{c.File}, {"--json", c.File}, {"--alarms", c.File}, {"--png", c.File}}) {
    SCOPED_TRACE(args.front());
    // Every pass begins without leftover faults and arranges again, so a fault meant for the first
    // open or read is armed afresh. The folder stays the same for all four passes, so Arrange has
    // to bear being repeated.
    w.files.ClearFaults();
    c.Arrange(w.files);
    std::string out, err;
    EXPECT_EQ(Export(w, args, out, err), 1);
    EXPECT_EQ(err, std::string("vtx-export: ") + c.File + ": " + c.Message + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportReadProblems,
    ::testing::Values(ReadCase{"Missing", "NONE.001", [](TestFiles&) {}, "no such file"},
                      ReadCase{"MissingFolder", "NODIR/RUN.001", [](TestFiles&) {}, "no such folder"},
                      ReadCase{"Folder", "DIR.001", [](TestFiles&) { std::filesystem::create_directories("DIR.001"); },
                               "not a regular file"},
                      ReadCase{"LinkToItself", "SELF.001",
                               [](TestFiles&) {
                                 // From the second pass on the link already exists and creating it
                                 // fails; the error code takes that failure without an exception.
                                 std::error_code ignored;
                                 std::filesystem::create_symlink("SELF.001", "SELF.001", ignored);
                               },
                               "too many levels of symbolic links (a link loop)"},
                      ReadCase{"TwoLinksInALoop", "A.001",
                               [](TestFiles&) {
                                 std::error_code ignored;
                                 // The target may not exist yet when a symbolic link is made, so A
                                 // can point to B before B is there.
                                 std::filesystem::create_symlink("B.001", "A.001", ignored);
                                 std::filesystem::create_symlink("A.001", "B.001", ignored);
                               },
                               "too many levels of symbolic links (a link loop)"},
                      ReadCase{"FolderLinkLoop", "LOOP/RUN.001",
                               [](TestFiles&) {
                                 // Here the loop is in the folder part of the path, so it is met
                                 // before the file name is looked at.
                                 std::error_code ignored;
                                 std::filesystem::create_directory_symlink("LOOP", "LOOP", ignored);
                               },
                               "too many levels of symbolic links (a link loop)"},
                      ReadCase{"OpenRefused", "RUN.001",
                               [](TestFiles& files) {
                                 // The file has to exist, or the case would report a missing file
                                 // rather than the refused open.
                                 WriteFileBytes("RUN.001", "");
                                 files.FailNth(FileCall::Open, 1,
                                               EACCES);  // no CONFIG.DAT here: the first open is the file's
                               },
                               "permission denied"},
                      ReadCase{"DeviceFailed", "RUN.001",
                               [](TestFiles& files) {
                                 // Twelve bytes are two whole records, so the length gives no
                                 // cause for complaint and the failed read is the only problem.
                                 WriteFileBytes("RUN.001", std::string(12, '\0'));
                                 files.FailNth(FileCall::Read, 1, EIO);
                               },
                               "read error (the device failed)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExportScenario, ThePngOfTheHaltedLiveGraphIsTheFramebufferAsPrinted) {
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings({".030", ".020", ".040", ".010"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "hour"});
  // Esc comes 160 seconds into the run, at 14:02:30 by the clock set above; the p typed after it
  // prints the halted graph.
  w.host.PressAtElapsed(10 + 120 + 30, Key::Ascii(ascii::Esc));
  w.host.Type("p", 5);
  Picture printed;
  // The framebuffer is copied at the first offer to the printer, while the screen still shows the
  // graph being printed. After the run it could hold something else.
  w.printer.OnOffer = [&](long index) {
    if (index == 0) printed = FramebufferPicture(w.ctx.graphics);
  };
  RunUntilStopped(w);
  // The width stays 0 when the printer was never offered anything, so this separates a missing
  // printout from a wrong picture.
  ASSERT_EQ(printed.Width, 640) << "nothing was printed";
  const Picture png = ReadPng("RUN.001.png");
  EXPECT_EQ(FirstDifference(png, printed), "");
  // The axes, labels and the curve are there, not a blank screen.
  std::size_t unlike = 0;
  // Counts the pixels that differ from the top left one. Two blank pictures would be equal as
  // well, so equality alone does not show that a graph was drawn.
  for (const Rgb& c : png.Pixels) unlike += !(c == png.Pixels[0]);
  EXPECT_GT(unlike, 1000u);
}

TEST_F(ExportScenario, ThePngOfTheStoredGraphAndTheOneVtxExportDrawsAreTheFramebuffer) {
  World w;
  w.ctx.pump.SetRenderer({});
  w.ctx.GraphicsAdapter = GraphicsCard::Ega;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  // Forty readings from 0.002 to 0.080, one a minute from 10:01 to 10:40.
  DataSet set(40);
  for (int n = 1; n <= 40; ++n)
    set.Records[static_cast<std::size_t>(n)] = RecordOf(Level(0.002 * n), {5, 6, 2026}, {10, n, 0});
  // ShowDataGraph is given no number of records, so the set has to carry it. The file gets the
  // same forty records, which lets vtx-export draw from the file what the screen draws from
  // memory.
  set.Count = 40;
  WriteText("LAB.001", EncodeRecords(set, 40));
  w.host.Type("p");
  Picture printed;
  w.printer.OnOffer = [&](long index) {
    if (index == 0) printed = FramebufferPicture(w.ctx.graphics);
  };
  // The call does not return here: p is the only key typed, and the graph is left through
  // ScriptEnded. By then the printout and its picture have been made.
  EXPECT_THROW(ShowDataGraph(w.ctx, set, "LAB.001"), ScriptEnded);
  ASSERT_EQ(printed.Width, 640) << "nothing was printed";
  EXPECT_EQ(FirstDifference(ReadPng("LAB.001.png"), printed), "");

  // Without this the next comparison could pass on the picture left by the first part, even if
  // vtx-export drew nothing.
  std::filesystem::remove("LAB.001.png");
  std::string out, err;
  EXPECT_EQ(Export(w, {"--png", "LAB.001"}, out, err), 0) << err;
  EXPECT_EQ(FirstDifference(ReadPng("LAB.001.png"), printed), "");
}

// vtx loads at most 1500 records of a file; the picture vtx-export draws
// under the same name is that set, not the whole file. The records past the
// 1500th would raise the scale and stretch the time axis to a week.
TEST_F(ExportScenario, ThePngOfALongFileIsTheGraphOfTheRecordsVtxLoads) {
  World w;
  w.ctx.pump.SetRenderer({});
  w.ctx.GraphicsAdapter = GraphicsCard::Ega;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  DataSet file(3000);
  for (int n = 1; n <= 3000; ++n) {
    const int minutes = n - 1;  // one a minute from 5 June 2026, 00:00
    // The first 1500 values stay at or below 0.039 and all later ones are 40.0, so a graph that
    // took in even one record too many would get another scale. Record 1500 falls on 6 June 00:59
    // and record 3000 on 7 June 01:59, so the time span differs too.
    const double value = n <= 1500 ? 0.001 * (n % 40) : 40.0;
    file.Records[static_cast<std::size_t>(n)] =
        RecordOf(Level(value), {6, 5 + minutes / 1440, 2026}, {minutes / 60 % 24, minutes % 60, 0});
  }
  file.Count = 3000;
  WriteText("LONG.001", EncodeRecords(file, 3000));

  DataSet loaded(FilesMenuCapacity);
  // Makes sure the set on the screen really is the shortened one; otherwise both pictures could
  // show the whole file and still agree.
  ASSERT_EQ(LoadDataFile(w.ctx, "LONG.001", loaded), 1500);
  w.host.Type("p");
  Picture printed;
  w.printer.OnOffer = [&](long index) {
    if (index == 0) printed = FramebufferPicture(w.ctx.graphics);
  };
  EXPECT_THROW(ShowDataGraph(w.ctx, loaded, "LONG.001"), ScriptEnded);
  ASSERT_EQ(printed.Width, 640) << "nothing was printed";

  std::filesystem::remove("LONG.001.png");
  std::string out, err;
  EXPECT_EQ(Export(w, {"--png", "LONG.001"}, out, err), 0) << err;
  // Leaving out the later records is not reported as a problem: the status is 0 and there is no
  // message.
  EXPECT_EQ(err, "");
  EXPECT_EQ(FirstDifference(ReadPng("LONG.001.png"), printed), "");
}

TEST_F(ExportScenario, APictureThatCannotBeWrittenIsReportedAndThePrintoutStillGoesOut) {
  World w;
  w.ctx.pump.SetRenderer({});
  w.ctx.GraphicsAdapter = GraphicsCard::Ega;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  DataSet set(3);
  set.Count = 3;
  // A folder already has the picture's name, so no file can be created under it.
  std::filesystem::create_directory("LAB.001.png");  // in the way of the picture
  w.host.Type("p");
  bool reported = false;
  // The message is looked for in row 25 at every wait, because it need not still be on the screen
  // when the call ends. The flag is only ever set, so one sighting is enough.
  w.host.OnWait([&] {
    if (GraphText(w, 25, 1, 80).find("Error Writing File: LAB.001.png") != std::string::npos) reported = true;
  });
  EXPECT_THROW(ShowDataGraph(w.ctx, set, "LAB.001"), ScriptEnded);
  // The printout has to finish once although its picture failed: the two do not depend on each
  // other.
  EXPECT_EQ(w.printer.Finished(), 1);
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace vtx
