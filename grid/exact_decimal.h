// Decimal numbers held exactly: the value of a number text in the reader's syntax, and the
// points of an even division of a range, each rounded once to 12 significant digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hj::grid {

// (-1)^negative * magnitude * 10^exponent; the magnitude in base 10^9, lowest limb first, with
// no zero limb at the top (zero has none).
struct Decimal {
  bool negative = false;
  std::vector<uint32_t> magnitude;
  int exponent = 0;
};

// The exact value of a text the reader takes as a Real: sign, digits with a point, and an
// exponent after E or e in the integer form (decimal digits or "$" and hexadecimal digits).
// nullopt when the text is not of that form; the reader's ranges are not checked here.
std::optional<Decimal> DecimalOfText(std::string_view text);

// The points lo + i * (hi - lo) / (count - 1) for i from 0 to count - 1 (lo alone for a count of
// 1), each computed exactly and rounded once, half away from zero, to 12 significant digits.
class EvenPoints {
 public:
  EvenPoints(const Decimal& lo, const Decimal& hi, int64_t count);
  // The text of point i: trailing zeros dropped, in exponent form below 1E-3 and from 1E6
  // ("0.25", "-3", "1E-5", "2.5E-7", "1.7E38"), "0" for zero.
  std::string Text(int64_t i) const;
  // The sign of point i: -1, 0 or 1.
  int Sign(int64_t i) const;
  // Whether lo and hi are the same number.
  bool Equal() const { return equal_; }

 private:
  struct Signed {
    bool negative = false;
    std::vector<uint32_t> magnitude;
  };
  // lo * (count - 1) + i * (hi - lo): the point times count - 1, in units of 10^exponent_.
  Signed Numerator(int64_t i) const;
  Signed a_, difference_;
  uint32_t divisor_;  // count - 1, at least 1
  int exponent_;
  bool equal_;
};

}  // namespace hj::grid
