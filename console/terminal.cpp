// The terminal and its signals: raw mode and restoring it, Ctrl-C as the Ctrl-Break, the
// terminating signals, and stop and continue under job control.
//
// The settings to restore are kept where a signal handler can reach them; everything a handler
// calls here is async-signal-safe. The terminal is always set with TCSANOW, never TCSAFLUSH,
// so that keys typed ahead still reach the shell.
//
// Job control: a stop (Ctrl-Z, or SIGTSTP, SIGTTIN, SIGTTOU from outside) gives the terminal back
// before the process stops. A continue in the foreground takes it again; a continue in the
// background leaves it to the shell. A shell's fg of a job that is already running sends no
// SIGCONT, so ClaimTerminal looks at the terminal's foreground group before each read and wait
// (and now and then at a line end) and takes the terminal when it has become the console's again.
// In the background nothing touches the terminal's settings or its input.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/console_state.h"

namespace hj::console::detail {

volatile sig_atomic_t BreakRequested = 0;
volatile sig_atomic_t SizeChanged = 0;
volatile sig_atomic_t Continued = 0;

namespace {

// What the signal handlers need: the terminal settings to restore and to take again.
struct TerminalSlot {
  int fd = -1;
  termios saved{};
  termios raw{};
};
TerminalSlot Terminals[2];
int TerminalCount = 0;
volatile sig_atomic_t TerminalOwned = 0;  // the console wants the terminal in raw mode
volatile sig_atomic_t TerminalRaw = 0;    // and has it so now

// A terminal that cannot tell its foreground group (hung up, or none) counts as the console's.
bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void SetTerminal(int fd, const termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void TakeTerminal() {
  if (!TerminalOwned || TerminalCount == 0 || !InForeground(Terminals[0].fd)) return;
  for (int i = 0; i < TerminalCount; ++i) SetTerminal(Terminals[i].fd, Terminals[i].raw);
  TerminalRaw = 1;
}

// ---- Signal handlers ----

void OnInterrupt(int) {
  BreakRequested = 1;
}
void OnResize(int) {
  SizeChanged = 1;
}
void OnTerminate(int) {
  EndAtOnce(EndCause::kTerminated);
}

void OnFatal(int signalNumber) {
  // Installed with SA_RESETHAND: the default action follows with the terminal given back.
  RestoreTerminal();
  raise(signalNumber);
}

void OnStop(int signalNumber) {
  const int savedErrno = errno;
  RestoreTerminal();
  struct sigaction stop {
  }, previous{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signalNumber, &stop, &previous);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signalNumber);  // stops here until SIGCONT
  sigaction(signalNumber, &previous, nullptr);
  // A process group without a shell to continue it (an orphaned one) does not stop at all:
  // the terminal is taken back here too.
  TakeTerminal();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  // Continued in the background, the terminal holds the shell's settings, whatever stopped the
  // process (a SIGSTOP passes no handler): it is taken again once the process is in the
  // foreground.
  if (TerminalCount > 0 && !InForeground(Terminals[0].fd)) TerminalRaw = 0;
  TakeTerminal();
  Continued = 1;
  errno = savedErrno;
}

void Install(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
  struct sigaction action {
  }, previous{};
  if (sigaction(signalNumber, nullptr, &previous) != 0) return;
  if (keepIgnored && previous.sa_handler == SIG_IGN) return;
  action.sa_handler = handler;
  action.sa_flags = flags;  // no SA_RESTART: a signal ends a blocking read or poll
  sigemptyset(&action.sa_mask);
  // Terminal settings may be changed from a handler even in the background.
  sigaddset(&action.sa_mask, SIGTTOU);
  sigaddset(&action.sa_mask, SIGTTIN);
  sigaddset(&action.sa_mask, SIGTSTP);
  // One ending at a time: a SIGHUP does not cut into the end a SIGTERM began.
  if (handler == OnTerminate) {
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
  }
  sigaction(signalNumber, &action, nullptr);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Install(SIGINT, OnInterrupt, 0, true);
  Install(SIGTERM, OnTerminate, 0, false);
  Install(SIGHUP, OnTerminate, 0, true);
  signal(SIGPIPE, SIG_IGN);  // a gone reader shows as EPIPE
  Install(SIGWINCH, OnResize, 0, false);
  Install(SIGTSTP, OnStop, 0, false);
  Install(SIGTTIN, OnStop, 0, false);
  Install(SIGTTOU, OnStop, 0, false);
  Install(SIGCONT, OnContinue, 0, false);
  // Whatever else ends the process by default must not leave the terminal raw. A handler
  // already there (a sanitizer's) stays.
  for (const int fatal : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
                          SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO}) {
    struct sigaction previous {};
    if (sigaction(fatal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL &&
        !(previous.sa_flags & SA_SIGINFO)) {
      Install(fatal, OnFatal, SA_RESETHAND | SA_NODEFER, true);
    }
  }
}

void AddTerminal(int fd, const termios& raw, const termios& saved) {
  Terminals[TerminalCount].fd = fd;
  Terminals[TerminalCount].saved = saved;
  Terminals[TerminalCount].raw = raw;
  ++TerminalCount;
}

void CloseAtExit() {
  // A run that ends through exit() without Close still shows its text and gives the terminal
  // back.
  if (!Mode.initialised || !TerminalOwned) return;
  Flush();
  ReleaseTerminals();
}

}  // namespace

void RestoreTerminal() {
  if (!TerminalRaw) return;
  for (int i = 0; i < TerminalCount; ++i) SetTerminal(Terminals[i].fd, Terminals[i].saved);
  TerminalRaw = 0;
}

EndHook TheEndHook = nullptr;
volatile sig_atomic_t Ending = 0;

void EndAtOnce(EndCause cause) {
  RestoreTerminal();
  if (cause != EndCause::kTerminated) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
  }
  if (TheEndHook != nullptr && !Ending) {
    Ending = 1;
    TheEndHook(cause);
  }
  _exit(kExitInterrupted);
}

