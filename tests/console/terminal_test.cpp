// The console on a real terminal: the screen a tmux pane renders, the terminal settings on a
// pseudo-terminal of the test's own, keys, Ctrl-C and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kTitle = "Модифицированный метод Хука-Дживса";
const std::string kSubtitle = "( при наличии ограничений )";

std::string DriverCommand(const std::string& log, const std::vector<std::string>& steps,
                          const std::string& environment = "") {
  std::string command = "env HJ_CONSOLE_LOG=" + ShellQuote(log) + " " + environment + " " +
                        ShellQuote(HJ_CONSOLE_DRIVER);
  for (const auto& step : steps) command += " " + ShellQuote(step);
  return command;
}

// The driver's command line, with its exit shown on the screen.
std::string Reported(const std::string& log, const std::vector<std::string>& steps) {
  return WithExitReport(DriverCommand(log, steps));
}

bool LogHas(const std::string& log, const std::string& text) {
  return ReadFile(log).find(text) != std::string::npos;
}

// The driver's process id, from its log's first line ("PID 1234"); -1 before it is there.
pid_t LoggedPid(const std::string& log) {
  const std::string text = ReadFile(log);
  return text.rfind("PID ", 0) == 0 ? static_cast<pid_t>(std::atol(text.c_str() + 4)) : -1;
}

// The lines the driver read, as logged.
std::vector<std::string> LoggedLines(const std::string& log) {
  std::vector<std::string> lines;
  const std::string text = ReadFile(log);
  size_t start = 0;
  while ((start = text.find("LINE ", start)) != std::string::npos) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start + 5, end - start - 5));
    start = end;
  }
  return lines;
}

TEST(TerminalScreen, TitleStandsOnRowsTwoAndThreeAtColumns20And23) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession pane(Reported(dir.File("log"), {"title", "text:Введите", "end", "wait"}));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText("Введите"));
  const auto screen = pane.Screen();
  ASSERT_GE(screen.size(), 5u);
  EXPECT_EQ(TrimRight(screen[0]), "");
  EXPECT_EQ(TrimRight(screen[1]), std::string(19, ' ') + kTitle);
  EXPECT_EQ(TrimRight(screen[2]), std::string(22, ' ') + kSubtitle);
  EXPECT_EQ(TrimRight(screen[3]), "");
  EXPECT_EQ(TrimRight(screen[4]), "Введите");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 6));
  pane.Keys({"x"});
  EXPECT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));
}

TEST(TerminalScreen, ClearScreenErasesWhatWasThere) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession pane(Reported(
      dir.File("log"), {"text:old text", "end", "read:1", "clear", "at:5,3", "text:new", "wait"}));
  ASSERT_TRUE(pane.WaitForText("old text"));
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForText("new"));
  const auto screen = pane.Screen();
  EXPECT_EQ(TrimRight(screen[0]), "");
  EXPECT_EQ(TrimRight(screen[1]), "");
  EXPECT_EQ(TrimRight(screen[2]), "    new");
}

// One thing done to the pane: key names for send-keys, exact bytes, or a pause.
struct Action {
  enum Kind { kKeys, kBytes, kPause } kind;
  std::vector<std::string> keys;
  std::string bytes;
};
Action Keys(std::vector<std::string> keys) {
  return {Action::kKeys, std::move(keys), {}};
}
Action Bytes(std::string bytes) {
  return {Action::kBytes, {}, std::move(bytes)};
}
// Longer than the Esc timeout, so that an Esc before it stands alone.
Action Pause() {
  return {Action::kPause, {}, {}};
}

