// Tests of the 48-bit Real: the shared vectors, the stored form, the order, the conversion from
// integers, the overflow handler, and a differential test against the exact GMP model in
// tests/reference/exact_real.h.
#include "real/real.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reference/exact_real.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

namespace ref = reference;

using TryOp = bool (*)(Real, Real, Real&);
using RefOp = std::optional<Real> (*)(Real, Real);

constexpr uint64_t kHidden = uint64_t{1} << 39;
constexpr uint64_t kAllOnes = (uint64_t{1} << 40) - 1;

using test::FromHex;
using test::Hex;

std::string Show(const std::optional<Real>& value) {
  return value ? Hex(*value) : "overflow";
}

// The production result of a Try form; nullopt when it reports an overflow. The output must be
// left as it was on overflow.
std::optional<Real> Apply(TryOp op, Real a, Real b) {
  const Real sentinel = RealFromInt(12345);
  Real out = sentinel;
  if (op(a, b, out)) return out;
  EXPECT_EQ(Hex(out), Hex(sentinel)) << "the output changed on overflow";
  return std::nullopt;
}

// A zero must be stored as all zero bits.
bool IsCanonical(Real value) {
  const std::array<uint8_t, 6> bytes = value.ToBytes();
  if (bytes[0] != 0) return true;
  for (uint8_t byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

Real Make(bool negative, int exponent, uint64_t significand) {
  return ref::Encode(negative, exponent, significand);
}

// ---------------------------------------------------------------------------------------------
// The shared vectors: every line must hold.

struct VectorFile {
  const char* name;
  TryOp op;
  RefOp model;  // the reference model's reading of the same rule
};

class Vectors : public testing::TestWithParam<VectorFile> {};

TEST_P(Vectors, EveryLineHolds) {
  const VectorFile& file = GetParam();
  std::ifstream in(std::string(HJ_TEST_DATA) + "/" + file.name);
  ASSERT_TRUE(in) << file.name;
  std::string line;
  int lineNumber = 0, cases = 0, failures = 0, modelFailures = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string x, y, expected;
    ASSERT_TRUE(fields >> x >> y >> expected) << file.name << ":" << lineNumber;
    const Real a = FromHex(x), b = FromHex(y);
    if (expected != "overflow") {
      ASSERT_TRUE(test::RealFromHex(expected)) << file.name << ":" << lineNumber;
    }
    ++cases;
    const std::string got = Show(Apply(file.op, a, b));
    if (got != expected && ++failures <= 10) {
      ADD_FAILURE() << file.name << ":" << lineNumber << ": " << line << " gave " << got;
    }
    const std::string model = Show(file.model(a, b));
    if (model != expected && ++modelFailures <= 10) {
      ADD_FAILURE() << file.name << ":" << lineNumber << ": " << line << " model gave " << model;
    }
  }
  EXPECT_GT(cases, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(modelFailures, 0);
}

INSTANTIATE_TEST_SUITE_P(Real, Vectors,
                         testing::Values(VectorFile{"real-add.txt", TryAdd, ref::TruncatingSum},
                                         VectorFile{"real-sub.txt", TrySub,
                                                    ref::TruncatingDifference},
                                         VectorFile{"real-mul.txt", TryMul, ref::ExactProduct},
                                         VectorFile{"real-div.txt", TryDiv, ref::ExactQuotient}),
                         [](const testing::TestParamInfo<VectorFile>& info) {
                           const std::string name = info.param.name;
                           return name.substr(5, 3);  // "add", "sub", ...
                         });

// ---------------------------------------------------------------------------------------------
// The stored form.

TEST(RealStoredForm, KnownValues) {
  struct Case {
    Real value;
    const char* bytes;
  };
  const Case cases[] = {
      {RealFromInt(1), "810000000000"},
      {RealFromInt(-10), "8400000000a0"},
      {RealFromInt(10), "840000000020"},
      {RealFromInt(2), "820000000000"},
      {RealFromInt(-1), "810000000080"},
      {RealFromInt(3), "820000000040"},
      {Real(), "000000000000"},
      {-Real(), "000000000000"},
      {Make(false, 1, kHidden), "010000000000"},     // 2^-128, the smallest magnitude
      {Make(false, 255, kAllOnes), "ffffffffff7f"},  // the largest
      {Make(true, 255, kAllOnes), "ffffffffffff"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.value), c.bytes);
}

TEST(RealStoredForm, RoundTrip) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::array<uint8_t, 6> bytes{};
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    if (i % 10 == 0) bytes[0] = static_cast<uint8_t>(i % 3 == 0 ? 1 : 255);
    if (bytes[0] == 0) bytes[0] = 1;
    const Real value = Real::FromBytes(bytes);
    EXPECT_EQ(value.ToBytes(), bytes);
    EXPECT_EQ(value.Exponent(), bytes[0]);
    EXPECT_EQ(value.Negative(), (bytes[5] & 0x80) != 0);
    const Real negated = -value;
    EXPECT_EQ(negated.ToBytes()[5], bytes[5] ^ 0x80);
    EXPECT_EQ(-negated, value);
  }
}

