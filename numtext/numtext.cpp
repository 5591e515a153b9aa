#include "numtext/numtext.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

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
// The row of digits FormatRealTo reads its text from: places down to 10^-39 in front of the
// digits and up to 10^38 + 11 decimals after them.
constexpr int kRowStart = 40;
constexpr int kRegisterDigits = 15;  // a text of 16 characters, not counting the sign
constexpr int kRowSize = kRowStart + 52;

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

constexpr Real kTen = Real::FromParts(false, 132, uint64_t{10} << 36);

// 10^0 to 10^38: each a table entry multiplied by ten once for each unit of k mod 4. Built by the
// compiler, so reading it needs no guard.
constexpr std::array<Real, kMaxPower + 1> kPowers = [] {
  std::array<Real, kMaxPower + 1> result{};
  for (int k = 0; k <= kMaxPower; ++k) {
    Real power = kPowerTable[static_cast<size_t>(k / 4)];
    for (int i = 0; i < k % 4; ++i) {
      if (!TryMul(power, kTen, power)) throw "a power of ten overflows";  // stops the compiler
    }
    result[static_cast<size_t>(k)] = power;
  }
  return result;
}();

// The same powers as divisors: FormatRealTo divides by them.
template <size_t... k>
constexpr std::array<RealDivisor, sizeof...(k)> PowerDivisors(std::index_sequence<k...>) {
  return {RealDivisor(kPowers[k])...};
}
constexpr auto kPowerDivisors = PowerDivisors(std::make_index_sequence<kMaxPower + 1>());

// 10^0 to 10^11 as integers.
constexpr std::array<uint64_t, kDigitCount> kIntegerPowers = [] {
  std::array<uint64_t, kDigitCount> result{};
  uint64_t power = 1;
  for (uint64_t& entry : result) {
    entry = power;
    power *= 10;
  }
  return result;
}();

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

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void WritePair(uint64_t value, char* out) {
  std::memcpy(out, &kDigitPairs[static_cast<size_t>(2 * value)], 2);
}

void WriteSixDigits(uint64_t value, char* out) {
  const uint64_t high = value / 10000, low = value % 10000;
  WritePair(high, out);
  WritePair(low / 100, out + 2);
  WritePair(low % 100, out + 4);
}

// The twelve digits of a value below 10^12, with leading zeros, two at a time. All divisions are
// by constants, which the compiler turns into multiplications.
void WriteTwelveDigits(uint64_t value, char* out) {
  WriteSixDigits(value / 1'000'000, out);
  WriteSixDigits(value % 1'000'000, out + 6);
}

// The characters of eight digits (a value below 10^8, with leading zeros), the first in the
// lowest byte. Each step splits every lane of the word in two, by a multiplication that stands
// for a division by a constant: 8 digits into 4 + 4 (32-bit lanes), then 2 + 2 (16-bit lanes),
// then 1 + 1 (bytes). x * 5243 >> 19 is x / 100 for x < 43699, x * 103 >> 10 is x / 10 for
// x < 179, and no lane's product reaches the next lane.
uint64_t EightDigitChars(uint64_t value) {
  const uint64_t high4 = value / 10000;
  const uint64_t fours = high4 | ((value - high4 * 10000) << 32);
  const uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000'007f'0000'007f;
  const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
  const uint64_t tens = ((twos * 103) >> 10) & 0x000f'000f'000f'000f;
  const uint64_t ones = tens | ((twos - tens * 10) << 8);
  return ones + 0x3030'3030'3030'3030;
}

// The characters of the twelve digits of a value below 10^12, the first in the lowest byte.
U128 TwelveDigitChars(uint64_t value) {
  const uint64_t high = value / 100'000'000;
  // The four leading digits as the last four of eight.
  const uint64_t first = EightDigitChars(high) >> 32;
  return U128{first} | (U128{EightDigitChars(value - high * 100'000'000)} << 32);
}

