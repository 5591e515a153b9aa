// The state the console's parts share, and the routines they call on each other, under the name
// of the file that defines them. Private to console/: nothing outside this folder includes it.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/charset.h"
#include "console/console.h"
#include "console/cursor.h"
#include "lineedit/line_editor.h"

namespace hj::console::detail {

// How long an Esc from a terminal waits for the rest of a key sequence.
constexpr int kEscapeTimeoutMs = 50;
constexpr int kExitInterrupted = 255;
// The output's blocks: to a regular file kFileBlock bytes, to anything else kBlock bytes.
constexpr size_t kFileBlock = size_t{1} << 20;
constexpr size_t kBlock = size_t{1} << 16;

// Text looked at eight bytes at a time, as a 64-bit word: bit 0 and bit 7 of each byte.
constexpr uint64_t kEveryByte = 0x0101'0101'0101'0101;
constexpr uint64_t kTopBits = 0x8080'8080'8080'8080;

// The editor's rules are lineedit's; the console drives them from its input.
using lineedit::kDelete;
using lineedit::kMaxLineChars;

// How the console found its standard input and output (console.cpp).
struct Modes {
  bool initialised = false;
  bool screen = false;  // screen mode: the output is a terminal driven with control sequences
  bool inputTerminal = false;
  bool outputTerminal = false;
};
extern Modes Mode;

// The output (screen.cpp), written in blocks of `block` bytes or fewer.
struct OutputBuffer {
  char bytes[kFileBlock];
  size_t length = 0;
  size_t block = kBlock;
  bool utf8 = true;  // nothing is converted, and the editor's characters are UTF-8 sequences
  // Where the output's cursor is, and the screen's size: in screen mode as the terminal wraps,
  // in transcript mode as a reader's screen shows the text (cursor moves become line ends and
  // blanks).
  Cursor cursor;
};
extern OutputBuffer Output;
// Into the output's character set; not open when the output is UTF-8.
extern Utf8Converter OutputConverter;

// Input read ahead of the editor (keys.cpp): bytes [start, end).
struct InputBuffer {
  unsigned char bytes[4096];
  size_t start = 0;
  size_t end = 0;
  bool ended = false;
  int terminalReader = -1;  // the terminal opened again, not blocking, for the reads
};
extern InputBuffer Input;

// The line editor (editor.cpp): its buffer persists from line to line.
struct ConsoleLine {
  lineedit::LineEditor editor;
  Cell cells[kMaxLineChars];  // screen mode: where each character of the line being typed stands
  bool editing = false;
};
extern ConsoleLine Editor;

// Set by the signal handlers.
extern volatile sig_atomic_t BreakRequested;
extern volatile sig_atomic_t SizeChanged;
extern volatile sig_atomic_t Continued;

// ---- terminal.cpp ----
// Reads the terminals' settings, puts them in raw mode and installs the signal handlers.
void TakeTerminals();
// The console no longer wants the terminals: they are given back as they were found.
void ReleaseTerminals();
// Gives the terminals back for now (async-signal-safe).
void RestoreTerminal();
// Ends the process with 255, the terminals given back, after the end hook.
[[noreturn]] void EndAtOnce(EndCause cause);
// Acts on a pending Ctrl-Break: the waiting keys discarded, "^C" and a line end, exit 255.
void CheckBreak();
// True when the terminal is the console's to read and set now: it is taken again (and Continued
// set, so that the line being typed is shown again) if it was given back and the process is in
// the foreground again. False in the background. True when there is no terminal.
bool ClaimTerminal();
// ClaimTerminal at some of the calls, cheap when the terminal is the console's; for line ends.
void ClaimTerminalNowAndThen();
// The input is not a terminal, or the process is in its foreground group.
bool InputInForeground();

// ---- screen.cpp ----
void OpenCharacterSet();
// The output's block size: kFileBlock when standard output is a regular file.
void OpenOutput();
void ReadScreenSize();
void Flush();
void Emit(const char* data, size_t length);
void Emit(char c);
void EmitNumber(int value);
// UTF-8 text in the output's character set.
void EmitText(const char* data, size_t length);
void EmitLineEnd();
// The glyph a control character shows as, or what it does (CR, LF, BS, BEL).
void EmitControl(unsigned char c);
// Screen mode: the cursor to a cell of the line being typed, and one character cell written.
void MoveTo(const Cell& cell);
Cell PutCell(const unsigned char* bytes, size_t length);

// ---- keys.cpp ----
// Waits until input is waiting or a signal comes; ppoll's result.
int WaitForInput(int timeoutMs);
// Sleeps until a signal comes or the time is up.
void WaitForSignal(int timeoutMs);
// True when input read ahead is waiting or the input has ended.
bool InputWaiting();
// The next key of the input, a pending Ctrl-Break acted on first.
lineedit::Key ReadKey();

// ---- live_echo.cpp ----
// With the input a terminal and the output not: the line being typed shown on the input's
// terminal. Each does nothing when there is no such echo.
bool LiveEchoOn();
void EchoLineStart();
// The character at the line's place `index` written at the echo's cursor.
void EchoPut(int index);
// The characters at places [from, to) blanked, the cursor left at `from`.
void EchoErase(int from, int to);
// Before the transcript's copy of the line: the echo ended (a file) or erased (a pipe).
void EchoLineEnd();
// A Ctrl-Break while a line is typed: the mark and a line end after an echo that stays, an
// echo through a pipe erased.
void EchoBreak();
// After a continue: the first `count` characters shown again on a fresh row.
void EchoShowAgain(int count);

// ---- editor.cpp ----
bool EditLine(std::string& line);
// After a continue: the line being typed shown again.
void ShowLineAgain();

}  // namespace hj::console::detail
