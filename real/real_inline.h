// The arithmetic of Real, defined inline; included by real/real.h and not to be included alone.
//
// The operations work on the stored form read as a 48-bit number (see Real):
//
//   bits 0-7    the biased exponent, 0 for zero
//   bits 8-46   the 39 fraction bits
//   bit 47      the sign
//
// Zero is always stored as all zero bits, and bits 48-63 are always zero. Each operation brings
// its exact (or, for sums, truncated) result to a working significand with its leading one at
// bit 47, the rounding bit at bit 7 and only bits that do not matter below, and hands it to
// RoundAndPack. The rounding itself is RoundedWorkingForm, which the unchecked arithmetic of
// real/unchecked_positive.h uses too, so that both round in one place.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "platform/machine.h"

namespace hj {
namespace detail {

inline constexpr uint64_t kRealSign = uint64_t{1} << 47;
inline constexpr uint64_t kRealFraction = ((uint64_t{1} << 39) - 1) << 8;  // bits 8-46
inline constexpr uint64_t kRealLeadingOne = uint64_t{1} << 47;  // of a working significand

struct RealBits {
  static constexpr uint64_t Of(Real value) { return value.bits_; }
  static constexpr Real Make(uint64_t bits) {
    Real r;
    r.bits_ = bits;
    return r;
  }
};

// Reports an overflow of an operator, with the operation and its operands, to the handler; out of
// line, as overflows are rare.
[[noreturn]] void RealOverflow(RealOperation operation, Real a, Real b);

// The rounding itself, done here and nowhere else: `significand`, with its leading one at bit 47,
// plus a half at bit 7, added to `exponent` - 1 placed at bit 47. The sum is the rounded value's
// working form, exponent * 2^47 + fraction * 2^8, with bits 0-7 that do not count: bit 7 alone
// decides, and when the kept bits are all ones the half carries through them into the exponent,
// which is then one more with a zero fraction, as the rounded value is. `exponent` may lie below 1;
// the form then wraps, as modular arithmetic does.
constexpr uint64_t RoundedWorkingForm(int64_t exponent, uint64_t significand) {
  return (static_cast<uint64_t>(exponent - 1) << 47) + significand + 0x80;
}

// The top 64 bits of the product of two working significands a and b (leading one at bit 47, low
// 8 bits zero), with b shifted 16 places up first: the product of the 40-bit significands lies in
// [2^78, 2^80), so these are its top 48 or 47 bits, with the leading one at bit 47 or 46. They hold
// the result, its rounding bit and bits below; nothing further down matters for halves away from
// zero.
constexpr uint64_t SignificandProductTop(uint64_t a, uint64_t b) {
  return static_cast<uint64_t>((static_cast<UInt128>(a) * (b << 16)) >> 64);
}

// All rounding of the Real operators is done here, by RoundedWorkingForm. `significand` holds the
// exact result's significand (for sums, the truncated working significand) with its leading one at
// bit 47; `exponent` is the biased exponent of that leading one; `sign` is 0 or kRealSign. Only
// exponent * 2^47 + significand counts, so a significand may also carry whole multiples of 2^47
// above its leading one, each standing for one more in the exponent. Bits 8-46 are kept and the
// result is rounded to nearest with halves away from zero: only bit 7 decides, so a half and
// anything above it both round up, and bits 0-6 do not matter. A result whose exponent, after the
// rounding, is below 1 is zero; above 255 it is an overflow, reported by returning false with `out`
// untouched.
constexpr bool RoundAndPack(uint64_t sign, int exponent, uint64_t significand, Real& out) {
  // The rounded result's working form taken one exponent lower: (exponent - 1) * 2^47 +
  // fraction * 2^8 (+ bits 0-7 that go) of the rounded result, whatever the rounding did, so the
  // exponent is 1 to 255 exactly when packed lies in [0, 255 * 2^47), read as unsigned.
  // |exponent| < 2^11, so nothing overflows.
  const uint64_t packed = RoundedWorkingForm(int64_t{exponent} - 1, significand);
  const uint64_t biased = packed >> 47;  // the exponent less 1, or 2^17 and more when negative
  if (biased >= 255) [[unlikely]] {
    if (static_cast<int64_t>(packed) >= 0) return false;
    out = Real();
    return true;
  }
  // The fields do not overlap, so adding them puts them together.
  out = RealBits::Make((packed & kRealFraction) + biased + 1 + sign);
  return true;
}

// The sum of the stored forms a and b (b's sign already flipped for a difference). The operand
// of larger magnitude is x; the other, y, is aligned to x in a 48-bit working significand and
// the bits shifted out are lost.
inline bool AddStored(uint64_t a, uint64_t b, Real& out) {
  // With its sign bit set and rotated right by 8 places, a stored form has its exponent on top
  // (bits 56-63), a one at bit 39 and its fraction below: the order key of its magnitude, which
  // shifted back left by 8 places is m * 2^8 (exponent dropped, leading one at bit 47).
  const uint64_t keyA = std::rotr(a | kRealSign, 8), keyB = std::rotr(b | kRealSign, 8);
  // x is b when b's magnitude is the larger. The choices are simple selections, which compile
  // to conditional moves: the operands of a sum are in either order equally often, and a branch
  // on it would be mispredicted half the time.
  const bool swap = keyA < keyB;
  const uint64_t keyX = swap ? keyB : keyA, keyY = swap ? keyA : keyB;
  const uint64_t x = swap ? b : a;
  const int exponentX = static_cast<int>(keyX >> 56), exponentY = static_cast<int>(keyY >> 56);
  const auto shift = static_cast<unsigned>(exponentX - exponentY);
  // A zero y, or one whose aligned significand my * 2^8 / 2^shift < 2^48 / 2^48 lies wholly
  // below the working significand, adds nothing: the result is x. A zero x has a zero y.
  if (exponentY == 0 || shift >= 48) [[unlikely]] {
    out = exponentX == 0 ? Real() : RealBits::Make(x);
    return true;
  }
  // X = mx * 2^8 and Y = my * 2^8 / 2^shift, rounded down.
  const uint64_t bigX = keyX << 8, bigY = (keyY << 8) >> shift;
  // X + Y, or X - Y when the signs differ (again a selection, not a branch). Y <= X: with equal
  // exponents my <= mx, otherwise Y < 2^47 <= X. So the sum lies in [0, 2^49).
  const uint64_t sum = ((a ^ b) & kRealSign) != 0 ? bigX - bigY : bigX + bigY;
  // Normalised: the leading one of the sum brought to bit 47, right by one place (losing that
  // bit) from 2^48 up, left as far as needed below 2^47. The sum, below 2^53, converts to a
  // double exactly, and the double's exponent and fraction fields are that normalisation: read
  // 5 places lower they are (1023 + k) * 2^47 + the sum's bits below its leading one (bit k)
  // from bit 46 down. Its biased exponent is ex + k - 47. A zero sum reads as 0, an exponent
  // far below 1, so it gives zero.
  static_assert(std::numeric_limits<double>::is_iec559);
  const uint64_t normalised =
      std::bit_cast<uint64_t>(static_cast<double>(static_cast<int64_t>(sum))) >> 5;
  return RoundAndPack(x & kRealSign, exponentX - 47 - 1022, normalised, out);
}

}  // namespace detail

inline bool TryAdd(Real a, Real b, Real& out) {
  return detail::AddStored(detail::RealBits::Of(a), detail::RealBits::Of(b), out);
}

inline bool TrySub(Real a, Real b, Real& out) {
  return detail::AddStored(detail::RealBits::Of(a), detail::RealBits::Of(b) ^ detail::kRealSign,
                           out);
}

constexpr bool TryMul(Real a, Real b, Real& out) {
  using namespace detail;
  const uint64_t bitsA = RealBits::Of(a), bitsB = RealBits::Of(b);
  const int exponentA = static_cast<int>(bitsA & 0xff), exponentB = static_cast<int>(bitsB & 0xff);
  if (exponentA == 0 || exponentB == 0) {
    out = Real();
    return true;
  }
  // The working significands ma * 2^8 and mb * 2^8.
  const uint64_t bigA = (bitsA & kRealFraction) | kRealLeadingOne;
  const uint64_t bigB = (bitsB & kRealFraction) | kRealLeadingOne;
  const uint64_t top = SignificandProductTop(bigA, bigB);
  const int high = static_cast<int>(top >> 47);  // the product reached 2^79
  return RoundAndPack((bitsA ^ bitsB) & kRealSign, exponentA + exponentB - 129 + high,
                      high ? top : top << 1, out);
}

inline bool TryDiv(Real a, Real b, Real& out) {
  using namespace detail;
  const uint64_t bitsA = RealBits::Of(a), bitsB = RealBits::Of(b);
  const int exponentA = static_cast<int>(bitsA & 0xff), exponentB = static_cast<int>(bitsB & 0xff);
  if (exponentB == 0) return false;
  if (exponentA == 0) {
    out = Real();
    return true;
  }
  const uint64_t ma = ((bitsA & kRealFraction) >> 8) | (uint64_t{1} << 39);
  const uint64_t mb = ((bitsB & kRealFraction) >> 8) | (uint64_t{1} << 39);
  // q = floor(ma * 2^47 / mb) lies in (2^46, 2^48): the result, its rounding bit and bits
  // below. The double quotient of the exact (40-bit) operands is within 2^-53 relative, so less
  // than 2^-5, of the exact one; its integer part is q or a neighbour. The remainder of the
  // estimate decides: it is below 2 * mb < 2^41 in magnitude, so its value modulo 2^64 read as
  // signed is exact.
  const double estimate = static_cast<double>(static_cast<int64_t>(ma)) * 0x1p47 /
                          static_cast<double>(static_cast<int64_t>(mb));
  auto q = static_cast<uint64_t>(static_cast<int64_t>(estimate));
  const auto remainder = static_cast<int64_t>((ma << 47) - q * mb);
  q += static_cast<uint64_t>(remainder >= static_cast<int64_t>(mb));
  q -= static_cast<uint64_t>(remainder < 0);
  const int high = static_cast<int>(q >> 47);  // ma >= mb
  return RoundAndPack((bitsA ^ bitsB) & kRealSign, exponentA - exponentB + 128 + high,
                      high ? q : q << 1, out);
}

// The reciprocal is R = floor(2^103 / mb) for the divisor's 40-bit significand mb, or 2^64 - 1
// for mb = 2^39, where that would not fit 64 bits; either way R = 2^103 / mb - e with 0 <= e <= 1.
constexpr RealDivisor::RealDivisor(Real divisor)
    : value_(divisor),
      reciprocal_(divisor.Significand() == (uint64_t{1} << 39)
                      ? ~uint64_t{0}
                      : static_cast<uint64_t>((UInt128{1} << 103) / divisor.Significand())) {}

constexpr bool TryDiv(Real a, const RealDivisor& b, Real& out) {
  using namespace detail;
  const uint64_t bitsA = RealBits::Of(a), bitsB = RealBits::Of(b.value_);
  const int exponentA = static_cast<int>(bitsA & 0xff), exponentB = static_cast<int>(bitsB & 0xff);
  if (exponentA == 0) {
    out = Real();
    return true;
  }
  const uint64_t ma = ((bitsA & kRealFraction) >> 8) | (uint64_t{1} << 39);
  const uint64_t mb = ((bitsB & kRealFraction) >> 8) | (uint64_t{1} << 39);
  // As in TryDiv, q = floor(ma * 2^47 / mb). ma * R / 2^56 falls short of ma * 2^47 / mb by
  // ma * e / 2^56 < 2^-16, so its integer part is q or q - 1, and the remainder tells which.
  auto q = static_cast<uint64_t>((static_cast<UInt128>(ma) * b.reciprocal_) >> 56);
  const uint64_t remainder = (ma << 47) - q * mb;  // exact modulo 2^64: below 2 * mb
  q += static_cast<uint64_t>(remainder >= mb);
  const int high = static_cast<int>(q >> 47);
  return RoundAndPack((bitsA ^ bitsB) & kRealSign, exponentA - exponentB + 128 + high,
                      high ? q : q << 1, out);
}

inline Real operator+(Real a, Real b) {
  Real r;
  if (!TryAdd(a, b, r)) [[unlikely]]
    detail::RealOverflow(RealOperation::kAdd, a, b);
  return r;
}

inline Real operator-(Real a, Real b) {
  Real r;
  if (!TrySub(a, b, r)) [[unlikely]]
    detail::RealOverflow(RealOperation::kSubtract, a, b);
  return r;
}

inline Real operator*(Real a, Real b) {
  Real r;
  if (!TryMul(a, b, r)) [[unlikely]]
    detail::RealOverflow(RealOperation::kMultiply, a, b);
  return r;
}

inline Real operator/(Real a, Real b) {
  Real r;
  if (!TryDiv(a, b, r)) [[unlikely]]
    detail::RealOverflow(RealOperation::kDivide, a, b);
  return r;
}

inline Real Square(Real a) {
  return a * a;
}

}  // namespace hj
