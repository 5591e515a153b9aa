// The Esc timeout on a terminal, from both sides: the bytes of a key sequence that come a little
// apart stay one key, an Esc whose next byte comes late is the Esc key. These tests run alone
// (RUN_SERIAL) and measure their own timing: where the test could not keep to its gaps, it
// reports itself skipped instead of passing or failing by chance.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

using Clock = std::chrono::steady_clock;

// The gap between two bytes of a sequence, and the longest gap a test accepts as below the
// console's 50 ms timeout.
constexpr auto kGap = 30ms;
constexpr auto kLongestGap = 45ms;

struct SequenceCase {
  const char* name;
  std::string sequence;
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyTiming : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeyTiming, SequenceWhoseBytesComeApartWithinTheTimeoutIsOneKey) {
  PtySession run(HJ_CONSOLE_DRIVER, {"text:prompt", "end", "read:1"}, {"TERM=xterm"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("prompt\r\n"));
  run.Send("ab");
  ASSERT_TRUE(run.WaitForOutput("ab"));
  Clock::duration longest{};
  Clock::time_point last{};
  for (const char byte : GetParam().sequence) {
    if (last != Clock::time_point{}) std::this_thread::sleep_for(kGap);
    run.Send(std::string(1, byte));
    const Clock::time_point now = Clock::now();
    if (last != Clock::time_point{} && now - last > longest) longest = now - last;
    last = now;
  }
  run.Send("c\r");
  ASSERT_EQ(run.Wait(), 0);
  if (longest > kLongestGap) {
    GTEST_SKIP() << "a gap took "
                 << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                 << " ms, past the timeout's margin";
  }
  EXPECT_NE(run.Output().find("prompt\r\nabc\r\n"), std::string::npos) << run.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTiming,
    testing::Values(SequenceCase{"Arrow", "\x1b[D"}, SequenceCase{"ModifiedArrow", "\x1b[1;5C"},
                    SequenceCase{"FunctionKey", "\x1b[15~"}, SequenceCase{"Ss3", "\x1bOP"},
                    SequenceCase{"LinuxConsoleFunctionKey", "\x1b[[A"}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(KeyTimingAbove, LoneEscIsToldFromASequenceByTime) {
  PtySession run(HJ_CONSOLE_DRIVER, {"text:prompt", "end", "read:2"}, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput("prompt"));
  // An Esc with the rest of a sequence later than the timeout is the Esc key and two keys.
  run.Send("ab\x1b");
  std::this_thread::sleep_for(300ms);
  run.Send("[D\r");
  // The same bytes at once are an arrow key.
  run.Send("ab\x1b[D\r");
  ASSERT_TRUE(run.WaitForOutput("ab\r\n"));
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_NE(run.Output().find("[D\r\nab\r\n"), std::string::npos);
}

// A signal in the middle of the wait (a window resized) leaves the time that was left: the rest
// of the sequence that comes within the timeout still makes one key with the Esc.
TEST(KeyTimingAbove, ResizeDuringTheEscTimeoutKeepsTheTimeLeft) {
  PtySession run(HJ_CONSOLE_DRIVER, {"text:prompt", "end", "read:1"}, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput("prompt\r\n"));
  run.Send("ab");
  ASSERT_TRUE(run.WaitForOutput("ab"));
  const Clock::time_point start = Clock::now();
  run.Send("\x1b");
  // The Esc read and its wait begun before the signal comes.
  std::this_thread::sleep_for(10ms);
  run.Resize(60, 20);
  std::this_thread::sleep_for(5ms);
  run.Send("[A");
  const Clock::duration gap = Clock::now() - start;
  run.Send("c\r");
  ASSERT_EQ(run.Wait(), 0);
  if (gap > kLongestGap) {
    GTEST_SKIP() << "the sequence took "
                 << std::chrono::duration_cast<std::chrono::milliseconds>(gap).count()
                 << " ms, past the timeout's margin";
  }
  EXPECT_NE(run.Output().find("prompt\r\nabc\r\n"), std::string::npos) << run.Output();
}

}  // namespace
}  // namespace hj::test
