// The whole program on a terminal: the screen it shows, and the terminal as it leaves it at every
// kind of end.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kTitle = "Модифицированный метод Хука-Дживса";
const std::string kSubtitle = "( при наличии ограничений )";
// Besides being checked on the screen, this prompt is the sign the tests wait for before they
// type, and the anchor row of the cases that end at the count.
const std::string kCountPrompt = "Введите число переменных:";
const std::string kPointPrompt = "Введите начальную точку x1,x2,...,xN";
const std::string kStepPrompt = "Введите длину шага";

// A row past the end of the screen gives a marker instead of an empty string, so a check that
// expects a blank row fails when the row is missing.
std::string TrimmedRow(const std::vector<std::string>& screen, size_t row) {
  return row < screen.size() ? TrimRight(screen[row]) : std::string("<no row>");
}

TEST(ProgramOnTerminal, DialogueShowsTheTitleAndPromptsAndEndsAfterAKey) {
  HJ_SKIP_WITHOUT_TMUX();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  auto screen = pane.Screen();
  EXPECT_EQ(TrimmedRow(screen, 0), "");
  // Rows count from 0 here and 19 blanks put the first letter in column 20, so this is row 2,
  // column 20 of the terminal.
  EXPECT_EQ(TrimmedRow(screen, 1), std::string(19, ' ') + kTitle);
  EXPECT_EQ(TrimmedRow(screen, 2), std::string(22, ' ') + kSubtitle);
  EXPECT_EQ(TrimmedRow(screen, 3), "");
  EXPECT_EQ(TrimmedRow(screen, 4), kCountPrompt);
  pane.Keys({"2", "Enter"});
  ASSERT_TRUE(pane.WaitForText(kPointPrompt));
  // With -l tmux types the text literally, so Enter has to go in a call of its own: after -l it
  // would be typed as five letters.
  pane.Keys({"-l", "5"});
  pane.Keys({"Enter"});
  pane.Keys({"-l", "5"});
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForText(kStepPrompt));
  screen = pane.Screen();
  EXPECT_EQ(TrimmedRow(screen, 5), "2");
  EXPECT_EQ(TrimmedRow(screen, 6), "");
  EXPECT_EQ(TrimmedRow(screen, 7), kPointPrompt);
  EXPECT_EQ(TrimmedRow(screen, 8), "5");
  EXPECT_EQ(TrimmedRow(screen, 9), "5");
  EXPECT_EQ(TrimmedRow(screen, 10), "");
  EXPECT_EQ(TrimmedRow(screen, 11), kStepPrompt);
  pane.Keys({"2", "Enter"});
  // The search runs (its trace scrolls by) and the report ends the run's output.
  ASSERT_TRUE(pane.WaitForText("Количество вычислений функции равно"));
  // A program that ended without waiting for a key gets time to report its exit. Without the pause
  // the check below could pass only because it came too early.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(pane.ReportedExit(), -1);  // waiting for a key
  pane.Keys({"q"});
  EXPECT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));
}

// A run in a pane that ends early: the keys typed, each after a text shows, and the rows below
// the last row that begins with `anchor` ("*" at the end of a row: anything may follow).
struct PaneStep {
  std::string waitFor;
  std::vector<std::string> keys;
  // A text can show before the program starts to wait for a key. The pause gives it time to get
  // there, so that the key cuts the wait and not the output before it.
  std::chrono::milliseconds pause{0};  // after the text shows, before the keys
};

struct PaneEndCase {
  const char* name;
  std::vector<PaneStep> steps;
  int exitCode;
  // Compared with the beginning of each row, so a row that goes on after it, such as a label
  // followed by a number, matches too.
  std::string anchor;
  std::vector<std::string> rowsBelow;
};

