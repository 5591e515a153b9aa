// The text console on a POSIX terminal, a file or a pipe: the public functions.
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
//   CR ESC [ K        to the row's start, erase it    (line editor: the line shown again)
//   CR LF             line end
//   CR, LF, BS, BEL   as given in written text
// Written to the input's terminal when the output is not one (the live echo of live_echo.cpp):
//   ESC [ n A, ESC [ n B, ESC [ n G, CR ESC [ K, CR LF as above, and
//   ESC [ J           erase to the end of the screen  (the echo erased when the line ends)
// Key sequences read (and ignored whole, they are keys without a character code):
//   ESC [ p... f      CSI: parameter and intermediate bytes 0x20-0x3F, final byte 0x40-0x7E
//   ESC [ [ x         the Linux console's F1-F5
//   ESC O x           SS3 (application cursor keys, F1-F4)
//   An ESC not followed by one of these within kEscapeTimeoutMs on a terminal (or in the input
//   that follows, for piped input) is the Esc key.
//
// The parts: terminal.cpp (raw mode, signals, job control), screen.cpp (the output buffer and its
// cursor), cursor.h (how the cursor moves and the terminal wraps), charset.cpp (the conversion
// into the locale's character set), write_all.cpp (writing all of a text), keys.cpp (the input's
// keys), editor.cpp (the line editor, whose rules are lineedit's), live_echo.cpp (typing seen
// through a pipe or into a file), locale_text.cpp (texts beside the console); console_state.h holds
// what they share, console_testing.h what only the tests call.
#include "console/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console_state.h"
#include "console/console_testing.h"
#include "faultpoint/fault_point.h"
#include "platform/machine.h"

