// A slow, exact model of the 48-bit Real, built on GMP integers and rationals.
//
// It knows a Real only through its 6-byte stored form (Real::FromBytes and Real::ToBytes), so it
// shares no arithmetic with the production code:
//   - ExactValue: the exact rational value of a Real;
//   - RoundToReal / RoundScaled: the Real nearest to an exact value, halves away from zero, zero
//     below the smallest magnitude, nullopt (an overflow) above the largest;
//   - ExactSum, ExactProduct, ExactQuotient: the exact result of an operation, rounded so;
//   - TruncatingSum, TruncatingDifference: a sum as Real addition forms it, with the smaller
//     operand aligned in a 48-bit working significand whose shifted-out bits are lost before the
//     rounding.
// Header-only; link with gmpxx and gmp.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <optional>

#include "real/real.h"

namespace hj::reference {

// The fields of a stored Real. Zero has exponent 0 and significand 0.
struct RealFields {
  bool negative = false;
  int exponent = 0;          // biased by 129; 0 for zero
  uint64_t significand = 0;  // 40 bits with the leading one, 0 for zero
};

inline RealFields Decode(Real value) {
  const std::array<uint8_t, 6> bytes = value.ToBytes();
  RealFields f;
  f.exponent = bytes[0];
  if (f.exponent == 0) return f;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[static_cast<size_t>(i)];
  f.negative = (fraction >> 39) != 0;
  f.significand = (fraction & ((uint64_t{1} << 39) - 1)) | (uint64_t{1} << 39);
  return f;
}

// The Real with these fields; exponent 1 to 255 and a 40-bit significand, or exponent 0 for zero.
inline Real Encode(bool negative, int exponent, uint64_t significand) {
  std::array<uint8_t, 6> bytes{};
  if (exponent == 0) return Real::FromBytes(bytes);
  bytes[0] = static_cast<uint8_t>(exponent);
  uint64_t fraction = (significand & ((uint64_t{1} << 39) - 1)) | (uint64_t{negative} << 39);
  for (size_t i = 1; i < 6; ++i, fraction >>= 8) bytes[i] = static_cast<uint8_t>(fraction);
  return Real::FromBytes(bytes);
}

inline mpz_class ToMpz(uint64_t value) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, -1, sizeof value, 0, 0, &value);
  return z;
}

inline uint64_t ToU64(const mpz_class& z) {  // z fits in 64 bits
  uint64_t value = 0;
  mpz_export(&value, nullptr, -1, sizeof value, 0, 0, z.get_mpz_t());
  return value;
}

inline mpz_class Pow2(long n) {
  mpz_class z = 1;
  mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(n));
  return z;
}

// The exact value: significand * 2^(exponent - 129 - 39).
inline mpq_class ExactValue(Real value) {
  const RealFields f = Decode(value);
  if (f.exponent == 0) return 0;
  mpq_class q(ToMpz(f.significand));
  const long scale = f.exponent - 129 - 39;
  if (scale >= 0) {
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(scale));
  } else {
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-scale));
  }
  return f.negative ? mpq_class(-q) : q;
}

// The Real nearest to num / den * 2^exp2 (den > 0), halves away from zero. A result whose
// exponent, after the rounding, lies below 1 is zero; above 255 it is an overflow (nullopt).
inline std::optional<Real> RoundScaled(const mpz_class& num, const mpz_class& den, long exp2) {
  const int sign = sgn(num);
  if (sign == 0) return Encode(false, 0, 0);
  const mpz_class n = abs(num);
  // Find k with 2^39 <= n * 2^k / den < 2^40.
  long k = 39 - (static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) -
                 static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2)));
  mpz_class scaledNum, scaledDen;
  for (;;) {
    scaledNum = n;
    scaledDen = den;
    if (k >= 0) {
      scaledNum <<= static_cast<mp_bitcnt_t>(k);
    } else {
      scaledDen <<= static_cast<mp_bitcnt_t>(-k);
    }
    if (scaledNum < Pow2(39) * scaledDen) {
      ++k;
    } else if (scaledNum >= Pow2(40) * scaledDen) {
      --k;
    } else {
      break;
    }
  }
  // floor(N / D + 1/2): a half goes up, which is away from zero on the magnitude.
  mpz_class m = (2 * scaledNum + scaledDen) / (2 * scaledDen);
  if (m == Pow2(40)) {
    m = Pow2(39);
    --k;
  }
  // value = m * 2^(-k) * 2^exp2 = (m / 2^39) * 2^(39 - k + exp2)
  const long exponent = 39 - k + exp2 + 129;
  if (exponent > 255) return std::nullopt;
  if (exponent < 1) return Encode(false, 0, 0);
  return Encode(sign < 0, static_cast<int>(exponent), ToU64(m));
}

