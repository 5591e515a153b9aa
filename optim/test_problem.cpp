#include "optim/test_problem.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace hj::problem {
namespace {

constexpr Real kThree = RealFromInt(3);
constexpr Real kFour = RealFromInt(4);
constexpr Real kFive = RealFromInt(5);

// The value at (x1, x2), each step one Real operator, in this order; for a point outside the
// region the penalty, but only after the value, so that a huge coordinate overflows wherever it
// lies. The fast path below gives the same value wherever it applies.
[[gnu::noinline]] Real GenericTestProblemValue(Real x1, Real x2) {
  Real t5 = Square(x2);
  t5 = t5 * kFive;
  Real t4 = kFour * x1;
  t4 = t4 * x2;
  Real t3 = Square(x1);
  t3 = t3 * kThree;
  const Real value = (t3 + t4) + t5;
  if (x1 < Real() || x2 < Real() || x1 + x2 < kFour) return kPenalty;
  return value;
}

// A positive Real in a working form: (exponent - 1) * 2^47 plus the 48-bit working significand
// m, whose leading one stands at bit 47 and whose low 8 bits are zero. The form orders as the
// values do, its top bits (from bit 47 up) are the exponent, and its bits 8-46 are the stored
// fraction. The operations below round as the Real operators do: they bring the exact (for
// sums, truncated) result to a significand with its leading one at bit 47 and add a half at bit
// 7, which carries into the exponent when all the kept bits are ones. They make no test of
// overflow or underflow: FastTestProblemValue uses them only where neither can happen.
class Positive {
 public:
  static Positive Of(Real x) {
    if (x.IsZero() || x.Negative()) __builtin_unreachable();  // so no test of zero is made
    return Positive((static_cast<uint64_t>(x.Exponent() - 1) << 47) + (x.Significand() << 8));
  }
  Real ToReal() const { return Real::FromParts(false, Exponent(), form_ >> 8); }

  friend bool operator<(Positive a, Positive b) { return a.form_ < b.form_; }

  // x * 2^k: exact.
  template <int k>
  Positive TimesPowerOfTwo() const {
    return Positive(form_ + (uint64_t{k} << 47));
  }

  // x * c for a small odd c of k + 1 bits: c * m has its leading one at bit 47 + k or 48 + k,
  // and its low 8 bits are zero, so shifting it down by k or k + 1 places loses nothing.
  template <uint64_t c, int k = std::bit_width(c) - 1>
  Positive TimesSmall() const {
    static_assert(c % 2 == 1 && k <= 7, "the shift must stay within the zero low bits");
    const uint64_t product = c * Significand();
    const int high = static_cast<int>(product >> (48 + k));
    return Rounded(Exponent() + k + high, product >> (k + high));
  }

  // a * b: the significands' product, of 95 or 96 bits, kept to its top 48 or 47 bits as the
  // Real product keeps it (the bits below do not reach the rounding bit).
  friend Positive operator*(Positive a, Positive b) {
    __extension__ typedef unsigned __int128 U128;
    const auto top =
        static_cast<uint64_t>((static_cast<U128>(a.Significand()) * (b.Significand() << 16)) >> 64);
    const int high = static_cast<int>(top >> 47);
    return Rounded(a.Exponent() + b.Exponent() - 129 + high, top << (1 - high));
  }

  // a + b: the smaller operand aligned to the larger one's significand, the bits shifted out
  // lost, as the Real sum does; from 2^48 up the sum loses one more bit to its normalisation.
  friend Positive operator+(Positive a, Positive b) {
    // A branch, not a selection by masks: at the points the search takes, the terms keep their
    // order from one evaluation to the next, and the branch predicts (measured the faster).
    const Positive x = a < b ? b : a, y = a < b ? a : b;
    const int shift = std::min(x.Exponent() - y.Exponent(), 63);
    const uint64_t sum = x.Significand() + (y.Significand() >> shift);
    const int high = static_cast<int>(sum >> 48);
    return Rounded(x.Exponent() + high, sum >> high);
  }

 private:
  explicit Positive(uint64_t form) : form_(form) {}
  int Exponent() const { return static_cast<int>(form_ >> 47); }
  uint64_t Significand() const { return (form_ & ((uint64_t{1} << 47) - 1)) | uint64_t{1} << 47; }
  // The significand's leading one at bit 47; the bits below bit 7 do not matter.
  static Positive Rounded(int exponent, uint64_t significand) {
    return Positive(((static_cast<uint64_t>(exponent - 1) << 47) + significand + 0x80) &
                    ~uint64_t{0xff});
  }

  uint64_t form_;
};

// Whether both coordinates lie in [2^-32, 2^32) in magnitude. There no operation of the test
// problem's value can overflow or fall to zero: its terms and sums lie in [2^-64, 12 * 2^64).
bool FastPathApplies(Real x1, Real x2) {
  const auto offset1 = static_cast<unsigned>(x1.Exponent() - (129 - 32));
  const auto offset2 = static_cast<unsigned>(x2.Exponent() - (129 - 32));
  return (offset1 | offset2) < 64;
}

// GenericTestProblemValue's result where FastPathApplies. A point with a negative coordinate,
// or below x1 + x2 = 4, gets the penalty without its value, which could not have overflowed.
Real FastTestProblemValue(Real x1, Real x2) {
  if (x1.Negative() || x2.Negative()) return kPenalty;
  const Positive a = Positive::Of(x1), b = Positive::Of(x2);
  if (a + b < Positive::Of(kFour)) return kPenalty;
  const Positive t5 = (b * b).TimesSmall<5>();
  const Positive t4 = a.TimesPowerOfTwo<2>() * b;
  const Positive t3 = (a * a).TimesSmall<3>();
  return ((t3 + t4) + t5).ToReal();
}

}  // namespace

Real Value(const Point& x) {
  static_assert(kValueCoordinates == 2, "the value reads x1 and x2");
  const Real x1 = x[1];
  const Real x2 = x[2];
  return FastPathApplies(x1, x2) ? FastTestProblemValue(x1, x2) : GenericTestProblemValue(x1, x2);
}

bool Feasible(const Point& x) {
  const Real x1 = x[1];
  const Real x2 = x[2];
  if (x1 < Real() || x2 < Real()) return false;
  // Both at least zero: one coordinate at 4 or more makes the sum so, without the sum, which
  // could overflow; below 4 both, the sum cannot.
  if (!(x1 < kFour) || !(x2 < kFour)) return true;
  return !(x1 + x2 < kFour);
}

}  // namespace hj::problem
