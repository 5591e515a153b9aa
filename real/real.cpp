#include "real/real.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace hj {
namespace {

__extension__ typedef unsigned __int128 U128;

[[noreturn]] void DefaultOverflow() {
  std::fputs("Real overflow\n", stderr);
  std::abort();
}

RealOverflowHandler overflowHandler = DefaultOverflow;

// All rounding is done here. `wide` holds the exact result's significand (or, for sums, the
// truncated working significand) with its leading one at bit 39 + `dropped`; `exponent` is the
// biased exponent of that leading one. The low `dropped` bits (1, 2 or 8) go, and the result is
// rounded to nearest with halves away from zero: only the first dropped bit decides, so a half
// and anything above it both round up. A result whose exponent, after the rounding, is below 1
// is zero; above 255 it is an overflow, reported by returning false with `out` untouched.
inline bool RoundAndPack(bool negative, int exponent, uint64_t wide, int dropped, Real& out) {
  const uint64_t significand = (wide + (uint64_t{1} << (dropped - 1))) >> dropped;
  // The exponent above the 39 fraction bits, plus the significand with its leading one: the
  // leading one adds the 1 taken off the exponent, and when rounding carried all ones up to 2^40
  // it adds 2, which is the renormalised exponent with a zero fraction. So `packed` is
  // exponent * 2^39 + fraction of the rounded result, whatever the rounding did.
  const int64_t packed =
      static_cast<int64_t>(exponent - 1) * (int64_t{1} << 39) + static_cast<int64_t>(significand);
  // The exponent is 1 to 255 exactly when packed lies in [2^39, 2^47).
  if (static_cast<uint64_t>(packed - (int64_t{1} << 39)) >= (uint64_t{255} << 39)) [[unlikely]] {
    if (packed >= (int64_t{1} << 47)) return false;
    out = Real();
    return true;
  }
  out = Real::FromParts(negative, static_cast<int>(packed >> 39), static_cast<uint64_t>(packed));
  return true;
}

// `whenTrue` if `condition` holds, else `whenFalse`, without a branch: the operands of a sum are
// in either order equally often, and a branch on it would be mispredicted half the time.
inline uint64_t Select(bool condition, uint64_t whenTrue, uint64_t whenFalse) {
  const uint64_t mask = uint64_t{0} - static_cast<uint64_t>(condition);
  return whenFalse ^ ((whenFalse ^ whenTrue) & mask);
}

// The sum of a and b, where `subtract` flips b's sign. The operand of larger magnitude is x; the
// other, y, is aligned to x in a 48-bit working significand and the bits shifted out are lost.
// A zero operand needs no case of its own: it is y, and its significand of 0 adds nothing.
inline bool AddSigned(Real a, Real b, bool subtract, Real& out) {
  const bool negativeA = a.Negative(), negativeB = b.Negative() != subtract;
  const int exponentA = a.Exponent(), exponentB = b.Exponent();
  const uint64_t bigA = a.Significand() << 8, bigB = b.Significand() << 8;  // below 2^48
  // x is b when b's magnitude is the larger: by exponent, then by significand.
  const bool swap = ((static_cast<uint64_t>(exponentB) << 48) | bigB) >
                    ((static_cast<uint64_t>(exponentA) << 48) | bigA);
  // Y = my * 2^8 / 2^shift, rounded down. As my * 2^8 < 2^48, a shift of 48 or more leaves
  // Y = 0, and clamping the shift to 63 changes nothing. Both alignments are formed before
  // the choice, which keeps them off the comparison's path.
  const int difference = exponentA - exponentB;
  const int shift = std::min(difference < 0 ? -difference : difference, 63);
  const uint64_t bigX = Select(swap, bigB, bigA);
  const uint64_t bigY = Select(swap, bigA >> shift, bigB >> shift);
  int exponent = static_cast<int>(
      Select(swap, static_cast<uint64_t>(exponentB), static_cast<uint64_t>(exponentA)));
  const bool negative = Select(swap, negativeB, negativeA) != 0;
  // X + Y or X - Y (as X + ~Y + 1). Y <= X: with equal exponents my <= mx, otherwise
  // Y < 2^47 <= X (or both are 0). So the result lies in [0, 2^49).
  const uint64_t flip = negativeA != negativeB ? ~uint64_t{0} : 0;
  uint64_t sum = bigX + (bigY ^ flip) - flip;
  if (sum == 0) {
    out = Real();
    return true;
  }
  // Bring the leading one to bit 47: right by one place (losing that bit) from 2^48 up, left as
  // far as needed below 2^47. Shifting it to bit 63 and back to 47 does both.
  const int leadingZeros = std::countl_zero(sum);  // 15 to 63
  sum = (sum << leadingZeros) >> 16;
  exponent += 16 - leadingZeros;
  return RoundAndPack(negative, exponent, sum, 8, out);
}

template <bool (*Op)(Real, Real, Real&)>
Real OrOverflow(Real a, Real b) {
  Real r;
  if (!Op(a, b, r)) [[unlikely]] {
    overflowHandler();
    DefaultOverflow();  // a handler that returns is a fault of the program
  }
  return r;
}

}  // namespace

