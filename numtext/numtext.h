// Reading numbers from typed lines and writing numbers as text.
//
// The readers take a number's text from the input lines (skipping blanks, control characters and
// empty lines), convert it, and drop the rest of the line. A malformed or out-of-range text sets
// the pending input error to 106 and gives 0; while an error is pending nothing is read or skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/line_source.h"
#include "real/real.h"

namespace hj {

// The input position: the line most recently read and the place in it where the next read begins.
class NumberReader {
 public:
  explicit NumberReader(LineSource& source) : source_(source) {}

  int16_t ReadInteger(int16_t& pendingIoError);
  Real ReadReal(int16_t& pendingIoError);
  // The text the last read took as its number, cut at the reader's limit, whether it was read
  // or refused; empty when that read found the end of the input. Valid until the next read.
  std::string_view LastText() const {
    return std::string_view(line_).substr(textStart_, textLength_);
  }
  // That text and the rest of its line after it, the line end included.
  std::string_view LastTextOnItsLine() const { return std::string_view(line_).substr(textStart_); }

 private:
  // The next number text, at most `limit` characters; empty at the end of the input.
  std::string_view TakeText(size_t limit);
  void DropRestOfLine();

  LineSource& source_;
  std::string line_;
  size_t position_ = 0;
  size_t textStart_ = 0;
  size_t textLength_ = 0;
};

// The conversions of a whole number text; nullopt when it is malformed or out of range.
std::optional<int16_t> ParseInteger(std::string_view text);
std::optional<Real> ParseReal(std::string_view text);

// 10^k for k from 0 to 38, formed from the table of powers 10^0, 10^4, ... 10^36 as the
// conversions form it.
Real PowerOfTen(int k);

// The text of a Real in fixed-point notation with `decimals` decimals (above 11 acts as 11, below
// 0 as 0), blanks in front up to `width`.
std::string FormatReal(Real value, int width, int decimals);

// The same text without the padding, written to `out`; returns its length. It is at most
// kMaxRealText characters long and never shorter than 1.
constexpr size_t kMaxRealText = 56;
size_t FormatRealTo(Real value, int decimals, char* out);

// A text of FormatRealTo kept with what fixes it, so that a value of the same text, such as a
// value that changed only below the places shown, is known without writing it again.
struct KeptRealText {
  // The scaled digits that give this text: digitsFrom to digitsFrom + digitsSpan - 1.
  uint64_t digitsFrom = 0, digitsSpan = 0;
  int exponent = 0;
  int decimals = -1;  // none kept yet
  bool negative = false;
  uint8_t length = 0;
  char text[kMaxRealText];
};
// Makes kept.text FormatRealTo's text of `value`; returns false when it already was, and then
// writes nothing.
bool FormatRealKept(Real value, int decimals, KeptRealText& kept);

// "-" for a negative value, then the decimal digits; blanks in front up to `width`.
std::string FormatInteger(int64_t value, int width);
}  // namespace hj
