// The program as a job of an interactive shell in a tmux pane: Ctrl-Z, bg, fg and a continue
// from outside, in any order, mid-dialogue, mid-trace and in the final wait. In the foreground
// the terminal is in the program's raw mode, in the background the program leaves it alone, and
// at the end `stty -g` reads as it did before the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kCountPrompt = "Введите число переменных:";
const std::string kReport = "Количество вычислений функции равно";

enum class Phase {
  kDialogue,   // "1" typed at the count prompt, not yet ended
  kTrace,      // a long search writing its trace
  kFinalWait,  // the report shown, waiting for the final key
};

enum class Step {
  kCtrlZ,     // Ctrl-Z typed
  kBg,        // the shell's bg
  kContinue,  // SIGCONT from outside the shell
  kShellKey,  // a key typed at the shell while the program is in the background
  kFg,        // the shell's fg
};

// An interactive bash with job control, the program run from it as a job whose process id is
// known.
class JobShell {
 public:
  JobShell() : pane_("env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i") {}

  TmuxSession& pane() { return pane_; }
  pid_t pid() const { return pid_; }
  const std::string& before() const { return before_; }

  bool Start() {
    if (!pane_.started() || !pane_.WaitForText("$")) return false;
    tty_ = pane_.Tty();
    Type("stty -g > " + dir_.File("before"));
    if (!WaitUntil([&] { return !ReadFile(dir_.File("before")).empty(); })) return false;
    before_ = ReadFile(dir_.File("before"));
    return !tty_.empty();
  }

  void Type(const std::string& line) {
    pane_.Keys({"-l", line});
    pane_.Keys({"Enter"});
  }

  // Runs the program as the shell's foreground job (its output through tee if asked), up to its
  // first prompt.
  bool StartProgram(bool throughTee, bool inBackground = false) {
    const std::string pidFile = dir_.File("pid");
    Type("sh -c " + ShellQuote("echo $$ > " + pidFile + "; exec " + ShellQuote(HJ_BINARY)) +
         (throughTee ? " | tee " + dir_.File("copy") : "") + (inBackground ? " &" : ""));
    if (!WaitUntil([&] { return !ReadFile(pidFile).empty(); })) return false;
    pid_ = std::atoi(ReadFile(pidFile).c_str());
    return pane_.WaitForText(kCountPrompt);
  }

  std::string Stty() { return SttyOf(tty_); }

