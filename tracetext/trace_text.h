// The search's blocks as the lines of its trace.
//
// A block with a point is its title and value ("Пробный шаг  212.000"), then one line per
// coordinate 1 to n; a step reduction is its one line "Уменьшить длину шага". Every number has 3
// decimals and no padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numtext/numtext.h"
#include "optim/search_events.h"

namespace hj {

// Where trace lines go: the texts of a line, then its end.
class TraceLineSink {
 public:
  virtual void Text(std::string_view text) = 0;
  virtual void LineEnd() = 0;
  // Where the writer puts a block's text together: `capacity` bytes the sink reserves for it, or
  // nullptr (the default) for the writer's own.
  virtual char* Reserve(size_t capacity);
  // A whole block: `lines` lines, each ended by '\n', with no other control character and none
  // of more than `widest` characters. A sink may write it in one go; by default each line goes
  // to Text and LineEnd.
  virtual void Lines(std::string_view text, size_t lines, size_t widest);

 protected:
  ~TraceLineSink() = default;
};

// Turns blocks into the trace's lines exactly as the transcript shows them. The writer may keep
// state between blocks.
//
// Most coordinates do not change from one block to the next, and most values change only below
// the decimals shown, so the writer keeps the last text of each coordinate, and of the value,
// with the exact value it was written from (FormatRealKept), and writes a number again only when
// the digits it shows changed. A block's lines are put together in one text and handed to the
// sink at once.
class TraceTextWriter {
 public:
  static constexpr size_t kMaxTitle = 64;
  static constexpr size_t kBlockKinds = 5;
  TraceTextWriter();
  // The titles in the character set of the output, in the order of BlockKind: each of as many
  // characters as the UTF-8 title. False, and the titles kept, when one is longer than
  // kMaxTitle bytes.
  bool SetTitles(const std::array<std::string_view, kBlockKinds>& titles);
  void Write(const SearchBlock& block, TraceLineSink& sink);

  // The pieces are copied 16 bytes at a time: room for the last one's overrun.
  static constexpr size_t kCopyPiece = 16;
  // The room a block's text is put together in: a title, then at most 1 + kMaxVariables numbers
  // with their line ends, and the last piece's overrun.
  static constexpr size_t kBlockCapacity =
      kMaxTitle + (1 + kMaxVariables) * (kMaxRealText + 1) + kCopyPiece;

 private:
  // A title in a fixed room, so that it is copied in whole pieces, with its length in bytes and
  // the columns it takes (as many in every character set).
  struct Title {
    char bytes[kMaxTitle];
    uint8_t length;
    uint8_t columns;
  };
  struct NumberText {
    Real value;
    KeptRealText text;  // of `value`, once text.decimals is set
  };
  // Puts the kept text of `value` and a line end at `to`, and returns the end; the text is
  // written again only when the value changed, and then only when its digits shown did.
  // `widest` becomes at least the text's length.
  static char* AppendNumber(Real value, NumberText& kept, char* to, size_t& widest);

  std::array<Title, kBlockKinds> titles_;
  NumberText value_;
  std::array<NumberText, kMaxVariables + 1> coordinates_;  // element 0 is never used
  char block_[kBlockCapacity];
};

// The title that begins a block's first line.
constexpr std::string_view BlockTitle(BlockKind kind) {
  switch (kind) {
    case BlockKind::kStart:
      return "Начальное значение функции";
    case BlockKind::kProbe:
      return "Пробный шаг  ";
    case BlockKind::kPatternMove:
      return "Поиск по образцу  ";
    case BlockKind::kReturnToBase:
      return "Замена базисной точки  ";
    case BlockKind::kStepReduction:
      break;
  }
  return "Уменьшить длину шага";
}

}  // namespace hj
