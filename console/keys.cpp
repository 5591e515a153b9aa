// The keys of the input: the bytes read ahead of the editor, which lineedit's rules take apart
// into keys, the Esc timeout; and the final wait for a key.
//
// A terminal is read a byte at a time, so that keys typed ahead of a line stay in the terminal
// (where a Ctrl-Break can discard them); a pipe or a file is read in blocks. A terminal is read
// only in the foreground: in the background a read stops the process (SIGTTIN) until it is
// continued, as a shell expects of a job that wants input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console_state.h"

namespace hj::console::detail {

InputBuffer Input;

namespace {

// A Ctrl-C makes the terminal discard the input waiting in it, so a key that ended the wait
// may be gone when it is read. The terminal is read through an open file of its own that does
// not block: the read then comes back to the wait, which sees the Ctrl-Break, instead of
// blocking until the next key. (Standard input itself stays as the shell set it.)
int TerminalReader() {
  if (Input.terminalReader >= 0) return Input.terminalReader;
  char name[256];
  if (ttyname_r(STDIN_FILENO, name, sizeof name) == 0) {
    Input.terminalReader = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (Input.terminalReader < 0) Input.terminalReader = STDIN_FILENO;
  return Input.terminalReader;
}

// How long the console sleeps in the background between looks at the terminal, where the kernel
// does not stop it for reading (an orphaned process group).
constexpr int kBackgroundLookMs = 200;

// In the background: one read, which the kernel answers with SIGTTIN (the process stops until
// it is continued) and no data. Where that is not done it fails with EIO, and the console
// sleeps a while before it looks again. A byte that does come (the process is in the
// foreground by now) is kept. Returns false when the input has ended.
bool WaitInBackground() {
  const ssize_t n = read(STDIN_FILENO, Input.bytes + Input.end, 1);
  if (n > 0) {
    ++Input.end;
    return true;
  }
  if (n == 0) {
    Input.ended = true;
    return false;
  }
  if (errno == EIO) WaitForSignal(kBackgroundLookMs);
  return true;
}

// Reads more input. Returns false when nothing came: the input has ended, or (with a timeout
// on a terminal) the time is up.
bool FillInput(int timeoutMs) {
  if (Input.ended) return false;
  if (Input.start == Input.end) {
    Input.start = Input.end = 0;
  } else if (Input.end == sizeof Input.bytes) {
    std::memmove(Input.bytes, Input.bytes + Input.start, Input.end - Input.start);
    Input.end -= Input.start;
    Input.start = 0;
  }
  Flush();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    CheckBreak();
    if (SizeChanged) ReadScreenSize();
    // A terminal is neither read nor written to for the line in the background.
    const bool ours = !Mode.inputTerminal || ClaimTerminal();
    if (ours && Continued) {
      Continued = 0;
      ShowLineAgain();
    }
    if (Mode.inputTerminal) {
      if (!ours) {
        if (!WaitInBackground()) return false;
        if (Input.end > Input.start) return true;
        continue;
      }
      int wait = -1;
      if (timeoutMs >= 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs) return false;
        wait = timeoutMs - static_cast<int>(elapsed);
      }
      const int polled = WaitForInput(wait);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) return false;
      if (polled < 0) {
        Input.ended = true;
        return false;
      }
      const ssize_t n = read(TerminalReader(), Input.bytes + Input.end, 1);
      if (n > 0) {
        ++Input.end;
        return true;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      Input.ended = true;  // hang-up or error
      return false;
    }
    if (WaitForInput(-1) < 0 && errno == EINTR) continue;
    const ssize_t n = read(STDIN_FILENO, Input.bytes + Input.end, sizeof Input.bytes - Input.end);
    if (n > 0) {
      Input.end += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    Input.ended = true;
    return false;
  }
}

// The byte `ahead` places after the next one, or -1 when there is none (in time).
int Peek(size_t ahead, int timeoutMs) {
  while (Input.end - Input.start <= ahead) {
    if (!FillInput(timeoutMs)) return -1;
  }
  return Input.bytes[Input.start + ahead];
}

void Consume(size_t n) {
  Input.start += n;
}

// The editor's bytes: those read ahead, the rest of a key sequence from a terminal waited for
// kEscapeTimeoutMs at most.
class InputBytes final : public lineedit::KeyBytes {
 public:
  int Peek(size_t ahead, bool timed) override {
    return detail::Peek(ahead, timed && Mode.inputTerminal ? kEscapeTimeoutMs : -1);
  }
  void Consume(size_t count) override { detail::Consume(count); }
};

InputBytes Bytes;
lineedit::KeyReader Keys;

}  // namespace

namespace {

// ppoll on standard input (watchInput) or on nothing, with a Ctrl-Break or a continue that came
// just before the wait ending it at once (-1, EINTR) instead of being noticed only later.
int WaitWithSignals(bool watchInput, int timeoutMs) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGCONT);
  sigprocmask(SIG_BLOCK, &block, &previous);
  int result = -1;
  int error = EINTR;
  if (!BreakRequested && !Continued) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    result = ppoll(watchInput ? &ready : nullptr, watchInput ? 1 : 0,
                   timeoutMs < 0 ? nullptr : &timeout, &previous);
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

// The final wait has ended on a terminal: the key is the program's, an escape sequence whole
// (its bytes come within the Esc timeout of each other), and so is whatever else was typed ahead.
void TakeTheKey() {
  for (int round = 0; round < 20 && InputInForeground(); ++round) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    if (WaitWithSignals(true, kEscapeTimeoutMs) <= 0) break;
  }
  Input.start = Input.end = 0;
}

}  // namespace

int WaitForInput(int timeoutMs) {
  return WaitWithSignals(true, timeoutMs);
}

void WaitForSignal(int timeoutMs) {
  WaitWithSignals(false, timeoutMs);
}

bool InputWaiting() {
  return Input.end > Input.start || Input.ended;
}

lineedit::Key ReadKey() {
  CheckBreak();
  Keys.rules = {.utf8 = Output.utf8, .piped = !Mode.inputTerminal};
  return Keys.Next(Bytes);
}

}  // namespace hj::console::detail

namespace hj::console {

using namespace detail;

void WaitForKey() {
  for (;;) {
    CheckBreak();
    if (InputWaiting()) break;
    Flush();
    if (Mode.inputTerminal && !ClaimTerminal()) {
      // In the background the terminal's keys are the shell's: the wait goes on when the
      // process is in the foreground again.
      if (!WaitInBackground()) return;
      continue;
    }
    const int polled = WaitForInput(-1);
    if (polled > 0) {
      CheckBreak();
      break;
    }
    if (polled < 0 && errno != EINTR) return;
    Continued = 0;  // nothing is being typed: nothing to show again
  }
  if (Mode.inputTerminal) TakeTheKey();
}

}  // namespace hj::console
