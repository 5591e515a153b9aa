// The table's rows for blocks given directly: fields, numbers, buffering and failures.
#include "blocktable/table_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "faultpoint/fault_point.h"
#include "numtext/numtext.h"
#include "tests/support/harness.h"

namespace hj {
namespace {

// Feeds hand-made blocks to a TableWriter and compares the CSV text that reaches its descriptor,
// or the error it reports, with what is expected. Literals in a BlockCase become Reals through R,
// and Feed turns them into a SearchBlock for OnBlock. The writer holds rows back, so the text is
// compared only after Finish or FlushFromSignal. Most tests write to a TableFile; the others give
// the writer a pipe held by a forked child, or /dev/full.
Real R(const char* text) {
  return *ParseReal(text);
}

struct BlockCase {
  BlockKind kind;
  int coordinate;
  ProbeOutcome outcome;
  const char* step;
  int64_t evaluations;
  const char* value;  // nullptr for a step reduction
  // Coordinates from x1 on; those not listed stay as the value-initialised Point has them.
  std::vector<const char*> point;
};

class TableFile {
 public:
  TableFile() : path_(folder_.File("t.csv")), fd_(open(path_.c_str(), O_WRONLY | O_CREAT, 0644)) {}
  ~TableFile() { close(fd_); }
  int fd() const { return fd_; }
  // Reads by path because fd_ is open for writing only, and sees just what the writer has already
  // handed to the descriptor.
  std::string Text() const { return test::ReadFile(path_); }

