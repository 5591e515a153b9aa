// Key decoding: the bytes read ahead of the editor, key sequences taken apart and ignored whole,
// the Esc timeout, and UTF-8 sequences as characters.
//
// A terminal is read a byte at a time, so that keys typed ahead of a line stay in the terminal
// (where a Ctrl-Break can discard them); a pipe or a file is read in blocks.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console_state.h"

namespace hj::console::detail {
namespace {

// Reads more input. Returns false when nothing came: the input has ended, or (with a timeout
// on a terminal) the time is up.
bool FillInput(int timeoutMs) {
  if (S.inputEnded) return false;
  if (S.inputStart == S.inputEnd) {
    S.inputStart = S.inputEnd = 0;
  } else if (S.inputEnd == sizeof S.input) {
    std::memmove(S.input, S.input + S.inputStart, S.inputEnd - S.inputStart);
    S.inputEnd -= S.inputStart;
    S.inputStart = 0;
  }
  Flush();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    CheckBreak();
    if (Continued) {
      Continued = 0;
      ShowLineAgain();
    }
    if (SizeChanged) ReadScreenSize();
    if (S.inputTerminal) {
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
        S.inputEnded = true;
        return false;
      }
      const ssize_t n = read(STDIN_FILENO, S.input + S.inputEnd, 1);
      if (n > 0) {
        ++S.inputEnd;
        return true;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      S.inputEnded = true;  // hang-up or error
      return false;
    }
    if (WaitForInput(-1) < 0 && errno == EINTR) continue;
    const ssize_t n = read(STDIN_FILENO, S.input + S.inputEnd, sizeof S.input - S.inputEnd);
    if (n > 0) {
      S.inputEnd += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    S.inputEnded = true;
    return false;
  }
}

// The byte `ahead` places after the next one, or -1 when there is none (in time).
int Peek(size_t ahead, int timeoutMs) {
  while (S.inputEnd - S.inputStart <= ahead) {
    if (!FillInput(timeoutMs)) return -1;
  }
  return S.input[S.inputStart + ahead];
}

void Consume(size_t n) {
  S.inputStart += n;
}

bool InRange(int byte, int low, int high) {
  return byte >= low && byte <= high;
}

// An Esc and what follows it: a key sequence (ignored whole) or the Esc key.
Key ReadEscape() {
  const int timeout = S.inputTerminal ? kEscapeTimeoutMs : -1;
  Key key;
  key.kind = KeyKind::kIgnored;
  const int second = Peek(1, timeout);
  if (second == 'O') {
    if (InRange(Peek(2, timeout), 0x40, 0x7E)) {
      Consume(3);
      return key;
    }
  } else if (second == '[') {
    if (Peek(2, timeout) == '[' && InRange(Peek(3, timeout), 0x40, 0x7E)) {
      Consume(4);
      return key;
    }
    for (size_t i = 2; i < kMaxKeySequence; ++i) {
      const int byte = Peek(i, timeout);
      if (InRange(byte, 0x40, 0x7E)) {
        Consume(i + 1);
        return key;
      }
      if (!InRange(byte, 0x20, 0x3F)) break;
    }
  }
  Consume(1);
  key.kind = KeyKind::kControl;
  key.code = kEsc;
  return key;
}

int Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

int WaitForInput(int timeoutMs) {
  // A Ctrl-Break or a continue that came just before the wait ends it at once (-1, EINTR)
  // instead of being noticed only at the next key.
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
    result = ppoll(&ready, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

bool InputWaiting() {
  return S.inputEnd > S.inputStart || S.inputEnded;
}

Key ReadKey() {
  Key key;
  for (;;) {
    CheckBreak();
    const int first = Peek(0, -1);
    if (first < 0) return key;  // kEnd
    if (S.skipLineFeed) {
      S.skipLineFeed = false;
      if (first == kLineFeed) {
        Consume(1);
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(first);
    if (byte == kEsc) return ReadEscape();
    if (byte < 32 || byte == kDelete) {
      Consume(1);
      if (byte == kTab && !S.inputTerminal) {
        key.kind = KeyKind::kCharacter;
        key.unit.length = 1;
        key.unit.bytes[0] = ' ';
        return key;
      }
      key.kind = KeyKind::kControl;
      key.code = byte;
      return key;
    }
    key.kind = KeyKind::kCharacter;
    key.unit.bytes[0] = byte;
    key.unit.length = 1;
    Consume(1);
    if (!S.utf8) return key;
    // A UTF-8 sequence is one character; a broken one is as many characters as it has bytes.
    const int length = Utf8Length(byte);
    while (key.unit.length < length) {
      const int next = Peek(0, -1);
      if (next < 0 || (next & 0xC0) != 0x80) break;
      key.unit.bytes[key.unit.length++] = static_cast<unsigned char>(next);
      Consume(1);
    }
    // C1 control characters are ignored like the others.
    if (key.unit.length == 2 && byte == 0xC2 && key.unit.bytes[1] < 0xA0) {
      key.kind = KeyKind::kIgnored;
    }
    return key;
  }
}

}  // namespace hj::console::detail
