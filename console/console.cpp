// The text console on a POSIX terminal, a file or a pipe.
//
// Output modes:
//   screen mode      standard output is a terminal and TERM is set and not "dumb": the terminal is
//                    driven with the control sequences below, output post-processing (OPOST) off;
//   transcript mode  anything else: plain text, no control sequences, the console keeps its own
//                    cursor so that cursor moves become line ends and blanks.
//
// Control sequences written (screen mode only):
//   ESC [ 0 m         reset the attributes            (ClearScreen)
//   ESC [ H           cursor home                     (ClearScreen)
//   ESC [ 2 J         erase the screen                (ClearScreen)
//   ESC [ r ; c H     cursor to row r, column c       (SetCursor)
//   ESC [ n A         cursor up n rows                (line editor: erasing across a wrapped line)
//   ESC [ n B         cursor down n rows              (line editor)
//   ESC [ n G         cursor to column n              (line editor)
//   ESC [ K           erase to the end of the row     (line editor: the line shown again)
//   CR LF             line end
//   CR, LF, BS, BEL   as given in written text
// Key sequences read (and ignored whole, they are keys without a character code):
//   ESC [ p... f      CSI: parameter and intermediate bytes 0x20-0x3F, final byte 0x40-0x7E
//   ESC [ [ x         the Linux console's F1-F5
//   ESC O x           SS3 (application cursor keys, F1-F4)
//   An ESC not followed by one of these within kEscapeTimeoutMs on a terminal (or in the input
//   that follows, for piped input) is the Esc key.
#include "console/console.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hj::console {
namespace {

// How long an Esc from a terminal waits for the rest of a key sequence.
constexpr int kEscapeTimeoutMs = 50;
// The line editor holds at most this many characters, and its buffer two more for CR LF.
constexpr int kMaxLineChars = 126;
constexpr int kLineBufferSlots = kMaxLineChars + 2;
// The longest key sequence taken apart; a longer one is not a key sequence.
constexpr size_t kMaxKeySequence = 32;
constexpr int kExitInterrupted = 255;

constexpr unsigned char kEsc = 27;

// One character of the line buffer: its bytes as typed. An empty slot is a line end (CR or LF)
// or a place never typed in.
struct Unit {
  unsigned char length = 0;
  unsigned char bytes[4] = {};
};

// Where a character of the line being typed stands on the screen, the row relative to the
// console's row counter.
struct Cell {
  long row = 0;
  int column = 1;
};

enum class KeyKind { kCharacter, kControl, kIgnored, kEnd };

struct Key {
  KeyKind kind = KeyKind::kEnd;
  Unit unit;
  unsigned char code = 0;
};

struct State {
  bool initialised = false;
  bool screenMode = false;
  bool inputTerminal = false;
  bool outputTerminal = false;
  bool utf8 = true;  // the editor's characters are UTF-8 sequences
  iconv_t converter = reinterpret_cast<iconv_t>(-1);

  int columns = 80;
  int rows = 25;

  // Output, written in blocks.
  char output[1 << 16];
  size_t outputLength = 0;

  // The cursor. Transcript mode: row and column, 1-based. Screen mode: the column, whether the
  // terminal holds a wrap for the next character (a character was written in the last column),
  // and a row counter for moves relative to the rows of the line being typed.
  int row = 1;
  int column = 1;
  bool pendingWrap = false;
  long rowCounter = 0;

  // Input read ahead of the editor: bytes [inputStart, inputEnd).
  unsigned char input[4096];
  size_t inputStart = 0;
  size_t inputEnd = 0;
  bool inputEnded = false;
  bool skipLineFeed = false;  // piped input: a CR ended a line, an LF right after belongs to it