 private:
  // The order of these members matters: path_ is made from folder_, and fd_ is opened from path_.
  test::TempDir folder_;
  std::string path_;
  int fd_;
};

// The block points at locals of this function, so its pointers hold only during the OnBlock call.
void Feed(TableWriter& table, const BlockCase& c, int n) {
  Point point{}, base{};
  // Coordinates count from 1 in a Point, so the first literal goes to element 1, the x1 column.
  for (size_t i = 0; i < c.point.size(); ++i) point[i + 1] = R(c.point[i]);
  SearchBlock block;
  block.kind = c.kind;
  block.coordinate = c.coordinate;
  block.outcome = c.outcome;
  block.variableCount = n;
  block.step = R(c.step);
  block.evaluations = c.evaluations;
  // Without a value the block gets no point either, and the row's value and coordinate cells come
  // out empty: "11,,,," for three variables.
  if (c.value != nullptr) {
    block.value = R(c.value);
    block.point = &point;
  }
  block.basePoint = &base;
  table.OnBlock(block);
}

TEST(TableWriter, RowsForEachKindOfBlock) {
  TableFile file;
  TableWriter table(file.fd(), 3);
  // Coordinate 0 and outcome kNone give empty cells. The last count, 2147483650, is above the
  // 32-bit signed maximum of 2147483647, so a narrower counter would show here.
  const BlockCase blocks[] = {
      {BlockKind::kStart, 0, ProbeOutcome::kNone, "2", 1, "300", {"5", "5", "-1"}},
      {BlockKind::kProbe, 1, ProbeOutcome::kMinus, "2", 4, "212", {"3", "5", "-1"}},
      {BlockKind::kProbe, 2, ProbeOutcome::kPlus, "2", 6, "108", {"3", "3", "-1"}},
      {BlockKind::kProbe, 3, ProbeOutcome::kUnchanged, "2", 9, "108", {"3", "3", "-1"}},
      {BlockKind::kPatternMove, 0, ProbeOutcome::kNone, "2", 10, "1.7E38", {"1", "1", "-1"}},
      {BlockKind::kReturnToBase, 0, ProbeOutcome::kNone, "2", 11, "44", {"3", "1", "0"}},
      {BlockKind::kStepReduction, 0, ProbeOutcome::kNone, "0.2", 11, nullptr, {}},
      {BlockKind::kProbe,
       10,
       ProbeOutcome::kPlus,
       "0.2",
       2147483650,
       "44.5",
       {"3.2", "1E-9", "-0.5"}},
  };
  for (const BlockCase& c : blocks) Feed(table, c, 3);
  ASSERT_TRUE(table.Finish());
  // Every number is the shortest text of the double that is exactly the Real: 0.2 and 3.2 are
  // not, so their Reals show their own digits.
  EXPECT_EQ(file.Text(),
            "block,kind,coordinate,outcome,step,evaluations,value,x1,x2,x3\n"
            "1,start,,,2,1,300,5,5,-1\n"
            "2,probe,1,-,2,4,212,3,5,-1\n"
            "3,probe,2,+,2,6,108,3,3,-1\n"
            "4,probe,3,0,2,9,108,3,3,-1\n"
            "5,pattern,,,2,10,1.7000000000000157e+38,1,1,-1\n"
            "6,base,,,2,11,44,3,1,0\n"
            "7,reduce,,,0.20000000000004547,11,,,,\n"
            "8,probe,10,+,0.20000000000004547,2147483650,44.5,3.2000000000007276,"
            "1.0000000000004986e-09,-0.5\n");
}

// The last two texts lie just beside 3, so a writer that rounded to a few digits would print both
// as 3 and fail.
TEST(TableWriter, NumbersReadBackToTheExactReal) {
  TableFile file;
  TableWriter table(file.fd(), 1);
  const char* texts[] = {"0.1", "-13.1899", "1E-38", "1.7E38", "3.0000000001", "2.9999999999"};
  for (const char* text : texts) {
    Feed(table, {BlockKind::kProbe, 1, ProbeOutcome::kPlus, text, 1, text, {text}}, 1);
  }
  ASSERT_TRUE(table.Finish());
  const std::string text = file.Text();
  size_t row = text.find('\n') + 1;
  for (const char* expected : texts) {
    const size_t end = text.find('\n', row);
    const std::string line = text.substr(row, end - row);
    // With one variable the text after the last comma is x1.
    const std::string last = line.substr(line.rfind(',') + 1);
    // The comparison is exact, and against the double of the parsed Real, not of the decimal text:
    // the two can differ, as for 0.2.
    EXPECT_EQ(std::stod(last), RealToDouble(R(expected))) << expected;
    row = end + 1;
  }
}

TEST(TableWriter, RowsBeyondTheBufferArriveInOrder) {
  TableFile file;
  TableWriter table(file.fd(), 2);
  std::string expected = "block,kind,coordinate,outcome,step,evaluations,value,x1,x2\n";
  for (int i = 1; i <= 20000; ++i) {
    // The coordinate is 2 in odd rows and 1 in even ones, so neighbouring rows differ in more than
    // their numbers.
    Feed(table, {BlockKind::kProbe, 1 + i % 2, ProbeOutcome::kMinus, "2", i, "44", {"3", "1"}}, 2);
    expected += std::to_string(i) + ",probe," + std::to_string(1 + i % 2) + ",-,2," +
                std::to_string(i) + ",44,3,1\n";
  }
  ASSERT_TRUE(table.Finish());
  EXPECT_EQ(file.Text(), expected);
}

TEST(TableWriter, EvaluationCountsFollowEveryChange) {
  // A count's text is moved on from the last one: carries through every digit, a step as large
  // as it is moved by, a jump, a fall and zero.
  const int64_t counts[] = {0,
                            9,
                            10,
                            19,
                            28,
                            99,
                            100,
                            999,
                            1008,
                            5,
                            5,
                            99999999999,
                            1000000000008,
                            1000000000008,
                            1000000000017,
                            1,
                            0};
  TableFile file;
  TableWriter table(file.fd(), 1);
  std::string expected = "block,kind,coordinate,outcome,step,evaluations,value,x1\n";
  int row = 0;
  // For example, 999 to 1008 adds 9 and carries into a fourth digit, while 1008 to 5 must drop
  // three digits, and 5 to 5 must change nothing.
  for (const int64_t count : counts) {
    Feed(table, {BlockKind::kPatternMove, 0, ProbeOutcome::kNone, "1", count, "2", {"3"}}, 1);
    expected += std::to_string(++row) + ",pattern,,,1," + std::to_string(count) + ",2,3\n";
  }
  ASSERT_TRUE(table.Finish());
  EXPECT_EQ(file.Text(), expected);
}

TEST(TableWriter, FlushFromASignalWritesWholeRowsOnlyOnce) {
  TableFile file;
  TableWriter table(file.fd(), 1);
  std::string expected = "block,kind,coordinate,outcome,step,evaluations,value,x1\n";
  for (int i = 1; i <= 5000; ++i) {
    Feed(table, {BlockKind::kProbe, 1, ProbeOutcome::kPlus, "1", i, "48", {"4"}}, 1);
    expected += std::to_string(i) + ",probe,1,+,1," + std::to_string(i) + ",48,4\n";
  }
  // Called directly, with no Finish before it: rows already written must not be repeated, and
  // those still held must follow them.
  table.FlushFromSignal();
  EXPECT_EQ(file.Text(), expected);
}

// A child whose table goes into a pipe of one page that the test does not read, so that the
// child waits in a write; SIGTERM's handler writes the rest and exits 0, or 3 when it could not.
TableWriter* SignalledTable = nullptr;

// A handler receives only the signal number, hence the global pointer. _exit is async-signal-safe
// and runs no static destructors, so the table is not touched again.
void FlushAndExit(int) {
  _exit(SignalledTable->FlushFromSignal() ? 0 : 3);
}

// Must match the block fed in StartHeldWriter, where i is both the row number and the evaluation
// count.
std::string RowOf(int i) {
  return std::to_string(i) + ",probe,1,+,1," + std::to_string(i) + ",48,4\n";
}

// Returns -1 if the pipe or the fork fails. After a successful fork the caller has to close
// readEnd and reap the child.
pid_t StartHeldWriter(int& readEnd) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    static TableWriter table(ends[1], 1);
    // Set before the handler is installed, so that the handler cannot find a null pointer.
    SignalledTable = &table;
    signal(SIGTERM, FlushAndExit);
    for (int i = 1; i <= 1000000; ++i) {
      Feed(table, {BlockKind::kProbe, 1, ProbeOutcome::kPlus, "1", i, "48", {"4"}}, 1);
    }
    _exit(4);  // never: the pipe holds it back long before
  }
  // The parent's copy of the write end must go, or ReadAll would never see the end of the input
  // after the child exits.
  close(ends[1]);
  readEnd = ends[0];
  return child;
}