// Exponent 0 is zero whatever the other bytes hold, and reads back as all zeros.
TEST(RealStoredForm, ZeroIsAllZeros) {
  for (const char* text : {"000000000000", "000000000080", "00ffffffffff", "001234567890"}) {
    const Real value = FromHex(text);
    EXPECT_TRUE(value.IsZero()) << text;
    EXPECT_FALSE(value.Negative()) << text;
    EXPECT_EQ(Hex(value), "000000000000") << text;
    EXPECT_EQ(Hex(-value), "000000000000") << text;
    EXPECT_EQ(value, Real()) << text;
    EXPECT_EQ(value.Significand(), 0u) << text;
  }
}

TEST(RealStoredForm, FromPartsMatchesBytes) {
  EXPECT_EQ(Hex(Real::FromParts(false, 129, kHidden)), "810000000000");
  EXPECT_EQ(Hex(Real::FromParts(true, 132, kHidden | (kHidden >> 2))), "8400000000a0");
  const Real value = Real::FromParts(true, 7, 0x9234567890);
  EXPECT_EQ(value.Exponent(), 7);
  EXPECT_TRUE(value.Negative());
  EXPECT_EQ(value.Significand(), 0x9234567890u);
}

// No operation gives a zero with the sign bit set.
TEST(RealStoredForm, NoNegativeZero) {
  const Real one = RealFromInt(1), minusOne = RealFromInt(-1);
  const Real tiny = Make(false, 1, kHidden), minusTiny = Make(true, 1, kHidden);
  const Real minusTinyPlus = Make(true, 1, kHidden + 1);
  struct Case {
    const char* what;
    TryOp op;
    Real a, b;
  };
  const Case cases[] = {
      {"-1 + 1", TryAdd, minusOne, one},
      {"1 + -1", TryAdd, one, minusOne},
      {"-1 - -1", TrySub, minusOne, minusOne},
      {"0 - 0", TrySub, Real(), Real()},
      {"-0 + 0", TryAdd, -Real(), Real()},
      {"-tiny - -tiny", TrySub, minusTiny, minusTiny},
      {"-tiny' - -tiny (underflow)", TrySub, minusTinyPlus, minusTiny},
      {"-1 * 0", TryMul, minusOne, Real()},
      {"0 * -1", TryMul, Real(), minusOne},
      {"-tiny * tiny (underflow)", TryMul, minusTiny, tiny},
      {"0 / -1", TryDiv, Real(), minusOne},
      {"-tiny / 2^100 (underflow)", TryDiv, minusTiny, Make(false, 229, kHidden)},
  };
  for (const Case& c : cases) {
    const std::optional<Real> result = Apply(c.op, c.a, c.b);
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(Hex(*result), "000000000000") << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The order: by sign, then exponent, then fraction.

TEST(RealOrder, ExactComparison) {
  // Ascending; neighbours differ in the sign, the exponent or only the last fraction bit.
  const Real ascending[] = {Make(true, 255, kAllOnes),
                            Make(true, 255, kHidden),
                            Make(true, 254, kAllOnes),
                            Make(true, 130, kHidden),
                            Make(true, 129, kAllOnes),
                            RealFromInt(-1),
                            Make(true, 128, kHidden + 1),
                            Make(true, 128, kHidden),
                            Make(true, 1, kHidden + 1),
                            Make(true, 1, kHidden),
                            Real(),
                            Make(false, 1, kHidden),
                            Make(false, 1, kHidden + 1),
                            Make(false, 2, kHidden),
                            Make(false, 128, kAllOnes),
                            RealFromInt(1),
                            Make(false, 129, kHidden + 1),
                            Make(false, 129, kAllOnes),
                            RealFromInt(2),
                            Make(false, 254, kAllOnes),
                            Make(false, 255, kHidden),
                            Make(false, 255, kAllOnes)};
  const size_t n = std::size(ascending);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      EXPECT_EQ(ascending[i] < ascending[j], i < j)
          << Hex(ascending[i]) << " " << Hex(ascending[j]);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
      EXPECT_EQ(ascending[i] <=> ascending[j], i <=> j);
    }
  }
}

// The order agrees with the exact values on random pairs, also those with equal exponents.
TEST(RealOrder, AgreesWithExactValues) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const int ea = static_cast<int>(random() % 256);
    const int eb = i % 2 ? ea : static_cast<int>(random() % 256);
    const uint64_t ma = kHidden | (random() & (kHidden - 1));
    const uint64_t mb = i % 3 ? kHidden | (random() & (kHidden - 1)) : ma;
    const Real a = Make(random() & 1, ea, ma), b = Make(random() & 1, eb, mb);
    const int expected = cmp(ref::ExactValue(a), ref::ExactValue(b));
    const auto got = a <=> b;
    EXPECT_EQ(got < 0, expected < 0) << Hex(a) << " " << Hex(b);
    EXPECT_EQ(got == 0, expected == 0) << Hex(a) << " " << Hex(b);
  }
}

