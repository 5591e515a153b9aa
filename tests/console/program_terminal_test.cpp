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
const std::string kCountPrompt = "Введите число переменных:";
const std::string kPointPrompt = "Введите начальную точку x1,x2,...,xN";
const std::string kStepPrompt = "Введите длину шага";

std::string TrimmedRow(const std::vector<std::string>& screen, size_t row) {
  return row < screen.size() ? TrimRight(screen[row]) : std::string("<no row>");
}

// The index of the first row that reads `text` exactly, or -1.
int RowOf(const std::vector<std::string>& screen, const std::string& text) {
  for (size_t i = 0; i < screen.size(); ++i) {
    if (TrimRight(screen[i]) == text) return static_cast<int>(i);
  }
  return -1;
}

TEST(ProgramOnTerminal, DialogueShowsTheTitleAndPromptsAndEndsAfterAKey) {
  HJ_SKIP_WITHOUT_TMUX();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  auto screen = pane.Screen();
  EXPECT_EQ(TrimmedRow(screen, 0), "");
  EXPECT_EQ(TrimmedRow(screen, 1), std::string(19, ' ') + kTitle);
  EXPECT_EQ(TrimmedRow(screen, 2), std::string(22, ' ') + kSubtitle);
  EXPECT_EQ(TrimmedRow(screen, 3), "");
  EXPECT_EQ(TrimmedRow(screen, 4), kCountPrompt);
  pane.Keys({"2", "Enter"});
  ASSERT_TRUE(pane.WaitForText(kPointPrompt));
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
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(pane.ReportedExit(), -1);  // waiting for a key
  pane.Keys({"q"});
  EXPECT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));
}

TEST(ProgramOnTerminal, CountOutOfRangeEndsWithError201BelowTheTypedLine) {
  HJ_SKIP_WITHOUT_TMUX();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  pane.Keys({"-l", "11"});
  pane.Keys({"Enter"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 201; }));
  const auto screen = pane.ScreenWithHistory();
  const int prompt = RowOf(screen, kCountPrompt);
  ASSERT_GE(prompt, 0);
  EXPECT_EQ(TrimmedRow(screen, prompt + 1), "11");
  EXPECT_EQ(TrimmedRow(screen, prompt + 2).rfind("Runtime error 201 at ", 0), 0u)
      << TrimmedRow(screen, prompt + 2);
}

TEST(ProgramOnTerminal, CtrlCAtAPromptShowsTheMarkAndEndsWith255) {
  HJ_SKIP_WITHOUT_TMUX();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  pane.Keys({"-l", "3"});
  ASSERT_TRUE(pane.WaitForScreen([](const auto& s) { return TrimmedRow(s, 5) == "3"; }));
  pane.Keys({"C-c"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 255; }));
  const auto screen = pane.ScreenWithHistory();
  const int prompt = RowOf(screen, kCountPrompt);
  ASSERT_GE(prompt, 0);
  EXPECT_EQ(TrimmedRow(screen, prompt + 1), "3^C");
}

TEST(ProgramOnTerminal, CtrlCDuringTheFinalKeyWaitShowsTheMarkAndEndsWith255) {
  HJ_SKIP_WITHOUT_TMUX();
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY)));
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  pane.Keys({"1", "Enter"});
  ASSERT_TRUE(pane.WaitForText(kPointPrompt));
  pane.Keys({"4", "Enter"});
  ASSERT_TRUE(pane.WaitForText(kStepPrompt));
  pane.Keys({"1", "Enter"});
  ASSERT_TRUE(pane.WaitForText("Количество вычислений функции равно"));
  std::this_thread::sleep_for(100ms);
  pane.Keys({"C-c"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 255; }));
  const auto screen = pane.ScreenWithHistory();
  int report = -1;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i].rfind("Количество вычислений функции равно", 0) == 0)
      report = static_cast<int>(i);
  }
  ASSERT_GE(report, 0);
  EXPECT_EQ(TrimmedRow(screen, report + 1), "^C");
}

// ---- The terminal settings at every end ----

struct ProgramEnd {
  const char* name;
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
  EXPECT_NE(run.SttySettings(), run.SettingsBefore());
  GetParam().drive(run);
  EXPECT_EQ(run.Wait(30s), GetParam().exitCode);
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
  const std::string& tail = GetParam().outputTail;
  const std::string& output = run.Output();
  if (!tail.empty()) {
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
  }
}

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
                     std::this_thread::sleep_for(100ms);
                     run.Send("\x03");
                   },
                   255, "^C\r\n"},
        ProgramEnd{"TerminateSignal", [](PtySession& run) { kill(run.pid(), SIGTERM); }, 255,
                   kCountPrompt + "\r\n"},
        ProgramEnd{"HangUpSignal", [](PtySession& run) { kill(run.pid(), SIGHUP); }, 255,
                   kCountPrompt + "\r\n"}),
    [](const testing::TestParamInfo<ProgramEnd>& info) { return info.param.name; });

TEST(ProgramOnTerminal, ErrorMessageFollowsTheTypedLineWithCrLf) {
  PtySession run(HJ_BINARY, {}, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput(kCountPrompt));
  run.Send("1,2\r");
  EXPECT_EQ(run.Wait(), 106);
  const std::string& output = run.Output();
  const size_t typed = output.find(kCountPrompt + "\r\n1,2\r\nRuntime error 106 at ");
  EXPECT_NE(typed, std::string::npos) << output;
}

}  // namespace
}  // namespace hj::test
