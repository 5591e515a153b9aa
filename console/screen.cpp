// Output: the buffer written in blocks, text in the output's character set, and the output's
// cursor kept over all of it (transcript mode turns cursor moves into line ends and blanks with
// it, the line editor moves about the line being typed with it in screen mode).
//
// Control sequences written:
//   ESC [ n A, ESC [ n B, ESC [ n G   the cursor up, down, to a column (the line editor, MoveTo)
//   CR LF                             line end (screen mode)
//   CR, LF, BS, BEL                   as given in written text (BEL in screen mode only)
//
// A regular file is written in blocks of kFileBlock bytes, as fewer and larger writes cost the
// kernel less there; a terminal, a pipe or a character device in blocks of kBlock. Every block
// is written on the console's own thread as it fills: the order of standard output against
// standard error stays that of the calls. (A writer thread that wrote full blocks beside the
// search was measured slower into a file, as the block's bytes cross to the other core, and
// no faster into a pipe.)
#include <errno.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/charset.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/write_all.h"
#include "platform/machine.h"

namespace hj::console::detail {

OutputBuffer Output;
Utf8Converter OutputConverter;

namespace {

// The words that say why the run ends when its output cannot be written, in the locale's
// character set: converted when the character set is opened, so that a failing write needs no
// conversion. The system's reason follows as strerror gives it, in that set already.
constexpr char kWriteFailure[] = "hjsearch: не удалось записать стандартный вывод: ";
char WriteFailureWords[2 * sizeof kWriteFailure];
size_t WriteFailureLength = 0;

// The output written; a run whose output cannot be written ends here.
void WriteOutput(const char* data, size_t length) {
  const int error = WriteAll(STDOUT_FILENO, data, length);
  if (error == 0) return;
  if (error != EPIPE) {
    // Not a gone reader: say why the run ends.
    const char* reason = strerror(error);
    RestoreTerminal();
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, WriteFailureWords, WriteFailureLength);
    ignored = write(STDERR_FILENO, reason, strlen(reason));
    ignored = write(STDERR_FILENO, "\n", 1);
  }
  EndAtOnce(EndCause::kOutputFailed);
}

// The glyphs that control characters show as on the PC screen.
constexpr const char* kControlGlyphs[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                            "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                            "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr const char* kDeleteGlyph = "⌂";

KeptConversions KeptTexts;

// The part of a text that is not ASCII: from its first byte above 127 to just after its last.
// Both are `length` when the text is all ASCII.
struct Span {
  size_t from, to;
};

Span NonAsciiSpan(const char* data, size_t length) {
  size_t from = 0;
  for (; from + 8 <= length; from += 8) {
    uint64_t word;
    std::memcpy(&word, data + from, 8);
    if ((word & kTopBits) != 0) {
      from += static_cast<size_t>(__builtin_ctzll(word & kTopBits)) / 8;  // little-endian
      break;
    }
  }
  while (from < length && static_cast<unsigned char>(data[from]) < 0x80) ++from;
  if (from == length) return {length, length};
  // The last such byte: from the end, eight bytes at a time while they lie after `from`.
  size_t to = length;
  for (; to >= from + 8; to -= 8) {
    uint64_t word;
    std::memcpy(&word, data + to - 8, 8);
    if ((word & kTopBits) != 0) {
      to -= static_cast<size_t>(__builtin_clzll(word & kTopBits)) / 8;
      return {from, to};
    }
  }
  while (static_cast<unsigned char>(data[to - 1]) < 0x80) --to;
  return {from, to};
}

constexpr size_t kShortText = 32;

// Copies 0 to kShortText bytes with loads and stores of eight or four bytes, the first and the
// last of them overlapping the ones in between as the length needs.
void CopyShort(char* to, const char* from, size_t length) {
  const auto eight = [&](size_t at) {
    uint64_t bytes;
    std::memcpy(&bytes, from + at, 8);
    std::memcpy(to + at, &bytes, 8);
  };
  if (length >= 16) {
    eight(0);
    eight(8);
    eight(length - 16);
    eight(length - 8);
  } else if (length >= 8) {
    eight(0);
    eight(length - 8);
  } else if (length >= 4) {
    uint32_t first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + length - 4, 4);
    std::memcpy(to, &first, 4);
    std::memcpy(to + length - 4, &last, 4);
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

}  // namespace

void OpenCharacterSet() {
  Output.utf8 = !OutputConverter.Open();
  KeptTexts.Clear();  // kept for another converter
  const std::string words = ToLocaleText(kWriteFailure);
  WriteFailureLength = std::min(words.size(), sizeof WriteFailureWords);
  std::memcpy(WriteFailureWords, words.data(), WriteFailureLength);
}

void ReadScreenSize() {
  SizeChanged = 0;
  winsize size{};
  if (Mode.outputTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    Output.cursor.columns = size.ws_col;
    Output.cursor.rows = size.ws_row;
  }
}

void OpenOutput() {
  struct stat out {};
  if (!Mode.outputTerminal && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)) {
    Output.block = kFileBlock;
  }
}

void Flush() {
  if (Output.length == 0) return;
  const size_t length = Output.length;
  Output.length = 0;
  WriteOutput(Output.bytes, length);
}

void Emit(const char* data, size_t length) {
  // Most texts are short (a number, a label): copied inline, without a call.
  if (length <= kShortText && Output.block - Output.length >= kShortText) {
    CopyShort(Output.bytes + Output.length, data, length);
    Output.length += length;
    return;
  }
  while (length > 0) {
    if (Output.length == Output.block) Flush();
    const size_t room = Output.block - Output.length;
    const size_t part = length < room ? length : room;
    std::memcpy(Output.bytes + Output.length, data, part);
    Output.length += part;
    data += part;
    length -= part;
  }
}

void Emit(char c) {
  if (Output.length == Output.block) Flush();
  Output.bytes[Output.length++] = c;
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

// Text that is not all ASCII in the output's character set: a kept conversion when there is one,
// else converted here, a byte that does not convert showing as '?'.
void EmitConverted(const char* data, size_t length) {
  if (const KeptConversions::Text* kept = KeptTexts.Find(OutputConverter, data, length)) {
    Emit(kept->converted, kept->convertedLength);
    return;
  }
  OutputConverter.ConvertEach(data, length,
                              [](const char* bytes, size_t count) { Emit(bytes, count); });
}

void EmitText(const char* data, size_t length) {
  // ASCII is the same in every character set the console converts to (each is a single-byte
  // set that extends ASCII), so only the part from the first other byte to the last goes through
  // the conversion: a label's letters, not the numbers written after it.
  if (Output.utf8) {
    Emit(data, length);
    return;
  }
  const Span span = NonAsciiSpan(data, length);
  Emit(data, span.from);
  if (span.from == length) return;
  EmitConverted(data + span.from, span.to - span.from);
  Emit(data + span.to, length - span.to);
}

void EmitLineEnd() {
  if (Mode.screen) {
    Emit("\r\n", 2);
  } else {
    Emit('\n');
  }
  Output.cursor.Place(Output.cursor.row + 1, 1);
}

void EmitControl(unsigned char c) {
  switch (c) {
    case '\r':
      Emit('\r');
      Output.cursor.Place(Output.cursor.row, 1);
      return;
    case '\n':
      Emit('\n');
      if (Mode.screen) {
        // Output post-processing is off: the cursor goes straight down.
        Output.cursor.Place(Output.cursor.row + 1, Output.cursor.column, Output.cursor.pendingWrap);
      } else {
        Output.cursor.Place(Output.cursor.row + 1, 1);
      }
      return;
    case '\b':
      if (Output.cursor.column > 1) Emit('\b');
      Output.cursor.Place(Output.cursor.row,
                          Output.cursor.column > 1 ? Output.cursor.column - 1 : 1);
      return;
    case '\a':
      if (Mode.screen) Emit('\a');
      return;
    default: {
      const char* glyph = c == kDelete ? kDeleteGlyph : kControlGlyphs[c];
      EmitText(glyph, strlen(glyph));
      Output.cursor.Advance(1);
    }
  }
}

void MoveTo(const Cell& cell) {
  char move[Cursor::kMaxMove];
  Emit(move, Output.cursor.MoveTo(cell, move));
}

Cell PutCell(const unsigned char* bytes, size_t length) {
  Emit(reinterpret_cast<const char*>(bytes), length);
  return Output.cursor.Advance(1);
}

}  // namespace hj::console::detail