inline std::optional<Real> RoundToReal(const mpq_class& q) {
  return RoundScaled(q.get_num(), q.get_den(), 0);
}

// The exact results, rounded once.
inline std::optional<Real> ExactSum(Real a, Real b) {
  return RoundToReal(ExactValue(a) + ExactValue(b));
}
inline std::optional<Real> ExactDifference(Real a, Real b) {
  return RoundToReal(ExactValue(a) - ExactValue(b));
}

inline std::optional<Real> ExactProduct(Real a, Real b) {
  const RealFields x = Decode(a), y = Decode(b);
  if (x.exponent == 0 || y.exponent == 0) return Encode(false, 0, 0);
  mpz_class num = ToMpz(x.significand) * ToMpz(y.significand);
  if (x.negative != y.negative) num = -num;
  return RoundScaled(num, 1, long{x.exponent} + y.exponent - 2 * (129 + 39));
}

// A zero divisor is an overflow.
inline std::optional<Real> ExactQuotient(Real a, Real b) {
  const RealFields x = Decode(a), y = Decode(b);
  if (y.exponent == 0) return std::nullopt;
  if (x.exponent == 0) return Encode(false, 0, 0);
  mpz_class num = ToMpz(x.significand);
  if (x.negative != y.negative) num = -num;
  return RoundScaled(num, ToMpz(y.significand), long{x.exponent} - y.exponent);
}

// The sum as Real addition forms it. The operands are ordered so that x has the larger magnitude
// (exponent, then significand; zero counts as exponent 0, significand 0). The working
// significands are X = mx * 2^8 and Y = my * 2^8 / 2^(ex - ey), rounded down (the bits shifted
// out are lost, so Y is 0 once the shift reaches 48). S = X + Y or X - Y as the signs say, with
// x's sign. S is brought to 2^47 <= S < 2^48 (a right shift drops its bit), then rounded on its
// low 8 bits: bit 7 set rounds up.
inline std::optional<Real> TruncatingSum(Real a, Real b) {
  RealFields x = Decode(a), y = Decode(b);
  if (y.exponent > x.exponent || (y.exponent == x.exponent && y.significand > x.significand)) {
    std::swap(x, y);
  }
  const mpz_class bigX = ToMpz(x.significand) << 8;
  mpz_class bigY = ToMpz(y.significand) << 8;
  mpz_fdiv_q_2exp(bigY.get_mpz_t(), bigY.get_mpz_t(),
                  static_cast<mp_bitcnt_t>(x.exponent - y.exponent));
  mpz_class s = x.negative == y.negative ? mpz_class(bigX + bigY) : mpz_class(bigX - bigY);
  if (s == 0) return Encode(false, 0, 0);
  long exponent = x.exponent;
  if (s >= Pow2(48)) {
    mpz_fdiv_q_2exp(s.get_mpz_t(), s.get_mpz_t(), 1);
    ++exponent;
  }
  while (s < Pow2(47)) {
    s <<= 1;
    --exponent;
  }
  mpz_class m;
  mpz_fdiv_q_2exp(m.get_mpz_t(), s.get_mpz_t(), 8);
  if (mpz_tstbit(s.get_mpz_t(), 7)) ++m;
  if (m == Pow2(40)) {
    m = Pow2(39);
    ++exponent;
  }
  if (exponent > 255) return std::nullopt;
  if (exponent < 1) return Encode(false, 0, 0);
  return Encode(x.negative, static_cast<int>(exponent), ToU64(m));
}

inline Real Negated(Real value) {
  const RealFields f = Decode(value);
  return Encode(!f.negative, f.exponent, f.significand);
}

inline std::optional<Real> TruncatingDifference(Real a, Real b) {
  return TruncatingSum(a, Negated(b));
}

}  // namespace hj::reference
