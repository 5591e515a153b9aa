// The search's blocks as the lines of its trace.
//
// A block with a point is its title and value ("Пробный шаг  212.000"), then one line per
// coordinate 1 to n; a step reduction is its one line "Уменьшить длину шага". Every number has 3
// decimals and no padding.
#pragma once

#include <string_view>

#include "optim/search_events.h"

namespace hj {

// Where trace lines go: the texts of a line, then its end.
class TraceLineSink {
 public:
  virtual void Text(std::string_view text) = 0;
  virtual void LineEnd() = 0;

 protected:
  ~TraceLineSink() = default;
};

// Turns blocks into the trace's lines exactly as the transcript shows them. The writer may keep
// state between blocks.
class TraceTextWriter {
 public:
  void Write(const SearchBlock& block, TraceLineSink& sink);
};

// The title that begins a block's first line.
std::string_view BlockTitle(BlockKind kind);

}  // namespace hj
