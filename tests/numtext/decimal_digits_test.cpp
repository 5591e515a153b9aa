// The digit generator against independent exact models: its shortest texts against std::to_chars
// (written by the C++ library, which this generator stands in for where the library lacks it),
// its rounded digits against the double's exact value in GMP, and the reader's form against the
// exact model of the program's reader: every text reads back as its Real, and no text of fewer
// digits near the Real does.
#include "numtext/decimal_digits.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "tests/numtext/numtext_support.h"
#include "tests/reference/number_text_model.h"

namespace hj {
namespace {

std::string Generated(double value) {
  char text[kMaxShortestText];
  return std::string(text, GeneratedShortestText(text, value));
}

std::string ToChars(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Doubles of every kind: the edges of the two forms, powers of two and ten, integers beyond 2^53,
// the least and the greatest, subnormals, every Real's double, and doubles of all 53 bits.
std::vector<double> SampleDoubles() {
  std::vector<double> values = {0,
                                -0.0,
                                1,
                                -1,
                                0.5,
                                1e-3,
                                1e-4,
                                1e4,
                                1e5,
                                1234e-7,
                                1234e5,
                                1.5e16,
                                1e16,
                                1e17,
                                1e21,
                                1e22,
                                1e23,
                                1e-5,
                                1e-6,
                                1e-7,
                                0.1,
                                0.3,
                                1.7e38,
                                5e-324,
                                1e300,
                                123456,
                                1e15,
                                0.1 + 0.2,
                                13.1899,
                                2.5,
                                100,
                                9.5,
                                0x1p53,
                                0x1p60,
                                0x1p-1022,
                                0x1.fffffffffffffp-1023,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min()};
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t bits = random();
    const double significand = 1 + static_cast<double>(bits >> 24) / (uint64_t{1} << 40);
    const int exponent = static_cast<int>(bits % 255) - 128;
    values.push_back(std::ldexp(significand, exponent) * ((bits >> 8) % 2 ? -1 : 1));
    values.push_back(std::ldexp(1.0, exponent));
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(static_cast<double>(random() >> (random() % 64)));
    values.push_back(static_cast<double>(random() % 100000) / 1000);
  }
  for (const Real r : test::SampleReals()) values.push_back(RealToDouble(r));
  return values;
}

TEST(ShortestText, TheGeneratorWritesWhatToCharsWrites) {
  for (const double value : SampleDoubles()) {
    ASSERT_EQ(Generated(value), ToChars(value)) << value;
    ASSERT_EQ(ShortestText(value), ToChars(value)) << value;
  }
}

// The double's exact value.
mpq_class Exact(double value) {
  mpq_class q(value);  // GMP converts a double exactly
  return q;
}

// |value|'s exact value to `count` digits by the rounding, as digits and the first one's power.
std::pair<std::string, long> ModelRounded(double value, int count, DigitRounding rounding) {
  const mpq_class magnitude = abs(Exact(value));
  long power = 0;
  mpq_class scaled = magnitude;
  while (scaled >= 10) {
    scaled /= 10;
    ++power;
  }
  while (scaled < 1) {
    scaled *= 10;
    --power;
  }
  mpq_class units = scaled * mpq_class(reference::TenTo(static_cast<unsigned long>(count - 1)));
  mpz_class whole = units.get_num() / units.get_den();  // toward zero
  const mpq_class rest = units - mpq_class(whole);
  bool up = false;
  switch (rounding) {
    case DigitRounding::kTowardZero:
      break;
    case DigitRounding::kAwayFromZero:
      up = rest > 0;
      break;
    case DigitRounding::kHalfUp:
      up = rest >= mpq_class(1, 2);
      break;
    case DigitRounding::kHalfEven:
      up = rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && whole % 2 != 0);
      break;
  }
  if (up) whole += 1;
  std::string digits = whole.get_str();
  if (static_cast<int>(digits.size()) > count) {  // 99..9 rounded up
    digits.pop_back();
    ++power;
  }
  return {digits, power};
}

TEST(RoundedDigits, AreTheExactValueRoundedAsAsked) {
  std::mt19937_64 random(7);
  const std::vector<double> values = SampleDoubles();
  // Exact halves, where the four roundings part: 2.5, 0.125, 1000.5, 9.5 and 99.5 at each count.
  std::vector<double> ties = {2.5, 0.125, 1000.5, 9.5, 99.5, 0.5, 1.25, 3.375, -2.5, -0.375};
  for (size_t i = 0; i < values.size(); i += 7) ties.push_back(values[i]);
  for (const double value : ties) {
    if (value == 0) continue;
    for (const DigitRounding rounding : {DigitRounding::kTowardZero, DigitRounding::kAwayFromZero,
                                         DigitRounding::kHalfUp, DigitRounding::kHalfEven}) {
      const int count = 1 + static_cast<int>(random() % 17);
      const DecimalDigits d = RoundedDigits(value, count, rounding);
      const auto [digits, power] = ModelRounded(value, count, rounding);
      ASSERT_EQ(std::string(d.digits, static_cast<size_t>(d.count)), digits)
          << value << " to " << count << " by " << static_cast<int>(rounding);
      ASSERT_EQ(d.exponent, power) << value;
      ASSERT_EQ(d.negative, value < 0) << value;
    }
  }
}

// The reader's layout of p-digit texts, as printf's %g with "E": fixed for a first digit's power
// from -4 to p - 1, without zeros at the end of a fraction.
std::string Layout(const mpz_class& units, long power, int p) {
  std::string digits = units.get_str();
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text;
  if (power < -4 || power >= p) {
    text = digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "E" + std::to_string(power);
  }
  if (power < 0) return "0." + std::string(static_cast<size_t>(-power - 1), '0') + digits;
  if (static_cast<long>(digits.size()) <= power + 1) {
    return digits + std::string(static_cast<size_t>(power + 1) - digits.size(), '0');
  }
  return digits.substr(0, static_cast<size_t>(power + 1)) + "." +
         digits.substr(static_cast<size_t>(power + 1));
}

int SignificantDigits(const std::string& text) {
  const size_t end = text.find('E');
  std::string digits;
  for (const char c : text.substr(0, end)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  while (!digits.empty() && digits.back() == '0' && text.find('.') != std::string::npos) {
    digits.pop_back();
  }
  return static_cast<int>(digits.size());
}

// Every text of fewer than `digits` significant digits, in the reader's layout, that lies within
// eight units of the Real's last place, read by `read`; returns one that gives the Real back, or
// "" when none does. The reader's error is a few units, so a text farther away cannot.
template <typename Reader>
std::string ShorterThatReadsBack(Real value, int digits, Reader read) {
  const mpq_class magnitude = abs(reference::ExactValue(value));
  const mpq_class reach = magnitude / mpq_class(reference::Pow2(36));
  long power = 0;
  mpq_class scaled = magnitude;
  while (scaled >= 10) scaled /= 10, ++power;
  while (scaled < 1) scaled *= 10, --power;
  for (int p = 1; p < digits; ++p) {
    const long last = power - p + 1;  // the power of the last digit
    const mpq_class unit = last >= 0
                               ? mpq_class(reference::TenTo(static_cast<unsigned long>(last)))
                               : mpq_class(1, reference::TenTo(static_cast<unsigned long>(-last)));
    const mpq_class low = (magnitude - reach) / unit, high = (magnitude + reach) / unit;
    mpz_class from = low.get_num() / low.get_den();
    const mpz_class to = high.get_num() / high.get_den();
    if (to - from > 200) continue;  // units far below the reach: the nearest two are what count
    for (; from <= to; ++from) {
      if (from <= 0) continue;
      const long first = last + static_cast<long>(from.get_str().size()) - 1;
      const std::string text = (value.Negative() ? "-" : "") + Layout(from, first, p);
      if (SignificantDigits(text) >= digits) continue;
      const std::optional<Real> back = read(text);
      if (back && *back == value) return text;
    }
  }
  return "";
}

// Reals of every exponent, those next to the powers of ten, and the Reals of typed texts.
std::vector<Real> SampleForTheReader() {
  std::vector<Real> values = test::SampleReals();
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    char typed[40];
    std::snprintf(
        typed, sizeof typed, "%.*g", 1 + static_cast<int>(random() % 9),
        std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 90) - 60));
    if (const std::optional<Real> read = ParseReal(typed)) values.push_back(*read);
  }
  for (const char* typed : {"13.1899", "1E-5", "0.00001", "5E18", "1E19", "1E38", "1.7E38", "-0.25",
                            "0.1", "0.2", "3.0001", "1E-38", "2.9E-39", "1.7014E38"}) {
    values.push_back(*ParseReal(typed));
  }
  return values;
}

