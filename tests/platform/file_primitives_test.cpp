/*
 * Checks the DOS-style file layer against real files in the test's folder and, for failures,
 * against a file system whose calls can be made to fail. Names and patterns are tested first as
 * plain text, then DirectorySearch, where FindFirst fills the found entry and FindNext moves it on
 * until a nonzero code ends the listing. FindFileName and FileExists are held to the same answers
 * as that search. The remaining tests cover the packed size, date and time of a found entry, and
 * the free space of a drive.
 */
#include "platform/files/file_primitives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/files/linux_files.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

// The limits are eight characters before the dot and three after it: 12345678.ABC just fits, while
// TOOLONGNAME.001 has eleven before the dot and TEST.1234 four after it. A dot must have text on
// both sides, so "TEST." and ".hidden" are refused, though a name without a dot is valid.
TEST(DosNames, ValidNames) {
  for (const char* name : {"TEST.001", "A", "CONFIG.DAT", "ALARM.LOG", "data.001", "12345678.ABC", "A-B_C~1.$$$"})
    EXPECT_TRUE(IsDosName(name)) << name;
  for (const char* name :
       {"", ".hidden", "TOOLONGNAME.001", "TEST.1234", "TEST.", "A.B.C", "WITH SP.001", "a+b.txt", "caf\xc3\xa9.txt"})
    EXPECT_FALSE(IsDosName(name)) << name;
}