struct KeyCase {
  const char* name;
  std::vector<Action> actions;  // Enter after them ends the last line
  std::vector<std::string> lines;
  std::vector<std::string> screen;  // the first rows, trailing blanks trimmed
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalEditor : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalEditor, GivesTheLineAndShowsIt) {
  HJ_SKIP_WITHOUT_TMUX();
  const KeyCase& c = GetParam();
  TempDir dir;
  const std::string log = dir.File("log");
  TmuxSession pane(Reported(log, {"read:" + std::to_string(c.lines.size()), "wait"}));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(WaitUntil([&] { return LogHas(log, "PID "); }));
  ASSERT_TRUE(WaitReading(LoggedPid(log)));  // the terminal taken, the first key awaited
  for (const Action& action : c.actions) {
    if (action.kind == Action::kKeys) pane.Keys(action.keys);
    if (action.kind == Action::kBytes) pane.Bytes(action.bytes);
    if (action.kind == Action::kPause) std::this_thread::sleep_for(300ms);
  }
  pane.Keys({"Enter"});
  ASSERT_TRUE(WaitUntil([&] { return LoggedLines(log).size() == c.lines.size(); }));
  std::vector<std::string> expected;
  for (const auto& line : c.lines) expected.push_back(Hex(line + "\r\n"));
  EXPECT_EQ(LoggedLines(log), expected);
  const auto screen = pane.Screen();
  for (size_t i = 0; i < c.screen.size() && i < screen.size(); ++i) {
    EXPECT_EQ(TrimRight(screen[i]), c.screen[i]) << "row " << i + 1;
  }
  // After the last Enter the cursor stands at the start of the next row.
  EXPECT_EQ(pane.Cursor().first, 1);
  pane.Keys({"x"});
  EXPECT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 0; }));
}