// The lowest byte first: x86-64 is little-endian.
void StoreFour(uint32_t bytes, char* out) {
  std::memcpy(out, &bytes, 4);
}
void StoreEight(uint64_t bytes, char* out) {
  std::memcpy(out, &bytes, 8);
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
  return kPowers[static_cast<size_t>(k)];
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

namespace {

int ShownDecimals(int decimals) {
  return decimals < 0 ? 0 : decimals > kMaxShownDigits ? kMaxShownDigits : decimals;
}

// The digits of a value's text at d decimals: the twelve digits of the scaled value, rounded on
// the one after the last shown, as one number, and the place value 10^exponent of the first.
struct Digits {
  uint64_t digits;
  int exponent;
};

Digits ScaledDigits(Real value, int d) {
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
      TryDiv(magnitude, kPowerDivisors[static_cast<size_t>(exponent)], scaled);
    } else {
      TryMul(magnitude, kPowers[static_cast<size_t>(-exponent)], scaled);
    }
    if (scaled.Exponent() < 129) {  // below 1: the estimate was one too high
      TryMul(scaled, kTen, scaled);
      --exponent;
    }
    // The exact scaled value is significand * 2^(exponent byte - 168), between 1 and 10.
    digits = static_cast<uint64_t>((static_cast<U128>(scaled.Significand()) * kTenToEleven) >>
                                   (168 - scaled.Exponent()));
  }

  // Keep p digits, rounding on the digit that follows them: half a unit of that digit is added,
  // which carries into the kept ones exactly when the digit is 5 or more. The digits from the
  // deciding one on are then never shown, but for the last, which the end of this function
  // sets to zero: only it can be shown (when more than 11 places are), and it must be zero.
  // With a negative p every digit falls right of the last place shown.
  const int keep = d + exponent + 1;
  if (keep >= 0) {
    const int p = keep > kMaxShownDigits ? kMaxShownDigits : keep;
    digits += 5 * kIntegerPowers[static_cast<size_t>(kMaxShownDigits - p)];
    if (digits >= 10 * kTenToEleven) {  // carried past the first digit
      digits = kTenToEleven;
      ++exponent;
    }
  }

  return {digits, exponent};
}

// Of the digits, the text shows the first ShownDigits; the others are zeros or not shown.
int ShownDigits(const Digits& scaled, int d) {
  const int shown = scaled.exponent + 1 + d;
  return shown < 0 ? 0 : shown > kMaxShownDigits ? kMaxShownDigits : shown;
}

// 10^(12 - q), one unit of the last of q digits shown, for q from 0 to 11, with a multiplier and a
// shift that divide by it: for x < 2^40 (the digits are below 10^12 < 2^40),
// floor(x / unit) = floor(x * multiplier / 2^shift), with shift = 40 + l for 2^l > unit and
// multiplier = ceil(2^shift / unit). The multiplier exceeds 2^shift / unit by less than one, so
// the product exceeds x / unit by less than x / 2^shift < 2^-l < 1 / unit, which does not reach
// the next whole number. A division by a variable took longer than all the rest of a text.
struct ShownUnit {
  uint64_t unit;
  uint64_t multiplier;
  int shift;
};

constexpr std::array<ShownUnit, kMaxShownDigits + 1> kShownUnits = [] {
  std::array<ShownUnit, kMaxShownDigits + 1> result{};
  uint64_t unit = 10;
  for (int q = kMaxShownDigits; q >= 0; --q) {
    const int shift = 40 + std::bit_width(unit);
    const U128 multiplier = ((U128{1} << shift) + unit - 1) / unit;
    result[static_cast<size_t>(q)] = {unit, static_cast<uint64_t>(multiplier), shift};
    unit *= 10;
  }
  return result;
}();

constexpr uint64_t DivideByUnit(uint64_t x, const ShownUnit& unit) {
  return static_cast<uint64_t>((static_cast<U128>(x) * unit.multiplier) >> unit.shift);
}

