// Writing Reals in fixed-point notation: the value scaled by a power of ten to twelve digits,
// rounded on the one after the last shown, and the text put together from them.
#include "numtext/fixed_point.h"

#include <array>
#include <cstring>
#include <string>

#include "numtext/digits.h"
#include "numtext/numtext.h"
#include "numtext/powers_of_ten.h"

namespace hj {
namespace numtext {
namespace {

constexpr int kDigitCount = 12;  // the truncated digits of the scaled value
constexpr uint64_t kTenToEleven = 100'000'000'000;
// The row of digits FormatRealTo reads its text from: places down to 10^-39 in front of the
// digits and up to 10^38 + 11 decimals after them.
constexpr int kRowStart = 40;
constexpr int kRegisterDigits = 15;  // a text of 16 characters, not counting the sign
constexpr int kRowSize = kRowStart + 52;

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

}  // namespace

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
    digits = static_cast<uint64_t>((static_cast<UInt128>(scaled.Significand()) * kTenToEleven) >>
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
    const UInt128 digitRow = (TwelveDigitChars(digits) & ((UInt128{1} << 88) - 1)) |
                             (UInt128{0x30'3030'3030} << 88);  // bytes 11 to 15 are '0'
    if (belowOne) {
      // "0." and the d decimals: the places above the first digit are zeros, and so is every
      // place when the first digit falls right of the last one shown. 2 <= d <= kMaxShownDigits,
      // so the text has 4 to 13 characters, and the digits' row shifted up by the zeros still
      // holds every place shown.
      const int zeros = -exponent - 1;
      constexpr UInt128 kZeros = (UInt128{0x3030'3030'3030'3030} << 64) | 0x3030'3030'3030'3030;
      const UInt128 decimals =
          zeros >= d ? kZeros
                     : (digitRow << (8 * zeros)) | (kZeros & ((UInt128{1} << (8 * zeros)) - 1));
      const UInt128 text = UInt128{'0'} | (UInt128{'.'} << 8) | (decimals << 16);
      const int length = 2 + d;
      return static_cast<size_t>(StoreText(text, length, p) - out);
    }
    const int point = 8 * (exponent + 1);
    const UInt128 below = (UInt128{1} << point) - 1;
    const UInt128 text = (digitRow & below) | (UInt128{'.'} << point) | ((digitRow & ~below) << 8);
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

}  // namespace numtext

using numtext::ScaledDigits;
using numtext::ShownDecimals;
using numtext::WriteDigits;

size_t FormatRealTo(Real value, int decimals, char* out) {
  const int d = ShownDecimals(decimals);
  return WriteDigits(ScaledDigits(value, d), value.Negative(), d, out);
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

}  // namespace hj