void PrintTo(const PaneEndCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgramEndsInAPane : public testing::TestWithParam<PaneEndCase> {};

TEST_P(ProgramEndsInAPane, ShowsTheEndBelowTheLastLine) {
  HJ_SKIP_WITHOUT_TMUX();
  const PaneEndCase& c = GetParam();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.started());
  for (const PaneStep& step : c.steps) {
    ASSERT_TRUE(pane.WaitForText(step.waitFor)) << step.waitFor;
    std::this_thread::sleep_for(step.pause);
    pane.Keys(step.keys);
  }
  // The exit report comes first, so the screen is read only after the program has written its last
  // output.
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == c.exitCode; }));
  const auto screen = pane.ScreenWithHistory();
  // The history is searched as well, because the trace may have scrolled rows off the pane. The
  // last match wins: an earlier row with the same beginning does not count.
  int anchor = -1;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i].rfind(c.anchor, 0) == 0) anchor = static_cast<int>(i);
  }
  ASSERT_GE(anchor, 0) << c.anchor;
  for (size_t i = 0; i < c.rowsBelow.size(); ++i) {
    // The first expected row is the one right below the anchor. If the screen ends sooner,
    // TrimmedRow's marker makes the comparison fail.
    const std::string row = TrimmedRow(screen, static_cast<size_t>(anchor) + 1 + i);
    const std::string& expected = c.rowsBelow[i];
    // For "Runtime error 201 at *" the star is dropped and only the 21 characters before it must
    // begin the row.
    if (!expected.empty() && expected.back() == '*') {
      EXPECT_EQ(row.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << row;
    } else {
      EXPECT_EQ(row, expected);
    }
  }
}

const std::string kCountLabel = "Количество вычислений функции равно";

// In the prompt case the Ctrl-C waits until the typed 3 is on the screen, so the mark must follow
// it as "3^C". In the key wait nothing has been typed on the row, and the mark stands there alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEndsInAPane,
    testing::Values(PaneEndCase{"CountOutOfRangeEndsWithError201",
                                {{kCountPrompt, {"-l", "11"}}, {kCountPrompt, {"Enter"}}},
                                201,
                                kCountPrompt,
                                {"11", "Runtime error 201 at *"}},
                    PaneEndCase{"CtrlCAtAPromptShowsTheMark",
                                {{kCountPrompt, {"-l", "3"}}, {"3", {"C-c"}}},
                                255,
                                kCountPrompt,
                                {"3^C"}},
                    PaneEndCase{"CtrlCDuringTheFinalKeyWaitShowsTheMark",
                                {{kCountPrompt, {"1", "Enter"}},
                                 {kPointPrompt, {"4", "Enter"}},
                                 {kStepPrompt, {"1", "Enter"}},
                                 {kCountLabel, {"C-c"}, 100ms}},
                                255,
                                kCountLabel,
                                {"^C"}}),
    [](const testing::TestParamInfo<PaneEndCase>& info) { return info.param.name; });

// ---- The terminal settings at every end ----

struct ProgramEnd {
  const char* name;
  // Runs once the count prompt has shown. A failed ASSERT in it leaves only this function: the
  // test body still goes on to wait for the exit.
  std::function<void(PtySession&)> drive;
  int exitCode;
  std::string outputTail;  // what the output ends with ("" to skip)
};

void PrintTo(const ProgramEnd& c, std::ostream* out) {
  *out << c.name;
}

class ProgramTerminalSettings : public testing::TestWithParam<ProgramEnd> {};

TEST_P(ProgramTerminalSettings, AreGivenBackAsTheyWereFound) {
  PtySession run(HJ_BINARY, {}, {"TERM=xterm"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput(kCountPrompt));
  // Shows that the program did change the settings. Without this, the comparison after the exit
  // would also hold for a program that never touched them.
  EXPECT_NE(run.SttySettings(), run.SettingsBefore());
  GetParam().drive(run);
  EXPECT_EQ(run.Wait(30s), GetParam().exitCode);
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
  const std::string& tail = GetParam().outputTail;
  const std::string& output = run.Output();
  if (!tail.empty()) {
    // With an output shorter than the tail the subtraction below would wrap around, and substr
    // would throw.
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
  }
}

// The two signal cases expect only a line end after the prompt, without the ^C mark that the
// Ctrl-C cases end with.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTerminalSettings,
    testing::Values(
        ProgramEnd{"NormalEnd",
                   [](PtySession& run) {
                     ASSERT_TRUE(run.TypeLine("2"));
                     ASSERT_TRUE(run.TypeLine("3"));
                     ASSERT_TRUE(run.TypeLine("1"));
                     ASSERT_TRUE(run.TypeLine("3"));
                     ASSERT_TRUE(run.WaitForOutput("Количество вычислений функции равно 55\r\n"));
                     // This key ends the wait and must not be echoed: the expected tail is still
                     // the count line.
                     run.Send("x");
                   },
                   0, "Количество вычислений функции равно 55\r\n"},
        ProgramEnd{"MalformedNumber", [](PtySession& run) { run.Send("1,2\r"); }, 106, ""},
        ProgramEnd{"CountOutOfRange", [](PtySession& run) { run.Send("0\r"); }, 201, ""},
        ProgramEnd{"CtrlCAtAPrompt",
                   [](PtySession& run) {
                     ASSERT_TRUE(run.TypeLine("2"));
                     ASSERT_TRUE(run.WaitForOutput(kPointPrompt));
                     run.Send("\x03");
                   },
                   255, "^C\r\n"},
        ProgramEnd{"CtrlCDuringTheKeyWait",
                   [](PtySession& run) {
                     ASSERT_TRUE(run.TypeLine("1"));
                     ASSERT_TRUE(run.TypeLine("4"));
                     ASSERT_TRUE(run.TypeLine("1"));
                     ASSERT_TRUE(run.WaitForOutput("Количество вычислений функции равно"));
                     // The label is written before the wait begins. Only when the program reads is
                     // it certain that the Ctrl-C meets the key wait.
                     ASSERT_TRUE(WaitReading(run.pid()));  // in the key wait
                     run.Send("\x03");
                   },
                   255, "^C\r\n"},
        ProgramEnd{"TerminateSignal", [](PtySession& run) { kill(run.pid(), SIGTERM); }, 255,
                   kCountPrompt + "\r\n"},
        ProgramEnd{"HangUpSignal", [](PtySession& run) { kill(run.pid(), SIGHUP); }, 255,
                   kCountPrompt + "\r\n"}),
    [](const testing::TestParamInfo<ProgramEnd>& info) { return info.param.name; });

