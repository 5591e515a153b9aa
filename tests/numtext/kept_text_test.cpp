// The kept texts: after any sequence of values, the kept text is the one FormatRealTo writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "tests/numtext/numtext_support.h"
#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

using reference::MustRound;
using test::SampleReals;

// The magnitude `units` places of the last significand bit away, across exponents; never zero.
Real StepAway(Real value, int64_t units) {
  int exponent = value.Exponent();
  int64_t significand = static_cast<int64_t>(value.Significand()) + units;
  while (significand >= (int64_t{1} << 40) && exponent < 255) {
    significand >>= 1;
    ++exponent;
  }
  while (significand < (int64_t{1} << 39) && exponent > 1) {
    significand <<= 1;
    --exponent;
  }
  significand = std::clamp(significand, int64_t{1} << 39, (int64_t{1} << 40) - 1);
  return Real::FromParts(value.Negative(), exponent, static_cast<uint64_t>(significand));
}

// Checks FormatRealKept over a sequence of values and decimals: after each call the kept text is
// FormatRealTo's, and a call that says the text stayed left it as it was.
void ExpectKeptTexts(const std::vector<std::pair<Real, int>>& calls) {
  KeptRealText kept;
  std::string before;
  for (const auto& [value, decimals] : calls) {
    char expected[kMaxRealText];
    const size_t length = FormatRealTo(value, decimals, expected);
    const bool changed = FormatRealKept(value, decimals, kept);
    const std::string text(kept.text, kept.length);
    ASSERT_EQ(text, std::string(expected, length)) << test::Hex(value) << " decimals " << decimals;
    if (!changed) {
      ASSERT_EQ(text, before) << test::Hex(value) << " decimals " << decimals;
    }
    before = text;
  }
}

TEST(FormatRealKept, SmallStepsThroughRoundingPointsAndPowersOfTen) {
  // Values that creep, as a search's do, through the places where the shown digits change: the
  // midpoints between texts, a carry into a new first digit (9.9995 to 10.000), the powers of two
  // where the exponent changes, and values below 1 whose zeros lead.
  const std::array<std::pair<long, long>, 10> starts = {{{99995, 10000},
                                                         {5, 10000},
                                                         {-5, 10000},
                                                         {2, 1},
                                                         {1, 1},
                                                         {56457, 1000},
                                                         {9999995, 1000},
                                                         {-1, 2000},
                                                         {7, 8},
                                                         {123456789, 100000}}};
  std::mt19937_64 random(7);
  for (const auto& [numerator, denominator] : starts) {
    for (const int decimals : {0, 1, 2, 3, 5, 11}) {
      std::vector<std::pair<Real, int>> calls;
      Real value = StepAway(MustRound(mpq_class(numerator, denominator)), -4000);
      for (int i = 0; i < 2000; ++i) {
        calls.emplace_back(value, decimals);
        value = StepAway(value, static_cast<int64_t>(random() % 9));
      }
      ExpectKeptTexts(calls);
    }
  }
}

TEST(FormatRealKept, AnyValuesAfterOneAnother) {
  // Sign, exponent and decimals changing from call to call, zero among them: a text kept for one
  // is never taken for another.
  const std::vector<Real> samples = SampleReals();
  std::vector<std::pair<Real, int>> calls;
  std::mt19937_64 random(11);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int decimals = static_cast<int>(random() % 14) - 1;
    calls.emplace_back(samples[i], decimals);
    if (random() % 4 == 0) calls.emplace_back(Real(), decimals);
    // The same digits at the other sign, and a neighbour that may share the text.
    if (random() % 4 == 0) calls.emplace_back(-samples[i], decimals);
    if (random() % 2 == 0) calls.emplace_back(StepAway(samples[i], 1), decimals);
  }
  ExpectKeptTexts(calls);
}

TEST(FormatRealKept, ZeroAndTheTextsNextToIt) {
  // Zero is "0.000"; a negative value that rounds to nothing shown is "-0.000", a positive one
  // "0.000" again, and 0.0005 rounds to "0.001".
  ExpectKeptTexts({{Real(), 3},
                   {MustRound(mpq_class(1, 10000)), 3},
                   {MustRound(mpq_class(-1, 10000)), 3},
                   {Real(), 3},
                   {MustRound(mpq_class(5, 10000)), 3},
                   {MustRound(mpq_class(4, 10000)), 3},
                   {Real(), 0},
                   {MustRound(mpq_class(1, 2)), 0},
                   {MustRound(mpq_class(-1, 2)), 0}});
}

}  // namespace
}  // namespace hj