const std::string k80 = std::string(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalEditor,
    testing::Values(
        KeyCase{"TypedCharactersAreEchoed", {Keys({"-l", "12.5 Жук"})}, {"12.5 Жук"}, {"12.5 Жук"}},
        KeyCase{"BackspaceErases",
                {Keys({"-l", "abc"}), Keys({"BSpace"}), Keys({"d"})},
                {"abd"},
                {"abd"}},
        KeyCase{"CtrlHErases", {Keys({"-l", "abc"}), Keys({"C-h", "C-h", "d"})}, {"ad"}, {"ad"}},
        KeyCase{"CtrlSErases", {Keys({"-l", "abc"}), Keys({"C-s", "d"})}, {"abd"}, {"abd"}},
        KeyCase{"BackspaceErasesAUtf8Character",
                {Keys({"-l", "Жук"}), Keys({"BSpace"})},
                {"Жу"},
                {"Жу"}},
        KeyCase{"LoneEscErasesTheLine",
                {Keys({"-l", "abc"}), Keys({"Escape"}), Pause(), Keys({"-l", "xy"})},
                {"xy"},
                {"xy"}},
        KeyCase{"CtrlAErasesTheLine",
                {Keys({"-l", "abcdef"}), Keys({"C-a"}), Keys({"z"})},
                {"z"},
                {"z"}},
        KeyCase{"ArrowAndFunctionKeysAreIgnored",
                {Keys({"a", "Left", "b", "Up", "c", "F1", "d", "F5", "e", "Home", "f", "Delete",
                       "g", "PageUp", "h", "F12", "i", "IC", "j"})},
                {"abcdefghij"},
                {"abcdefghij"}},
        KeyCase{"ModifiedKeysAreIgnored",
                {Bytes("a\x1b[1;5Cb\x1b[[Ac\x1bOPd\x1b[15;2~e")},
                {"abcde"},
                {"abcde"}},
        KeyCase{"EscFollowedByAKeyAfterThePauseIsTwoKeys",
                {Keys({"-l", "abc"}), Keys({"Escape"}), Pause(), Keys({"-l", "[D"})},
                {"[D"},
                {"[D"}},
        KeyCase{"ControlKeysAreIgnored",
                {Keys({"1", "C-\\", "C-q", "C-v", "C-b", "Tab", "2"})},
                {"12"},
                {"12"}},
        KeyCase{"CtrlDAndCtrlFBringBackThePreviousLine",
                {Keys({"-l", "hello"}), Keys({"Enter"}), Keys({"C-d", "C-d"}), Keys({"Enter"}),
                 Keys({"-l", "J"}), Keys({"C-f"})},
                {"hello", "he", "Je"},
                {"hello", "he", "Je"}},
        KeyCase{"The127thCharacterIsNeitherEchoedNorKept",
                {Keys({"-l", std::string(130, 'a')})},
                {std::string(126, 'a')},
                {k80, std::string(46, 'a'), ""}},
        KeyCase{"EraseCrossesAWrappedLine",
                {Keys({"-l", k80 + "bc"}), Keys({"BSpace", "BSpace", "BSpace"}), Keys({"Z"})},
                {std::string(79, 'a') + "Z"},
                {std::string(79, 'a') + "Z", ""}},
        KeyCase{"EraseOfTheLastColumn",
                {Keys({"-l", k80}), Keys({"BSpace"}), Keys({"-l", "YZ"})},
                {std::string(79, 'a') + "YZ"},
                {std::string(79, 'a') + "Y", "Z"}},
        KeyCase{"EscErasesAWrappedLine",
                {Keys({"-l", k80 + "bcd"}), Keys({"Escape"}), Pause(), Keys({"q"})},
                {"q"},
                {"q", ""}},
        KeyCase{"RecallAfterEraseAcrossTheWrap",
                {Keys({"-l", k80 + "bc"}), Keys({"C-a"}), Keys({"C-f"})},
                {k80 + "bc"},
                {k80, "bc"}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(TerminalKeyWait, KeyTypedDuringTheWaitEndsItAndIsTaken) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string script = DriverCommand(dir.File("log"), {"text:report", "end", "wait"}) +
                             "; echo \"EXIT[$?]\"; read x; echo \"GOT[$x]\"; sleep 30";
  TmuxSession pane("sh -c " + ShellQuote(script));
  ASSERT_TRUE(pane.WaitForText("report"));
  ASSERT_TRUE(WaitReading(LoggedPid(dir.File("log"))));  // in the wait
  EXPECT_FALSE(LogHas(dir.File("log"), "WAITED"));
  pane.Keys({"q"});
  ASSERT_TRUE(pane.WaitForText("EXIT[0]"));
  pane.Keys({"-l", "rest"});
  pane.Keys({"Enter"});
  EXPECT_TRUE(pane.WaitForText("GOT[rest]"));
  EXPECT_TRUE(LogHas(dir.File("log"), "WAITED"));
}

TEST(TerminalKeyWait, KeyTypedAheadEndsTheWaitAtOnceAndIsTaken) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string script =
      DriverCommand(dir.File("log"), {"text:go", "end", "read:1", "lines:2000", "wait"}) +
      "; echo \"EXIT[$?]\"; read x; echo \"GOT[$x]\"; sleep 30";
  TmuxSession pane("sh -c " + ShellQuote(script));
  ASSERT_TRUE(pane.WaitForText("go"));
  // The line and a key after it come together: the key is left for the wait, which takes it.
  pane.Bytes("1\rk");
  ASSERT_TRUE(pane.WaitForText("EXIT[0]"));
  pane.Keys({"Enter"});
  EXPECT_TRUE(pane.WaitForText("GOT[]"));
}

// A Ctrl-C typed in a pane: the mark where it was typed, and nothing more from the step it cut.
struct PaneBreakCase {
  const char* name;
  std::vector<std::string> steps;
  std::string typed;  // before the Ctrl-C
  std::vector<std::string> rows;
  std::string notLogged;  // what the cut step would have logged
};

void PrintTo(const PaneBreakCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalBreak : public testing::TestWithParam<PaneBreakCase> {};

TEST_P(TerminalBreak, ShowsTheMarkAndEndsWith255) {
  HJ_SKIP_WITHOUT_TMUX();
  const PaneBreakCase& c = GetParam();
  TempDir dir;
  TmuxSession pane(Reported(dir.File("log"), c.steps));
  ASSERT_TRUE(pane.WaitForText(c.rows[0]));
  if (!c.typed.empty()) {
    pane.Keys({"-l", c.typed});
    ASSERT_TRUE(pane.WaitForText(c.typed));
  }
  pane.Keys({"C-c"});
  ASSERT_TRUE(WaitUntil([&] { return pane.ReportedExit() == 255; }));
  const auto screen = pane.ScreenWithHistory();
  ASSERT_GE(screen.size(), c.rows.size());
  for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(TrimRight(screen[i]), c.rows[i]);
  EXPECT_FALSE(LogHas(dir.File("log"), c.notLogged));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalBreak,
    testing::Values(
        PaneBreakCase{
            "AtAPrompt", {"text:Введите", "end", "read:1"}, "12", {"Введите", "12^C"}, "LINE"},
        PaneBreakCase{
            "DuringTheKeyWait", {"text:report", "end", "wait"}, "", {"report", "^C"}, "WAITED"}),
    [](const testing::TestParamInfo<PaneBreakCase>& info) { return info.param.name; });

// On a screen each line goes out as soon as it is ended: killed at a line end (SIGKILL leaves
// no chance to write more), the console has written every line ended so far and no part of the
// next, however full its output block is. Lines written a piece at a time and lines put
// together in the output block, early in the first block and after the block has filled twice.
TEST(TerminalScreen, EveryLineIsOnTheTerminalAsSoonAsItIsEnded) {
  const std::string traceLine = "Исследующий поиск  x(1)=3.000  f=44.000";
  std::string block;
  for (int i = 1; i <= 3000; ++i) block += "line " + std::to_string(i) + "\n";
  for (const long killedAt : {3L, 2500L}) {
    for (const bool together : {false, true}) {
      SCOPED_TRACE(std::string(together ? "put together" : "in pieces") + ", killed at line " +
                   std::to_string(killedAt));
      PtySession run(HJ_CONSOLE_DRIVER,
                     {"kill-at:console-line-ended," + std::to_string(killedAt),
                      together ? "reserve:" + block : "lines:3000"},
                     {"TERM=xterm"});
      std::string expected;
      for (long i = 1; i <= killedAt; ++i) {
        expected += (together ? "line " + std::to_string(i) : traceLine) + "\r\n";
      }
      EXPECT_EQ(run.Wait(), 128 + SIGKILL);
      WaitUntil([&] { return run.Output().size() >= expected.size(); }, 2s);
      const std::string& output = run.Output();
      EXPECT_EQ(output.size(), expected.size());
      EXPECT_TRUE(output == expected)
          << "it ends with \"" << output.substr(output.size() - std::min<size_t>(output.size(), 60))
          << "\"";
    }
  }
}

TEST(TerminalBreakTiming, CtrlCRightAfterAKeyIsActedOnAtOnce) {
  // The terminal discards its waiting input on a Ctrl-C, also a key the console has seen
  // waiting and not yet read: the read must not then block until a further key. The window is
  // narrow, so the keys are sent many times.
  for (int attempt = 0; attempt < 40; ++attempt) {
    PtySession run(HJ_CONSOLE_DRIVER, {"text:prompt", "end", "read:1"}, {"TERM=xterm"});
    ASSERT_TRUE(run.WaitForOutput("prompt\r\n"));
    run.Send("\x02");
    run.Send("\x03");
    ASSERT_EQ(run.Wait(2s), 255) << "attempt " << attempt;
  }
}

// ---- Terminal settings on a pseudo-terminal of the test's own ----

struct EndCase {
  const char* name;
  std::vector<std::string> steps;
  std::function<void(PtySession&)> end;
  int exitCode;
  std::string lastOutput;  // what the output ends with
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalSettings : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalSettings, AreGivenBackAsTheyWereFound) {
  const EndCase& c = GetParam();
  PtySession run(HJ_CONSOLE_DRIVER, c.steps, {"TERM=xterm"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("prompt"));
  // While the console owns the terminal, the terminal is in raw mode.
  EXPECT_NE(run.SttySettings(), run.SettingsBefore());
  c.end(run);
  EXPECT_EQ(run.Wait(), c.exitCode);
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
  const std::string& output = run.Output();
  ASSERT_GE(output.size(), c.lastOutput.size());
  EXPECT_EQ(output.substr(output.size() - c.lastOutput.size()), c.lastOutput);
}

const std::vector<std::string> kPromptRead = {"text:prompt", "end", "read:1", "wait"};

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSettings,
    testing::Values(
        EndCase{"NormalEnd", kPromptRead,
                [](PtySession& run) {
                  run.Send("5\r");
                  ASSERT_TRUE(run.WaitForOutput("5\r\n"));
                  run.Send("x");
                },
                0, "prompt\r\n5\r\n"},
        EndCase{"ExitCodeAfterClose",
                {"text:prompt", "end", "read:1", "exit:106"},
                [](PtySession& run) { run.Send("1,2\r"); },
                106,
                "1,2\r\n"},
        EndCase{"CtrlCAtAPrompt", kPromptRead,
                [](PtySession& run) {
                  run.Send("12");
                  ASSERT_TRUE(run.WaitForOutput("prompt\r\n12"));
                  run.Send("\x03");
                },
                255, "prompt\r\n12^C\r\n"},
        EndCase{"CtrlCDuringTheKeyWait", kPromptRead,
                [](PtySession& run) {
                  run.Send("5\r");
                  ASSERT_TRUE(run.WaitForOutput("5\r\n"));
                  ASSERT_TRUE(WaitReading(run.pid()));  // in the key wait
                  run.Send("\x03");
                },
                255, "5\r\n^C\r\n"},
        EndCase{"InterruptSignal", kPromptRead, [](PtySession& run) { kill(run.pid(), SIGINT); },
                255, "prompt\r\n^C\r\n"},
        EndCase{"TerminateSignal", kPromptRead, [](PtySession& run) { kill(run.pid(), SIGTERM); },
                255, "prompt\r\n"},
        EndCase{"HangUpSignal", kPromptRead, [](PtySession& run) { kill(run.pid(), SIGHUP); }, 255,
                "prompt\r\n"},
        EndCase{"QuitSignal", kPromptRead, [](PtySession& run) { kill(run.pid(), SIGQUIT); },
                128 + SIGQUIT, "prompt\r\n"},
        EndCase{"UserSignal", kPromptRead, [](PtySession& run) { kill(run.pid(), SIGUSR1); },
                128 + SIGUSR1, "prompt\r\n"}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Keys as the terminal delivers them in raw mode: one at a time, not echoed by the terminal,
// control keys passed on to the editor rather than acted on by the terminal.
struct RawKeyCase {
  const char* name;
  std::string keys;  // typed after the prompt, a key at a time
  int exitCode;
  std::string line;    // the line read (exit 0), or the output's end
  std::string screen;  // all the output after the prompt (exit 0)
};

void PrintTo(const RawKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class RawMode : public testing::TestWithParam<RawKeyCase> {};

TEST_P(RawMode, KeysReachTheEditorOneAtATime) {
  const RawKeyCase& c = GetParam();
  TempDir dir;
  PtySession run(HJ_CONSOLE_DRIVER, kPromptRead,
                 {"TERM=xterm", "HJ_CONSOLE_LOG=" + dir.File("log")});
  ASSERT_TRUE(run.WaitForOutput("prompt\r\n"));
  for (const char key : c.keys) {
    // Each key reaches the editor before Enter: its echo (or erase) follows at once.
    const size_t before = run.Output().size();
    run.Send(std::string(1, key));
    if (key >= ' ') {
      ASSERT_TRUE(WaitUntil([&] { return run.Output().size() > before; })) << c.name;
    }
  }
  if (c.exitCode == 0) {
    run.Send("\r");
    ASSERT_TRUE(WaitUntil([&] { return LoggedLines(dir.File("log")).size() == 1; }));
    EXPECT_EQ(LoggedLines(dir.File("log"))[0], Hex(c.line + "\r\n"));
    run.Send("x");
  }
  EXPECT_EQ(run.Wait(), c.exitCode);
  const std::string& output = run.Output();
  if (c.exitCode == 0) {
    // The terminal echoes nothing, not even the key that ends the wait, and adds nothing to
    // the editor's own CR LF.
    EXPECT_EQ(output, "prompt\r\n" + c.screen);
  } else {
    ASSERT_GE(output.size(), c.line.size());
    EXPECT_EQ(output.substr(output.size() - c.line.size()), c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawMode,
    testing::Values(RawKeyCase{"TypedKeysAreEchoedOnlyByTheEditor", "ab", 0, "ab", "ab\r\n"},
                    // Flow control is off: Ctrl-S erases instead of stopping the output.
                    RawKeyCase{"CtrlSIsAKeyNotAStop",
                               "ab\x13"
                               "c",
                               0, "ac", "ab\x1b[2G \x1b[2Gc\r\n"},
                    RawKeyCase{"CtrlBackslashIsAKeyNotAQuit",
                               "a\x1c"
                               "b",
                               0, "ab", "ab\r\n"},
                    // Ctrl-V quotes nothing: the Ctrl-C after it is still the Ctrl-Break.
                    RawKeyCase{"CtrlVDoesNotQuoteCtrlC", "a\x16\x03", 255, "a^C\r\n", ""}),
    [](const testing::TestParamInfo<RawKeyCase>& info) { return info.param.name; });

TEST(TerminalSettings, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtySession run(HJ_CONSOLE_DRIVER, kPromptRead, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput("prompt"));
  run.Send("ab");
  ASSERT_TRUE(run.WaitForOutput("prompt\r\nab"));
  const std::string raw = run.SttySettings();
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    kill(run.pid(), stop);
    ASSERT_TRUE(run.WaitStopped(true)) << stop;
    EXPECT_EQ(run.SttySettings(), run.SettingsBefore()) << stop;
    const size_t shown = run.Output().size();
    kill(run.pid(), SIGCONT);
    ASSERT_TRUE(run.WaitStopped(false)) << stop;
    // The line being typed is shown again.
    EXPECT_TRUE(WaitUntil([&] {
      return run.Output().find("\r\x1b[Kab", shown) != std::string::npos;
    })) << stop;
    EXPECT_EQ(run.SttySettings(), raw) << stop;
  }
  run.Send("c\r");
  ASSERT_TRUE(run.WaitForOutput("abc\r\n"));
  run.Send("x");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
}

// Keys typed before the program has taken the terminal (while the shell still starts it) stay
// for its first line: raw mode is set without discarding the input waiting.
TEST(TerminalSettings, KeysTypedBeforeTheStartReachTheFirstLine) {
  TempDir dir;
  PtySession run("/bin/sh", {"-c", "sleep 0.5; exec " + ShellQuote(HJ_CONSOLE_DRIVER) + " read:1"},
                 {"TERM=xterm", "HJ_CONSOLE_LOG=" + dir.File("log")});
  ASSERT_TRUE(run.started());
  run.Send("2\r");
  // Keys thrown away would leave the program waiting: an Enter then ends its line.
  if (!WaitUntil([&] { return !LoggedLines(dir.File("log")).empty(); }, 3s)) run.Send("\r");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(LoggedLines(dir.File("log")), (std::vector<std::string>{Hex("2\r\n")}));
}

TEST(TerminalScreen, SetCursorFollowsTheWindowSize) {
  PtySession run(HJ_CONSOLE_DRIVER,
                 {"at:90,2", "text:A", "end", "read:1", "at:90,2", "text:B", "end", "read:1"},
                 {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput("A\r\n"));
  EXPECT_EQ(run.Output().find("\x1b[2;90H"), std::string::npos);
  run.Resize(120, 30);
  std::this_thread::sleep_for(100ms);
  run.Send("\r");
  ASSERT_TRUE(run.WaitForOutput("B\r\n"));
  EXPECT_NE(run.Output().find("\x1b[2;90HB\r\n"), std::string::npos);
  run.Send("\r");
  EXPECT_EQ(run.Wait(), 0);
}

TEST(TerminalScreen, ControlSequencesOfClearAndSetCursor) {
  PtySession run(HJ_CONSOLE_DRIVER, {"title", "read:1"}, {"TERM=xterm"});
  ASSERT_TRUE(run.WaitForOutput(kSubtitle));
  run.Send("\r");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.Output(), "\x1b[0m\x1b[H\x1b[2J\x1b[2;20H" + kTitle + "\r\n\x1b[3;23H" + kSubtitle +
                              "\r\n\r\n\r\n");
}

TEST(TerminalScreen, DumbTerminalGetsATranscript) {
  PtySession run(HJ_CONSOLE_DRIVER, {"title", "read:1"}, {"TERM=dumb"});
  ASSERT_TRUE(run.WaitForOutput(kSubtitle));
  run.Send("ab\b\r");
  EXPECT_EQ(run.Wait(), 0);
  // Output post-processing stays on: the terminal turns each LF into CR LF.
  EXPECT_EQ(run.Output(), "\r\n" + std::string(19, ' ') + kTitle + "\r\n" + std::string(22, ' ') +
                              kSubtitle + "\r\n\r\na\r\n");
}

TEST(TerminalCharset, Koi8rLocaleWritesKoi8rBytes) {
  TempDir dir;
  if (!MakeRussianLocale(dir.File("ru_RU.KOI8-R"), "KOI8-R")) GTEST_SKIP() << "no localedef";
  PtySession run(HJ_CONSOLE_DRIVER, {"title", "read:1"},
                 {"TERM=xterm", "LOCPATH=" + dir.path(), "LC_ALL=ru_RU.KOI8-R"});
  ASSERT_TRUE(run.WaitForOutput("\x1b[3;23H"));
  run.Send("\xc1\xc2\x7f\r");  // "аб", erase: one byte is one character
  EXPECT_EQ(run.Wait(), 0);
  const std::string& output = run.Output();
  EXPECT_NE(output.find("\x1b[2;20H\xed\xcf\xc4\xc9\xc6"), std::string::npos);
  EXPECT_NE(output.find("\x1b[3;23H( \xd0\xd2\xc9 "), std::string::npos);
  EXPECT_NE(output.find("\xc1\xc2\x1b[2G \x1b[2G\r\n"), std::string::npos);
}

// On a screen, whole lines written at once are the same bytes as the same lines one by one: the
// general path, with the terminal's wrap at the last column of a narrow terminal and a line end
// after each line. Both ways of writing them, each followed by a mark placed by the cursor.
TEST(TerminalBlock, LinesAtOnceAreTheLinesOneByOne) {
  const std::string penalty = "17" + std::string(37, '0') + ".000";
  const std::string cases[] = {
      "ab\ncd\n",
      std::string(39, 'a') + "\n" + std::string(40, 'b') + "\n" + std::string(41, 'c') + "\n",
      "Поиск по образцу  " + penalty + "\n1.000\n",
      "Пробный шаг  212.000\n-2.500\n3.000\n",
  };
  for (const std::string& lines : cases) {
    SCOPED_TRACE(lines);
    std::vector<std::string> byLine = {"at:3,2"};
    for (size_t start = 0; start < lines.size();) {
      const size_t end = lines.find('\n', start);
      byLine.push_back("text:" + lines.substr(start, end - start));
      byLine.push_back("end");
      start = end + 1;
    }
    byLine.insert(byLine.end(), {"at:5,10", "text:X"});
    PtySession expected(HJ_CONSOLE_DRIVER, byLine, {"TERM=xterm"}, 40, 25);
    ASSERT_TRUE(expected.started());
    ASSERT_EQ(expected.Wait(), 0);
    for (const std::string step : {"block:", "reserve:"}) {
      SCOPED_TRACE(step);
      PtySession run(HJ_CONSOLE_DRIVER, {"at:3,2", step + lines, "at:5,10", "text:X"},
                     {"TERM=xterm"}, 40, 25);
      ASSERT_TRUE(run.started());
      ASSERT_EQ(run.Wait(), 0);
      EXPECT_EQ(Hex(run.Output()), Hex(expected.Output()));
    }
  }
}

}  // namespace
}  // namespace hj::test
