// The live echo: with the input a terminal and the output a file or a pipe, the line being typed
// is shown on the input's own terminal as it is typed, with its editing (never on standard error,
// so that an output sent there stays clean). When the line ends, the echo stays if the output is
// a file, and is erased again if it is a pipe: its reader (tee) shows the transcript's copy of
// the line in its place.
//
// The echo keeps a cursor of its own on the input's terminal: a line starts at column 1 (each
// prompt ends with a line end), and rows count from the line's first.
//
// Control sequences written to the input's terminal:
//   ESC [ n A   cursor up n rows          ESC [ n B   cursor down n rows
//   ESC [ n G   cursor to column n        ESC [ J     erase to the end of the screen
//   CR ESC [ K  to the row's start, erase it (the line shown again after a continue)
//   CR LF       line end (an echo that stays)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/console_state.h"
#include "console/write_all.h"

namespace hj::console::detail {
namespace {

struct LiveEcho {
  bool opened = false;  // looked for the terminal
  int fd = -1;
  bool keep = false;  // the output is not a pipe: the echo stays when the line ends
  Cursor cursor{.wrap = Cursor::Wrap::kTerminal};
  Cell cells[kMaxLineChars];
  std::string out;
};
LiveEcho Echo;

int OpenInputTerminal() {
  if (const char* name = ttyname(STDIN_FILENO)) {
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && isatty(fd)) return fd;
    if (fd >= 0) close(fd);
  }
  // No name to open it by: standard input itself, when it was opened for writing too.
  const int mode = fcntl(STDIN_FILENO, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) != O_RDONLY) {
    return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  return -1;
}

void ReadWidth() {
  winsize size{};
  if (ioctl(Echo.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) Echo.cursor.columns = size.ws_col;
}

void Send() {
  // The echo is a convenience: a terminal that takes no more is left alone.
  WriteAll(Echo.fd, Echo.out.data(), Echo.out.size(), 0);
  Echo.out.clear();
}

void EchoMoveTo(const Cell& cell) {
  char move[Cursor::kMaxMove];
  Echo.out.append(move, Echo.cursor.MoveTo(cell, move));
}

// One character cell written at the cursor; gives the cell it went to.
Cell EchoCell(const unsigned char* bytes, size_t length) {
  Echo.out.append(reinterpret_cast<const char*>(bytes), length);
  return Echo.cursor.Advance(1);
}

void StartModel() {
  ReadWidth();
  Echo.cursor.Place(0, 1);
}

}  // namespace

bool LiveEchoOn() {
  if (!Echo.opened) {
    Echo.opened = true;
    if (Mode.inputTerminal && !Mode.outputTerminal) {
      Echo.fd = OpenInputTerminal();
      struct stat out {};
      Echo.keep =
          fstat(STDOUT_FILENO, &out) != 0 || !(S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
    }
  }
  return Echo.fd >= 0;
}

void EchoLineStart() {
  if (LiveEchoOn()) StartModel();
}

void EchoPut(int index) {
  if (!LiveEchoOn()) return;
  const lineedit::TypedCharacter& character = Editor.editor.At(index);
  Echo.cells[index] = EchoCell(character.bytes, character.length);
  Send();
}

void EchoErase(int from, int to) {
  if (!LiveEchoOn() || from >= to) return;
  static constexpr unsigned char kBlank = ' ';
  const Cell first = Echo.cells[from];
  EchoMoveTo(first);
  for (int i = from; i < to; ++i) EchoCell(&kBlank, 1);
  EchoMoveTo(first);
  Send();
}

void EchoLineEnd() {
  if (!LiveEchoOn()) return;
  if (Echo.keep) {
    Echo.out += "\r\n";
  } else {
    EchoMoveTo(Cell{0, 1});
    Echo.out += "\x1b[J";
  }
  Send();
  StartModel();
}

void EchoBreak() {
  // A file gets the mark after the echo; through a pipe the echo gives way to the transcript's
  // "^C", as at a line end.
  if (!LiveEchoOn()) return;
  if (!Echo.keep) {
    EchoLineEnd();
    return;
  }
  Echo.out += "^C\r\n";
  Send();
}

void EchoShowAgain(int count) {
  if (!LiveEchoOn()) return;
  Echo.out += "\r\x1b[K";
  StartModel();
  for (int i = 0; i < count; ++i) {
    const lineedit::TypedCharacter& character = Editor.editor.At(i);
    Echo.cells[i] = EchoCell(character.bytes, character.length);
  }
  Send();
}

}  // namespace hj::console::detail