// ---------------------------------------------------------------------------------------------
// Integers.

TEST(RealFromInt, ExactValues) {
  const int32_t values[] = {0,         1,         -1,           10,     -10,     2,
                            255,       -256,      32767,        -32768, 1000000, (1 << 30) + 1,
                            INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int32_t value : values) {
    const Real real = RealFromInt(value);
    EXPECT_EQ(ref::ExactValue(real), mpq_class(mpz_class(static_cast<long>(value)))) << value;
    EXPECT_TRUE(IsCanonical(real)) << value;
  }
  EXPECT_EQ(Hex(RealFromInt(0)), "000000000000");
  EXPECT_EQ(Hex(RealFromInt(INT32_MAX)), "9f00feffff7f");
  EXPECT_EQ(Hex(RealFromInt(INT32_MIN)), "a00000000080");
}

// ---------------------------------------------------------------------------------------------
// Overflow: the Try forms report it, the operators call the handler. The handler here throws,
// which only a test may do; the program's handler ends the run.

// What the handler was given.
struct Overflowed {
  RealOperation operation;
  Real a, b;
};

class RealOverflow : public testing::Test {
 protected:
  void SetUp() override {
    SetRealOverflowHandler([](RealOperation operation, Real a, Real b) {
      throw Overflowed{operation, a, b};
    });
  }
  void TearDown() override { SetRealOverflowHandler(nullptr); }
};

TEST_F(RealOverflow, OperatorsCallTheHandlerWithTheOperationAndItsOperands) {
  const Real max = Make(false, 255, kAllOnes), two = RealFromInt(2),
             half = Make(false, 128, kHidden), big = Make(false, 200, kHidden);
  struct Case {
    const char* what;
    Real (*run)(Real, Real);
    Real a, b;
    RealOperation operation;
  };
  const Case cases[] = {
      {"sum", [](Real a, Real b) { return a + b; }, max, max, RealOperation::kAdd},
      {"difference", [](Real a, Real b) { return a - b; }, -max, max, RealOperation::kSubtract},
      {"product", [](Real a, Real b) { return a * b; }, max, two, RealOperation::kMultiply},
      {"quotient", [](Real a, Real b) { return a / b; }, max, half, RealOperation::kDivide},
      {"zero divisor", [](Real a, Real b) { return a / b; }, two, Real(), RealOperation::kDivide},
      {"zero by zero", [](Real a, Real b) { return a / b; }, Real(), Real(),
       RealOperation::kDivide},
      {"square", [](Real a, Real) { return Square(a); }, big, big, RealOperation::kMultiply},
  };
  for (const Case& c : cases) {
    try {
      c.run(c.a, c.b);
      ADD_FAILURE() << c.what << ": no overflow";
    } catch (const Overflowed& o) {
      EXPECT_EQ(o.operation, c.operation) << c.what;
      EXPECT_EQ(Hex(o.a), Hex(c.a)) << c.what;
      EXPECT_EQ(Hex(o.b), Hex(c.b)) << c.what;
    }
  }
  // The largest value itself and results just inside the range do not call it.
  EXPECT_EQ(max * RealFromInt(1), max);
  EXPECT_EQ(max - Real(), max);
  EXPECT_EQ(max / RealFromInt(1), max);
  EXPECT_EQ(Square(Make(false, 192, kHidden)), Make(false, 255, kHidden));
}

TEST_F(RealOverflow, TryFormsReport) {
  const Real max = Make(false, 255, kAllOnes);
  EXPECT_FALSE(Apply(TryAdd, max, max));
  EXPECT_FALSE(Apply(TrySub, max, -max));
  EXPECT_FALSE(Apply(TryMul, max, max));
  EXPECT_FALSE(Apply(TryDiv, max, Make(false, 128, kAllOnes)));
  EXPECT_FALSE(Apply(TryDiv, Real(), Real()));
  // Overflow by the rounding carry alone: all ones plus half a unit of its last place.
  EXPECT_FALSE(Apply(TryAdd, max, Make(false, 255 - 40, kHidden)));
  EXPECT_EQ(Show(Apply(TryAdd, max, Make(false, 255 - 41, kHidden))), Hex(max));
}

// ---------------------------------------------------------------------------------------------
// Hand-worked cases, checked against both the code and the reference model.

