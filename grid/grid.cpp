/*
 * Turns the text of a grid into axes of evenly placed values and numbers its rows. Grid::Parse
 * sorts the items by coordinate, checks that none is missing, then builds the axes one by one,
 * testing the row total and the values as it goes. IndexesOf splits a row number into one index
 * per axis, so it needs a Parse that returned true. ParsePart and PieceOf work without a grid, on
 * piece numbers and row totals.
 */
#include "grid/grid.h"

#include <algorithm>
#include <charconv>

#include "numtext/numtext.h"

namespace hj::grid {
namespace {

// The longest text the reader takes as one number.
constexpr size_t kReaderTextLimit = 64;

// Whether the reader takes `text` whole, as one number typed on a line of its own.
bool ReaderTakes(std::string_view text) {
  if (text.empty() || text.size() > kReaderTextLimit) return false;
  // The reader skips blanks before a number and ends it at the next one, so a text holding one
  // would not be read whole.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 32) return false;
  }
  return ParseReal(text).has_value();
}

// A count: decimal digits, at most kMaxRows + 1 kept (more is too many anyway); nullopt when
// the text is not a whole number. A sign is taken, so that "-1" is told as below 1.
std::optional<int64_t> CountOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capped at each digit, the value can't overflow however long the text is, and later
    // characters are still checked.
    value = std::min<int64_t>(value * 10 + (c - '0'), kMaxRows + 1);
  }
  return negative ? -value : value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    // Empty parts are kept: "1::3" gives "1", "" and "3".
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The coordinate a name "x1" ... names: 1 and more; 0 for a name of another form.
int CoordinateOf(std::string_view name) {
  // No leading zero, so a coordinate has just one name; at most three digits, so k stays below
  // 1000.
  if (name.size() < 2 || name[0] != 'x' || name[1] < '1' || name[1] > '9' || name.size() > 4)
    return 0;
  int k = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    k = k * 10 + (c - '0');
  }
  return k;
}

}  // namespace