TEST(DosNames, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.0*", "TEST.001", true},
      {"*.0*", "TEST.DAT", false},
      {"*.0*", "TEST", false},
      {"*.*", "TEST", true},
      {"*", "TEST", true},
      {"*", "TEST.001", false},
      {"TEST.001", "test.001", true},
      {"TEST.001", "TEST.002", false},
      {"T*.001", "TX.001", true},
      {"T*X.001", "TABC.001", true},  // "*" fills the field; what follows is ignored
      {"TEST?.001", "TEST.001", true},
      {"TEST?.001", "TEST1.001", true},
      {"TES?.001", "TEST1.001", false},
      {"?????.*", "AB.C", true},
      {"A*.1*", "ABC.123", true},
      {"A*.1*", "ABC.213", false},
      {"CONFIG.DAT", "CONFIG.DAT", true},
      {"*.", "NOEXT", true},
      {"*.", "WITH.EXT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// The search's DOS numbers come from the one errno table.
TEST(DosErrors, SearchResultOfEachErrno) {
  struct Case {
    int err;
    int dos;
  } cases[] = {
      {0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5}, {EROFS, 5},  {EISDIR, 5},  {EBADF, 6},  {EIO, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(DosSearchError(ErrorNumberFromErrno(c.err)), c.dos) << c.err;
}

class FilePrimitivesTest : public test::ScenarioTest {
 protected:
  // Static, so that the static helper AllFound can use it too; the tests of this fixture share the
  // one object.
  static inline LinuxFiles files_;

  static void SetModified(const std::string& name, int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies on that date, so the
    // hour given is the local hour whatever the season.
    t.tm_isdst = -1;
    timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  }

  // Gives the names in the order the search yields them. The loop stops at the first nonzero code
  // of whatever kind, so a failed search looks the same here as an empty one; tests that care
  // about the code call FindFirst themselves.
  static std::vector<std::string> AllFound(const std::string& pattern, int mask = 0) {
    std::vector<std::string> names;
    DirectorySearch search(files_);
    for (int rc = search.FindFirst(pattern, mask); rc == 0; rc = search.FindNext())
      names.push_back(search.Found().Name);
    return names;
  }
};

// The link to TEST.001 counts as an ordinary file, whereas the dangling link, the pipe, the
// directory, the dot file and the overlong name are left out. The expected order is by byte value,
// which puts lower.003 after the upper-case names.
TEST_F(FilePrimitivesTest, SearchListsOnlyOrdinaryDosFiles) {
  WriteText("TEST.001", "x");
  WriteText("TEST.002", "xy");
  WriteText("lower.003", "");
  WriteText("READONLY.004", "");
  ::chmod("READONLY.004", 0444);
  WriteText(".HIDDEN.005", "");
  WriteText("LONGFILENAME.006", "");
  WriteText("TEST.DAT", "");
  ::mkdir("DIR.007", 0755);
  ::mkfifo("FIFO.008", 0644);
  ASSERT_EQ(::symlink("TEST.001", "LINK.009"), 0);
  ASSERT_EQ(::symlink("NOWHERE", "DANGLE.010"), 0);

  EXPECT_EQ(AllFound("*.0*"),
            (std::vector<std::string>{"LINK.009", "READONLY.004", "TEST.001", "TEST.002", "lower.003"}));
  EXPECT_EQ(AllFound("LOWER.003"), std::vector<std::string>{"lower.003"});
  EXPECT_EQ(AllFound("DIR.007"), std::vector<std::string>{});
  // The mask adds directories to what is found; the same name with mask 0 found nothing just
  // above.
  EXPECT_EQ(AllFound("DIR.007", attr::Directory), std::vector<std::string>{"DIR.007"});

  DirectorySearch search(files_);
  ASSERT_EQ(search.FindFirst("READONLY.004", 0), 0);
  EXPECT_EQ(search.FoundAttribute(), attr::ReadOnly | attr::Archive);
  ASSERT_EQ(search.FindFirst("TEST.002", 0), 0);
  EXPECT_EQ(search.FoundAttribute(), attr::Archive);
  EXPECT_EQ(search.FoundSize().Bytes(), 2u);
  EXPECT_EQ(search.FindNext(), dos::NoMoreFiles);
}

TEST_F(FilePrimitivesTest, SearchResults) {
  DirectorySearch search(files_);
  // An empty pattern gives -1, which is kept apart from the positive DOS error numbers. A missing
  // folder is also told apart from a folder without a match.
  EXPECT_EQ(search.FindFirst("", 0), -1);
  EXPECT_EQ(search.FindFirst("*.0*", 0), dos::FileNotFound);
  EXPECT_EQ(search.FindFirst("missing/*.0*", 0), dos::PathNotFound);

  WriteText("TEST.001", std::string(70000, 'x'));
  ASSERT_EQ(search.FindFirst("test.001", 0), 0);
  // The size comes as two 16-bit halves: 70000 is 1 * 65536 + 4464, so High is 1 and Low is 4464.
  SizeWords size = search.FoundSize();
  EXPECT_EQ(size.Low, 70000 & 0xFFFF);
  EXPECT_EQ(size.High, 1);
  // A failed search leaves the buffer as it was.
  EXPECT_EQ(search.FindFirst("NONE.*", 0), dos::FileNotFound);
  EXPECT_EQ(search.Found().Name, "TEST.001");
}

// A name without wildcards is looked up as a DOS folder answered it, where
// names that differ only in case are one name: the file of exactly that name,
// else the first in name order that matches it without regard to case. The
// size found is that file's own.
struct LookUpCase {
  const char* Name;
  std::vector<std::string> Files;  // each holds as many bytes as its place in the list, plus one
  std::vector<std::string> Directories;
  const char* Asked;
  const char* Found;  // empty: none
};
void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.Name; }

// The fixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class NameLookUp : public FilePrimitivesTest, public ::testing::WithParamInterface<LookUpCase> {};

TEST_P(NameLookUp, FindsOneFileAndItsOwnSize) {
  const LookUpCase& c = GetParam();
  // Lengths differ by place, so the size reveals which variant was found: with DATA.015 and
  // data.015 listed in that order, the first holds one byte and the second two.
  for (std::size_t i = 0; i < c.Files.size(); ++i) WriteText(c.Files[i], std::string(i + 1, 'x'));
  for (const std::string& d : c.Directories) ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  const std::string want = c.Found;
  EXPECT_EQ(FindFileName(files_, c.Asked), want);
  EXPECT_EQ(FileExists(files_, c.Asked), !want.empty());
  // The search itself must yield the same single name, not each variant that differs only in case.
  EXPECT_EQ(AllFound(c.Asked), want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
  if (want.empty()) return;
  DirectorySearch search(files_);
  ASSERT_EQ(search.FindFirst(c.Asked, 0), 0);
  EXPECT_EQ(search.FoundSize().Bytes(), ReadText(want).size());
}

const LookUpCase kLookUpCases[] = {
    {"ExactUpperCase", {"ALARM.LOG"}, {}, "ALARM.LOG", "ALARM.LOG"},
    {"OnlyALowerCaseFile", {"alarm.log"}, {}, "ALARM.LOG", "alarm.log"},
    {"UpperAskedBesideLower", {"DATA.015", "data.015"}, {}, "DATA.015", "DATA.015"},
    {"LowerAskedBesideUpper", {"DATA.015", "data.015"}, {}, "data.015", "data.015"},
    {"MixedAskedNeitherExact", {"data.015", "DATA.015"}, {}, "Data.015", "DATA.015"},
    {"SeveralVariantsFirstInNameOrder", {"config.dat", "Config.Dat", "CONFIG.dat"}, {}, "CONFIG.DAT", "CONFIG.dat"},
    {"ADirectoryOfTheExactNameIsNoFile", {"config.dat"}, {"CONFIG.DAT"}, "CONFIG.DAT", "config.dat"},
    {"OtherNamesDoNotCount", {"ALARM.LO", "ALARMS.LOG"}, {}, "ALARM.LOG", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, NameLookUp, ::testing::ValuesIn(kLookUpCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A name in another folder is found there and keeps its folder; a pattern
// still lists every file it matches.
TEST_F(FilePrimitivesTest, LookUpKeepsTheFolderAndPatternsListEveryMatch) {
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  WriteText("sub/alarm.log", "x");
  EXPECT_EQ(FindFileName(files_, "sub/ALARM.LOG"), "sub/alarm.log");
  EXPECT_EQ(FindFileName(files_, "ALARM.LOG"), "");
  WriteText("DATA.015", "x");
  WriteText("data.015", "xy");
  EXPECT_EQ(AllFound("*.015"), (std::vector<std::string>{"DATA.015", "data.015"}));
  EXPECT_EQ(AllFound("DATA.01?"), (std::vector<std::string>{"DATA.015", "data.015"}));
}

// Each search keeps its own place, so neither a second search nor a file written in between
// disturbs the first one's FindNext.
TEST_F(FilePrimitivesTest, SearchContinuesAfterOtherFileWork) {
  WriteText("A.001", "");
  WriteText("B.001", "");
  DirectorySearch search(files_), other(files_);
  ASSERT_EQ(search.FindFirst("*.001", 0), 0);
  EXPECT_EQ(search.Found().Name, "A.001");
  ASSERT_EQ(other.FindFirst("B.001", 0), 0);
  ASSERT_EQ(files_.ReplaceWhole("C.001", "c").Error, kNoError);
  ASSERT_EQ(search.FindNext(), 0);
  EXPECT_EQ(search.Found().Name, "B.001");
}

// The longest DOS name takes 8 + 1 + 3 = 12 places, and a shorter text is refused untouched even
// when the name found would fit, as the 8 characters of TEST.001 would in 11. Otherwise the name
// overwrites the front, its length is returned and the rest stays.
TEST_F(FilePrimitivesTest, FoundNameNeedsTwelvePlaces) {
  WriteText("TEST.001", "");
  DirectorySearch search(files_);
  ASSERT_EQ(search.FindFirst("TEST.001", 0), 0);
  std::string shortText(11, '#');
  EXPECT_EQ(search.FoundName(shortText), -1);
  EXPECT_EQ(shortText, std::string(11, '#'));
  std::string text(14, '#');
  EXPECT_EQ(search.FoundName(text), 8);
  EXPECT_EQ(text, "TEST.001######");
}

TEST_F(FilePrimitivesTest, FoundDateAndTime) {
  WriteText("TEST.001", "");
  SetModified("TEST.001", 1995, 3, 15, 10, 20, 31);
  WriteText("OLD.001", "");
  SetModified("OLD.001", 1975, 6, 1, 12, 0, 0);
  DirectorySearch search(files_);
  ASSERT_EQ(search.FindFirst("TEST.001", 0), 0);
  EXPECT_EQ(search.FoundDate(), (CalendarDate{3, 15, 1995}));
  // DOS times count seconds in steps of two, so the 31 set above reads back as 30.
  EXPECT_EQ(search.FoundTime(), (ClockTime{10, 20, 30}));
  // The year since 1980 sits above bit 8, the month in bits 5 to 8 and the day in the low five: 15
  // * 512 + 3 * 32 + 15 = 7791.
  EXPECT_EQ(search.Found().Date, ((1995 - 1980) << 9) | (3 << 5) | 15);
  // Before 1980 the entry date cannot hold it: the first day of 1980.
  ASSERT_EQ(search.FindFirst("OLD.001", 0), 0);
  EXPECT_EQ(search.FoundDate(), (CalendarDate{1, 1, 1980}));
}

TEST_F(FilePrimitivesTest, DriveFreeSpace) {
  // "@", an empty text and any character whose code is 0 modulo 32 name the
  // current drive; lettered drives do not exist here.
  for (const char* drive : {"@", "", "`"}) {
    EXPECT_GE(DriveFreeSpace(files_, drive), 0) << drive;
    EXPECT_LE(DriveFreeSpace(files_, drive), 0xFFFFFFFFll) << drive;
  }
  // "A" is 65 and "c" is 99, which leave 1 and 3 modulo 32, so both name lettered drives; "@" is
  // 64 and the backquote 96, which leave 0.
  EXPECT_EQ(DriveFreeSpace(files_, "A"), -1);
  EXPECT_EQ(DriveFreeSpace(files_, "c"), -1);
}

TEST_F(FilePrimitivesTest, DriveFreeSpaceIsCappedAndAFailedQueryIsMinusOne) {
  test::TestFiles files;
  // 2 to the 40th bytes is far more than 32 bits can hold, so the answer stops at 0xFFFFFFFF.
  files.SetFreeSpace([] { return std::int64_t{1} << 40; });
  EXPECT_EQ(DriveFreeSpace(files, "@"), 0xFFFFFFFFll);
  files.SetFreeSpace(nullptr);
  files.FailNth(FileCall::FreeSpace, 1, EIO);
  EXPECT_EQ(DriveFreeSpace(files, "@"), -1);
  // Shows that the -1 came from the failure set up here, and not from a query that was never made.
  EXPECT_TRUE(files.FaultStruck());
}

// A listing or a stat that fails: the search reports the listing's failure,
// and leaves out an entry it cannot stat.
TEST_F(FilePrimitivesTest, SearchThroughFailingListingAndStat) {
  WriteText("A.001", "");
  WriteText("B.001", "");
  test::TestFiles files;
  DirectorySearch search(files);
  files.FailNth(FileCall::List, 1, EACCES);
  EXPECT_EQ(search.FindFirst("*.001", 0), dos::AccessDenied);
  files.FailNth(FileCall::List, 1, EIO);
  EXPECT_EQ(search.FindFirst("*.001", 0), dos::GeneralFailure);
  // The failed stat costs one entry and does not end the search: FindFirst still succeeds with the
  // other file, and FindNext then has nothing left.
  files.FailNth(FileCall::Stat, 1, EIO);
  ASSERT_EQ(search.FindFirst("*.001", 0), 0);
  EXPECT_EQ(search.FindNext(), dos::NoMoreFiles) << "one of the two entries could not be looked at";
  EXPECT_FALSE(FileExists(files, "NONE.001"));
  EXPECT_TRUE(FileExists(files, "A.001"));
}

}  // namespace
}  // namespace vtx