TEST(RealArithmetic, HandWorked) {
  const Real one = RealFromInt(1);
  constexpr uint64_t kOneAndHalf = uint64_t{3} << 38;
  struct Case {
    const char* what;
    TryOp op;
    RefOp model;
    Real a, b;
    std::optional<Real> expected;
  };
  const Case cases[] = {
      {"1 + 1", TryAdd, ref::TruncatingSum, one, one, RealFromInt(2)},
      {"3 - 10", TrySub, ref::TruncatingDifference, RealFromInt(3), RealFromInt(10),
       RealFromInt(-7)},
      {"-10 * 10", TryMul, ref::ExactProduct, RealFromInt(-10), RealFromInt(10), RealFromInt(-100)},
      {"1 / 10", TryDiv, ref::ExactQuotient, one, RealFromInt(10), FromHex("7dcdcccccc4c")},
      {"2 / 3", TryDiv, ref::ExactQuotient, RealFromInt(2), RealFromInt(3),
       Make(false, 128, 0xaaaaaaaaab)},
      // (1 + 2^-39) * 1.5 = 1.5 + 2^-39 + 2^-40 lies halfway: away from zero, either sign.
      {"tie *", TryMul, ref::ExactProduct, Make(false, 129, kHidden + 1),
       Make(false, 129, kOneAndHalf), Make(false, 129, kOneAndHalf + 2)},
      {"-tie *", TryMul, ref::ExactProduct, Make(true, 129, kHidden + 1),
       Make(false, 129, kOneAndHalf), Make(true, 129, kOneAndHalf + 2)},
      // 1 + 2^-40 is a tie as well and goes up; 1 + (2^-40 - 2^-79) does not.
      {"tie +", TryAdd, ref::TruncatingSum, one, Make(false, 89, kHidden),
       Make(false, 129, kHidden + 1)},
      {"below tie +", TryAdd, ref::TruncatingSum, one, Make(false, 88, kAllOnes), one},
      // 1 - (2^-41 + 2^-80): exact rounding gives 1 - 2^-40, but the 2^-80 is shifted out of the
      // working significand first, leaving the tie 1 - 2^-41, which rounds up to 1.
      {"truncated -", TrySub, ref::TruncatingDifference, one, Make(false, 88, kHidden + 1), one},
      // 2^-127 - 2^-128 is the smallest magnitude; 2^-127 - (2^-128 + 2^-167) is below it.
      {"smallest -", TrySub, ref::TruncatingDifference, Make(false, 2, kHidden),
       Make(false, 1, kHidden), Make(false, 1, kHidden)},
      {"below smallest -", TrySub, ref::TruncatingDifference, Make(false, 2, kHidden),
       Make(false, 1, kHidden + 1), Real()},
      // The difference of neighbours at the smallest exponent is 2^-167: zero.
      {"underflow -", TrySub, ref::TruncatingDifference, Make(false, 1, kHidden + 1),
       Make(false, 1, kHidden), Real()},
      // 2^-64 * 2^-64 = 2^-128 is the smallest; a little less rounds up to it or goes to zero.
      {"smallest *", TryMul, ref::ExactProduct, Make(false, 65, kHidden), Make(false, 65, kHidden),
       Make(false, 1, kHidden)},
      {"underflow *", TryMul, ref::ExactProduct, Make(false, 65, kHidden), Make(false, 64, kHidden),
       Real()},
      {"overflow *", TryMul, ref::ExactProduct, Make(false, 193, kHidden),
       Make(false, 193, kHidden), std::nullopt},
      {"largest *", TryMul, ref::ExactProduct, Make(false, 192, kHidden),
       Make(false, 192, kAllOnes), Make(false, 255, kAllOnes)},
      {"far apart +", TryAdd, ref::TruncatingSum, Make(false, 255, kHidden),
       Make(true, 1, kAllOnes), Make(false, 255, kHidden)},
      {"far apart -", TrySub, ref::TruncatingDifference, Make(false, 1, kAllOnes),
       Make(false, 255, kHidden), Make(true, 255, kHidden)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Apply(c.op, c.a, c.b)), Show(c.expected)) << c.what;
    EXPECT_EQ(Show(c.model(c.a, c.b)), Show(c.expected)) << c.what << " (model)";
  }
}

// ---------------------------------------------------------------------------------------------
// The differential test: a large random sample, biased to the interesting exponents and
// significands, and families of hard cases, against the reference model.

