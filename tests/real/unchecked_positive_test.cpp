// Tests of UncheckedPositiveReal against the Real operators, which the GMP model tests: every
// operation, wherever the Real operator neither overflows nor falls to zero, must give the
// operator's result bit for bit. A table of the edge cases of the rounding (carries into the next
// power of two, exact halves, the largest and smallest results) and a random differential sample.
#include "real/unchecked_positive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>

#include "tests/support/stored_form.h"

namespace hj {
namespace {

using test::Hex;

constexpr uint64_t kHidden = uint64_t{1} << 39;
constexpr uint64_t kAllOnes = (uint64_t{1} << 40) - 1;

Real Make(int exponent, uint64_t significand) {
  return Real::FromParts(false, exponent, significand);
}

using Unchecked = UncheckedPositiveReal;

// The Real operator's result where the invariant holds: nullopt when it overflows or gives zero,
// where the unchecked form promises nothing.
using TryOp = bool (*)(Real, Real, Real&);
std::optional<Real> InRange(TryOp op, Real a, Real b) {
  Real out;
  if (!op(a, b, out) || out.IsZero()) return std::nullopt;
  return out;
}

// Each operation of the unchecked form, with the Real operation it must match.
enum class Op { kAdd, kMultiply, kTimes3, kTimes5, kTimes255, kTimes4 };

const char* Name(Op op) {
  switch (op) {
    case Op::kAdd:
      return "+";
    case Op::kMultiply:
      return "*";
    case Op::kTimes3:
      return "* 3";
    case Op::kTimes5:
      return "* 5";
    case Op::kTimes255:
      return "* 255";
    case Op::kTimes4:
      return "* 2^2";
  }
  return "?";
}

// The Real operator's result (b is not read by the scalings).
std::optional<Real> Expected(Op op, Real a, Real b) {
  switch (op) {
    case Op::kAdd:
      return InRange(TryAdd, a, b);
    case Op::kMultiply:
      return InRange(TryMul, a, b);
    case Op::kTimes3:
      return InRange(TryMul, a, RealFromInt(3));
    case Op::kTimes5:
      return InRange(TryMul, a, RealFromInt(5));
    case Op::kTimes255:
      return InRange(TryMul, a, RealFromInt(255));
    case Op::kTimes4:
      return InRange(TryMul, a, RealFromInt(4));
  }
  return std::nullopt;
}

// The unchecked form's result; b is read only by the sum and the product (a scaling's b may be
// zero, which the form does not take).
Real Got(Op op, Real a, Real b) {
  const Unchecked x = Unchecked::Of(a);
  switch (op) {
    case Op::kAdd:
      return (x + Unchecked::Of(b)).ToReal();
    case Op::kMultiply:
      return (x * Unchecked::Of(b)).ToReal();
    case Op::kTimes3:
      return x.TimesSmall<3>().ToReal();
    case Op::kTimes5:
      return x.TimesSmall<5>().ToReal();
    case Op::kTimes255:
      return x.TimesSmall<255>().ToReal();
    case Op::kTimes4:
      return x.TimesPowerOfTwo<2>().ToReal();
  }
  return Real();
}

// The form takes a Real and gives it back unchanged, and orders as the Reals do.
TEST(UncheckedPositiveReal, KeepsTheValueAndItsOrder) {
  const Real values[] = {Make(1, kHidden),    Make(1, kAllOnes),      Make(2, kHidden),
                         Make(129, kHidden),  Make(129, kHidden + 1), Make(130, kAllOnes),
                         Make(254, kAllOnes), Make(255, kHidden),     Make(255, kAllOnes)};
  for (const Real a : values) {
    EXPECT_EQ(Hex(Unchecked::Of(a).ToReal()), Hex(a));
    for (const Real b : values) {
      EXPECT_EQ(Unchecked::Of(a) < Unchecked::Of(b), a < b) << Hex(a) << " < " << Hex(b);
    }
  }
}

// The edge cases of the rounding, each with the result the Real operator gives, so that the table
// also says what each case is.
TEST(UncheckedPositiveReal, EdgesOfTheRounding) {
  struct Case {
    const char* what;
    Op op;
    Real a, b, expected;
  };
  const Case cases[] = {
      // All kept bits ones and a half or more below them: the rounding carries into the next
      // power of two.
      {"sum carries into the next binade", Op::kAdd, Make(129, kAllOnes), Make(89, kHidden),
       Make(130, kHidden)},
      {"sum reaches 2^48 and loses a bit", Op::kAdd, Make(129, kAllOnes), Make(129, kAllOnes),
       Make(130, kAllOnes)},
      {"product carries into the next binade", Op::kMultiply, Make(129, 0xFFFFFFFFFA),
       Make(129, 0x8000000003), Make(130, kHidden)},
      {"product of all ones", Op::kMultiply, Make(129, kAllOnes), Make(129, kAllOnes),
       Make(130, kAllOnes - 1)},
      {"three times all ones", Op::kTimes3, Make(129, kAllOnes), Real(), Make(131, 0xBFFFFFFFFF)},
      {"five times all ones", Op::kTimes5, Make(129, kAllOnes), Real(), Make(132, 0x9FFFFFFFFF)},
      {"255 times all ones", Op::kTimes255, Make(129, kAllOnes), Real(), Make(137, 0xFEFFFFFFFF)},
      // Exactly a half: away from zero.
      {"sum of a half rounds up", Op::kAdd, Make(129, kHidden), Make(89, kHidden),
       Make(129, kHidden + 1)},
      {"sum just below a half rounds down", Op::kAdd, Make(129, kHidden), Make(88, kAllOnes),
       Make(129, kHidden)},
      {"product tie rounds up", Op::kMultiply, Make(129, kHidden + 1), Make(129, kHidden + 1),
       Make(129, kHidden + 2)},
      {"three times ties", Op::kTimes3, Make(129, kHidden + 1), Real(), Make(130, 0xC000000002)},
      {"five times ties", Op::kTimes5, Make(129, kHidden + 2), Real(), Make(131, 0xA000000003)},
      // Far apart: from 41 places the smaller operand no longer reaches the rounding bit.
      {"sum 40 places apart carries", Op::kAdd, Make(129, kAllOnes), Make(89, kAllOnes),
       Make(130, kHidden)},
      {"sum 41 places apart", Op::kAdd, Make(129, kAllOnes), Make(88, kAllOnes),
       Make(129, kAllOnes)},
      {"sum 48 places apart", Op::kAdd, Make(200, kHidden), Make(152, kAllOnes),
       Make(200, kHidden)},
      {"sum 254 places apart", Op::kAdd, Make(255, kAllOnes), Make(1, kAllOnes),
       Make(255, kAllOnes)},
      // The largest results before an overflow, and the smallest before zero.
      {"largest sum", Op::kAdd, Make(254, kAllOnes), Make(254, kAllOnes), Make(255, kAllOnes)},
      {"largest product", Op::kMultiply, Make(255, kHidden), Make(129, kAllOnes),
       Make(255, kAllOnes)},
      {"largest times four", Op::kTimes4, Make(253, kAllOnes), Real(), Make(255, kAllOnes)},
      {"largest times 255", Op::kTimes255, Make(248, 0x8080808080), Real(), Make(255, kAllOnes)},
      {"smallest product", Op::kMultiply, Make(65, kHidden), Make(65, kHidden), Make(1, kHidden)},
      {"product carried up into the smallest", Op::kMultiply, Make(64, 0xFFFFFFFFFA),
       Make(65, 0x8000000003), Make(1, kHidden)},
  };
  for (const Case& c : cases) {
    const std::optional<Real> expected = Expected(c.op, c.a, c.b);
    ASSERT_TRUE(expected) << c.what << ": the case must keep the invariant";
    EXPECT_EQ(Hex(*expected), Hex(c.expected)) << c.what << " (the Real operator)";
    EXPECT_EQ(Hex(Got(c.op, c.a, c.b)), Hex(*expected)) << c.what;
  }
}

// A significand biased to the values where rounding is hard: all ones, the leading one alone,
// their neighbours, and runs of equal bits.
uint64_t Significand(std::mt19937_64& random) {
  const uint64_t bits = random();
  switch (random() % 6) {
    case 0:
      return kAllOnes - random() % 256;
    case 1:
      return kHidden + random() % 256;
    case 2: {
      uint64_t m = 0;
      for (int bit = 0; bit < 39;) {
        const int length = 1 + static_cast<int>(random() % 12);
        if (random() % 2 != 0) m |= ((uint64_t{1} << length) - 1) << bit;
        bit += length;
      }
      return kHidden | (m & (kHidden - 1));
    }
    default:
      return kHidden | (bits & (kHidden - 1));
  }
}

// Random operands over the whole range, the second often a few places from the first (where sums
// round and carry) and products often aimed at the ends of the range.
TEST(UncheckedPositiveReal, AgreesWithTheRealOperators) {
  std::mt19937_64 random(0x0dd5ca1e);
  const Op ops[] = {Op::kAdd, Op::kMultiply, Op::kTimes3, Op::kTimes5, Op::kTimes255, Op::kTimes4};
  int failures = 0, checked = 0, skipped = 0, largest = 0, smallest = 0;
  for (int i = 0; i < 300000; ++i) {
    const Op op = ops[i % std::size(ops)];
    const int ea = 1 + static_cast<int>(random() % 255);
    int eb = 1 + static_cast<int>(random() % 255);
    if (op == Op::kAdd && random() % 4 != 0) {
      eb = ea - static_cast<int>(random() % 64);
    } else if (op == Op::kMultiply && random() % 2 != 0) {
      eb = (random() % 2 != 0 ? 255 : 1) + 129 - ea + static_cast<int>(random() % 3) - 1;
    }
    if (eb < 1 || eb > 255) eb = ea;
    const Real a = Make(ea, Significand(random)), b = Make(eb, Significand(random));
    const std::optional<Real> expected = Expected(op, a, b);
    if (!expected) {
      ++skipped;
      continue;
    }
    ++checked;
    largest += expected->Exponent() == 255;
    smallest += expected->Exponent() == 1;
    const Real got = Got(op, a, b);
    if (Hex(got) != Hex(*expected) && ++failures <= 10) {
      ADD_FAILURE() << Hex(a) << " " << Name(op) << " " << Hex(b) << ": got " << Hex(got)
                    << ", expected " << Hex(*expected);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << checked;
  // The sample must reach both ends of the range, and keep most of its cases.
  EXPECT_GT(largest, 1000);
  EXPECT_GT(smallest, 1000);
  EXPECT_GT(checked, 4 * skipped);
}

}  // namespace
}  // namespace hj