  // The line editor: the buffer persists from line to line.
  Unit line[kLineBufferSlots];
  Cell cells[kMaxLineChars];
  int count = 0;
  bool editing = false;
};

State S;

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
volatile sig_atomic_t BreakRequested = 0;
volatile sig_atomic_t SizeChanged = 0;
volatile sig_atomic_t Continued = 0;
EndHook TheEndHook = nullptr;
volatile sig_atomic_t Ending = 0;

// ---- The terminal settings (async-signal-safe) ----

bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void SetTerminal(int fd, const termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void RestoreTerminal() {
  if (!TerminalRaw) return;
  for (int i = 0; i < TerminalCount; ++i) SetTerminal(Terminals[i].fd, Terminals[i].saved);
  TerminalRaw = 0;
}

void TakeTerminal() {
  if (!TerminalOwned || TerminalCount == 0 || !InForeground(Terminals[0].fd)) return;
  for (int i = 0; i < TerminalCount; ++i) SetTerminal(Terminals[i].fd, Terminals[i].raw);
  TerminalRaw = 1;
}

[[noreturn]] void EndAtOnce(EndCause cause) {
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
  sigaction(signalNumber, &action, nullptr);
}

void InstallSignalHandlers() {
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

// ---- Output ----

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (n < 0 && errno != EPIPE) {
      // Not a gone reader: say why the run ends.
      const char* reason = strerror(errno);
      const char prefix[] = "hjsearch: cannot write the output: ";
      RestoreTerminal();
      [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
      ignored = write(STDERR_FILENO, reason, strlen(reason));
      ignored = write(STDERR_FILENO, "\n", 1);
    }
    EndAtOnce(EndCause::kOutputFailed);
  }
}

void Flush() {
  if (S.outputLength == 0) return;
  const size_t length = S.outputLength;
  S.outputLength = 0;
  WriteAll(STDOUT_FILENO, S.output, length);
}

void Emit(const char* data, size_t length) {
  while (length > 0) {
    if (S.outputLength == sizeof S.output) Flush();
    const size_t room = sizeof S.output - S.outputLength;
    const size_t part = length < room ? length : room;
    std::memcpy(S.output + S.outputLength, data, part);
    S.outputLength += part;
    data += part;
    length -= part;
  }
}

void Emit(char c) {
  if (S.outputLength == sizeof S.output) Flush();
  S.output[S.outputLength++] = c;
}

void EmitNumber(int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) Emit(digits[--n]);
}

// UTF-8 text in the output's character set.
void EmitText(const char* data, size_t length) {
  if (S.converter == reinterpret_cast<iconv_t>(-1)) {
    Emit(data, length);
    return;
  }
  char* in = const_cast<char*>(data);
  size_t inLeft = length;
  while (inLeft > 0) {
    if (sizeof S.output - S.outputLength < 16) Flush();
    char* out = S.output + S.outputLength;
    size_t outLeft = sizeof S.output - S.outputLength;
    const size_t done = iconv(S.converter, &in, &inLeft, &out, &outLeft);
    S.outputLength = sizeof S.output - outLeft;
    if (done != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      Flush();
    } else {
      // Not UTF-8, or cut short: one byte shows as '?'.
      Emit('?');
      ++in;
      --inLeft;
      iconv(S.converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

void ReadScreenSize() {
  SizeChanged = 0;
  winsize size{};
  if (S.outputTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    S.columns = size.ws_col;
    S.rows = size.ws_row;
  }
}

// The cursor after `chars` characters written.
void AdvanceCursor(size_t chars) {
  if (chars == 0) return;
  if (S.screenMode) {
    // The terminal wraps when the character after the one in the last column comes.
    for (size_t i = 0; i < chars; ++i) {
      if (S.pendingWrap) {
        S.pendingWrap = false;
        S.column = 1;
        ++S.rowCounter;
      }
      if (S.column >= S.columns) {
        S.pendingWrap = true;
      } else {
        ++S.column;
      }
    }
    return;
  }
  // Transcript: a character in the last column sends the cursor to the next row.
  const size_t position = static_cast<size_t>(S.column - 1) + chars;
  const size_t width = static_cast<size_t>(S.columns);
  const size_t row = static_cast<size_t>(S.row) + position / width;
  S.row = row > static_cast<size_t>(S.rows) ? S.rows : static_cast<int>(row);
  S.column = static_cast<int>(position % width) + 1;
}

void EmitLineEnd() {
  if (S.screenMode) {
    Emit("\r\n", 2);
    S.column = 1;
    S.pendingWrap = false;
    ++S.rowCounter;
  } else {
    Emit('\n');
    S.column = 1;
    if (S.row < S.rows) ++S.row;
  }
}

[[noreturn]] void ActOnBreak() {
  BreakRequested = 0;
  if (S.inputTerminal) tcflush(STDIN_FILENO, TCIFLUSH);
  S.inputStart = S.inputEnd = 0;
  Emit("^C", 2);
  EmitLineEnd();
  Flush();
  EndAtOnce(EndCause::kInterrupted);
}

void CheckBreak() {
  if (BreakRequested) ActOnBreak();
}

// The glyphs that control characters show as on the PC screen.
constexpr const char* kControlGlyphs[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                            "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                            "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr const char* kDeleteGlyph = "⌂";

void EmitControl(unsigned char c) {
  switch (c) {
    case '\r':
      Emit('\r');
      S.column = 1;
      S.pendingWrap = false;
      return;
    case '\n':
      Emit('\n');
      if (S.screenMode) {
        ++S.rowCounter;
      } else {
        S.column = 1;
        if (S.row < S.rows) ++S.row;
      }
      return;
    case '\b':
      S.pendingWrap = false;
      if (S.column > 1) {
        Emit('\b');
        --S.column;
      }
      return;
    case '\a':
      if (S.screenMode) Emit('\a');
      return;
    default: {
      const char* glyph = c == 127 ? kDeleteGlyph : kControlGlyphs[c];
      EmitText(glyph, strlen(glyph));
      AdvanceCursor(1);
    }
  }
}

// ---- Screen-mode cursor moves of the line editor ----

void MoveTo(const Cell& cell) {
  if (S.rowCounter > cell.row) {
    Emit("\x1b[", 2);
    EmitNumber(static_cast<int>(S.rowCounter - cell.row));
    Emit('A');
  } else if (S.rowCounter < cell.row) {
    Emit("\x1b[", 2);
    EmitNumber(static_cast<int>(cell.row - S.rowCounter));
    Emit('B');
  }
  Emit("\x1b[", 2);
  EmitNumber(cell.column);
  Emit('G');
  S.rowCounter = cell.row;
  S.column = cell.column;
  S.pendingWrap = false;
}

// Writes one character cell in screen mode and tells where it went.
Cell PutCell(const unsigned char* bytes, size_t length) {
  if (S.pendingWrap) {
    S.pendingWrap = false;
    S.column = 1;
    ++S.rowCounter;
  }
  const Cell cell{S.rowCounter, S.column};
  Emit(reinterpret_cast<const char*>(bytes), length);
  if (S.column >= S.columns) {
    S.pendingWrap = true;
  } else {
    ++S.column;
  }
  return cell;
}

// ---- Input ----

// Waits until input is waiting or a signal comes. A Ctrl-Break or a continue that came just
// before the wait ends it at once (-1, EINTR) instead of being noticed only at the next key.
int WaitForInput(int timeoutMs) {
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
      if (S.editing && S.screenMode) {
        // The line being typed is shown again after a stop.
        Emit("\r\x1b[K", 4);
        S.column = 1;
        S.pendingWrap = false;
        for (int i = 0; i < S.count; ++i) S.cells[i] = PutCell(S.line[i].bytes, S.line[i].length);
        Flush();
      }
    }
    if (SizeChanged) ReadScreenSize();
    if (S.inputTerminal) {
      // A terminal is read a byte at a time: keys typed ahead of a line stay in the terminal.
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

Key ReadKey() {
  Key key;
  for (;;) {
    CheckBreak();
    const int first = Peek(0, -1);
    if (first < 0) return key;  // kEnd
    if (S.skipLineFeed) {
      S.skipLineFeed = false;
      if (first == '\n') {
        Consume(1);
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(first);
    if (byte == kEsc) return ReadEscape();
    if (byte < 32 || byte == 127) {
      Consume(1);
      if (byte == '\t' && !S.inputTerminal) {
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

// ---- The line editor ----

void EchoCharacter(int index) {
  if (S.screenMode) S.cells[index] = PutCell(S.line[index].bytes, S.line[index].length);
}

void EraseLast() {
  if (S.count == 0) return;
  --S.count;
  if (!S.screenMode) return;
  const Cell cell = S.cells[S.count];
  static const unsigned char blank = ' ';
  MoveTo(cell);
  PutCell(&blank, 1);
  MoveTo(cell);
}

void EraseLine() {
  if (S.count == 0) return;
  if (S.screenMode) {
    const Cell first = S.cells[0];
    static const unsigned char blank = ' ';
    MoveTo(first);
    for (int i = 0; i < S.count; ++i) PutCell(&blank, 1);
    MoveTo(first);
  }
  S.count = 0;
}

// Brings back the character the buffer holds at the cursor's place; false at the old line end.
bool RecallOne() {
  if (S.count >= kMaxLineChars || S.line[S.count].length == 0) return false;
  EchoCharacter(S.count);
  ++S.count;
  return true;
}

void Type(const Unit& unit) {
  if (S.count >= kMaxLineChars) return;
  S.line[S.count] = unit;
  EchoCharacter(S.count);
  ++S.count;
}

void EndLine(std::string& text) {
  // The line end goes into the buffer as CR LF, where a later recall stops.
  S.line[S.count] = Unit{};
  if (S.count + 1 < kLineBufferSlots) S.line[S.count + 1] = Unit{};
  text.clear();
  size_t chars = 0;
  for (int i = 0; i < S.count; ++i) {
    text.append(reinterpret_cast<const char*>(S.line[i].bytes), S.line[i].length);
    ++chars;
  }
  if (!S.screenMode) {
    // The transcript shows the line as it was ended, not the keys.
    Emit(text.data(), text.size());
    AdvanceCursor(chars);
  }
  EmitLineEnd();
  Flush();
  text += "\r\n";
}

class ConsoleLines final : public LineSource {
 public:
  bool ReadLine(std::string& line) override { return console::ReadLine(line); }
};

ConsoleLines TheLines;

void AddTerminal(int fd, const termios& raw, const termios& saved) {
  Terminals[TerminalCount].fd = fd;
  Terminals[TerminalCount].saved = saved;
  Terminals[TerminalCount].raw = raw;
  ++TerminalCount;
}

void CloseAtExit() {
  // A run that ends through exit() without Close still shows its text and gives the terminal
  // back.
  if (!S.initialised || !TerminalOwned) return;
  Flush();
  TerminalOwned = 0;
  RestoreTerminal();
}

}  // namespace

void Init() {
  if (S.initialised) return;
  S.initialised = true;

  std::setlocale(LC_CTYPE, "");
  if (const char* name = OutputConverterName(nl_langinfo(CODESET))) {
    S.converter = iconv_open(name, "UTF-8");
  }
  S.utf8 = S.converter == reinterpret_cast<iconv_t>(-1);

  S.inputTerminal = isatty(STDIN_FILENO) == 1;
  S.outputTerminal = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  S.screenMode =
      S.outputTerminal && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  ReadScreenSize();

  termios inputSettings{}, outputSettings{};
  if (S.inputTerminal && tcgetattr(STDIN_FILENO, &inputSettings) != 0) S.inputTerminal = false;
  bool sameDevice = false;
  if (S.inputTerminal && S.outputTerminal) {
    struct stat in {
    }, out{};
    sameDevice = fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
                 in.st_rdev == out.st_rdev;
  }
  if (S.inputTerminal) {
    termios raw = inputSettings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VINTR] = 3;  // Ctrl-C
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (S.screenMode && sameDevice) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    AddTerminal(STDIN_FILENO, raw, inputSettings);
  }
  if (S.screenMode && !sameDevice && tcgetattr(STDOUT_FILENO, &outputSettings) == 0) {
    termios raw = outputSettings;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    AddTerminal(STDOUT_FILENO, raw, outputSettings);
  }

  InstallSignalHandlers();
  std::atexit(CloseAtExit);
  TerminalOwned = 1;
  TakeTerminal();
}

void Close() {
  if (!S.initialised) return;
  CheckBreak();
  Flush();
  // Piped input read ahead and not used goes back where the file allows it.
  if (!S.inputTerminal && S.inputEnd > S.inputStart) {
    lseek(STDIN_FILENO, -static_cast<off_t>(S.inputEnd - S.inputStart), SEEK_CUR);
    S.inputStart = S.inputEnd = 0;
  }
  TerminalOwned = 0;
  RestoreTerminal();
}

void ClearScreen() {
  if (S.screenMode) Emit("\x1b[0m\x1b[H\x1b[2J", 11);
  S.row = 1;
  S.column = 1;
  S.pendingWrap = false;
}

void SetCursor(int column, int row) {
  if (SizeChanged) ReadScreenSize();
  if (column < 1 || row < 1 || column > S.columns || row > S.rows) return;
  if (S.screenMode) {
    Emit("\x1b[", 2);
    EmitNumber(row);
    Emit(';');
    EmitNumber(column);
    Emit('H');
    S.column = column;
    S.pendingWrap = false;
    S.rowCounter = row;
    return;
  }
  if (row > S.row) {
    for (; S.row < row; ++S.row) Emit('\n');
    S.column = 1;
  }
  for (; S.column < column; ++S.column) Emit(' ');
}

void WriteText(std::string_view text) {
  const char* data = text.data();
  const size_t length = text.size();
  size_t runStart = 0;
  size_t chars = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 32 || byte == 127) {
      EmitText(data + runStart, i - runStart);
      AdvanceCursor(chars);
      EmitControl(byte);
      runStart = i + 1;
      chars = 0;
    } else {
      chars += (byte & 0xC0) != 0x80;
    }
  }
  EmitText(data + runStart, length - runStart);
  AdvanceCursor(chars);
}

void WriteLineEnd() {
  EmitLineEnd();
  if (S.screenMode) Flush();
  CheckBreak();
}

bool ReadLine(std::string& line) {
  CheckBreak();
  S.count = 0;
  S.editing = true;
  bool anyKey = false;
  for (;;) {
    const Key key = ReadKey();
    if (key.kind == KeyKind::kEnd) {
      S.editing = false;
      if (!anyKey) {
        Flush();
        return false;
      }
      EndLine(line);  // a last line without a line end
      return true;
    }
    anyKey = true;
    if (key.kind == KeyKind::kIgnored) continue;
    if (key.kind == KeyKind::kCharacter) {
      Type(key.unit);
      continue;
    }
    switch (key.code) {
      case '\r':
      case '\n':
        S.editing = false;
        if (key.code == '\r' && !S.inputTerminal) S.skipLineFeed = true;
        EndLine(line);
        CheckBreak();
        return true;
      case 8:    // Backspace
      case 127:  // Backspace as DEL
      case 19:   // Ctrl-S
        EraseLast();
        break;
      case kEsc:
      case 1:  // Ctrl-A
        EraseLine();
        break;
      case 4:  // Ctrl-D
        RecallOne();
        break;
      case 6:  // Ctrl-F
        while (RecallOne()) {
        }
        break;
      default:
        break;  // other control characters are ignored
    }
  }
}

bool KeyAvailable() {
  CheckBreak();
  if (S.inputEnd > S.inputStart || S.inputEnded) return true;
  Flush();
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  const int polled = poll(&ready, 1, 0);
  CheckBreak();
  return polled > 0;
}

void WaitForKey() {
  for (;;) {
    CheckBreak();
    if (S.inputEnd > S.inputStart || S.inputEnded) return;
    Flush();
    const int polled = WaitForInput(-1);
    if (polled > 0) {
      CheckBreak();
      return;
    }
    if (polled < 0 && errno != EINTR) return;
    Continued = 0;  // nothing is being typed: nothing to show again
  }
}

LineSource& Lines() {
  return TheLines;
}

void SetEndHook(EndHook hook) {
  TheEndHook = hook;
}

const char* OutputConverterName(const char* codeset) {
  char name[32] = {};
  size_t n = 0;
  for (const char* p = codeset; *p && n + 1 < sizeof name; ++p) {
    if (*p == '-' || *p == '_') continue;
    name[n++] = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
  }
  if (std::strcmp(name, "KOI8R") == 0) return "KOI8-R//TRANSLIT";
  if (std::strcmp(name, "IBM866") == 0 || std::strcmp(name, "CP866") == 0) {
    return "IBM866//TRANSLIT";
  }
  if (std::strcmp(name, "CP1251") == 0 || std::strcmp(name, "WINDOWS1251") == 0) {
    return "CP1251//TRANSLIT";
  }
  return nullptr;
}

}  // namespace hj::console