  bool Stopped() { return ProcessState(pid_) == 'T'; }
  // How often the program has given up the processor of its own accord (a stop, a wait).
  long Switches() {
    const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
    const std::string name = "\nvoluntary_ctxt_switches:";
    const size_t at = status.find(name);
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + name.size());
  }
  bool Ended() {
    const char state = ProcessState(pid_);
    return state == 0 || state == 'Z';
  }

  // The shell's `jobs` shows `status`, asked again until the shell has noticed the change.
  bool JobsShow(const std::string& status) {
    const std::string file = dir_.File("jobs");
    for (int attempt = 0; attempt < 40; ++attempt) {
      std::remove(file.c_str());
      Type("jobs > " + file);
      WaitUntil([&] { return !ReadFile(file).empty(); }, 2s);
      if (ReadFile(file).find(status) != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // The shell's own command after a sleep: typed then, a key waits for the shell.
  bool KeyAtTheShell() {
    const std::string file = dir_.File("slept");
    Type("sleep 1; echo slept > " + file);
    pane_.Keys({"x"});
    const bool slept = WaitUntil([&] { return !ReadFile(file).empty(); });
    pane_.Keys({"C-u"});  // the shell had the key: the line it stands on is cleared
    return slept;
  }

  // Once the program has ended: its exit code as the shell saw it, and the terminal's settings
  // then in `after`.
  int ExitCode(std::string& after) {
    if (!WaitUntil([&] { return Ended(); }, 30s)) return -1;
    const std::string file = dir_.File("after");
    Type("echo \"EXIT=$?=\"; stty -g > " + file);
    if (!WaitUntil([&] { return !ReadFile(file).empty(); })) return -1;
    after = ReadFile(file);
    for (const auto& row : pane_.Screen()) {
      const size_t at = row.find("EXIT=");
      if (at != std::string::npos && at + 5 < row.size() && std::isdigit(row[at + 5])) {
        return std::atoi(row.c_str() + at + 5);
      }
    }
    return -1;
  }

 private:
  TempDir dir_;
  TmuxSession pane_;
  std::string tty_;
  std::string before_;
  pid_t pid_ = -1;
};

bool BashMissing() {
  return access("/bin/bash", X_OK) != 0;
}

// The row the cursor stands on, trailing blanks removed.
std::string CursorRow(TmuxSession& pane) {
  const auto screen = pane.Screen();
  const auto row = static_cast<size_t>(pane.Cursor().second - 1);
  return row < screen.size() ? TrimRight(screen[row]) : std::string();
}

struct JobCase {
  const char* name;
  Phase phase;
  std::vector<Step> steps;
  bool throughTee = false;  // the output a pipe: the line being typed is a live echo
};

void PrintTo(const JobCase& c, std::ostream* out) {
  *out << c.name;
}

class JobControl : public testing::TestWithParam<JobCase> {};

TEST_P(JobControl, TerminalIsRawInTheForegroundAndGivenBackAtTheEnd) {
  HJ_SKIP_WITHOUT_TMUX();
  if (BashMissing()) GTEST_SKIP() << "bash is not installed";
  const JobCase& c = GetParam();
  JobShell shell;
  ASSERT_TRUE(shell.Start());
  ASSERT_TRUE(shell.StartProgram(c.throughTee));
  TmuxSession& pane = shell.pane();
  std::string raw;
  ASSERT_TRUE(WaitUntil([&] {
    raw = shell.Stty();
    return !raw.empty() && raw != shell.before();
  }));

  switch (c.phase) {
    case Phase::kDialogue:
      pane.Keys({"1"});
      ASSERT_TRUE(WaitUntil([&] { return CursorRow(pane) == "1"; }));
      break;
    case Phase::kTrace:
      for (const char* line : {"2", "53", "83", "13.1899"}) shell.Type(line);
      ASSERT_TRUE(pane.WaitForText("Пробный шаг"));
      break;
    case Phase::kFinalWait:
      for (const char* line : {"1", "4", "1"}) shell.Type(line);
      ASSERT_TRUE(pane.WaitForText(kReport));
      break;
  }

  // Wanting input in the background stops the job again; a search goes on running.
  const bool runsInBackground = c.phase == Phase::kTrace;
  for (const Step step : c.steps) {
    switch (step) {
      case Step::kCtrlZ:
        pane.Keys({"C-z"});
        ASSERT_TRUE(WaitUntil([&] { return shell.Stopped(); }));
        ASSERT_TRUE(shell.JobsShow("Stopped  "));
        break;
      case Step::kBg:
        shell.Type("bg");
        // bg has marked the job running: "Stopped" again means the shell has seen it stop.
        ASSERT_TRUE(shell.JobsShow(runsInBackground ? "Running" : "Stopped  "));
        break;
      case Step::kContinue: {
        const long switches = shell.Switches();
        kill(shell.pid(), SIGCONT);
        if (runsInBackground) {
          ASSERT_TRUE(WaitUntil([&] { return !shell.Stopped(); }));
        } else {
          // It has run, and stopped again.
          ASSERT_TRUE(WaitUntil([&] { return shell.Switches() > switches && shell.Stopped(); }));
        }
        break;
      }
      case Step::kShellKey:
        ASSERT_TRUE(shell.KeyAtTheShell());
        EXPECT_FALSE(shell.Ended()) << "a key typed at the shell ended the program";
        EXPECT_TRUE(shell.Stopped());
        break;
      case Step::kFg:
        shell.Type("fg");
        // In the foreground again the program takes the terminal, whether or not fg has
        // continued it.
        EXPECT_TRUE(WaitUntil([&] { return !shell.Stopped() && shell.Stty() == raw; }))
            << shell.Stty();
        if (c.phase == Phase::kDialogue) {
          // The line being typed is shown again.
          EXPECT_TRUE(WaitUntil([&] { return CursorRow(pane) == "1"; })) << CursorRow(pane);
        }
        break;
    }
  }

  int exitCode = 0;
  switch (c.phase) {
    case Phase::kDialogue:
      pane.Keys({"Enter"});
      for (const char* line : {"4", "1"}) shell.Type(line);
      ASSERT_TRUE(pane.WaitForText(kReport));
      pane.Keys({"q"});
      break;
    case Phase::kTrace:
      pane.Keys({"C-c"});
      exitCode = 255;
      break;
    case Phase::kFinalWait:
      EXPECT_FALSE(shell.Ended());
      pane.Keys({"Up"});
      break;
  }
  std::string after;
  EXPECT_EQ(shell.ExitCode(after), exitCode);
  EXPECT_EQ(after, shell.before());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobControl,
    testing::Values(
        JobCase{"DialogueCtrlZThenFg", Phase::kDialogue, {Step::kCtrlZ, Step::kFg}},
        JobCase{"DialogueBgStopsForInputThenFg",
                Phase::kDialogue,
                {Step::kCtrlZ, Step::kBg, Step::kFg}},
        JobCase{"DialogueContinuedFromOutsideThenFg",
                Phase::kDialogue,
                {Step::kCtrlZ, Step::kContinue, Step::kFg}},
        JobCase{"TeeDialogueCtrlZThenFg", Phase::kDialogue, {Step::kCtrlZ, Step::kFg}, true},
        JobCase{"TeeDialogueBgStopsForInputThenFg",
                Phase::kDialogue,
                {Step::kCtrlZ, Step::kBg, Step::kFg},
                true},
        JobCase{"DialogueStoppedTwiceInAnyOrder",
                Phase::kDialogue,
                {Step::kCtrlZ, Step::kFg, Step::kCtrlZ, Step::kBg, Step::kContinue, Step::kFg}},
        JobCase{"TraceCtrlZThenFg", Phase::kTrace, {Step::kCtrlZ, Step::kFg}},
        JobCase{
            "TraceBgThenFgOfTheRunningJob", Phase::kTrace, {Step::kCtrlZ, Step::kBg, Step::kFg}},
        JobCase{"TraceContinuedFromOutsideThenFg",
                Phase::kTrace,
                {Step::kCtrlZ, Step::kContinue, Step::kFg}},
        JobCase{"FinalWaitInTheBackgroundIgnoresTheShellsKeys",
                Phase::kFinalWait,
                {Step::kCtrlZ, Step::kBg, Step::kShellKey, Step::kFg}},
        JobCase{"FinalWaitContinuedFromOutsideIgnoresTheShellsKeys",
                Phase::kFinalWait,
                {Step::kCtrlZ, Step::kContinue, Step::kShellKey, Step::kFg}}),
    [](const testing::TestParamInfo<JobCase>& info) { return info.param.name; });

TEST(JobControlFromTheStart, ProgramStartedInTheBackgroundWaitsForTheForeground) {
  HJ_SKIP_WITHOUT_TMUX();
  if (BashMissing()) GTEST_SKIP() << "bash is not installed";
  JobShell shell;
  ASSERT_TRUE(shell.Start());
  ASSERT_TRUE(shell.StartProgram(false, true));
  // It wants input: it stops, the terminal as the shell has it.
  ASSERT_TRUE(WaitUntil([&] { return shell.Stopped(); }));
  ASSERT_TRUE(shell.JobsShow("Stopped  "));
  shell.Type("fg");
  ASSERT_TRUE(WaitUntil([&] { return !shell.Stopped(); }));
  std::string raw;
  EXPECT_TRUE(WaitUntil([&] {
    raw = shell.Stty();
    return !raw.empty() && raw != shell.before();
  }));
  TmuxSession& pane = shell.pane();
  pane.Keys({"1"});
  ASSERT_TRUE(WaitUntil([&] { return CursorRow(pane) == "1"; })) << CursorRow(pane);
  pane.Keys({"Enter"});
  for (const char* line : {"4", "1"}) shell.Type(line);
  ASSERT_TRUE(pane.WaitForText(kReport));
  EXPECT_EQ(shell.Stty(), raw);
  pane.Keys({"q"});
  std::string after;
  EXPECT_EQ(shell.ExitCode(after), 0);
  EXPECT_EQ(after, shell.before());
}

}  // namespace
}  // namespace hj::test
