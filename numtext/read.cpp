// Reading numbers: the conversions of a whole number text, and the reader that takes the texts
// from the input lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/numtext.h"
#include "numtext/powers_of_ten.h"

namespace hj {
namespace {

using numtext::kMaxPower;

// Turns typed text into numbers in two layers. The reader finds the next run of characters above
// code 32, fetching lines as needed, and hands it to a conversion that accepts it whole or gives
// nullopt. Success drops the rest of the line; failure sets the pending error and leaves the
// position just after the refused text. While that error is nonzero, reads return zero without
// touching the input, so the caller has to clear it to go on.
constexpr int16_t kMalformedNumber = 106;
constexpr size_t kIntegerTextLimit = 32;
constexpr size_t kRealTextLimit = 64;
constexpr int kMaxExponentText = 63;
constexpr int kLargeShift = 36;  // smaller powers are divided in two steps

constexpr bool IsBlankOrControl(char c) {
  // Without the cast, codes from 128 up would be negative where char is signed and would count as
  // blanks.
  return static_cast<unsigned char>(c) <= 32;
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An integer text: an optional sign, then decimal digits in the signed 32-bit range, or "$" and
// hexadecimal digits of at most 32 significant bits read as a signed 32-bit number, which a
// leading "-" negates. The value is exact (the negation of -2^31 is +2^31).
std::optional<int64_t> ParseInteger32(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos < text.size() && text[pos] == '$') {
    ++pos;
    if (pos == text.size()) return std::nullopt;
    uint64_t bits = 0;
    for (; pos < text.size(); ++pos) {
      const int digit = HexDigitValue(text[pos]);
      if (digit < 0) return std::nullopt;
      bits = (bits << 4) | static_cast<uint64_t>(digit);
      // Tested after each digit, so the shift never loses a bit; leading zeros are not limited.
      if (bits > 0xffff'ffff) return std::nullopt;
    }
    // The sign comes from bit 31: $FFFF gives 65535, $FFFFFFFF gives -1.
    const int64_t value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return negative ? -value : value;
  }
  if (pos == text.size()) return std::nullopt;
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) return std::nullopt;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<int16_t> ParseInteger(std::string_view text) {
  const std::optional<int64_t> value = ParseInteger32(text);
  if (!value) return std::nullopt;
  // Keeps the low 16 bits, so 65535 becomes -1 and 40000 becomes -25536 instead of being refused.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(*value) & 0xffff));
}

std::optional<Real> ParseReal(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const Real ten = RealFromInt(10);
  Real mantissa;
  bool anyDigit = false;
  bool point = false;
  int fractionDigits = 0;
  // The digits are gathered as if there were no point: 12.5 gives mantissa 125 with one fraction
  // digit, which the shift below takes back.
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsDigit(c)) {
      if (!TryMul(mantissa, ten, mantissa) || !TryAdd(mantissa, RealFromInt(c - '0'), mantissa)) {
        return std::nullopt;
      }
      anyDigit = true;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses the empty text that TakeText gives at the end of the input; a lone point passes as
  // zero.
  if (!anyDigit && !point) return std::nullopt;
  int exponent = 0;
  if (pos < text.size()) {
    if (text[pos] != 'E' && text[pos] != 'e') return std::nullopt;
    const std::optional<int64_t> written = ParseInteger32(text.substr(pos + 1));
    if (!written || *written < -kMaxExponentText || *written > kMaxExponentText) {
      return std::nullopt;
    }
    exponent = static_cast<int>(*written);
  }

  int shift = exponent - fractionDigits;
  // The table of powers ends at 10^38, so 1.5E-38, with mantissa 15 and shift -39, is divided by
  // 10^36 and then by 10^3. Shifts below -74 are still refused further down.
  if (shift < -kLargeShift) {
    if (!TryDiv(mantissa, PowerOfTen(kLargeShift), mantissa)) return std::nullopt;
    shift += kLargeShift;
  }
  Real value;
  if (shift >= 0) {
    if (shift > kMaxPower || !TryMul(mantissa, PowerOfTen(shift), value)) return std::nullopt;
  } else {
    if (-shift > kMaxPower || !TryDiv(mantissa, PowerOfTen(-shift), value)) return std::nullopt;
  }
  return negative ? -value : value;  // the negation of zero is zero
}

std::string_view NumberReader::TakeText(size_t limit) {
  for (;;) {
    while (position_ < line_.size() && IsBlankOrControl(line_[position_])) ++position_;
    if (position_ < line_.size()) break;
    // The old line is used up, so the scan has to start at the front of the next one.
    position_ = 0;
    if (!source_.ReadLine(line_)) {
      // Leaves nothing to scan, so a later read asks the source again.
      line_.clear();
      textStart_ = textLength_ = 0;
      return {};
    }
  }
  const size_t start = position_;
  while (position_ < line_.size() && position_ - start < limit &&
         !IsBlankOrControl(line_[position_])) {
    ++position_;
  }
  textStart_ = start;
  textLength_ = position_ - start;
  return LastText();
}

void NumberReader::DropRestOfLine() {
  const size_t lineEnd = line_.find('\r', position_);
  if (lineEnd == std::string::npos) {
    position_ = line_.size();
    return;
  }
  // Behind "\r\n" the position is normally the line's end, which makes the next TakeText fetch a
  // new line. Only the position moves, so LastText still shows the number just read.
  position_ = lineEnd + 1;
  if (position_ < line_.size() && line_[position_] == '\n') ++position_;
}

int16_t NumberReader::ReadInteger(int16_t& pendingIoError) {
  if (pendingIoError != 0) return 0;
  const std::optional<int16_t> value = ParseInteger(TakeText(kIntegerTextLimit));
  if (!value) {
    pendingIoError = kMalformedNumber;
    return 0;
  }
  DropRestOfLine();
  return *value;
}

Real NumberReader::ReadReal(int16_t& pendingIoError) {
  if (pendingIoError != 0) return Real();
  const std::optional<Real> value = ParseReal(TakeText(kRealTextLimit));
  if (!value) {
    pendingIoError = kMalformedNumber;
    return Real();
  }
  DropRestOfLine();
  return *value;
}

}  // namespace hj
