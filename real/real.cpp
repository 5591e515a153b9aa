#include "real/real.h"

#include <cstdio>
#include <cstdlib>

namespace hj {
namespace {

__extension__ typedef unsigned __int128 U128;

constexpr uint64_t kHidden = uint64_t{1} << 39;  // the leading one of a significand
constexpr uint64_t kCarry = uint64_t{1} << 40;   // a significand that rounding carried out

[[noreturn]] void DefaultOverflow() {
  std::fputs("Real overflow\n", stderr);
  std::abort();
}

RealOverflowHandler overflowHandler = DefaultOverflow;

// All rounding is done here. `wide` holds the exact result's significand (or, for sums, the
// truncated working significand) with its leading one at bit 39 + `dropped`; `exponent` is the
// biased exponent of that leading one. The low `dropped` bits (at least one) go, and the result
// is rounded to nearest with halves away from zero: only the first dropped bit decides, so a
// half and anything above it both round up.
bool RoundAndPack(bool negative, int exponent, uint64_t wide, int dropped, Real& out) {
  uint64_t significand = (wide >> dropped) + ((wide >> (dropped - 1)) & 1);
  if (significand == kCarry) {
    significand >>= 1;
    ++exponent;
  }
  if (exponent > 255) return false;
  out = exponent < 1 ? Real() : Real::FromParts(negative, exponent, significand);
  return true;
}

// The sum of a and b, where `subtract` flips b's sign. The operand of larger magnitude is x; the
// other, y, is aligned to x in a 48-bit working significand and the bits shifted out are lost.
bool AddSigned(Real a, Real b, bool subtract, Real& out) {
  const bool bNegative = b.Negative() != subtract;
  if (b.IsZero()) {
    out = a;
    return true;
  }
  if (a.IsZero()) {
    out = Real::FromParts(bNegative, b.Exponent(), b.Significand());
    return true;
  }
  Real x = a, y = b;
  bool xNegative = a.Negative(), yNegative = bNegative;
  if (b.Exponent() > a.Exponent() ||
      (b.Exponent() == a.Exponent() && b.Significand() > a.Significand())) {
    std::swap(x, y);
    std::swap(xNegative, yNegative);
  }
  int exponent = x.Exponent();
  const int shift = x.Exponent() - y.Exponent();
  // Invariant: X < 2^48 and Y <= X, so their sum fits in 49 bits.
  const uint64_t bigX = x.Significand() << 8;
  const uint64_t bigY = shift >= 48 ? 0 : (y.Significand() << 8) >> shift;
  uint64_t sum = xNegative == yNegative ? bigX + bigY : bigX - bigY;
  if (sum == 0) {
    out = Real();
    return true;
  }
  if (sum >= (uint64_t{1} << 48)) {
    sum >>= 1;
    ++exponent;
  }
  while (sum < (uint64_t{1} << 47)) {
    sum <<= 1;
    --exponent;
  }
  return RoundAndPack(xNegative, exponent, sum, 8, out);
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
  int exponent = 129 + 39;
  while (magnitude < kHidden) {
    magnitude <<= 1;
    --exponent;
  }
  return Real::FromParts(value < 0, exponent, magnitude);
}

bool TryAdd(Real a, Real b, Real& out) { return AddSigned(a, b, false, out); }
bool TrySub(Real a, Real b, Real& out) { return AddSigned(a, b, true, out); }

bool TryMul(Real a, Real b, Real& out) {
  if (a.IsZero() || b.IsZero()) {
    out = Real();
    return true;
  }
  const bool negative = a.Negative() != b.Negative();
  // The product of two 40-bit significands lies in [2^78, 2^80).
  const U128 product = static_cast<U128>(a.Significand()) * b.Significand();
  const bool high = (product >> 79) != 0;
  const int exponent = a.Exponent() + b.Exponent() - 129 + (high ? 1 : 0);
  // Keep 41 bits (the result and its rounding bit); nothing below matters for halves away.
  const auto top = static_cast<uint64_t>(product >> (high ? 39 : 38));
  return RoundAndPack(negative, exponent, top, 1, out);
}

bool TryDiv(Real a, Real b, Real& out) {
  if (b.IsZero()) return false;
  if (a.IsZero()) {
    out = Real();
    return true;
  }
  const bool negative = a.Negative() != b.Negative();
  const uint64_t ma = a.Significand(), mb = b.Significand();
  // A 41-bit quotient (the result and its rounding bit): ma/mb lies in (1/2, 2).
  const bool atLeastOne = ma >= mb;
  const int shift = atLeastOne ? 40 : 41;
  const int exponent = a.Exponent() - b.Exponent() + 129 - (atLeastOne ? 0 : 1);
  const auto quotient = static_cast<uint64_t>((static_cast<U128>(ma) << shift) / mb);
  return RoundAndPack(negative, exponent, quotient, 1, out);
}

void SetRealOverflowHandler(RealOverflowHandler handler) {
  overflowHandler = handler ? handler : DefaultOverflow;
}

Real operator+(Real a, Real b) { return OrOverflow<TryAdd>(a, b); }
Real operator-(Real a, Real b) { return OrOverflow<TrySub>(a, b); }
Real operator*(Real a, Real b) { return OrOverflow<TryMul>(a, b); }
Real operator/(Real a, Real b) { return OrOverflow<TryDiv>(a, b); }
Real Square(Real a) { return OrOverflow<TryMul>(a, a); }

}  // namespace hj