class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : random_(seed) {}

  uint64_t Bits() { return random_(); }
  uint64_t Below(uint64_t n) { return random_() % n; }
  bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }

  // A 40-bit significand with its leading one.
  uint64_t Significand() {
    switch (Below(10)) {
      case 0:
        return kAllOnes;
      case 1:
        return kHidden;
      case 2:
        return kHidden + 1 + Below(255);
      case 3:
        return kAllOnes - Below(256);
      case 4: {  // random above a run of trailing zeros
        const uint64_t zeros = Below(40);
        return (kHidden | (Bits() & kAllOnes)) >> zeros << zeros;
      }
      case 5:
        return Runs();
      default:
        return kHidden | (Bits() & (kHidden - 1));
    }
  }

  // Bits in runs of equal bits.
  uint64_t Runs() {
    uint64_t m = 0;
    for (int bit = 0; bit < 39;) {
      const int length = 1 + static_cast<int>(Below(12));
      if (Chance(50)) m |= ((uint64_t{1} << length) - 1) << bit;
      bit += length;
    }
    return kHidden | (m & (kHidden - 1));
  }

  // Biased exponents, a good share of them at the ends of the range.
  int Exponent() {
    if (Chance(20)) return 1 + static_cast<int>(Below(4));
    if (Chance(20)) return 252 + static_cast<int>(Below(4));
    return 1 + static_cast<int>(Below(255));
  }

  // `wanted` when it is a valid exponent, a random one otherwise.
  int ExponentOr(int wanted) { return wanted >= 1 && wanted <= 255 ? wanted : Exponent(); }

  // A result exponent near the ends of the range, for the operand exponents to aim at.
  int EdgeExponent() {
    const int edges[] = {-1, 0, 1, 2, 254, 255, 256};
    return edges[Below(std::size(edges))];
  }

  Real Value(int exponent, uint64_t significand) { return Make(Chance(50), exponent, significand); }

  // Significands whose product is odd * 2^point. With point 38 and a product below 2^79, or
  // point 39 and a product at or above 2^79, the bits dropped by the rounding are exactly one
  // half; the other combinations give exact products or neighbours of a tie.
  std::pair<uint64_t, uint64_t> TieSignificands() {
    const int zeros = static_cast<int>(Below(39));    // trailing zeros of the first
    const int rest = (Chance(50) ? 38 : 39) - zeros;  // and of the second
    const uint64_t ma = ((kHidden | Bits()) & kAllOnes) >> zeros << zeros | uint64_t{1} << zeros;
    const uint64_t top = kHidden >> rest;
    const uint64_t mb = (top | (Bits() & (top - 1)) | 1) << rest;
    return {ma, mb};
  }

 private:
  std::mt19937_64 random_;
};

struct Tally {
  int cases = 0;
  int failures = 0;
  int overflows = 0;
  int zeros = 0;     // results that underflowed or cancelled to zero
  int smallest = 0;  // results at exponent 1
};

// Compares one case with the model; the first few mismatches are shown.
void Check(const char* what, TryOp op, RefOp model, Real a, Real b, Tally& tally) {
  ++tally.cases;
  const std::optional<Real> expected = model(a, b);
  const std::optional<Real> got = Apply(op, a, b);
  if (!expected) {
    ++tally.overflows;
  } else if (expected->IsZero()) {
    ++tally.zeros;
  } else if (expected->Exponent() == 1) {
    ++tally.smallest;
  }
  if (got && !IsCanonical(*got)) ADD_FAILURE() << what << " gave a zero with stray bits";
  if (Show(got) != Show(expected) && ++tally.failures <= 10) {
    ADD_FAILURE() << Hex(a) << " " << what << " " << Hex(b) << ": got " << Show(got)
                  << ", expected " << Show(expected);
  }
}

// The sample must reach overflow, underflow and the smallest exponent to mean anything.
void ExpectEdgesReached(const Tally& tally) {
  EXPECT_EQ(tally.failures, 0) << "of " << tally.cases;
  EXPECT_GT(tally.overflows, 100);
  EXPECT_GT(tally.zeros, 100);
  EXPECT_GT(tally.smallest, 100);
}

constexpr int kSample = 100000;

// Products: the exact product rounded once.
TEST(RealDifferential, Multiply) {
  OperandSource source(0x5eed0001);
  Tally tally;
  for (int i = 0; i < kSample; ++i) {
    const int ea = source.Exponent();
    const int eb =
        source.Chance(50) ? source.ExponentOr(source.EdgeExponent() + 129 - ea) : source.Exponent();
    uint64_t ma = source.Significand(), mb = source.Significand();
    switch (source.Below(4)) {
      case 0:
        std::tie(ma, mb) = source.TieSignificands();
        if (source.Chance(30)) mb += source.Chance(50) ? 1 : -1;  // a neighbour of the tie
        if (mb < kHidden || mb > kAllOnes) mb = kHidden;
        break;
      case 1: {
        // A product just below 2^79, where rounding may carry into the next power of two.
        const auto target = (static_cast<UInt128>(1) << 79) - source.Below(uint64_t{1} << 38);
        mb = static_cast<uint64_t>(target / ma);
        if (mb < kHidden || mb > kAllOnes) mb = kAllOnes;
        break;
      }
      default:
        break;
    }
    const Real a = source.Value(ea, ma), b = source.Value(eb, mb);
    Check("*", TryMul, ref::ExactProduct, a, b, tally);
    if (i % 8 == 0) {
      // Square is the product with itself; it is called only where the product fits, since its
      // overflow would end the test.
      Check("*", TryMul, ref::ExactProduct, a, a, tally);
      Real square;
      if (TryMul(a, a, square)) {
        EXPECT_EQ(Hex(Square(a)), Hex(square)) << Hex(a);
      }
    }
  }
  ExpectEdgesReached(tally);
}

