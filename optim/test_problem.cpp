#include "optim/test_problem.h"

#include "real/unchecked_positive.h"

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

// Whether both coordinates lie in [2^-32, 2^32) in magnitude. There no operation of the test
// problem's value can overflow or fall to zero: its terms and sums lie in [2^-64, 12 * 2^64). This
// is the invariant UncheckedPositiveReal relies on.
bool FastPathApplies(Real x1, Real x2) {
  const auto offset1 = static_cast<unsigned>(x1.Exponent() - (129 - 32));
  const auto offset2 = static_cast<unsigned>(x2.Exponent() - (129 - 32));
  return (offset1 | offset2) < 64;
}

// GenericTestProblemValue's result where FastPathApplies. A point with a negative coordinate,
// or below x1 + x2 = 4, gets the penalty without its value, which could not have overflowed.
Real FastTestProblemValue(Real x1, Real x2) {
  if (x1.Negative() || x2.Negative()) return kPenalty;
  using Unchecked = UncheckedPositiveReal;
  const Unchecked a = Unchecked::Of(x1), b = Unchecked::Of(x2);
  if (a + b < Unchecked::Of(kFour)) return kPenalty;
  const Unchecked t5 = (b * b).TimesSmall<5>();
  const Unchecked t4 = a.TimesPowerOfTwo<2>() * b;
  const Unchecked t3 = (a * a).TimesSmall<3>();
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
