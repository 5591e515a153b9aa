// The search's blocks as the lines of its trace.
//
// A block with a point is its title and value ("Пробный шаг  212.000"), then one line per
// coordinate 1 to n; a step reduction is its one line "Уменьшить длину шага". Every number has 3
// decimals and no padding.
#pragma once

#include <array>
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
  // A line of one text: the coordinates' lines. A sink may write it in one go.
  virtual void TextLine(std::string_view text) {
    Text(text);
    LineEnd();
  }

 protected:
  ~TraceLineSink() = default;
};

// Turns blocks into the trace's lines exactly as the transcript shows them. The writer may keep
// state between blocks.
//
// Most coordinates do not change from one block to the next, so the writer keeps the last text of
// each coordinate, and of the value, with the exact value it was written from, and writes a
// number again only when its value changed. A text is fixed by the exact value alone.
class TraceTextWriter {
 public:
  void Write(const SearchBlock& block, TraceLineSink& sink);

 private:
  struct NumberText {
    Real value;
    uint8_t length = 0;  // 0 until a text is kept
    char text[kMaxRealText];
  };
  // The kept text of `value`, formatted again only when the value changed.
  static std::string_view NumberFor(Real value, NumberText& kept);

  NumberText value_;
  std::array<NumberText, kMaxVariables + 1> coordinates_;  // element 0 is never used
};

// The title that begins a block's first line.
std::string_view BlockTitle(BlockKind kind);

}  // namespace hj