// Exact halfway products round to the neighbour of larger magnitude, for either sign. The tie is
// recognised from the exact values alone, apart from the model's rounding.
TEST(RealDifferential, ProductTiesRoundAway) {
  OperandSource source(0x5eed0002);
  Tally tally;
  int ties = 0;
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    const auto [ma, mb] = source.TieSignificands();
    const Real a = source.Value(120, ma), b = source.Value(130, mb);
    Check("*", TryMul, ref::ExactProduct, a, b, tally);
    Real product;
    ASSERT_TRUE(TryMul(a, b, product));
    const mpq_class exact = ref::ExactValue(a) * ref::ExactValue(b);
    const mpq_class ulp = ref::ExactValue(Make(false, product.Exponent() - 39, kHidden));
    const mpq_class error = abs(ref::ExactValue(product) - exact);
    EXPECT_LE(error * 2, ulp) << Hex(a) << " " << Hex(b);
    if (error * 2 == ulp) {
      ++ties;
      EXPECT_GT(abs(ref::ExactValue(product)), abs(exact)) << Hex(a) << " " << Hex(b);
    }
  }
  EXPECT_EQ(tally.failures, 0);
  EXPECT_GT(ties, count / 4);
}

// Quotients: the exact quotient rounded once.
TEST(RealDifferential, Divide) {
  OperandSource source(0x5eed0003);
  Tally tally;
  for (int i = 0; i < kSample; ++i) {
    const int ea = source.Exponent();
    const int eb =
        source.Chance(50) ? source.ExponentOr(ea + 129 - source.EdgeExponent()) : source.Exponent();
    uint64_t ma = source.Significand(), mb = source.Significand();
    if (source.Chance(30)) {
      // A quotient next to a tie: ma is about t * mb / 2^s for an odd 41-bit t.
      const int s = source.Chance(50) ? 40 : 41;
      const uint64_t t = (uint64_t{1} << 40) | (source.Bits() & kAllOnes) | 1;
      const auto wide = static_cast<UInt128>(t) * mb;
      const auto candidate = static_cast<uint64_t>((wide >> s) + source.Below(2));
      if (candidate >= kHidden && candidate <= kAllOnes) ma = candidate;
    } else if (source.Chance(10)) {
      ma = mb;  // an exact power of two
    }
    const Real b = i % 500 == 0 ? Real() : source.Value(eb, mb);  // now and then a zero divisor
    Check("/", TryDiv, ref::ExactQuotient, source.Value(ea, ma), b, tally);
  }
  ExpectEdgesReached(tally);
}

// A divisor fixed in advance gives the quotient of TryDiv, overflow and underflow alike: for
// every power of ten the conversions divide by, the divisors whose reciprocal is cut to 64 bits
// (powers of two) or is largest (all ones), and random divisors, each against random dividends
// and dividends at the ends of the range.
TEST(RealDifferential, DivideByAFixedDivisor) {
  OperandSource source(0x5eed0009);
  std::vector<Real> divisors;
  Real power = RealFromInt(1);
  for (int k = 0; k <= 38; ++k) {
    divisors.push_back(power);
    ASSERT_TRUE(TryMul(power, RealFromInt(10), power) || k == 38);
  }
  for (int e : {1, 128, 129, 130, 255}) {
    for (uint64_t m : {kHidden, kAllOnes, kHidden + 1, uint64_t{0xcccccccccd}}) {
      divisors.push_back(Make(false, e, m));
      divisors.push_back(Make(true, e, m));
    }
  }
  for (int i = 0; i < 200; ++i)
    divisors.push_back(source.Value(source.Exponent(), source.Significand()));
  int overflows = 0, underflows = 0;
  for (const Real b : divisors) {
    const RealDivisor divisor(b);
    ASSERT_EQ(divisor.Value(), b);
    for (int i = 0; i < 500; ++i) {
      const int ea = i < 8 ? std::array{1, 2, 127, 128, 129, 130, 254, 255}[static_cast<size_t>(i)]
                           : source.Exponent();
      const uint64_t ma =
          i % 3 == 0 ? Make(false, 129, b.Significand()).Significand() : source.Significand();
      const Real a = i == 9 ? Real() : source.Value(ea, ma);
      Real expected = FromHex("123456789abc"), actual = expected;
      const bool expectedFits = TryDiv(a, b, expected);
      ASSERT_EQ(TryDiv(a, divisor, actual), expectedFits) << Hex(a) << " / " << Hex(b);
      ASSERT_EQ(Hex(actual), Hex(expected)) << Hex(a) << " / " << Hex(b);
      overflows += !expectedFits;
      underflows += expectedFits && !a.IsZero() && expected.IsZero();
    }
  }
  EXPECT_GT(overflows, 0);
  EXPECT_GT(underflows, 0);
}