// Each text reads back as its Real, by the reader and by its exact model, and no text of fewer
// digits near the Real does; a Real that no text of up to 17 digits near it reaches (the reader
// truncates as it reads, and so misses a few) is written as the double's shortest text.
TEST(ReaderText, ReadsBackAsTheSameRealAndNoShorterTextDoes) {
  const std::vector<Real> values = SampleForTheReader();
  auto parse = [](const std::string& text) { return ParseReal(text); };
  auto model = [](const std::string& text) { return reference::ModelReadReal(text); };
  size_t unreached = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const Real value = values[i];
    const std::string text = ReaderText(value);
    SCOPED_TRACE(text);
    if (value.IsZero()) {
      EXPECT_EQ(text, "0");
      continue;
    }
    const bool modelled = i % 8 == 0 || i + 20 > values.size();
    const std::optional<Real> read = ParseReal(text);
    if (!read || *read != value) {
      ++unreached;
      EXPECT_EQ(text, ShortestText(RealToDouble(value)));
      ASSERT_EQ(ShorterThatReadsBack(value, 18, parse), "") << RealToDouble(value);
      continue;
    }
    if (modelled) {
      const std::optional<Real> back = reference::ModelReadReal(text);
      ASSERT_TRUE(back && *back == value) << RealToDouble(value);
    }
    const int digits = SignificantDigits(text);
    ASSERT_EQ(modelled ? ShorterThatReadsBack(value, digits, model)
                       : ShorterThatReadsBack(value, digits, parse),
              "")
        << RealToDouble(value);
  }
  // The reader reaches nearly every Real.
  EXPECT_LT(unreached, values.size() / 100);
}

TEST(ReaderText, Table) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"13.1899", "13.1899"}, {"1E-5", "1E-5"},   {"0.00001", "1E-5"},
      {"5E18", "5E18"},       {"0", "0"},         {"-0.25", "-0.25"},
      {"53", "53"},           {"0.001", "0.001"}, {"1E38", "1E38"},
      {"3.0001", "3.0001"},   {"-7", "-7"},       {"20000", "2E4"},
  };
  for (const auto& [typed, text] : cases) EXPECT_EQ(ReaderText(*ParseReal(typed)), text) << typed;
}

}  // namespace
}  // namespace hj
