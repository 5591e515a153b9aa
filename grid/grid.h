// The grid of starts of `--ends`: "x1=...,x2=...,...,step=...", each item LO:HI:COUNT or a
// single value V, LO, HI and V texts the reader takes. Value i of an item (from 0) is
// LO + i * (HI - LO) / (COUNT - 1), computed exactly in decimal and rounded to 12 significant
// digits; that text is what a row holds and what the search reads. The rows go in grid order:
// the step outermost, then x1, ..., the last coordinate fastest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/exact_decimal.h"
#include "optim/search_events.h"
#include "real/real.h"

namespace hj::grid {

inline constexpr int64_t kMaxRows = 1000000000;

// The words of an error, as the caller writes them: its own words (UTF-8) and a text the user
// typed, quoted.
struct ErrorWords {
  std::string (*words)(std::string_view utf8);
  std::string (*quoted)(std::string_view typed);
};

struct Axis {
  std::string name;  // "x1" ... or "step"
  int64_t count = 1;
  EvenPoints points{Decimal{}, Decimal{}, 1};
};

class Grid {
 public:
  // Reads the grid; false with the error's message (without "hjsearch: ") when it is not one.
  bool Parse(std::string_view text, const ErrorWords& words, std::string& error);

  int VariableCount() const { return variableCount_; }
  int64_t Rows() const { return rows_; }
  // The axes in grid order: the step, then x1 to xK.
  const std::vector<Axis>& Axes() const { return axes_; }
  // The index on each axis, in grid order, of row `row`.
  void IndexesOf(int64_t row, std::vector<int64_t>& indexes) const;

 private:
  int variableCount_ = 0;
  int64_t rows_ = 0;
  std::vector<Axis> axes_;
};

// "I/N": piece I of N, 1 <= I <= N <= kMaxRows; false with the error's message.
bool ParsePart(std::string_view text, const ErrorWords& words, int64_t& index, int64_t& count,
               std::string& error);

// The rows of piece `index` of `count` of `rows` rows: from floor((index - 1) * rows / count)
// to floor(index * rows / count), the end not included.
struct RowRange {
  int64_t first = 0;
  int64_t end = 0;
};
RowRange PieceOf(int64_t rows, int64_t index, int64_t count);

}  // namespace hj::grid
