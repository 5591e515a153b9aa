// Writing Reals in fixed-point notation, by cases and against the exact model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "tests/numtext/numtext_support.h"
#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

using reference::ModelFormatReal;
using reference::MustRound;
using test::Nearest;
using test::SampleReals;

// ---- Writing reals ----

TEST(FormatReal, WritingTable) {
  const struct {
    Real value;
    const char* text;
  } cases[] = {
      {Nearest(0), "0.000"},
      {Nearest(3), "3.000"},
      {Nearest(44), "44.000"},
      {Nearest(-1, 2), "-0.500"},
      {Nearest(9, 4), "2.250"},
      {Nearest(6, 10000), "0.001"},
      {Nearest(-4, 10000), "-0.000"},
      {Nearest(9996, 10000), "1.000"},
      {Nearest(1, 100000000), "0.000"},
      {Nearest(123456789012), "123456789010.000"},
      {*ParseReal("0.0005"), "0.000"},
      {*ParseReal("1.0005"), "1.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value, 2, 3), c.text) << test::Hex(c.value);
}

TEST(FormatReal, RoundingOnTheDigitString) {
  const struct {
    Real value;
    int decimals;
    const char* text;
  } cases[] = {
      {Nearest(9996, 10000), 3, "1.000"},  // the carry passes the first digit
      {Nearest(-9996, 10000), 3, "-1.000"},
      {Nearest(99996, 10), 0, "10000"},
      {Nearest(5, 10), 0, "1"},  // p = 0: the first digit alone decides
      {Nearest(4, 10), 0, "0"},
      {Nearest(-4, 10), 0, "-0"},
      {Nearest(6, 100), 0, "0"},  // p < 0: every digit is 0
      {Nearest(-6, 100), 1, "-0.1"},
      {Nearest(1, 3), 11, "0.33333333333"},
      {Nearest(1, 3), 15, "0.33333333333"},  // decimals above 11 act as 11
      {Nearest(2, 3), 15, "0.66666666667"},
      {Nearest(10, 3), 15, "3.33333333330"},  // at most 11 significant digits
      {Nearest(7, 4), -2, "2"},               // decimals below 0 act as 0
      {Nearest(125, 100), 1, "1.3"},          // exactly held halves go away from zero
      {Nearest(-125, 100), 1, "-1.3"},
      {Nearest(99999999999), 0, "99999999999"},
      {Nearest(999999999999), 0, "1000000000000"},
      {Nearest(1), 11, "1.00000000000"},
      // Texts of 4 to 16 characters with 1 to 15 digits are put together in a register.
      {Nearest(3), 2, "3.00"},
      {Nearest(-3), 2, "-3.00"},
      {Nearest(12345678901, 1000), 3, "12345678.901"},
      {Nearest(999999996, 10000), 3, "100000.000"},        // the carry lengthens the text
      {Nearest(999999999996, 10000), 3, "100000000.000"},  // to 12 digits
      {Nearest(-999999999996, 10000), 2, "-100000000.00"},
      {Nearest(1234), 2, "1234.00"},                      // 7 characters
      {Nearest(12345), 2, "12345.00"},                    // 8
      {Nearest(1234567890123), 2, "1234567890100.00"},    // 16: zeros after 11 digits
      {Nearest(-1234567890123), 2, "-1234567890100.00"},  // and a sign
      {Nearest(12345678901234), 2, "12345678901000.00"},  // 17: from the row of zeros
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal(c.value, 0, c.decimals), c.text)
        << test::Hex(c.value) << " " << c.decimals;
  }
}

TEST(FormatReal, MinAndMax) {
  const Real largest = reference::Encode(false, 255, (uint64_t{1} << 40) - 1);
  const Real smallest = reference::Encode(false, 1, uint64_t{1} << 39);
  // (2 - 2^-39) * 2^126 = 170141183459...; 11 significant digits, then zeros.
  EXPECT_EQ(FormatReal(largest, 0, 0), "170141183460" + std::string(27, '0'));
  EXPECT_EQ(FormatReal(-largest, 0, 11), "-170141183460" + std::string(27, '0') + ".00000000000");
  EXPECT_EQ(FormatReal(largest, 0, 11).size(), 51u);
  EXPECT_EQ(FormatReal(smallest, 0, 11), "0.00000000000");
  EXPECT_EQ(FormatReal(-smallest, 0, 3), "-0.000");
}

TEST(FormatReal, Widths) {
  const struct {
    Real value;
    int width;
    int decimals;
    const char* text;
  } cases[] = {
      {Nearest(3), 1, 3, "3.000"},    {Nearest(3), 8, 3, "   3.000"}, {Nearest(3), 5, 3, "3.000"},
      {Nearest(3), 6, 3, " 3.000"},   {Nearest(3), 0, 3, "3.000"},    {Nearest(3), -5, 3, "3.000"},
      {Nearest(-3), 7, 0, "     -3"}, {Nearest(0), 2, 0, " 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.text);
}

TEST(FormatRealTo, WritesOnlyItsTextWithoutPadding) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const Real value =
        reference::Encode(random() & 1, static_cast<int>(random() % 256),
                          (random() & ((uint64_t{1} << 39) - 1)) | (uint64_t{1} << 39));
    const int decimals = static_cast<int>(random() % 16) - 2;
    char buffer[kMaxRealText + 8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const size_t length = FormatRealTo(value, decimals, buffer);
    ASSERT_GE(length, 1u);
    ASSERT_LE(length, kMaxRealText);
    for (size_t j = length; j < sizeof buffer; ++j) ASSERT_EQ(buffer[j], '#');
    EXPECT_EQ(std::string(buffer, length), FormatReal(value, 0, decimals));
    EXPECT_EQ(FormatReal(value, 60, decimals),
              std::string(60 - length, ' ') + std::string(buffer, length));
  }
}

// ---- Against the exact model ----

TEST(FormatRealDigits, LeadingDigitStandsAtTheValuesPlaceAndElevenAreShown) {
  // What a reader of the trace relies on: the first digit shown is the value's first digit, in
  // its place (one place higher where rounding carried into a power of ten), and no more than
  // eleven digits carry meaning.
  for (const Real value : SampleReals()) {
    const mpq_class magnitude = abs(reference::ExactValue(value));
    const std::string text = FormatReal(value, 0, 11);
    const size_t point = text.find('.');
    ASSERT_NE(point, std::string::npos) << text;
    const size_t start = text[0] == '-' ? 1 : 0;
    std::string digits = text.substr(start, point - start) + text.substr(point + 1);
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << text;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
      // Nothing shows only for a value that rounds to zero at the eleventh decimal.
      EXPECT_LT(magnitude, mpq_class(1, 2 * reference::TenTo(11))) << text;
      continue;
    }
    // The place of the first digit: 0 for units, -1 for tenths.
    const long place = static_cast<long>(point - start) - 1 - static_cast<long>(first);
    const long exponent = reference::DecimalExponent(magnitude);
    EXPECT_TRUE(place == exponent || place == exponent + 1)
        << test::Hex(value) << " " << text << " exponent " << exponent;
    const size_t lastNonZero = digits.find_last_not_of('0');
    EXPECT_LT(lastNonZero - first, 11u) << test::Hex(value) << " " << text;
    // And those digits are the value's: within half a unit of the last of them, or a unit and
    // a half next to a rounding midpoint, where the one rounded scaling may tip the digit.
    const long last = std::max(place - 10, -11L);
    const mpq_class unit = last >= 0
                               ? mpq_class(reference::TenTo(static_cast<unsigned long>(last)))
                               : mpq_class(1, reference::TenTo(static_cast<unsigned long>(-last)));
    const mpq_class shown(mpz_class(digits, 10), reference::TenTo(11));
    EXPECT_LE(abs(shown - magnitude), unit * 3 / 2) << test::Hex(value) << " " << text;
  }
}

TEST(FormatRealModel, MatchesExactModel) {
  int i = 0;
  for (const Real value : SampleReals()) {
    const int decimals = i++ % 14 - 1;
    ASSERT_EQ(FormatReal(value, 2, decimals), ModelFormatReal(value, 2, decimals))
        << test::Hex(value) << " decimals " << decimals;
  }
}

TEST(FormatRealModel, CorrectlyRoundedExceptNextToAMidpoint) {
  // The text is the exact value rounded, unless the single rounded scaling moved the value
  // across a rounding midpoint or a power of ten; then the value lies within about 2^-39 of it.
  int i = 0;
  int nearMidpoint = 0;
  for (const Real value : SampleReals()) {
    const int decimals = i++ % 12;
    double distance = 0;
    const std::string correct = reference::CorrectlyRounded(value, decimals, &distance);
    const std::string text = FormatReal(value, 0, decimals);
    if (text != correct) {
      ++nearMidpoint;
      EXPECT_LT(distance, 1e-11) << test::Hex(value) << " " << decimals << ": " << text << " vs "
                                 << correct;
    }
  }
  RecordProperty("NearMidpoint", nearMidpoint);
}

}  // namespace
}  // namespace hj
