// Typing is seen with the input a terminal and the output a pipe or a file: the line being typed
// shows on the input's terminal as it is typed, with its editing. Through a pipe (tee) the echo
// gives way to the transcript's own copy of the line, so that no line shows twice; to a file it
// stays. The transcript itself is the one a piped run writes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kCountPrompt = "Введите число переменных:";
const std::string kReport = "Количество вычислений функции равно";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The rows with trailing blanks removed, and the blank rows at the end left off.
std::vector<std::string> Trimmed(const std::vector<std::string>& screen) {
  std::vector<std::string> rows;
  for (const auto& row : screen) rows.push_back(TrimRight(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The last row that is not blank.
std::string LastRow(TmuxSession& pane) {
  const auto rows = Trimmed(pane.Screen());
  return rows.empty() ? std::string() : rows.back();
}

// Types a line the way a user does: a digit too many, erased, then Enter; each key once the echo
// of the one before it shows.
void TypeWithCorrection(TmuxSession& pane, const std::string& text) {
  pane.Keys({"-l", text + "9"});
  ASSERT_TRUE(WaitUntil([&] { return LastRow(pane).ends_with(text + "9"); })) << LastRow(pane);
  pane.Keys({"BSpace"});
  ASSERT_TRUE(WaitUntil([&] { return LastRow(pane).ends_with(text); })) << LastRow(pane);
  pane.Keys({"Enter"});
}

// The command with `stty -g` written to `before` and `after` around it; its exit status kept.
std::string BetweenSettings(const std::string& command, const TempDir& dir) {
  return "stty -g > " + ShellQuote(dir.File("before")) + "; " + command +
         "; status=$?; stty -g > " + ShellQuote(dir.File("after")) + "; (exit $status)";
}

void ExpectSettingsKept(const TempDir& dir) {
  const std::string before = ReadFile(dir.File("before"));
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(ReadFile(dir.File("after")), before);
}

struct Dialogue {
  const char* prompt;
  const char* line;
};
const std::vector<Dialogue> kDialogue = {
    {kCountPrompt.c_str(), "2"},
    {"Введите начальную точку x1,x2,...,xN", "4"},
    {"", "5"},
    {"Введите длину шага", "1"},
};
const std::string kInput = "2\n4\n5\n1\n";

TEST(TypingThroughAPipe, ShowsAsTypedAndEachLineOnceAndTheCopyIsTheTranscript) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string copy = dir.File("run.txt");
  TmuxSession pane(
      WithExitReport(BetweenSettings(ShellQuote(HJ_BINARY) + " | tee " + ShellQuote(copy), dir)));
  ASSERT_TRUE(pane.started());
  for (const Dialogue& step : kDialogue) {
    // tee's writes and the program's own to the terminal are not ordered: each prompt first.
    if (*step.prompt) {
      ASSERT_TRUE(pane.WaitForText(step.prompt));
    }
    TypeWithCorrection(pane, step.line);
  }
  ASSERT_TRUE(pane.WaitForText(kReport));
  pane.Keys({"q"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));

  const PipedRun piped = RunPiped(HJ_BINARY, {}, kInput);
  ASSERT_EQ(piped.exitCode, 0);
  ExpectSettingsKept(dir);
  EXPECT_EQ(ReadFile(copy), piped.output);
  // The screen is the transcript line for line: every typed line once, where tee put it.
  std::vector<std::string> expected = Lines(piped.output);
  expected.push_back("[exit 0]");
  EXPECT_EQ(Trimmed(pane.ScreenWithHistory()), expected);
}

TEST(TypingIntoAFile, ShowsAsTypedAndStaysAndTheFileIsTheTranscript) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string file = dir.File("run.txt");
  // Standard error goes to the file too: the echo is not written there.
  TmuxSession pane(WithExitReport(
      BetweenSettings(ShellQuote(HJ_BINARY) + " > " + ShellQuote(file) + " 2>&1", dir)));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(file).find(kCountPrompt) != std::string::npos; }));
  for (const Dialogue& step : kDialogue) {
    if (*step.prompt) {
      ASSERT_TRUE(WaitUntil([&] { return ReadFile(file).find(step.prompt) != std::string::npos; }));
    }
    TypeWithCorrection(pane, step.line);
  }
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(file).find(kReport) != std::string::npos; }));
  pane.Keys({"q"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));

  ExpectSettingsKept(dir);
  const PipedRun piped = RunPiped(HJ_BINARY, {}, kInput);
  EXPECT_EQ(ReadFile(file), piped.output);
  EXPECT_EQ(Trimmed(pane.Screen()), (std::vector<std::string>{"2", "4", "5", "1", "[exit 0]"}));
}