void TakeTerminals() {
  termios inputSettings{}, outputSettings{};
  if (Mode.inputTerminal && tcgetattr(STDIN_FILENO, &inputSettings) != 0)
    Mode.inputTerminal = false;
  bool sameDevice = false;
  if (Mode.inputTerminal && Mode.outputTerminal) {
    struct stat in {
    }, out{};
    sameDevice = fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
                 in.st_rdev == out.st_rdev;
  }
  if (Mode.inputTerminal) {
    termios raw = inputSettings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VSUSP] = 26;  // Ctrl-Z
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VINTR] = 3;  // Ctrl-C
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (Mode.screen && sameDevice) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    AddTerminal(STDIN_FILENO, raw, inputSettings);
  }
  if (Mode.screen && !sameDevice && tcgetattr(STDOUT_FILENO, &outputSettings) == 0) {
    termios raw = outputSettings;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    AddTerminal(STDOUT_FILENO, raw, outputSettings);
  }

  InstallSignalHandlers();
  std::atexit(CloseAtExit);
  TerminalOwned = 1;
  TakeTerminal();
}

void ReleaseTerminals() {
  TerminalOwned = 0;
  RestoreTerminal();
}

bool InputInForeground() {
  return !Mode.inputTerminal || InForeground(STDIN_FILENO);
}

bool ClaimTerminal() {
  if (!TerminalOwned || TerminalCount == 0 || TerminalRaw) return true;
  // No stop or continue between the look at the foreground group and the settings: a setting
  // made with SIGTTOU blocked would pass even in the background.
  sigset_t block, previous;
  sigemptyset(&block);
  for (const int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &previous);
  const bool foreground = InForeground(Terminals[0].fd);
  if (foreground) {
    TakeTerminal();
    Continued = 1;  // the line being typed is shown again
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return foreground;
}

void ClaimTerminalNowAndThen() {
  // Only once the terminal has been given back, and then at every 256th call: a run that goes on
  // in the background writes many lines.
  static unsigned calls = 0;
  if (TerminalRaw || !TerminalOwned || TerminalCount == 0 || (++calls & 255) != 0) return;
  ClaimTerminal();
}

void CheckBreak() {
  if (!BreakRequested) return;
  BreakRequested = 0;
  if (Mode.inputTerminal && InForeground(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
  Input.start = Input.end = 0;
  if (Editor.editing) EchoBreak();
  Emit("^C", 2);
  EmitLineEnd();
  Flush();
  EndAtOnce(EndCause::kInterrupted);
}

}  // namespace hj::console::detail

namespace hj::console {

void SetEndHook(EndHook hook) {
  detail::TheEndHook = hook;
}

void CatchSignals() {
  detail::InstallSignalHandlers();
}

bool BreakPending() {
  return detail::BreakRequested != 0;
}

}  // namespace hj::console