namespace hj::console {

namespace detail {
Modes Mode;
}  // namespace detail

using namespace detail;

void Init() {
  if (Mode.initialised) return;
  Mode.initialised = true;

  std::setlocale(LC_CTYPE, "");
  OpenCharacterSet();

  Mode.inputTerminal = isatty(STDIN_FILENO) == 1;
  Mode.outputTerminal = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  Mode.screen =
      Mode.outputTerminal && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  Output.cursor.wrap = Mode.screen ? Cursor::Wrap::kTerminal : Cursor::Wrap::kTranscript;
  ReadScreenSize();
  OpenOutput();
  TakeTerminals();
}

void Close() {
  if (!Mode.initialised) return;
  CheckBreak();
  HJ_FAULT_POINT("console-close-flushes");
  Flush();
  HJ_FAULT_POINT("console-close-flushed");
  // A break that came while the last text went out is acted on too.
  CheckBreak();
  // Piped input read ahead and not used goes back where the file allows it.
  if (!Mode.inputTerminal && Input.end > Input.start) {
    lseek(STDIN_FILENO, -static_cast<off_t>(Input.end - Input.start), SEEK_CUR);
    Input.start = Input.end = 0;
  }
  ReleaseTerminals();
}

void ClearScreen() {
  if (Mode.screen) Emit("\x1b[0m\x1b[H\x1b[2J", 11);
  Output.cursor.Place(1, 1);
}

void SetCursor(int column, int row) {
  if (SizeChanged) ReadScreenSize();
  if (column < 1 || row < 1 || column > Output.cursor.columns || row > Output.cursor.rows) return;
  if (Mode.screen) {
    Emit("\x1b[", 2);
    EmitNumber(row);
    Emit(';');
    EmitNumber(column);
    Emit('H');
    Output.cursor.Place(row, column);
    return;
  }
  if (row > Output.cursor.row) {
    for (long i = Output.cursor.row; i < row; ++i) Emit('\n');
    Output.cursor.Place(row, 1);
  }
  for (int i = Output.cursor.column; i < column; ++i) Emit(' ');
  if (column > Output.cursor.column) Output.cursor.Place(Output.cursor.row, column);
}

namespace {

// Bit 7 set in each byte of `word` that is a control character (below 32, or 127). Each byte is
// computed on its own: its low 7 bits plus 0x60 reach bit 7 exactly when they are 32 or more,
// plus 1 exactly when they are 127, and neither sum carries into the next byte.
uint64_t ControlBytes(uint64_t word) {
  const uint64_t low = word & ~kTopBits;
  return (~(low + 0x60 * kEveryByte) | (low + kEveryByte)) & ~word & kTopBits;
}

// The number of UTF-8 continuation bytes (10xxxxxx) in `word`: their flags, one a byte, are
// summed into the top byte by the multiplication.
size_t Continuations(uint64_t word) {
  const uint64_t flags = word & ~(word << 1) & kTopBits;
  return static_cast<size_t>(((flags >> 7) * kEveryByte) >> 56);
}

}  // namespace

void WriteText(std::string_view text) {
  const char* data = text.data();
  const size_t length = text.size();
  size_t runStart = 0;
  size_t chars = 0;
  size_t i = 0;
  while (i < length) {
    // Eight bytes at a time while they hold no control character. The last few bytes of a text
    // of eight or more are the top bytes of its last eight; a text shorter than eight is read as
    // two groups of four that may overlap, which only tells whether it is plain ASCII.
    const size_t left = length - i;
    if (length >= 8) {
      const size_t take = left < 8 ? left : 8;
      const uint64_t valid = ~uint64_t{0} << (8 * (8 - take));
      uint64_t word;
      std::memcpy(&word, data + (left < 8 ? length - 8 : i), 8);
      if ((ControlBytes(word) & valid) == 0) {
        chars += take - Continuations(word & valid);
        i += take;
        continue;
      }
    } else if (left >= 4) {
      uint32_t first, last;
      std::memcpy(&first, data + i, 4);
      std::memcpy(&last, data + length - 4, 4);
      const uint64_t word = first | (uint64_t{last} << 32);
      if (ControlBytes(word) == 0 && (word & kTopBits) == 0) {
        chars += left;
        i = length;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 32 || byte == kDelete) {
      EmitText(data + runStart, i - runStart);
      Output.cursor.Advance(chars);
      EmitControl(byte);
      runStart = i + 1;
      chars = 0;
    } else {
      chars += (byte & 0xC0) != 0x80;
    }
    ++i;
  }
  EmitText(data + runStart, length - runStart);
  Output.cursor.Advance(chars);
}

void WriteLineEnd() {
  EmitLineEnd();
  if (Mode.screen) Flush();
  HJ_FAULT_POINT("console-line-ended");
  if (BreakRequested) CheckBreak();
  ClaimTerminalNowAndThen();
}

namespace {

// In a transcript a line end is one line feed whatever the cursor, so lines that each end before
// the last column go out as they are and leave the cursor at column 1, one row down for each (the
// row stays on the last). A pending Ctrl-Break is acted on after the last of them, which is a line
// end too.
bool LinesEndBeforeTheLastColumn(size_t widest) {
  const Cursor& cursor = Output.cursor;
  return cursor.wrap == Cursor::Wrap::kTranscript &&
         static_cast<size_t>(cursor.column - 1) + widest < static_cast<size_t>(cursor.columns);
}

// Inline: every block of a trace ends here.
inline void EndLinesWrittenAtOnce(size_t lines) {
  Output.cursor.Place(Output.cursor.row + static_cast<long>(lines), 1);
  if (BreakRequested) CheckBreak();
  ClaimTerminalNowAndThen();
}

}  // namespace

void WriteLines(std::string_view text, size_t lines, size_t widest) {
  assert(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) == lines);
  assert(text.empty() || text.back() == '\n');
  if (LinesEndBeforeTheLastColumn(widest)) {
    EmitText(text.data(), text.size());
    EndLinesWrittenAtOnce(lines);
    return;
  }
  while (!text.empty()) {
    const size_t end = text.find('\n');
    WriteText(text.substr(0, end));
    WriteLineEnd();
    text.remove_prefix(end + 1);
  }
}

char* ReserveLines(size_t capacity) {
  assert(capacity <= kMaxReservedBytes);
  if (Output.block - Output.length < capacity) Flush();
  return Output.bytes + Output.length;
}

void CommitLines(size_t length, size_t lines, size_t widest) {
  assert(length <= kMaxReservedBytes && Output.length + length <= Output.block);
  const std::string_view placed(Output.bytes + Output.length, length);
  assert(static_cast<size_t>(std::count(placed.begin(), placed.end(), '\n')) == lines);
  assert(placed.empty() || placed.back() == '\n');
  if (LinesEndBeforeTheLastColumn(widest)) {
    Output.length += length;
    EndLinesWrittenAtOnce(lines);
    return;
  }
  // Line by line: the lines are moved out of the reserved bytes first, as writing them goes over
  // it. They are in the output's character set already and hold no control character, so each is
  // copied and the cursor moved over its characters, as WriteText does.
  char copy[kMaxReservedBytes];
  std::memcpy(copy, placed.data(), length);
  std::string_view text(copy, length);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    Emit(text.data(), end);
    Output.cursor.Advance(Output.utf8 ? Utf8Characters(text.data(), end) : end);
    WriteLineEnd();
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> OutputLabel(std::string_view utf8) {
  if (Output.utf8) return std::string(utf8);
  std::string label(4 * utf8.size() + 4, '\0');
  const size_t length =
      OutputConverter.ConvertWhole(utf8.data(), utf8.size(), label.data(), label.size());
  // Every character set converted to has one byte a character.
  if (length == Utf8Converter::kFailed || length != Utf8Characters(utf8.data(), utf8.size())) {
    return std::nullopt;
  }
  label.resize(length);
  return label;
}

bool ReadLine(std::string& line) {
  CheckBreak();
  return EditLine(line);
}

bool KeyAvailable() {
  CheckBreak();
  if (InputWaiting()) return true;
  Flush();
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  const int polled = poll(&ready, 1, 0);
  CheckBreak();
  return polled > 0;
}

}  // namespace hj::console