std::string ReadAll(int fd) {
  std::string text;
  char part[65536];
  for (ssize_t n; (n = read(fd, part, sizeof part)) > 0;) text.append(part, static_cast<size_t>(n));
  return text;
}

TEST(TableWriter, ASignalWhileAReaderHoldsTheWritesBackEndsOnWholeRows) {
  std::string expected = "block,kind,coordinate,outcome,step,evaluations,value,x1\n";
  for (int i = 1; i <= 20000; ++i) expected += RowOf(i);
  for (const bool readerComesBack : {true, false}) {
    SCOPED_TRACE(readerComesBack ? "reader reads again" : "reader never reads");
    int readEnd = -1;
    const pid_t child = StartHeldWriter(readEnd);
    ASSERT_GT(child, 0);
    // A child that an assertion left running is killed.
    struct Reaped {
      pid_t child;
      bool done = false;
      ~Reaped() {
        if (!done && kill(child, SIGKILL) == 0) waitpid(child, nullptr, 0);
      }
    } reaped{child};
    // The pipe is full and the child waits in the first block's write.
    ASSERT_TRUE(test::WaitBlockedOnOutput(child));
    kill(child, SIGTERM);
    std::string text;
    int status = 0;
    if (readerComesBack) {
      text = ReadAll(readEnd);
      reaped.done = waitpid(child, &status, 0) == child;
    } else {
      // The handler gives up after its bounded wait, though nobody reads.
      reaped.done = test::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
      ASSERT_TRUE(reaped.done);
      text = ReadAll(readEnd);
    }
    close(readEnd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), readerComesBack ? 0 : 3);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text, expected.substr(0, text.size()));
    if (readerComesBack) {
      // Every row made before the signal came: at least the first block's.
      EXPECT_GT(text.size(), TableWriter::kBlock - 1000);
    } else {
      EXPECT_LE(text.size(), 4096u);
    }
  }
}

