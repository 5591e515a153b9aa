// The 48-bit binary Real in which every number of the program is carried.
//
// A Real is a sign, an 8-bit exponent biased by 129 and a 40-bit significand whose leading one is
// implied (39 fraction bits are stored). Exponent 0 is the value zero; there are no infinities and
// no NaNs. Magnitudes run from 2^-128 to (2 - 2^-39) * 2^126.
//
// Stored, a Real takes 6 bytes: the exponent byte, then the fraction from its least significant
// byte up, with the sign in the top bit of the last byte.
//
// Every operation rounds to nearest, halves away from zero. Sums and differences first drop the
// bits more than eight places below the last kept bit. A result below the smallest magnitude is
// zero; one above the largest is an overflow. The Try forms report the overflow to their caller;
// the operators hand it to the overflow handler, which ends the run and does not return.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>

namespace hj {

namespace detail {
struct RealBits;
}

class Real {
 public:
  constexpr Real() = default;  // zero

  // The value with this sign, biased exponent (1 to 255) and 40-bit significand (bit 39 set).
  static constexpr Real FromParts(bool negative, int exponent, uint64_t significand) {
    Real r;
    r.bits_ = static_cast<uint64_t>(exponent) | ((significand & kFractionMask) << 8) |
              (static_cast<uint64_t>(negative) << 47);
    return r;
  }
  static Real FromBytes(const std::array<uint8_t, 6>& bytes);
  std::array<uint8_t, 6> ToBytes() const;

  constexpr bool IsZero() const { return Exponent() == 0; }
  constexpr bool Negative() const { return (bits_ >> 47) != 0; }
  constexpr int Exponent() const { return static_cast<int>(bits_ & 0xff); }
  // The 40-bit significand with its leading one; 0 for zero.
  constexpr uint64_t Significand() const {
    return IsZero() ? 0 : ((bits_ >> 8) & kFractionMask) | (uint64_t{1} << 39);
  }

  // Exact comparison: by sign, then exponent, then fraction.
  friend constexpr bool operator==(Real a, Real b) { return a.Key() == b.Key(); }
  friend constexpr std::strong_ordering operator<=>(Real a, Real b) { return a.Key() <=> b.Key(); }

  friend constexpr Real operator-(Real a) {
    if (a.IsZero()) return a;
    a.bits_ ^= uint64_t{1} << 47;
    return a;
  }

 private:
  friend struct detail::RealBits;  // the arithmetic in real_inline.h works on the stored form
  static constexpr uint64_t kFractionMask = (uint64_t{1} << 39) - 1;
  // The order key: the magnitude as exponent above fraction, negated for a negative value. In
  // bits_ the exponent is the low byte, below the fraction, so it is moved up first. Zero is
  // always stored as all zero bits, so the key of zero is 0 and no negative value reaches it.
  constexpr int64_t Key() const {
    const auto magnitude = static_cast<int64_t>((static_cast<uint64_t>(Exponent()) << 39) |
                                                ((bits_ >> 8) & kFractionMask));
    return Negative() ? -magnitude : magnitude;
  }
  uint64_t bits_ = 0;  // the stored form read as a little-endian 48-bit number
};

// The exact Real of an integer; every 32-bit integer fits in the 40-bit significand. A
// constant expression, so that a constant made from it is known to the compiler.
constexpr Real RealFromInt(int32_t value) {
  if (value == 0) return Real();
  const uint64_t magnitude = value < 0
                                 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                 : static_cast<uint64_t>(value);
  const int shift = std::countl_zero(magnitude) - 24;  // the leading one to bit 39
  return Real::FromParts(value < 0, 129 + 39 - shift, magnitude << shift);
}

// The double that is exactly this Real: 40 significand bits and exponents from -128 to 126 always
// fit a double, so nothing is rounded.
double RealToDouble(Real value);

// Each returns false on overflow and leaves `out` unchanged then.
inline bool TryAdd(Real a, Real b, Real& out);
inline bool TrySub(Real a, Real b, Real& out);
constexpr bool TryMul(Real a, Real b, Real& out);
inline bool TryDiv(Real a, Real b, Real& out);  // a zero divisor counts as an overflow

// A divisor fixed in advance: dividing by it gives TryDiv's quotient, found with a
// multiplication by the divisor's reciprocal instead of a division. For a divisor that many
// values are divided by, such as the powers of ten.
class RealDivisor {
 public:
  constexpr explicit RealDivisor(Real divisor);  // not zero
  constexpr Real Value() const { return value_; }

 private:
  friend constexpr bool TryDiv(Real a, const RealDivisor& b, Real& out);
  Real value_;
  uint64_t reciprocal_ = 0;
};
constexpr bool TryDiv(Real a, const RealDivisor& b, Real& out);

// The operation whose result overflowed, and its operands a and b (a op b). A square is a product
// of its operand with itself; a zero divisor counts as an overflow of the quotient.
enum class RealOperation : uint8_t { kAdd, kSubtract, kMultiply, kDivide };

// Called by the operators below on overflow, with the operation and its operands. It must not
// return. Setting one gives the one it replaces.
using RealOverflowHandler = void (*)(RealOperation operation, Real a, Real b);
RealOverflowHandler SetRealOverflowHandler(RealOverflowHandler handler);

inline Real operator+(Real a, Real b);
inline Real operator-(Real a, Real b);
inline Real operator*(Real a, Real b);
inline Real operator/(Real a, Real b);
inline Real Square(Real a);

}  // namespace hj

// The arithmetic is defined inline, so that a loop of operations is compiled as one piece.
#include "real/real_inline.h"