// Operand pairs for sums and differences: exponents from equal to far apart, close significands
// for cancellation, values at the ends of the range, now and then a zero.
std::pair<Real, Real> SumOperands(OperandSource& source) {
  const int ea = source.Exponent();
  int eb;
  switch (source.Below(5)) {
    case 0:
      eb = ea;
      break;
    case 1:
      eb = ea + 1 - static_cast<int>(source.Below(3));
      break;
    case 2:
      eb = ea - static_cast<int>(source.Below(60));
      break;
    case 3:
      eb = ea + static_cast<int>(source.Below(60));
      break;
    default:
      eb = source.Exponent();
      break;
  }
  eb = source.ExponentOr(eb);
  const uint64_t ma = source.Significand();
  uint64_t mb = source.Significand();
  if (source.Chance(25)) {
    const uint64_t delta = source.Below(uint64_t{1} << source.Below(40));
    mb = source.Chance(50) ? ma + delta : ma - delta;  // most bits cancel
    if (mb < kHidden || mb > kAllOnes) mb = ma;
  }
  Real a = source.Value(ea, ma), b = source.Value(eb, mb);
  if (source.Chance(1)) a = Real();
  if (source.Chance(1)) b = Real();
  return {a, b};
}

// Sums and differences against the 48-bit working rule. Where the magnitudes add (equal signs for
// a sum, opposite signs for a difference) the bits shifted out cannot change the rounding, so
// there the result must also be the exact result rounded once.
void CheckSums(const char* what, TryOp op, RefOp byRule, RefOp exact, bool subtract,
               uint64_t seed) {
  OperandSource source(seed);
  Tally ruleTally, exactTally;
  for (int i = 0; i < kSample; ++i) {
    const auto [a, b] = SumOperands(source);
    Check(what, op, byRule, a, b, ruleTally);
    if ((a.Negative() != b.Negative()) == subtract) Check(what, op, exact, a, b, exactTally);
  }
  ExpectEdgesReached(ruleTally);
  EXPECT_EQ(exactTally.failures, 0) << "of " << exactTally.cases;
  EXPECT_GT(exactTally.cases, kSample / 4);
}

TEST(RealDifferential, Add) {
  CheckSums("+", TryAdd, ref::TruncatingSum, ref::ExactSum, false, 0x5eed0004);
}

TEST(RealDifferential, Subtract) {
  CheckSums("-", TrySub, ref::TruncatingDifference, ref::ExactDifference, true, 0x5eed0005);
}

// a - b is a + (-b), and a + b is b + a, case by case.
TEST(RealDifferential, SumIdentities) {
  OperandSource source(0x5eed0006);
  for (int i = 0; i < 20000; ++i) {
    const auto [a, b] = SumOperands(source);
    EXPECT_EQ(Show(Apply(TrySub, a, b)), Show(Apply(TryAdd, a, -b))) << Hex(a) << " " << Hex(b);
    EXPECT_EQ(Show(Apply(TryAdd, a, b)), Show(Apply(TryAdd, b, a))) << Hex(a) << " " << Hex(b);
  }
}

// Every alignment shift, from none to far past the 48-bit working width, with significands whose
// low bits sit next to the rounding point once shifted, in all four sign combinations.
TEST(RealDifferential, EveryAlignment) {
  Tally tally;
  const uint64_t ys[] = {kHidden,        kHidden + 1,    kAllOnes,       kAllOnes - 1,
                         kHidden | 0x80, kHidden | 0x7f, kHidden | 0xff, 0xaaaaaaaaaa};
  for (int shift = 0; shift <= 60; ++shift) {
    for (uint64_t my : ys) {
      for (uint64_t mx : {kHidden, kHidden + 1, kAllOnes}) {
        for (int ex : {1 + shift, 129, 255}) {
          const int ey = ex - shift;
          if (ey < 1) continue;
          for (int signs = 0; signs < 4; ++signs) {
            const Real x = Make(signs & 1, ex, mx), y = Make(signs & 2, ey, my);
            Check("+", TryAdd, ref::TruncatingSum, x, y, tally);
            Check("-", TrySub, ref::TruncatingDifference, x, y, tally);
            Check("-", TrySub, ref::TruncatingDifference, y, x, tally);
          }
        }
      }
    }
  }
  EXPECT_EQ(tally.failures, 0) << "of " << tally.cases;
  EXPECT_GT(tally.overflows, 0);
}

// Cancellation of every length, down to the smallest exponent.
TEST(RealDifferential, Cancellation) {
  Tally tally;
  for (int k = 1; k <= 39; ++k) {
    const uint64_t step = uint64_t{1} << (k - 1);
    for (int e : {2, 3, 41, 129, 255}) {
      // 1 - (1 - 2^-k), scaled
      Check("-", TrySub, ref::TruncatingDifference, Make(false, e, kHidden),
            Make(false, e - 1, (kAllOnes << k) & kAllOnes), tally);
      Check("-", TrySub, ref::TruncatingDifference, Make(true, e, kHidden + step + 1),
            Make(true, e, kHidden + 1), tally);
      Check("+", TryAdd, ref::TruncatingSum, Make(true, e, kAllOnes),
            Make(false, e, kAllOnes - step), tally);
      Check("+", TryAdd, ref::TruncatingSum, Make(false, e - 1, kAllOnes - step),
            Make(true, e, kHidden), tally);
    }
  }
  EXPECT_EQ(tally.failures, 0) << "of " << tally.cases;
  EXPECT_GT(tally.zeros, 0);
  EXPECT_GT(tally.smallest, 0);
}

