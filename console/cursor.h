// The cursor as the console follows it over what it writes: where the next character goes, and
// how the terminal wraps at its last column. The output (screen.cpp) keeps one for standard
// output, the live echo (live_echo.cpp) one for the input's terminal. Private to console/.
//
// Control sequences put together here (MoveTo):
//   ESC [ n A   cursor up n rows
//   ESC [ n B   cursor down n rows
//   ESC [ n G   cursor to column n
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace hj::console::detail {

// Where a character stands: the row as the cursor counts it, the column 1-based.
struct Cell {
  long row = 0;
  int column = 1;
};

struct Cursor {
  // How the cursor goes past the last column.
  //   kTerminal    a character written in the last column leaves the cursor there with a wrap
  //                pending, and the next character goes to the first column of the next row; a
  //                move or a line end drops the wrap. Rows count line ends and wraps without
  //                end, for moves relative to the rows of a line being typed.
  //   kTranscript  the screen of a transcript's reader: a character in the last column sends
  //                the cursor to the next row at once, and the screen scrolls, so that the row
  //                never goes below the last one.
  enum class Wrap { kTerminal, kTranscript };
  Wrap wrap = Wrap::kTranscript;
  int columns = 80;
  int rows = 25;

  long row = 1;
  int column = 1;
  bool pendingWrap = false;

  // Set by hand: a move, a line end.
  void Place(long toRow, int toColumn, bool wrapPending = false) {
    row = wrap == Wrap::kTranscript && toRow > rows ? rows : toRow;
    column = toColumn;
    pendingWrap = wrapPending;
  }

  // Moved over `chars` characters written at the cursor: gives the cell the first went to.
  Cell Advance(size_t chars) {
    if (wrap == Wrap::kTerminal) return AdvanceOnTerminal(chars);
    const Cell first{row, column};
    const size_t position = static_cast<size_t>(column - 1) + chars;
    const auto width = static_cast<size_t>(columns);
    if (position < width) {  // the usual case, without a division
      Place(row, static_cast<int>(position) + 1);
    } else {
      Place(row + static_cast<long>(position / width), static_cast<int>(position % width) + 1);
    }
    return first;
  }

  // The control sequence that takes a terminal's cursor to `cell`, written at `out` (room for
  // kMaxMove bytes): its length. The cursor is placed there.
  static constexpr size_t kMaxMove = 64;
  size_t MoveTo(const Cell& cell, char* out) {
    char* at = out;
    // At most two moves are written (up or down, then the column), each of at most 23 bytes; the
    // room is checked all the same, so that no count can write past `out`.
    const auto move = [&](long count, char final) {
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, count).ptr;
      const auto length = static_cast<size_t>(end - digits);
      if (static_cast<size_t>(out + kMaxMove - at) < length + 3) return;
      *at++ = '\x1b';
      *at++ = '[';
      at = std::copy(digits, digits + length, at);
      *at++ = final;
    };
    if (row > cell.row) move(row - cell.row, 'A');
    if (row < cell.row) move(cell.row - row, 'B');
    move(cell.column, 'G');
    Place(cell.row, cell.column);
    return static_cast<size_t>(at - out);
  }

 private:
  Cell AdvanceOnTerminal(size_t chars) {
    Cell first{row, column};
    for (size_t i = 0; i < chars; ++i) {
      if (pendingWrap) Place(row + 1, 1);
      if (i == 0) first = Cell{row, column};
      if (column >= columns) {
        pendingWrap = true;
      } else {
        ++column;
      }
    }
    return first;
  }
};

}  // namespace hj::console::detail
