// The JSON-lines stream on the real file system: lines appended to a file,
// a FIFO read slowly gets every line whole and in order, a FIFO without a
// reader is skipped at once, and a file that cannot grow keeps whole lines
// only, the failure reported.
#include "platform/live/live_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;

class LiveStreamTest : public ::testing::Test {
 protected:
  std::shared_ptr<OutletProblems> problems_ = std::make_shared<OutletProblems>();
  test::TempDirectory dir_;
};

constexpr double kBound = 20;  // seconds: a guard against a hang, not a timing

std::string Line(int n) { return "{\"seq\":" + std::to_string(n) + ",\"pad\":\"" + std::string(200, 'x') + "\"}"; }

TEST_F(LiveStreamTest, LinesAreAppendedToAFile) {
  test::WriteFileBytes("live.jsonl", "{\"before\":1}\n");
  {
    LiveStream stream("live.jsonl", problems_);
    stream.Append("{\"seq\":1}");
    stream.Append("{\"seq\":2}");
  }
  EXPECT_EQ(ReadFileBytes("live.jsonl"), "{\"before\":1}\n{\"seq\":1}\n{\"seq\":2}\n");
  EXPECT_TRUE(problems_->Take().empty());
}

// An event is written as its JSON object, one line each.
TEST_F(LiveStreamTest, AnEventIsItsJsonObjectOnALine) {
  const LiveReading high{Status::HighLimit, {12, 22, 2026}, {14, 7, 5}, "ppm", LiveSource::Run, "RUN.001", 3600};
  {
    LiveStream stream("live.jsonl", problems_);
    stream.Append(LiveEvent{LiveEvent::Kind::Reading, 4, high});
    stream.Append(LiveEvent{LiveEvent::Kind::AlarmFall, 5, high, 1.5f});
  }
  EXPECT_EQ(ReadFileBytes("live.jsonl"),
            R"({"seq":4,"time":"2026-12-22T14:07:05+01:00","source":"run","file":"RUN.001","value":null,)"
            R"("unit":"ppm","status":53,"note":"High Limit Exceeded"})"
            "\n"
            R"({"seq":5,"time":"2026-12-22T14:07:05+01:00","source":"run","file":"RUN.001","value":null,)"
            R"("unit":"ppm","status":53,"note":"High Limit Exceeded","event":"fall","level":1.5})"
            "\n");
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(LiveStreamTest, AFifoReadSlowlyGetsEveryLineWholeAndInOrder) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // More than a pipe holds, handed over at once: the stream waits for the
  // reader, never the caller.
  constexpr int kLines = 1000;
  LiveStream stream("fifo", problems_);
  for (int n = 1; n <= kLines; ++n) stream.Append(Line(n));
  std::string expected;
  for (int n = 1; n <= kLines; ++n) expected += Line(n) + "\n";
  std::string got;
  char block[1000];
  while (got.size() < expected.size()) {
    // A slow reader: a small read, then a pause.
    const ssize_t r = read(reader, block, sizeof block);
    if (r > 0) got.append(block, static_cast<std::size_t>(r));
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  close(reader);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the lines differ from byte "
                               << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
                                      got.begin();
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(LiveStreamTest, AFifoWithoutAReaderIsSkippedAndAReaderLaterGetsTheLinesFromThen) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  LiveStream stream("fifo", problems_);
  stream.Append(Line(1));
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));  // returns: nothing waits for a reader
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  stream.Append(Line(2));
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  char block[4096];
  const ssize_t r = read(reader, block, sizeof block);
  ASSERT_GT(r, 0);
  EXPECT_EQ(std::string(block, static_cast<std::size_t>(r)), Line(2) + "\n");
  // The reader goes: the next line is lost with it, and nothing else.
  close(reader);
  stream.Append(Line(3));
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  EXPECT_TRUE(problems_->Take().empty());
}

// A file that cannot grow past a limit, as on a full disk: the line that
// does not fit is taken back whole, and the failure is reported once.
TEST_F(LiveStreamTest, AFileThatCannotGrowKeepsWholeLinesAndSaysSo) {
  test::WriteFileBytes("live.jsonl", "");
  const std::size_t fits = 2 * (Line(1).size() + 1) + 100;  // two lines and part of a third
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limit = before;
  limit.rlim_cur = fits;
  setrlimit(RLIMIT_FSIZE, &limit);
  {
    LiveStream stream("live.jsonl", problems_);
    for (int n = 1; n <= 4; ++n) stream.Append(Line(n));
    ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  }
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(ReadFileBytes("live.jsonl"), Line(1) + "\n" + Line(2) + "\n");
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Stream live.jsonl: File too large"}));
  EXPECT_EQ(problems_->Summary(), (std::vector<std::string>{"Stream live.jsonl: File too large",
                                                            "Stream live.jsonl: 2 lines never written"}));
}

// The stream's folder goes away under it and comes back: the problem stands
// at every look while it is gone, its end is said once, and the end counts
// the lines lost meanwhile.
TEST_F(LiveStreamTest, AVanishedFolderIsAProblemUntilALineIsWrittenAgain) {
  ASSERT_EQ(mkdir("out", 0755), 0);
  LiveStream stream("out/live.jsonl", problems_);
  stream.Append(Line(1));
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  ASSERT_EQ(unlink("out/live.jsonl"), 0);
  ASSERT_EQ(rmdir("out"), 0);
  const std::vector<std::string> gone = {"Stream out/live.jsonl: No such file or directory"};
  for (int n = 2; n <= 3; ++n) {
    stream.Append(Line(n));
    ASSERT_TRUE(stream.WaitUntilWritten(kBound));
    EXPECT_EQ(problems_->Take(), gone) << "after line " << n;
  }
  ASSERT_EQ(mkdir("out", 0755), 0);
  stream.Append(Line(4));
  ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Stream out/live.jsonl: written again"}));
  EXPECT_TRUE(problems_->Take().empty());
  EXPECT_EQ(ReadFileBytes("out/live.jsonl"), Line(4) + "\n");
  EXPECT_EQ(problems_->Summary(), gone);
}

TEST_F(LiveStreamTest, TheEndCountsTheLinesThatWereLost) {
  {
    LiveStream stream("gone/live.jsonl", problems_);
    for (int n = 1; n <= 3; ++n) stream.Append(Line(n));
    ASSERT_TRUE(stream.WaitUntilWritten(kBound));
  }
  EXPECT_EQ(problems_->Summary(), (std::vector<std::string>{"Stream gone/live.jsonl: No such file or directory",
                                                            "Stream gone/live.jsonl: 3 lines never written"}));
}

}  // namespace
}  // namespace vtx