// ---- Editing in the echo, through the console on its own in a narrow pane ----

struct EchoCase {
  const char* name;
  bool pipe;                                   // tee, else a file
  std::vector<std::vector<std::string>> keys;  // send-keys calls
  std::vector<std::string> whileTyping;        // the rows before the last key
  std::vector<std::string> afterwards;         // the rows at the end
  std::string lastKey = "Enter";
  int exitCode = 0;
};

void PrintTo(const EchoCase& c, std::ostream* out) {
  *out << c.name;
}

class LiveEcho : public testing::TestWithParam<EchoCase> {};

TEST_P(LiveEcho, FollowsTheEditing) {
  HJ_SKIP_WITHOUT_TMUX();
  const EchoCase& c = GetParam();
  TempDir dir;
  const std::string log = dir.File("log"), out = dir.File("out");
  const std::string driver = "env HJ_CONSOLE_LOG=" + ShellQuote(log) + " " +
                             ShellQuote(HJ_CONSOLE_DRIVER) + " text:p end read:1";
  const std::string command =
      driver + (c.pipe ? " | tee " + ShellQuote(out) : " > " + ShellQuote(out));
  TmuxSession pane(WithExitReport(command), 20, 10);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(out) == "p\n"; }));
  if (c.pipe) {
    ASSERT_TRUE(pane.WaitForText("p"));
  }
  for (const auto& keys : c.keys) {
    pane.Keys(keys);
    std::this_thread::sleep_for(100ms);  // an Esc stands alone
  }
  EXPECT_TRUE(WaitUntil([&] { return Trimmed(pane.Screen()) == c.whileTyping; }))
      << testing::PrintToString(Trimmed(pane.Screen()));
  pane.Keys({c.lastKey});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == c.exitCode; }));
  EXPECT_EQ(Trimmed(pane.Screen()), c.afterwards);
}

const std::string k25 = std::string(25, 'a');
const std::string k20 = std::string(20, 'a');
const std::string k17 = std::string(17, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveEcho,
    testing::Values(
        EchoCase{"PipeEraseAcrossTheWrap",
                 true,
                 {{"-l", k25},
                  {"BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"}},
                 {"p", k17},
                 {"p", k17, "[exit 0]"}},
        EchoCase{"FileEraseAcrossTheWrap",
                 false,
                 {{"-l", k25},
                  {"BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"}},
                 {k17},
                 {k17, "[exit 0]"}},
        EchoCase{"PipeWrappedLineKeptWhole",
                 true,
                 {{"-l", k25}},
                 {"p", k20, "aaaaa"},
                 {"p", k20, "aaaaa", "[exit 0]"}},
        EchoCase{"FileEscErasesAWrappedLine",
                 false,
                 {{"-l", k25}, {"Escape"}, {"-l", "xy"}},
                 {"xy"},
                 {"xy", "[exit 0]"}},
        EchoCase{"PipeCtrlAThenRecallOfTheOldLine",
                 true,
                 {{"-l", "hello"}, {"C-a"}, {"-l", "J"}, {"C-f"}},
                 {"p", "Jello"},
                 {"p", "Jello", "[exit 0]"}},
        EchoCase{"PipeCtrlCAfterTheEcho",
                 true,
                 {{"-l", "12"}},
                 {"p", "12"},
                 {"p", "[exit 130]"},  // the Ctrl-C has ended tee too
                 "C-c",
                 130},
        // What the shell writes after tee has gone covers less than the echo did: the echo is
        // erased, not only overwritten.
        EchoCase{"PipeCtrlCAfterAnEchoLongerThanWhatFollows",
                 true,
                 {{"-l", "1234567890123"}},
                 {"p", "1234567890123"},
                 {"p", "[exit 130]"},
                 "C-c",
                 130},
        EchoCase{"FileCtrlCAfterTheEcho",
                 false,
                 {{"-l", "12"}},
                 {"12"},
                 {"12^C", "[exit 255]"},
                 "C-c",
                 255}),
    [](const testing::TestParamInfo<EchoCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hj::test