// The ends of the range against each other, in every operation.
TEST(RealDifferential, ExponentLimits) {
  Tally tally;
  const int exponents[] = {1, 2, 64, 65, 127, 128, 129, 130, 192, 193, 254, 255};
  for (int ex : exponents) {
    for (int ey : exponents) {
      for (uint64_t mx : {kHidden, kAllOnes, kHidden + 1, uint64_t{0xc000000001}}) {
        for (uint64_t my : {kHidden, kAllOnes, kAllOnes - 1, uint64_t{0xb504f333f9}}) {
          const Real x = Make(false, ex, mx), y = Make(true, ey, my);
          Check("*", TryMul, ref::ExactProduct, x, y, tally);
          Check("/", TryDiv, ref::ExactQuotient, x, y, tally);
          Check("/", TryDiv, ref::ExactQuotient, y, x, tally);
          Check("+", TryAdd, ref::TruncatingSum, x, y, tally);
          Check("-", TrySub, ref::TruncatingDifference, x, y, tally);
        }
      }
    }
  }
  for (int e : {1, 2, 254, 255}) {
    for (uint64_t m : {kHidden, kAllOnes}) {
      const Real x = Make(true, e, m), one = RealFromInt(1);
      Check("*", TryMul, ref::ExactProduct, x, one, tally);
      Check("/", TryDiv, ref::ExactQuotient, x, one, tally);
      Check("/", TryDiv, ref::ExactQuotient, x, x, tally);
      Check("+", TryAdd, ref::TruncatingSum, x, Real(), tally);
      Check("+", TryAdd, ref::TruncatingSum, Real(), x, tally);
      Check("-", TrySub, ref::TruncatingDifference, Real(), x, tally);
    }
  }
  ExpectEdgesReached(tally);
}

// Products in [2^79 - 2^38, 2^79) round up to 2^79: the rounding carry raises the exponent.
// From a result exponent of 0 that gives the smallest magnitude; from 255, an overflow.
TEST(RealDifferential, ProductCarry) {
  Tally tally;
  int carries = 0;
  const auto low = (static_cast<UInt128>(1) << 79) - (uint64_t{1} << 38);
  for (uint64_t k = 0; k < 2000; ++k) {
    const uint64_t ma = k % 2 ? kHidden + k * 7919 : kAllOnes - k * 7919;
    const auto mb = static_cast<uint64_t>((low + ma - 1) / ma);
    if (mb > kAllOnes || static_cast<UInt128>(ma) * mb >> 79 != 0) continue;
    ++carries;
    for (int e : {-1, 0, 1, 128, 254, 255}) {  // the result exponent before the carry
      const int ea = e >= 1 ? 129 : 64, eb = e + 129 - ea;
      Check("*", TryMul, ref::ExactProduct, Make(k & 2, ea, ma), Make(false, eb, mb), tally);
    }
  }
  EXPECT_GT(carries, 200);
  ExpectEdgesReached(tally);
}

// A Real read as a double keeps its exact value: the double's own fields give back the Real's.
TEST(RealToDouble, IsExactAcrossTheRange) {
  const struct {
    bool negative;
    int exponent;
    uint64_t significand;
  } kCases[] = {
      {false, 1, uint64_t{1} << 39},          // the smallest magnitude, 2^-128
      {false, 255, (uint64_t{1} << 40) - 1},  // the largest
      {true, 129, uint64_t{1} << 39},         // -1
      {false, 130, (uint64_t{1} << 39) | 1},  // 2 plus the last bit
      {true, 102, 737869762948},              // -1E-8 as read
  };
  for (const auto& c : kCases) {
    const Real r = Real::FromParts(c.negative, c.exponent, c.significand);
    int exponent = 0;
    const double fraction = std::frexp(RealToDouble(r), &exponent);
    // frexp gives a fraction in [0.5, 1); scaled by 2^40 it is the significand exactly.
    EXPECT_EQ(std::ldexp(std::fabs(fraction), 40), static_cast<double>(c.significand));
    EXPECT_EQ(exponent, c.exponent - 128);
    EXPECT_EQ(std::signbit(RealToDouble(r)), c.negative);
  }
  EXPECT_EQ(RealToDouble(Real()), 0.0);
  // Every exponent, both signs, and significands at both ends and between: the double is the
  // significand scaled by the power of two.
  for (int exponent = 1; exponent <= 255; ++exponent) {
    for (const uint64_t significand : {uint64_t{1} << 39, (uint64_t{1} << 40) - 1,
                                       uint64_t{0xA5A5A5A5A5}, uint64_t{0x8000000001}}) {
      for (const bool negative : {false, true}) {
        const double expected = std::ldexp(static_cast<double>(significand), exponent - 129 - 39);
        EXPECT_EQ(RealToDouble(Real::FromParts(negative, exponent, significand)),
                  negative ? -expected : expected)
            << exponent << " " << significand;
      }
    }
  }
}

}  // namespace
}  // namespace hj
