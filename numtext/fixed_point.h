// The steps of fixed-point writing that the kept texts share: the digits a text shows, and the
// text written from them. Private to numtext/: nothing outside this folder includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "real/real.h"

namespace hj::numtext {

inline constexpr int kMaxShownDigits = 11;

inline int ShownDecimals(int decimals) {
  return decimals < 0 ? 0 : decimals > kMaxShownDigits ? kMaxShownDigits : decimals;
}

// The digits of a value's text at d decimals: the twelve digits of the scaled value, rounded on
// the one after the last shown, as one number, and the place value 10^exponent of the first.
struct Digits {
  uint64_t digits;
  int exponent;
};

// The digits of `value` at d decimals (0 to kMaxShownDigits).
Digits ScaledDigits(Real value, int d);

// Writes the text of the digits (of a negative value when `negative`) at d decimals to `out`;
// returns its length.
size_t WriteDigits(Digits scaled, bool negative, int d, char* out);

}  // namespace hj::numtext
