// The kept texts: a text of FormatRealTo kept with the range of digits that give it, so that a
// value of the same text is known by its digits without writing it again.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "numtext/digits.h"
#include "numtext/fixed_point.h"
#include "numtext/numtext.h"

namespace hj {
namespace {

using numtext::Digits;
using numtext::kMaxShownDigits;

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
    const UInt128 multiplier = ((UInt128{1} << shift) + unit - 1) / unit;
    result[static_cast<size_t>(q)] = {unit, static_cast<uint64_t>(multiplier), shift};
    unit *= 10;
  }
  return result;
}();

constexpr uint64_t DivideByUnit(uint64_t x, const ShownUnit& unit) {
  return static_cast<uint64_t>((static_cast<UInt128>(x) * unit.multiplier) >> unit.shift);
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

}  // namespace

bool FormatRealKept(Real value, int decimals, KeptRealText& kept) {
  // The text is fixed by the sign, the decimals, the exponent and the digits shown: a value
  // whose digits fall in the kept range with the same three has the kept text.
  const int d = numtext::ShownDecimals(decimals);
  const Digits scaled = numtext::ScaledDigits(value, d);
  if (scaled.exponent == kept.exponent && d == kept.decimals && value.Negative() == kept.negative &&
      scaled.digits - kept.digitsFrom < kept.digitsSpan) {
    return false;
  }
  kept.length = static_cast<uint8_t>(numtext::WriteDigits(scaled, value.Negative(), d, kept.text));
  const ShownUnit& unit = kShownUnits[static_cast<size_t>(ShownDigits(scaled, d))];
  kept.digitsFrom = DivideByUnit(scaled.digits, unit) * unit.unit;
  kept.digitsSpan = unit.unit;
  kept.exponent = scaled.exponent;
  kept.decimals = d;
  kept.negative = value.Negative();
  return true;
}

}  // namespace hj