// The division checked at its hardest places: next to each multiple of the unit, at the top of the
// digits' range and beyond it to 2^40.
static_assert([] {
  for (const ShownUnit& unit : kShownUnits) {
    for (const uint64_t x :
         {uint64_t{0}, uint64_t{1}, unit.unit - 1, unit.unit, unit.unit + 1,
          999'999'999'999 / unit.unit * unit.unit - 1, 999'999'999'999 / unit.unit * unit.unit,
          uint64_t{999'999'999'999}, (uint64_t{1} << 40) - 1}) {
      if (DivideByUnit(x, unit) != x / unit.unit) return false;
    }
  }
  return true;
}());

// Stores the first `length` bytes (4 to 16) of a text held in a register at `out`, in two pieces
// that may overlap, and returns the text's end.
char* StoreText(U128 text, int length, char* out) {
  if (length >= 8) {
    StoreEight(static_cast<uint64_t>(text), out);
    StoreEight(static_cast<uint64_t>(text >> (8 * (length - 8))), out + length - 8);
  } else {
    StoreFour(static_cast<uint32_t>(text), out);
    StoreFour(static_cast<uint32_t>(text >> (8 * (length - 4))), out + length - 4);
  }
  return out + length;
}

size_t WriteDigits(Digits scaled, bool negative, int d, char* out) {
  const uint64_t digits = scaled.digits;
  const int exponent = scaled.exponent;
  char* p = out;
  if (negative) *p++ = '-';

  // The usual cases: an integer part of 1 to 14 digits and 2 decimals or more, 15 digits at
  // the most, or a value below 1 with 2 decimals or more. The text is put together in a register
  // from the digits, the last of the twelve and the places after them zero, and stored in two
  // pieces that may overlap, so that nothing is read back from memory just written in narrower
  // pieces.
  const int shown = exponent + 1 + d;  // digits, after the rounding
  const bool belowOne = exponent < 0 && d >= 2;
  if ((exponent >= 0 && shown <= kRegisterDigits && d >= 2) || belowOne) {
    const U128 digitRow = (TwelveDigitChars(digits) & ((U128{1} << 88) - 1)) |
                          (U128{0x30'3030'3030} << 88);  // bytes 11 to 15 are '0'
    if (belowOne) {
      // "0." and the d decimals: the places above the first digit are zeros, and so is every
      // place when the first digit falls right of the last one shown. 2 <= d <= kMaxShownDigits,
      // so the text has 4 to 13 characters, and the digits' row shifted up by the zeros still
      // holds every place shown.
      const int zeros = -exponent - 1;
      constexpr U128 kZeros = (U128{0x3030'3030'3030'3030} << 64) | 0x3030'3030'3030'3030;
      const U128 decimals =
          zeros >= d ? kZeros
                     : (digitRow << (8 * zeros)) | (kZeros & ((U128{1} << (8 * zeros)) - 1));
      const U128 text = U128{'0'} | (U128{'.'} << 8) | (decimals << 16);
      const int length = 2 + d;
      return static_cast<size_t>(StoreText(text, length, p) - out);
    }
    const int point = 8 * (exponent + 1);
    const U128 below = (U128{1} << point) - 1;
    const U128 text = (digitRow & below) | (U128{'.'} << point) | ((digitRow & ~below) << 8);
    const int length = shown + 1;  // 4 to 16
    return static_cast<size_t>(StoreText(text, length, p) - out);
  }

  // Otherwise from a row of zeros wide enough for every place a text can show: the digit of
  // place value 10^(exponent - i) is at row[kRowStart + i], for i from -39 to 50.
  char row[kRowSize];
  std::memset(row, '0', sizeof row);
  char* const text = row + kRowStart;
  WriteTwelveDigits(digits, text);
  text[kDigitCount - 1] = '0';
  if (exponent < 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, text, static_cast<size_t>(exponent + 1));
    p += exponent + 1;
  }
  if (d > 0) {
    *p++ = '.';
    std::memcpy(p, text + exponent + 1, static_cast<size_t>(d));
    p += d;
  }
  return static_cast<size_t>(p - out);
}

}  // namespace

size_t FormatRealTo(Real value, int decimals, char* out) {
  const int d = ShownDecimals(decimals);
  return WriteDigits(ScaledDigits(value, d), value.Negative(), d, out);
}

bool FormatRealKept(Real value, int decimals, KeptRealText& kept) {
  // The text is fixed by the sign, the decimals, the exponent and the digits shown: a value
  // whose digits fall in the kept range with the same three has the kept text.
  const int d = ShownDecimals(decimals);
  const Digits scaled = ScaledDigits(value, d);
  if (scaled.exponent == kept.exponent && d == kept.decimals && value.Negative() == kept.negative &&
      scaled.digits - kept.low < kept.width) {
    return false;
  }
  kept.length = static_cast<uint8_t>(WriteDigits(scaled, value.Negative(), d, kept.text));
  const ShownUnit& unit = kShownUnits[static_cast<size_t>(ShownDigits(scaled, d))];
  kept.low = DivideByUnit(scaled.digits, unit) * unit.unit;
  kept.width = unit.unit;
  kept.exponent = scaled.exponent;
  kept.decimals = d;
  kept.negative = value.Negative();
  return true;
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