Real Real::FromBytes(const std::array<uint8_t, 6>& bytes) {
  if (bytes[0] == 0) return Real();
  Real r;
  for (int i = 5; i >= 0; --i) r.bits_ = (r.bits_ << 8) | bytes[static_cast<size_t>(i)];
  return r;
}

std::array<uint8_t, 6> Real::ToBytes() const {
  std::array<uint8_t, 6> bytes{};
  for (size_t i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(bits_ >> (8 * i));
  return bytes;
}

Real RealFromInt(int32_t value) {
  if (value == 0) return Real();
  uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                 : static_cast<uint64_t>(value);
  const int shift = std::countl_zero(magnitude) - 24;  // the leading one to bit 39
  return Real::FromParts(value < 0, 129 + 39 - shift, magnitude << shift);
}

bool TryAdd(Real a, Real b, Real& out) {
  return AddSigned(a, b, false, out);
}
bool TrySub(Real a, Real b, Real& out) {
  return AddSigned(a, b, true, out);
}

bool TryMul(Real a, Real b, Real& out) {
  if (a.IsZero() || b.IsZero()) {
    out = Real();
    return true;
  }
  const bool negative = a.Negative() != b.Negative();
  // The product of two 40-bit significands lies in [2^78, 2^80). Its top 42 bits hold the result,
  // its rounding bit and, when the product reached 2^79, one bit more; nothing below them matters
  // for halves away from zero.
  const auto top =
      static_cast<uint64_t>((static_cast<U128>(a.Significand()) * b.Significand()) >> 38);
  const int high = static_cast<int>(top >> 41);
  return RoundAndPack(negative, a.Exponent() + b.Exponent() - 129 + high, top, 1 + high, out);
}

bool TryDiv(Real a, Real b, Real& out) {
  if (b.IsZero()) return false;
  if (a.IsZero()) {
    out = Real();
    return true;
  }
  const bool negative = a.Negative() != b.Negative();
  const uint64_t ma = a.Significand(), mb = b.Significand();
  // q = floor(ma * 2^41 / mb) lies in (2^40, 2^42): the result, its rounding bit and, when
  // ma >= mb, one bit more. (No quotient of two 40-bit significands is exactly halfway.)
  // The double quotient of the exact (40-bit) operands is within 2^-53 relative, so less than
  // 2^-11, of the exact one; its integer part is q or a neighbour. (Rounded to nearest it is
  // never below q, as q itself is a double; the upward step guards other rounding.) The
  // remainder of the estimate decides: it is below 2 * mb < 2^41 in magnitude, so its value
  // modulo 2^64 read as signed is exact.
  const double estimate = static_cast<double>(static_cast<int64_t>(ma)) * 0x1p41 /
                          static_cast<double>(static_cast<int64_t>(mb));
  auto q = static_cast<uint64_t>(static_cast<int64_t>(estimate));
  const auto remainder = static_cast<int64_t>((ma << 41) - q * mb);
  q += static_cast<uint64_t>(remainder >= static_cast<int64_t>(mb));
  q -= static_cast<uint64_t>(remainder < 0);
  const int high = static_cast<int>(q >> 41);
  return RoundAndPack(negative, a.Exponent() - b.Exponent() + 128 + high, q, 1 + high, out);
}

void SetRealOverflowHandler(RealOverflowHandler handler) {
  overflowHandler = handler ? handler : DefaultOverflow;
}

Real operator+(Real a, Real b) {
  return OrOverflow<TryAdd>(a, b);
}
Real operator-(Real a, Real b) {
  return OrOverflow<TrySub>(a, b);
}
Real operator*(Real a, Real b) {
  return OrOverflow<TryMul>(a, b);
}
Real operator/(Real a, Real b) {
  return OrOverflow<TryDiv>(a, b);
}
Real Square(Real a) {
  return OrOverflow<TryMul>(a, a);
}

}  // namespace hj