// A child that feeds rows into a table in a file and raises SIGTERM when it reaches the
// `at`-th time the place `place` of the writer's flush; the handler flushes from the signal,
// reports how many rows had been handed to the table, and exits 0, or 3 when the flush failed.
struct SignalPlace {
  const char* place;
  int at;
};
SignalPlace TheSignalPlace;
int PlaceReached = 0;
int RowsHanded = 0;
int ReportFd = -1;

void SignalAtThePlace(const char* place) {
  if (std::strcmp(place, TheSignalPlace.place) == 0 && ++PlaceReached == TheSignalPlace.at) {
    raise(SIGTERM);
  }
}

void FlushReportAndExit(int) {
  const bool written = SignalledTable->FlushFromSignal();
  [[maybe_unused]] const ssize_t n = write(ReportFd, &RowsHanded, sizeof RowsHanded);
  _exit(written ? 0 : 3);
}

TEST(TableWriter, ASignalAnywhereInAFlushKeepsEveryRowHanded) {
  // About 2.8 MB of rows: two full blocks and the last flush's part.
  constexpr int kRows = 100000;
  std::string expected = "block,kind,coordinate,outcome,step,evaluations,value,x1\n";
  std::vector<size_t> ends{expected.size()};
  for (int i = 1; i <= kRows; ++i) {
    expected += RowOf(i);
    ends.push_back(expected.size());
  }
  const SignalPlace places[] = {
      {"table-flush-begins", 1},         {"table-flush-begins", 3},
      {"table-flush-wrote", 1},          {"table-flush-all-written", 2},
      {"table-flush-between-stores", 1}, {"table-flush-between-stores", 2},
      {"table-flush-between-stores", 3},  // the last flush, from Finish
      {"table-flush-ends", 1},
  };
  for (const SignalPlace& at : places) {
    SCOPED_TRACE(std::string(at.place) + " #" + std::to_string(at.at));
    TableFile file;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      ReportFd = report[1];
      TheSignalPlace = at;
      static TableWriter* table = nullptr;
      table = new TableWriter(file.fd(), 1);
      SignalledTable = table;
      signal(SIGTERM, FlushReportAndExit);
      fault::SetHook(SignalAtThePlace);
      for (int i = 1; i <= kRows; ++i) {
        Feed(*table, {BlockKind::kProbe, 1, ProbeOutcome::kPlus, "1", i, "48", {"4"}}, 1);
        RowsHanded = i;
      }
      table->Finish();
      _exit(4);  // the place was not reached as often
    }
    close(report[1]);
    int handed = -1;
    const bool reported = read(report[0], &handed, sizeof handed) == sizeof handed;
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(reported);
    ASSERT_GE(handed, 0);
    EXPECT_EQ(file.Text(), expected.substr(0, ends[static_cast<size_t>(handed)]));
  }
}

TEST(TableWriter, AFailedWriteIsKeptAndStopsTheRows) {
  // Opening /dev/full succeeds, but each write to it fails with ENOSPC, so the error comes from
  // the writer's own writes.
  const int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  TableWriter table(fd, 2);
  // Feeding goes on whether or not a write has failed meanwhile; OnBlock has to bear that, and the
  // error must still be there after Finish.
  for (int i = 1; i <= 5000; ++i) {
    Feed(table, {BlockKind::kProbe, 1, ProbeOutcome::kPlus, "1", i, "48", {"4", "0"}}, 2);
  }
  EXPECT_FALSE(table.Finish());
  EXPECT_TRUE(table.Failed());
  EXPECT_EQ(table.Error(), ENOSPC);
  close(fd);
}

}  // namespace
}  // namespace hj
