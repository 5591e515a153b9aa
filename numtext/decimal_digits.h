// The decimal digits of a number from one generator, and the two texts made of them besides the
// program's own output: a double's shortest round-trip text, and the reader's form of a Real.
// The generator works on the double's exact value in integers of many words, so every build gives
// the same digits; where the C++ library has std::to_chars for a double, the shortest text is
// written by it, which gives the same text faster.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

#include "real/real.h"

namespace hj {

// Significant digits: the value is (-)d1.d2...dn × 10^exponent. Zero is the one digit 0.
struct DecimalDigits {
  char digits[20];  // '0' to '9'; the first is not '0' unless the value is zero
  int count = 0;
  int exponent = 0;
  bool negative = false;
};

// The fewest significant digits that read back as the double `value` (finite) when rounded to
// the nearest double, and of those the nearest to it (the even last digit when two are as near):
// the digits std::to_chars writes.
DecimalDigits ShortestDigits(double value);

// The exact value of `value` (finite) cut to `count` significant digits (1 to 17): rounded toward
// zero, away from zero, to the nearest with halves away from zero, or to the nearest with halves
// to the even digit. A rounding that carries into a new place gives 1 and zeros, one place up.
enum class DigitRounding { kTowardZero, kAwayFromZero, kHalfUp, kHalfEven };
DecimalDigits RoundedDigits(double value, int count, DigitRounding rounding);

// The double's shortest round-trip text: its shortest digits in fixed notation or with an
// exponent ("1e+38", "1.5e-07"), whichever is shorter, fixed when they are as long, an integer
// with all its exact digits ("-0", "0.30000000000000004", "1.7014118346046923e+38"). Written at
// `out`, which has room for kMaxShortestText bytes; returns the text's end.
constexpr size_t kMaxShortestText = 32;
char* GeneratedShortestText(char* out, double value);
inline char* ShortestTextTo(char* out, double value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(out, out + kMaxShortestText, value).ptr;
#else
  return GeneratedShortestText(out, value);
#endif
}
std::string ShortestText(double value);

// The reader's form of a Real: the shortest text that the program's reader (ParseReal) reads
// back as the same Real, the nearest to it of those as long, as a teacher would have typed it
// ("13.1899" for the Real nearest to it, "1E-5", "5E18", "-0.25"): of p digits, fixed when its
// first digit's power of ten is from -4 to p - 1, else with "E" and the exponent, as printf's %g
// lays them out. The few Reals that the reader reaches by no text of up to 17 digits near them
// (it truncates as it reads) are written as their double's shortest text.
std::string ReaderText(Real value);

}  // namespace hj
