// Running a console program for its tests: through pipes, on a pseudo-terminal of the test's
// own, or in a tmux pane. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/hex.h"

namespace hj::test {

using namespace std::chrono_literals;

// Polls `done` every few milliseconds until it is true or `limit` has passed, times
// HJ_TEST_TIME_SCALE when it is set (as the browser tests' deadlines).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

std::string ReadFile(const std::string& path);

// UTF-8 text in another character set, by iconv; "(no converter)" or "(not convertible)" when
// it cannot be.
std::string ToCharset(const std::string& utf8, const char* charset);

// Makes the locale ru_RU in `charset` ("UTF-8", "KOI8-R") at `path` with localedef, for
// LOCPATH; whether it was made (localedef's status says nothing: -c ends 1 on mere warnings).
bool MakeRussianLocale(const std::string& path, const std::string& charset);

// Text split at LF; a last line without an end is a line too.
std::vector<std::string> SplitLines(const std::string& text);

// A fresh directory, removed with what it holds at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// An environment for a child: PATH, LC_ALL=C.UTF-8 unless `extra` names LC_ALL, then `extra`.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra);

// The standard streams of a child: a descriptor for each, or -1 to keep the test's own.
struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
};

// Forks and runs argv[0] with `environment` (a ChildEnvironment, say) and `streams`; `prepare`
// runs in the child first (a process group, limits). The process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            ChildStreams streams, const std::function<void()>& prepare = nullptr);

struct PipedRun {
  std::string output;
  std::string errors;  // standard error, from RunPipedWithErrors only
  int exitCode = -1;   // or 128 + the signal that ended it
  bool timedOut = false;
};

// Runs `program` with `args`, `input` through a pipe (closed after it) and standard output a
// pipe: the console's transcript mode.
PipedRun RunPiped(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input, const std::vector<std::string>& environment = {},
                  std::chrono::seconds limit = 30s);
// The same, with standard error taken into `errors` instead of left to the test's own.
PipedRun RunPipedWithErrors(const std::string& program, const std::vector<std::string>& args,
                            const std::string& input,
                            const std::vector<std::string>& environment = {},
                            std::chrono::seconds limit = 30s);

// A program with both standard streams pipes that the test feeds and reads as it goes.
class PipeSession {
 public:
  PipeSession(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {});
  ~PipeSession();
  PipeSession(const PipeSession&) = delete;
  PipeSession& operator=(const PipeSession&) = delete;

  pid_t pid() const { return pid_; }
  void Send(const std::string& bytes);
  void CloseInput();
  void CloseOutput();
  const std::string& Output();
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 10s);
  int Wait(std::chrono::milliseconds limit = 10s);

 private:
  int input_ = -1;
  int output_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string text_;
};

// Runs a command and gives its standard output; empty if it did not end within `limit`.
std::string Capture(const std::vector<std::string>& argv, int stdinFd = -1,
                    std::chrono::seconds limit = 10s);

// A program on a pseudo-terminal that the test holds, run as a shell runs a foreground job: in a
// process group of its own that the terminal's Ctrl-C reaches alone, and that a stop stops.
class PtySession {
 public:
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment, int columns = 80, int rows = 25);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return job_ > 0; }
  // The program's process id.
  pid_t pid() const { return job_; }
  void Send(const std::string& bytes);
  // Types `text` and Enter; true once the program has echoed the line and its end.
  bool TypeLine(const std::string& text);
  // All that the program has written so far.
  const std::string& Output();
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 10s);
  // The exit code (128 + signal when a signal ended it), or -1 if it is still running after
  // `limit`.
  int Wait(std::chrono::milliseconds limit = 10s);
  // Until the program is stopped (or running again).
  bool WaitStopped(bool stopped, std::chrono::milliseconds limit = 10s);
  void Resize(int columns, int rows);
  // `stty -g` of the terminal now, and as it was before the program started.
  std::string SttySettings();
  std::string SttyAll();  // stty -a
  // What is waiting to be read from the terminal, as the next reader (the shell) would get it;
  // taken. For once the program has ended.
  std::string PendingInput();
  const std::string& SettingsBefore() const { return before_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;  // the stand-in shell
  pid_t job_ = -1;  // the program
  int status_ = -1;
  std::string output_;
  std::string before_;
};

// The tmux program found on PATH; empty when there is none.
const std::string& TmuxPath();

// Ends the current test as skipped when tmux is not installed; the first statement of every test
// that opens a TmuxSession, so that a missing tool never passes for a passing test.
#define HJ_SKIP_WITHOUT_TMUX()               \
  if (::hj::test::TmuxPath().empty()) {      \
    GTEST_SKIP() << "tmux is not installed"; \
  }                                          \
  static_assert(true)

// A private tmux server with one session, its pane running `command` (a shell command line).
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // tmux send-keys with these key names.
  void Keys(const std::vector<std::string>& keys);
  // The exact bytes, in one write to the pane.
  void Bytes(const std::string& bytes);
  // The rendered screen, one string per row, trailing blanks kept.
  std::vector<std::string> Screen();
  // The rows scrolled off the top (tmux scrolls a dead pane by a row), then the screen.
  std::vector<std::string> ScreenWithHistory();
  bool WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                     std::chrono::milliseconds limit = 10s);
  bool WaitForText(const std::string& text, std::chrono::milliseconds limit = 10s);
  // Cursor column and row, 1-based.
  std::pair<int, int> Cursor();
  // The exit status that a command run through WithExitReport has shown, else -1.
  int ReportedExit();
  // The pane's terminal device.
  std::string Tty();

 private:
  std::vector<std::string> Tmux(const std::vector<std::string>& args);
  std::string socket_;
  bool started_ = false;
};

// The process id of a child of `parent`, or -1 when it has none (yet).
pid_t ChildOf(pid_t parent);

// A word quoted for the shell.
std::string ShellQuote(const std::string& word);

// A shell command line that runs `command` and then shows "[exit N]" and stays, so that a pane
// shows how its program ended (tmux cannot always tell). Ctrl-C reaches the program only.
std::string WithExitReport(const std::string& command);

// Rows of a screen with trailing blanks removed.
std::string TrimRight(const std::string& row);

// `stty -g` of the terminal device at `path`, read from outside; empty if it cannot be read.
std::string SttyOf(const std::string& path);

// The process's state letter from /proc ('T' stopped, 'S' sleeping, 'R' running ...), or 0 when
// there is no such process.
char ProcessState(pid_t pid);

// Waits until the process's main thread sleeps on its output (in a write, or in a poll for room
// to write, on a full pipe say), or in a pause (nanosleep): /proc names the system call a
// sleeping thread is in. False at the limit.
bool WaitBlockedOnOutput(pid_t pid, std::chrono::milliseconds limit = 30s);
// The same for a process that waits for input: in a read, or in a poll for input or a key.
bool WaitReading(pid_t pid, std::chrono::milliseconds limit = 30s);
bool WaitPausing(pid_t pid, std::chrono::milliseconds limit = 30s);

}  // namespace hj::test
