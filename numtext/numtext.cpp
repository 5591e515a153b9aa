#include "numtext/numtext.h"

#include <array>
#include <cassert>
#include <cstring>

namespace hj {
namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int16_t kMalformedNumber = 106;
constexpr size_t kIntegerTextLimit = 32;
constexpr size_t kRealTextLimit = 64;
constexpr int kMaxPower = 38;
constexpr int kMaxExponentText = 63;
constexpr int kLargeShift = 36;  // smaller powers are divided in two steps
constexpr int kDigitCount = 12;  // the truncated digits of the scaled value
constexpr int kMaxShownDigits = 11;
constexpr uint64_t kTenToEleven = 100'000'000'000;

constexpr bool IsBlankOrControl(char c) {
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

// The Real nearest to 10^n, halves away from zero, from the exact integer (10^36 < 2^128).
constexpr Real NearestPowerOfTen(int n) {
  U128 power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  int length = 0;
  while ((power >> length) != 0) ++length;
  uint64_t significand;
  if (length <= 40) {
    significand = static_cast<uint64_t>(power) << (40 - length);
  } else {
    significand = static_cast<uint64_t>(power >> (length - 40)) +
                  static_cast<uint64_t>((power >> (length - 41)) & 1);
    if (significand == (uint64_t{1} << 40)) {
      significand >>= 1;
      ++length;
    }
  }
  return Real::FromParts(false, length + 128, significand);
}

constexpr std::array<Real, 10> kPowerTable = [] {
  std::array<Real, 10> table{};
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>(i)] = NearestPowerOfTen(4 * i);
  return table;
}();

// 10^0 to 10^38: each a table entry multiplied by ten once for each unit of k mod 4.
const std::array<Real, kMaxPower + 1>& Powers() {
  static const std::array<Real, kMaxPower + 1> powers = [] {
    std::array<Real, kMaxPower + 1> result{};
    const Real ten = RealFromInt(10);
    for (int k = 0; k <= kMaxPower; ++k) {
      Real power = kPowerTable[static_cast<size_t>(k / 4)];
      for (int i = 0; i < k % 4; ++i) {
        const bool fits = TryMul(power, ten, power);
        assert(fits);
        (void)fits;
      }
      result[static_cast<size_t>(k)] = power;
    }
    return result;
  }();
  return powers;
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
      if (bits > 0xffff'ffff) return std::nullopt;
    }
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

// Writes the decimal digits of `value` ending just before `end`; returns where they begin.
char* WriteDigitsBackwards(uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

Real PowerOfTen(int k) {
  assert(k >= 0 && k <= kMaxPower);
  return Powers()[static_cast<size_t>(k)];
}

std::optional<int16_t> ParseInteger(std::string_view text) {
  const std::optional<int64_t> value = ParseInteger32(text);
  if (!value) return std::nullopt;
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
    position_ = 0;
    if (!source_.ReadLine(line_)) {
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

size_t FormatRealTo(Real value, int decimals, char* out) {
  const int d = decimals < 0 ? 0 : decimals > kMaxShownDigits ? kMaxShownDigits : decimals;

  // digits: the twelve digits of the scaled value as one number, 10^11 <= digits < 10^12 (or 0);
  // the first of them has the place value 10^exponent.
  uint64_t digits = 0;
  int exponent = 0;
  if (!value.IsZero()) {
    const Real magnitude = Real::FromParts(false, value.Exponent(), value.Significand());
    exponent = ((value.Exponent() - 128) * 77 + 5) >> 8;  // never below the decimal exponent
    if (exponent == -39) exponent = -38;
    Real scaled;
    if (exponent > 0) {
      TryDiv(magnitude, PowerOfTen(exponent), scaled);
    } else {
      TryMul(magnitude, PowerOfTen(-exponent), scaled);
    }
    if (scaled.Exponent() < 129) {  // below 1: the estimate was one too high
      TryMul(scaled, RealFromInt(10), scaled);
      --exponent;
    }
    // The exact scaled value is significand * 2^(exponent byte - 168), between 1 and 16.
    digits = static_cast<uint64_t>((static_cast<U128>(scaled.Significand()) * kTenToEleven) >>
                                   (168 - scaled.Exponent()));
  }

  // Keep p digits, rounding on the digit that follows them.
  const int keep = d + exponent + 1;
  if (keep < 0) {
    digits = 0;
  } else {
    const int p = keep > kMaxShownDigits ? kMaxShownDigits : keep;
    uint64_t unit = 1;  // 10^(11 - p), the place of the deciding digit
    for (int i = p; i < kMaxShownDigits; ++i) unit *= 10;
    const uint64_t kept = digits / (unit * 10) + (digits / unit % 10 >= 5 ? 1 : 0);
    uint64_t full = 1;  // 10^p
    for (int i = 0; i < p; ++i) full *= 10;
    if (kept == full) {  // carried past the first digit
      digits = kTenToEleven;
      ++exponent;
    } else {
      digits = kept * unit * 10;
    }
  }

  char digitText[kDigitCount];
  if (digits == 0) {
    std::memset(digitText, '0', kDigitCount);
  } else {
    WriteDigitsBackwards(digits, digitText + kDigitCount);
  }
  const auto digitAt = [&](int index) {
    return index >= 0 && index < kDigitCount ? digitText[index] : '0';
  };

  char* p = out;
  if (value.Negative()) *p++ = '-';
  if (exponent < 0) {
    *p++ = '0';
  } else {
    for (int i = 0; i <= exponent; ++i) *p++ = digitAt(i);
  }
  if (d > 0) {
    *p++ = '.';
    for (int i = exponent + 1; i <= exponent + d; ++i) *p++ = digitAt(i);
  }
  return static_cast<size_t>(p - out);
}

std::string FormatReal(Real value, int width, int decimals) {
  char text[kMaxRealText];
  const size_t length = FormatRealTo(value, decimals, text);
  std::string result;
  if (width > 0 && static_cast<size_t>(width) > length) {
    result.assign(static_cast<size_t>(width) - length, ' ');
  }
  result.append(text, length);
  return result;
}

std::string FormatInteger(int64_t value, int width) {
  char text[24];
  char* const end = text + sizeof text;
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* begin = WriteDigitsBackwards(magnitude, end);
  if (value < 0) *--begin = '-';
  const auto length = static_cast<size_t>(end - begin);
  std::string result;
  if (width > 0 && static_cast<size_t>(width) > length) {
    result.assign(static_cast<size_t>(width) - length, ' ');
  }
  result.append(begin, length);
  return result;
}

}  // namespace hj
