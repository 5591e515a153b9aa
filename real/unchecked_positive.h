// A positive Real held in its working form, with arithmetic that rounds exactly as the Real
// operators do but makes no test of zero, sign, overflow or underflow. For a computation whose
// every operand and result is known in advance to stay inside the Real's range, such as the
// test problem's value near the points the search visits; there it saves the packing and the
// tests of each step.
//
// The working form of a positive Real with biased exponent e and 39 fraction bits f is
// e * 2^47 + f * 2^8: the 48-bit working significand m = 2^47 + f * 2^8, whose leading one is at
// bit 47 and whose low 8 bits are zero, with e - 1 added above it. The form orders as the values
// do, its bits from 47 up are the exponent and its bits 8-46 the stored fraction.
//
// The invariant every caller keeps: no operation is one whose Real operator would overflow or
// fall below the smallest magnitude to zero, so that every exponent stays within 1 to 255. Then
// each result is the Real operator's, bit for bit; otherwise it is meaningless (an exponent that
// wraps or runs past 255), and nothing reports it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "real/real.h"

namespace hj {

class UncheckedPositiveReal {
 public:
  // x must be positive (not zero, not negative); the compiler is told so, and tests neither.
  static constexpr UncheckedPositiveReal Of(Real x) {
    if (x.IsZero() || x.Negative()) __builtin_unreachable();
    return UncheckedPositiveReal((static_cast<uint64_t>(x.Exponent() - 1) << 47) +
                                 (x.Significand() << 8));
  }
  constexpr Real ToReal() const { return Real::FromParts(false, Exponent(), form_ >> 8); }

  friend constexpr bool operator<(UncheckedPositiveReal a, UncheckedPositiveReal b) {
    return a.form_ < b.form_;
  }

  // x * 2^k: exact, the exponent raised by k.
  template <int k>
  constexpr UncheckedPositiveReal TimesPowerOfTwo() const {
    return UncheckedPositiveReal(form_ + (uint64_t{k} << 47));
  }

  // x * c for a small odd c of k + 1 bits, as x * RealFromInt(c): c * m has its leading one at
  // bit 47 + k or 48 + k, and its low 8 bits are zero, so shifting it down by k or k + 1 places
  // loses nothing that could reach the rounding bit.
  template <uint64_t c, int k = std::bit_width(c) - 1>
  constexpr UncheckedPositiveReal TimesSmall() const {
    static_assert(c % 2 == 1 && k <= 7, "the shift must stay within the zero low bits");
    const uint64_t product = c * Significand();
    const int high = static_cast<int>(product >> (48 + k));
    return Rounded(Exponent() + k + high, product >> (k + high));
  }

  // a * b, as the Real product: the significands' product kept to its top 48 or 47 bits.
  friend constexpr UncheckedPositiveReal operator*(UncheckedPositiveReal a,
                                                   UncheckedPositiveReal b) {
    const uint64_t top = detail::SignificandProductTop(a.Significand(), b.Significand());
    const int high = static_cast<int>(top >> 47);
    return Rounded(a.Exponent() + b.Exponent() - 129 + high, top << (1 - high));
  }

  // a + b, as the Real sum: the smaller operand aligned to the larger one's working significand,
  // the bits shifted out lost; from 2^48 up the sum loses one more bit to its normalisation.
  friend constexpr UncheckedPositiveReal operator+(UncheckedPositiveReal a,
                                                   UncheckedPositiveReal b) {
    // A branch, not a selection by masks: in the search's evaluations the terms keep their order
    // from one evaluation to the next, and the branch predicts (measured the faster).
    const UncheckedPositiveReal x = a < b ? b : a, y = a < b ? a : b;
    const int shift = std::min(x.Exponent() - y.Exponent(), 63);
    const uint64_t sum = x.Significand() + (y.Significand() >> shift);
    const int high = static_cast<int>(sum >> 48);
    return Rounded(x.Exponent() + high, sum >> high);
  }

 private:
  constexpr explicit UncheckedPositiveReal(uint64_t form) : form_(form) {}
  constexpr int Exponent() const { return static_cast<int>(form_ >> 47); }
  constexpr uint64_t Significand() const {
    return (form_ & ((uint64_t{1} << 47) - 1)) | uint64_t{1} << 47;
  }
  // The significand's leading one at bit 47; the bits below bit 7 do not matter. Rounded as the
  // Real operators round, and the bits below the fraction cleared, so that the form stays one.
  static constexpr UncheckedPositiveReal Rounded(int exponent, uint64_t significand) {
    return UncheckedPositiveReal(detail::RoundedWorkingForm(exponent, significand) &
                                 ~uint64_t{0xff});
  }

  uint64_t form_;
};

}  // namespace hj
