/*
 * Pins how readings, dates and times turn into the three 16-bit words of a stored record and back.
 * The codec is checked on single values first, then on a block of bytes, then through RecordOf for
 * whole readings, and at the end for the number of records that a block of a given length yields.
 * A set counts its records from slot 1, so slot 0 takes no part in the bytes.
 */
#include "records/data_record.h"

#include <gtest/gtest.h>

#include "util/date_codec.h"

namespace vtx {
namespace {

// Readings are kept in thousandths as an unsigned 16-bit number inside a signed field, so values
// from 32.768 up show as negative: 53 becomes 53000, stored as 53000 - 65536 = -12536. Input is
// rounded half to even and held between 0 and 65535, so 70 comes back as 65.535.
TEST(ReadingCodec, EncodeAndDecode) {
  struct Case {
    double reading;
    std::int16_t stored;
    double back;
  } cases[] = {
      {0, 0, 0},
      {0.062f, 62, 0.062},
      {12.5, 12500, 12.5},
      {32.767, 32767, 32.767},
      {33.0, static_cast<std::int16_t>(33000 - 65536), 33.0},
      {50.0, static_cast<std::int16_t>(50000 - 65536), 50.0},
      {53, -12536, 53},  // status code 53
      {64, static_cast<std::int16_t>(64000 - 65536), 64},
      {65.535, -1, 65.535},  // the largest that round-trips
      {0.0005, 0, 0},
      {0.0015, 2, 0.002},  // halves to even
      {70, -1, 65.535},
      {-1, 0, 0},  // outside the slot: held at its ends
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeReading(c.reading), c.stored) << c.reading;
    EXPECT_DOUBLE_EQ(DecodeReading(EncodeReading(c.reading)), c.back) << c.reading;
  }
  // Statuses share the number range with readings, and the threshold must still part them after a
  // round trip: 64 lies above it, 50 does not.
  EXPECT_GT(DecodeReading(EncodeReading(64)), StatusThreshold);
  EXPECT_FALSE(DecodeReading(EncodeReading(50)) > StatusThreshold);
}

TEST(ReadingCodec, RecordBlockIsLittleEndianSixBytesEach) {
  DataSet set(SampleRunCapacity);
  set.Records[0] = {1, 1, 1};  // slot 0 is never written
  set.Records[1] = RecordOf(Level(0.062), {6, 22, 1999}, {14, 5, 2});
  set.Records[2] = {EncodeReading(53), static_cast<std::int16_t>(0x8001), 0x7F02};
  set.Count = 2;
  std::string bytes = EncodeRecords(set, 2);
  ASSERT_EQ(bytes.size(), 12u);
  // The length is given because the second byte is zero and would end the text otherwise.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x3e\x00", 2));  // 62
  PackedDate date = PackDate(6, 22, 1999);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), date & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), date >> 8);
  EXPECT_EQ(bytes.substr(6), std::string("\x08\xcf\x01\x80\x02\x7f", 6));  // 53000 = 0xCF08

  DataSet loaded(FilesMenuCapacity);
  DecodeRecords(bytes, loaded);
  EXPECT_EQ(loaded.Count, 2);
  EXPECT_EQ(loaded.Records[1], set.Records[1]);
  EXPECT_EQ(loaded.Records[2], set.Records[2]);
  // The 1, 1, 1 put into slot 0 above must not reach the bytes, and loading leaves that slot
  // empty.
  EXPECT_EQ(loaded.Records[0], DataRecord{});
}

// A reading as it is stored: the words a data file holds for it, pinned as
// numbers, whether the run took it (full year) or the logger sent it (a
// two-digit year), and the date and time read back from the record.
struct RecordOfCase {
  const char* name;
  Reading reading;
  // The expected dates fit (year - 1900) * 512 + (month - 1) * 32 + day - 1, as in 99 * 512 + 5 *
  // 32 + 21 = 0xC6B5. The times fit hour * 2048 + minute * 32 + second / 2, as in 28672 + 160 + 1
  // = 0x70A1.
  std::uint16_t value, date, time;
  CalendarDate dateBack;
  // An odd second is lost, as seconds are held in pairs: 0:00:01 comes back as 0:00:00.
  ClockTime timeBack;
};
void PrintTo(const RecordOfCase& c, std::ostream* os) { *os << c.name; }

class RecordOfReading : public ::testing::TestWithParam<RecordOfCase> {};

TEST_P(RecordOfReading, StoresTheWordsOfTheFile) {
  const RecordOfCase& c = GetParam();
  const DataRecord r = RecordOf(c.reading);
  EXPECT_EQ(static_cast<std::uint16_t>(r.Value), c.value);
  EXPECT_EQ(static_cast<std::uint16_t>(r.Date), c.date);
  EXPECT_EQ(static_cast<std::uint16_t>(r.Time), c.time);
  EXPECT_EQ(RecordDate(r), c.dateBack);
  EXPECT_EQ(RecordTime(r), c.timeBack);
  // Both overloads must agree, also on a two-digit year.
  EXPECT_EQ(RecordOf(c.reading.Decoded.Value, c.reading.Date, c.reading.Time), r);
}

INSTANTIATE_TEST_SUITE_P(Readings, RecordOfReading,
                         ::testing::Values(RecordOfCase{"run_reading",
                                                        {{Level(0.062), ".062", ""}, {6, 22, 1999}, {14, 5, 2}},
                                                        62,
                                                        0xC6B5,
                                                        0x70A1,
                                                        {6, 22, 1999},
                                                        {14, 5, 2}},
                                           RecordOfCase{"logger_status_two_digit_year",
                                                        {{Level(53), "/053", "x"}, {3, 14, 96}, {23, 59, 58}},
                                                        53000,
                                                        0xC04D,
                                                        0xBF7D,
                                                        {3, 14, 1996},
                                                        {23, 59, 58}},
                                           RecordOfCase{"odd_second_and_new_century",
                                                        {{Level(0), ".000", ""}, {1, 1, 2000}, {0, 0, 1}},
                                                        0,
                                                        0xC800,
                                                        0,
                                                        {1, 1, 2000},
                                                        {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<RecordOfCase>& info) {
                           return std::string(info.param.name);
                         });

// A block is cut into six-byte records and a partial one at the end is dropped: 20 bytes give 3
// records with 2 bytes left over. 9006 bytes would give 1501, but the capacity holds the count at
// 1500.
TEST(ReadingCodec, DecodeTakesWholeRecordsUpToCapacity) {
  struct Case {
    std::size_t bytes;
    int count;
  } cases[] = {
      {0, 0}, {5, 0}, {20, 3}, {9000, 1500}, {9006, 1500}, {40000, 1500},
  };
  for (const auto& c : cases) {
    DataSet set(FilesMenuCapacity);
    DecodeRecords(std::string(c.bytes, '\x01'), set);
    EXPECT_EQ(set.Count, c.count) << c.bytes;
  }
  DataSet small(2);
  small.Records = {{}, {1, 2, 3}, {4, 5, 6}};
  small.Count = 2;
  EXPECT_EQ(EncodeRecords(small, 5).size(), 12u);  // never past the capacity
  EXPECT_EQ(EncodeRecords(small, 0), "");
}

}  // namespace
}  // namespace vtx