// The shell takes the program's path as $0 and stays the parent, so it can report the exit code
// and then read from the same terminal. What that read gets shows whether "abc" was left behind.
TEST(ProgramOnTerminal, InterruptDuringTheRunDiscardsTheKeysTypedAhead) {
  // A shell that runs the program and then reads a line, as the next command would.
  PtySession run(
      "/bin/sh",
      {"-c", "\"$0\"; echo \"EXIT[$?]\"; IFS= read -r line; echo \"GOT[$line]\"", HJ_BINARY},
      {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput(kCountPrompt));
  // Ten variables far from the minimum with a small step: a run of many seconds.
  ASSERT_TRUE(run.TypeLine("10"));
  // Ten values, one for each variable of the count typed above.
  for (const char* coordinate : {"1000", "1000", "1", "1", "1", "1", "1", "1", "1", "1"}) {
    ASSERT_TRUE(run.TypeLine(coordinate));
  }
  ASSERT_TRUE(run.TypeLine("0.0000001"));
  ASSERT_TRUE(run.WaitForOutput("Пробный шаг"));
  // Typed while the search runs, so the keys wait in the terminal; then a Ctrl-Break from
  // outside (a typed Ctrl-C would have the terminal discard them by itself).
  run.Send("abc\r");
  pid_t program = -1;
  // The session's pid is the shell's, so the program is looked up as its child. The assignment
  // inside the condition keeps the pid for the signal below.
  ASSERT_TRUE(WaitUntil([&] { return (program = ChildOf(run.pid())) > 0; }));
  kill(program, SIGINT);
  ASSERT_TRUE(run.WaitForOutput("EXIT[", 30s));
  EXPECT_NE(run.Output().find("^C\r\nEXIT[255]"), std::string::npos);
  // Had the search finished before the signal, the interrupt would have met the key wait and the
  // test would prove nothing about the run.
  EXPECT_EQ(run.Output().find("Минимум найден"), std::string::npos) << "the run ended first";
  // The shell's read gets only what is typed after the program has ended.
  ASSERT_TRUE(WaitReading(run.pid()));
  run.Send("zz\r");
  ASSERT_TRUE(run.WaitForOutput("GOT["));
  // Any GOT line ends the wait above, so keys that survived show up here as a wrong text, such as
  // GOT[abc], and the message prints the output from the exit on.
  EXPECT_TRUE(run.WaitForOutput("GOT[zz]", 1s)) << run.Output().substr(run.Output().rfind("EXIT["));
  EXPECT_EQ(run.Wait(), 0);
}

TEST(ProgramOnTerminal, ErrorMessageFollowsTheTypedLineWithCrLf) {
  PtySession run(HJ_BINARY, {}, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput(kCountPrompt));
  run.Send("1,2\r");
  EXPECT_EQ(run.Wait(), 106);
  const std::string& output = run.Output();
  // One search for the joined text checks the order too: nothing may stand between the prompt, the
  // echoed line and the message. What follows "at" is left open.
  const size_t typed = output.find(kCountPrompt + "\r\n1,2\r\nRuntime error 106 at ");
  EXPECT_NE(typed, std::string::npos) << output;
}

}  // namespace
}  // namespace hj::test