bool Grid::Parse(std::string_view text, const ErrorWords& w, std::string& error) {
  const auto fail = [&](std::string message) {
    error = w.words("--ends: ") + message;
    return false;
  };
  // By coordinate (0 for the step), as named.
  std::array<std::vector<std::string_view>, kMaxVariables + 1> items{};
  std::array<std::string_view, kMaxVariables + 1> whole{};
  std::array<bool, kMaxVariables + 1> named{};
  if (text.empty()) return fail(w.words("пустая сетка"));
  for (const std::string_view item : Split(text, ',')) {
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      return fail(w.words("ожидалось ИМЯ=ЗНАЧЕНИЕ или ИМЯ=ОТ:ДО:ЧИСЛО, а не ") + w.quoted(item));
    }
    const std::string_view name = item.substr(0, equals);
    int k = name == "step" ? 0 : CoordinateOf(name);
    if (name != "step" && k == 0) {
      return fail(w.words("неизвестное имя ") + w.quoted(name) +
                  w.words(" (нужны x1, x2, ... и step)"));
    }
    // Must come before k is used as an index, as CoordinateOf lets names up to x999 through.
    if (k > kMaxVariables) {
      return fail(w.words("переменных больше 10: ") + w.quoted(name));
    }
    if (named[k]) return fail(w.quoted(name) + w.words(" названа дважды"));
    named[k] = true;
    whole[k] = item;
    items[k] = Split(item.substr(equals + 1), ':');
    if (items[k].size() != 1 && items[k].size() != 3) {
      return fail(w.words("у ") + w.quoted(name) +
                  w.words(" нужно одно число или ОТ:ДО:ЧИСЛО, а не ") + w.quoted(item));
    }
  }
  // The highest coordinate named sets the count: with x1 and x3 it is 3, and the next loop reports
  // x2.
  variableCount_ = 0;
  for (int k = 1; k <= kMaxVariables; ++k) {
    if (named[k]) variableCount_ = k;
  }
  if (variableCount_ == 0) return fail(w.words("не названа ни одна переменная (x1=...)"));
  for (int k = 1; k <= variableCount_; ++k) {
    if (!named[k]) {
      const std::string name = "x" + std::to_string(k);
      return fail(w.words("не названа ") + w.quoted(name) + w.words(": названа x") +
                  w.words(std::to_string(variableCount_)) + w.words(", и все от x1 до неё нужны"));
    }
  }
  if (!named[0]) return fail(w.words("не назван шаг (step=...)"));

  // A failure from here on leaves the axes half built, so they form a grid only after true is
  // returned.
  axes_.clear();
  rows_ = 1;
  for (int k = 0; k <= variableCount_; ++k) {
    const std::vector<std::string_view>& parts = items[k];
    Axis axis;
    axis.name = k == 0 ? "step" : "x" + std::to_string(k);
    for (size_t p = 0; p < std::min<size_t>(parts.size(), 2); ++p) {
      if (!ReaderTakes(parts[p])) {
        return fail(w.words("число ") + w.quoted(parts[p]) + w.words(" в ") + w.quoted(whole[k]) +
                    w.words(" программа не читает"));
      }
    }
    const std::string_view hiText = parts.size() == 3 ? parts[1] : parts[0];
    if (parts.size() == 3) {
      const std::optional<int64_t> count = CountOf(parts[2]);
      if (!count) {
        return fail(w.words("число точек ") + w.quoted(parts[2]) + w.words(" в ") +
                    w.quoted(whole[k]) + w.words(" не целое"));
      }
      if (*count < 1) {
        return fail(w.words("число точек меньше 1 в ") + w.quoted(whole[k]));
      }
      axis.count = *count;
    }
    const std::optional<Decimal> lo = DecimalOfText(parts[0]);
    const std::optional<Decimal> hi = DecimalOfText(hiText);
    if (!lo || !hi) {
      return fail(w.words("число в ") + w.quoted(whole[k]) + w.words(" программа не читает"));
    }
    // Dividing avoids an overflowing product: with 40000 rows so far and a count of 30000, 10^9 /
    // 30000 is 33333, so the grid is refused. This has to precede EvenPoints, which narrows count
    // - 1 to 32 bits.
    if (axis.count > kMaxRows || rows_ > kMaxRows / axis.count) {
      return fail(w.words("в сетке больше 1000000000 строк"));
    }
    rows_ *= axis.count;
    axis.points = EvenPoints(*lo, *hi, axis.count);
    if (axis.count == 1 && !axis.points.Equal()) {
      return fail(w.words("при одной точке ОТ и ДО должны совпадать: ") + w.quoted(whole[k]));
    }
    // Whether the reader takes every value: the largest in magnitude lie at the ends, the least
    // beside the ends and where the sign changes, found by halving.
    const int64_t last = axis.count - 1;
    // For a single point these are 0, 1, -1 and 0; the loop below skips those outside the axis.
    std::vector<int64_t> candidates = {0, 1, last - 1, last};
    const int first = axis.points.Sign(0);
    // If an end is zero, its neighbour is already a candidate. With ends of opposite sign the
    // values rise or fall steadily, so the sign turns once: -1:1:5 has -1, -0.5, 0, 0.5, 1 and
    // stops at below = 1, above = 2.
    if (first != 0 && axis.points.Sign(last) == -first) {
      int64_t below = 0, above = last;  // Sign(below) == first, Sign(above) != first
      while (above - below > 1) {
        const int64_t middle = below + (above - below) / 2;
        (axis.points.Sign(middle) == first ? below : above) = middle;
      }
      candidates.push_back(below);
      candidates.push_back(above);
    }
    for (const int64_t i : candidates) {
      if (i < 0 || i > last) continue;
      const std::string value = axis.points.Text(i);
      if (!ReaderTakes(value)) {
        return fail(w.words("значение ") + w.quoted(value) + w.words(" из ") + w.quoted(whole[k]) +
                    w.words(" программа не читает"));
      }
    }
    axes_.push_back(std::move(axis));
  }
  return true;
}

// Reads the row as a number whose digits have the axes' counts as bases, lowest digit last. With
// counts 2, 3 and 4, row 17 gives 17 % 4 = 1, then 4 % 3 = 1, then 1. row must be from 0 to Rows()
// - 1.
void Grid::IndexesOf(int64_t row, std::vector<int64_t>& indexes) const {
  indexes.resize(axes_.size());
  for (size_t a = axes_.size(); a-- > 0;) {
    indexes[a] = row % axes_[a].count;
    row /= axes_[a].count;
  }
}

bool ParsePart(std::string_view text, const ErrorWords& w, int64_t& index, int64_t& count,
               std::string& error) {
  const size_t slash = text.find('/');
  const auto number = [](std::string_view digits, int64_t& value) {
    // Ten digits fit 64 bits, so from_chars can't go out of range once the digits are checked.
    if (digits.empty() || digits.size() > 10) return false;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return true;
  };
  // The missing slash is tested first, because npos + 1 would wrap to 0. In "1/2/3" the second
  // slash falls into the count, which is then refused.
  if (slash == std::string_view::npos || !number(text.substr(0, slash), index) ||
      !number(text.substr(slash + 1), count)) {
    error = w.words("--part: нужно I/N, два целых числа, а не ") + w.quoted(text);
    return false;
  }
  if (count < 1 || count > kMaxRows || index < 1 || index > count) {
    error = w.words("--part: в ") + w.quoted(text) + w.words(" нужно 1 <= I <= N <= 1000000000");
    return false;
  }
  return true;
}

// A piece ends where the next begins, so there is no gap or overlap: 10 rows in 3 pieces give 0 to
// 3, 3 to 6 and 6 to 10. With more pieces than rows some are empty.
RowRange PieceOf(int64_t rows, int64_t index, int64_t count) {
  // rows and count are at most 10^9: the products fit.
  return {(index - 1) * rows / count, index * rows / count};
}

}  // namespace hj::grid
