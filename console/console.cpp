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
// The parts: terminal.cpp (raw mode, signals, job control), screen.cpp (output, character set,
// cursor model), keys.cpp (key decoding), editor.cpp (the line editor), live_echo.cpp (typing
// seen through a pipe or into a file), locale_text.cpp (texts beside the console);
// console_state.h holds what they share, console_testing.h what only the tests call.
#include "console/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/console_state.h"
#include "console/console_testing.h"

namespace hj::console {

namespace detail {
State S;
}  // namespace detail

using namespace detail;

void Init() {
  if (S.initialised) return;
  S.initialised = true;

  std::setlocale(LC_CTYPE, "");
  OpenCharacterSet();

  S.inputTerminal = isatty(STDIN_FILENO) == 1;
  S.outputTerminal = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  S.screenMode =
      S.outputTerminal && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  ReadScreenSize();
  TakeTerminals();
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
  ReleaseTerminals();
}

void ClearScreen() {
  if (S.screenMode) Emit("\x1b[0m\x1b[H\x1b[2J", 11);
  PlaceCursor(1, 1);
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
    PlaceCursor(row, column);
    return;
  }
  if (row > S.row) {
    for (long i = S.row; i < row; ++i) Emit('\n');
    PlaceCursor(row, 1);
  }
  for (int i = S.column; i < column; ++i) Emit(' ');
  if (column > S.column) PlaceCursor(S.row, column);
}

void WriteText(std::string_view text) {
  const char* data = text.data();
  const size_t length = text.size();
  size_t runStart = 0;
  size_t chars = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 32 || byte == kDelete) {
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
  ClaimTerminalNowAndThen();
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

void WaitForKey() {
  WaitForFinalKey();
}

}  // namespace hj::console
