// Reading numbers: the conversions of whole texts, the reader taking texts from the lines, and
// both against the exact model on random texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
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

using reference::ModelPowerOfTen;
using reference::ModelReadInteger;
using reference::ModelReadReal;
using reference::MustRound;
using test::FakeLineSource;
using test::Nearest;
using test::ReadIntegerLine;
using test::ReadRealLine;
using test::ReadValue;
using test::Typed;

// ---- Reading integers ----

TEST(ParseInteger, Values) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"7", 7},
      {"+5", 5},
      {"-5", -5},
      {"0", 0},
      {"-0", 0},
      {"$A", 10},
      {"$ff", 255},
      {"$Ff", 255},
      {"-$A", -10},
      {"+$10", 16},
      {"$FFFF", -1},
      {"$8000", -32768},
      {"$FFFFFFFF", -1},              // 32 bits, two's complement
      {"-$FFFFFFFF", 1},              // -(-1)
      {"-$80000000", 0},              // the negation of -2^31 wraps
      {"$000000000000FFFFFFFF", -1},  // leading zeros are no significant bits
      {"70000", 4464},
      {"-32769", 32767},
      {"32768", -32768},
      {"65536", 0},
      {"2147483647", -1},
      {"-2147483648", 0},
      {"00000000000000000000000000000012", 12},
  };
  for (const auto& c : cases) {
    const std::optional<int16_t> value = ParseInteger(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(ParseInteger, Malformed) {
  const char* const cases[] = {
      "",           "+",           "-",          "$",          "+$",  "-$",         "3.0",
      "0x10",       "12a",         "3,1",        " 3",         "3 ",  "2147483648", "-2147483649",
      "4294967296", "99999999999", "$100000000", "$1FFFFFFFF", "--1", "+-1",        "$-1",
      "$g",         "1e3",         "\xd9\xa3",  // an Arabic-Indic digit three
  };
  for (const char* text : cases) EXPECT_FALSE(ParseInteger(text).has_value()) << text;
}

// ---- Reading reals ----

TEST(ParseReal, Values) {
  const struct {
    const char* text;
    Real value;
  } cases[] = {
      {"2.25", Nearest(9, 4)},
      {".5", Nearest(1, 2)},
      {"5.", Nearest(5)},
      {"5", Nearest(5)},
      {".", Nearest(0)},
      {"-.", Nearest(0)},
      {"+.", Nearest(0)},
      {"-.5", Nearest(-1, 2)},
      {"1e3", Nearest(1000)},
      {"1E+3", Nearest(1000)},
      {"1E+03", Nearest(1000)},
      {"2.5E-2", Nearest(1, 40)},
      {"1E$A", Nearest(10000000000)},
      {"1E-$1", Nearest(1, 10)},
      {"1e$FFFFFFFF", Nearest(1, 10)},  // the exponent is -1
      {"1e-39", Nearest(0)},            // below the smallest Real
      {"-1e-39", Nearest(0)},           // no negative zero
      {"-0", Nearest(0)},
      {"1E38", ModelPowerOfTen(38)},
      {"1e-38",  // s < -36: divided by 10^36, then by 10^2
       *reference::ExactQuotient(*reference::ExactQuotient(Nearest(1), ModelPowerOfTen(36)),
                                 ModelPowerOfTen(2))},
      {".1E-63", Nearest(0)},  // s = -64: divided by 10^36 and then by 10^28
  };
  for (const auto& c : cases) {
    const std::optional<Real> value = ParseReal(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(test::Hex(*value), test::Hex(c.value)) << c.text;
  }
}

TEST(ParseReal, PenaltyText) {
  // 1.7E38 is 17 times 10^37, the product of the two Reals.
  const std::optional<Real> penalty = ParseReal("1.7E38");
  ASSERT_TRUE(penalty.has_value());
  EXPECT_EQ(*penalty, *reference::ExactProduct(Nearest(17), ModelPowerOfTen(37)));
  EXPECT_EQ(FormatReal(*penalty, 2, 3), "17" + std::string(37, '0') + ".000");
  EXPECT_EQ(FormatReal(*penalty, 2, 3).size(), 43u);
}

TEST(ParseReal, OutOfRange) {
  const std::string cases[] = {
      "1.8E38",  // beyond the largest Real
      "100E37",  // 100 * 10^37 overflows
      "1E39",    // a power above 10^38
      "0E39",    // the power is refused whatever the mantissa
      "1E64",    // exponent beyond 63
      "1E-64",
      "1E$40",
      "1E-$40",
      "1E2147483648",
      "1E$100000000",
      "1234567890123456789012345678901234567890",  // 40 digits overflow M
      "2" + std::string(38, '0'),                  // M itself beyond the largest Real
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseReal(text).has_value()) << text;
  // s just inside and just outside -74.
  EXPECT_TRUE(ParseReal(".00000000001E-63").has_value());    // s = -74
  EXPECT_FALSE(ParseReal(".000000000001E-63").has_value());  // s = -75
  EXPECT_TRUE(ParseReal("0.E38").has_value());
  // Leading zeros are no significant digits; 39 digits fit while M stays below the largest Real.
  EXPECT_TRUE(ParseReal(std::string(38, '9')).has_value());
  EXPECT_TRUE(ParseReal("1" + std::string(38, '0')).has_value());
  EXPECT_TRUE(ParseReal(std::string(20, '0') + "1" + std::string(38, '0')).has_value());
  EXPECT_FALSE(ParseReal("1" + std::string(39, '0')).has_value());
}

TEST(ParseReal, Malformed) {
  const char* const cases[] = {"",      "-",    "+",    "1E",       "1E+",   "1e$",   "E5",   "e",
                               "1,5",   "0x10", "1..2", "1.2.",     "..",    "1E5.5", "1E5E", "$10",
                               "1E0x1", "1 ",   " 1",   "1EE1",     "1E--1", "--1",   "1d3",  "inf",
                               "nan",   "1E+$", "1e1.", "\xd9\xa3", "1e$1g", ".e",    "1.5$"};
  for (const char* text : cases) EXPECT_FALSE(ParseReal(text).has_value()) << text;
}

TEST(ParseReal, ExponentWithoutMantissaDigits) {
  // A lone point is a mantissa, so an exponent may follow it.
  EXPECT_EQ(ParseReal(".E5"), Real());
  EXPECT_EQ(ParseReal("5.E1"), Nearest(50));
}

TEST(ParseReal, ManyFractionDigitsAreDividedInTwoSteps) {
  // 50 fraction digits: s = -50 < -36, so M is divided by 10^36 and then by 10^14, each
  // quotient rounded, never by one power 10^50.
  const std::string digits = "1234567890123456789012345678";
  const Real m = *ParseReal(digits);
  const Real expected = *reference::ExactQuotient(*reference::ExactQuotient(m, ModelPowerOfTen(36)),
                                                  ModelPowerOfTen(14));
  EXPECT_EQ(ParseReal("0." + std::string(22, '0') + digits), expected);
  EXPECT_EQ(ParseReal("0." + std::string(32, '0') + digits + "E10"), expected);
}

// ---- Taking texts from the input lines ----

// Reads from given lines: what each read gives, and how many lines the reader asked for.
struct ReadCase {
  const char* name;
  std::vector<std::string> lines;
  std::string reads;                 // 'i' an integer read, 'r' a real read, in order
  std::vector<std::string> results;  // the value's text (a Real's stored form), "106 " before it
                                     // when the read set the error
  int calls = -1;                    // the lines asked for by the end, -1 when it does not matter
  bool errorPending = false;         // an error is pending before the first read, and stays
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class NumberReads : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberReads, GiveTheValuesAndErrors) {
  const ReadCase& c = GetParam();
  FakeLineSource source(c.lines);
  NumberReader reader(source);
  int16_t error = c.errorPending ? 106 : 0;
  std::vector<std::string> results;
  for (const char kind : c.reads) {
    if (!c.errorPending) error = 0;
    const std::string value = ReadValue(reader, kind, error);
    results.push_back(error != 0 ? std::to_string(error) + " " + value : value);
  }
  EXPECT_EQ(results, c.results);
  if (c.calls >= 0) {
    EXPECT_EQ(source.calls(), c.calls);
  }
}

const std::string kZero = test::Hex(Real());
const std::string kMalformedInteger = "106 0";
const std::string kMalformedReal = "106 " + kZero;

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReads,
    testing::Values(
        ReadCase{"SkipsEmptyAndBlankLines", {"\r\n", "   \r\n", "   7\r\n"}, "i", {"7"}, 3},
        ReadCase{"RestOfTheLineIsDropped",
                 {"3 1\r\n", "4 5\r\n", "2.5 x\r\n", "9\r\n"},
                 "iirr",
                 {"3", "4", test::Hex(Nearest(5, 2)), test::Hex(Nearest(9))}},
        ReadCase{"TheDialogueReadsOneNumberPerLine",
                 {"2\r\n", "3\r\n", "\r\n", "1\r\n", "3\r\n"},
                 "irrr",
                 {"2", test::Hex(Nearest(3)), test::Hex(Nearest(1)), test::Hex(Nearest(3))},
                 5},
        ReadCase{"CommaMakesAMalformedInteger", {"3,1\r\n"}, "i", {kMalformedInteger}},
        ReadCase{"CommaMakesAMalformedReal", {"1,5\r\n"}, "r", {kMalformedReal}},
        ReadCase{"PendingErrorReadsNothing",
                 {"5\r\n"},
                 "ir",
                 {kMalformedInteger, kMalformedReal},
                 0,
                 true},
        // After a malformed number the line is not dropped: a read that went on would find what
        // followed the text.
        ReadCase{"ErrorKeepsTheRestOfTheLine", {"3,1 7\r\n"}, "ii", {kMalformedInteger, "7"}, 1},
        ReadCase{"NoInputIsMalformedForAnInteger", {}, "i", {kMalformedInteger}, 1},
        ReadCase{"NoInputIsMalformedForAReal", {}, "r", {kMalformedReal}, 1},
        ReadCase{"EndAfterAnEmptyLineIsMalformed", {"\r\n"}, "r", {kMalformedReal}, 2},
        ReadCase{"EndAfterBlankLinesIsMalformed", {"   \r\n", "\r\n"}, "i", {kMalformedInteger}, 3},
        // A no-break space in UTF-8 is part of the text, so the number is malformed.
        ReadCase{
            "CharactersAboveCode127AreNotSeparators", {"3\xc2\xa0\r\n"}, "i", {kMalformedInteger}},
        ReadCase{"LinesWithoutLineEnd", {"5", "  6 7", "8\r\n"}, "iii", {"5", "6", "8"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(NumberReader, TextLimits) {
  const struct {
    bool real;
    std::string line;
    std::string value;  // the value's text (integer, or the Real's stored form), or "106"
  } cases[] = {
      // The 33rd character is not taken and goes with the line.
      {false, std::string(32, '0') + "5", "0"},
      {false, std::string(31, '0') + "5", "5"},
      {false, std::string(32, '0') + "5 6", "0"},
      {false, "-" + std::string(31, '0') + "5", "0"},
      {false, "1" + std::string(32, '0') + "x", "106"},  // 32 digits beyond the 32-bit range
      {true, std::string(64, '0') + "7", test::Hex(Real())},
      {true, std::string(63, '0') + "7", test::Hex(Nearest(7))},
      {true, std::string(64, '0') + ",", test::Hex(Real())},  // the comma is never looked at
      {true, std::string(60, '0') + ".5E1", test::Hex(Nearest(5))},
      {true, std::string(61, '0') + ".5E1", "106"},  // "...5E" is taken: an E without digits
  };
  for (const auto& c : cases) {
    FakeLineSource source({Typed(c.line), "8\r\n"});
    NumberReader reader(source);
    int16_t error = 0;
    const std::string got = ReadValue(reader, c.real ? 'r' : 'i', error);
    EXPECT_EQ(error != 0 ? "106" : got, c.value) << c.line;
    if (error == 0) {
      EXPECT_EQ(reader.ReadInteger(error), 8) << "the rest of " << c.line << " is dropped";
    }
  }
}

TEST(NumberReader, LastTextIsTheNumbersTextAsTakenOrEmptyAtTheEnd) {
  const struct {
    std::vector<std::string> lines;
    std::string reads;               // 'i' an integer read, 'r' a real read
    std::vector<std::string> taken;  // LastText after each read
  } cases[] = {
      {{"  12x rest\r\n"}, "i", {"12x"}},
      {{"\t70000\r\n"}, "i", {"70000"}},
      {{std::string(40, '1') + "\r\n"}, "i", {std::string(32, '1')}},
      {{"1E39\r\n"}, "r", {"1E39"}},
      {{std::string(70, '0') + "7\r\n"}, "r", {std::string(64, '0')}},
      {{}, "i", {""}},
      {{"\r\n", "  \r\n"}, "r", {""}},
      {{"5 6\r\n", "2.5\r\n"}, "iri", {"5", "2.5", ""}},
  };
  for (const auto& c : cases) {
    FakeLineSource source(c.lines);
    NumberReader reader(source);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      int16_t error = 0;
      if (c.reads[i] == 'i') {
        reader.ReadInteger(error);
      } else {
        reader.ReadReal(error);
      }
      EXPECT_EQ(reader.LastText(), c.taken[i])
          << c.reads << " read " << i << " of " << testing::PrintToString(c.lines);
    }
  }
}

// ---- Against the exact model ----

// Random number texts of every form: signs, digit counts from none to beyond 40, points,
// decimal and hexadecimal exponents in and out of range, and a share of damaged texts.
std::string RandomRealText(std::mt19937_64& random) {
  const auto pick = [&](uint64_t n) { return random() % n; };
  const auto digits = [&](size_t count) {
    std::string s;
    const bool leadingZeros = pick(4) == 0;
    for (size_t i = 0; i < count; ++i) {
      s += static_cast<char>('0' + (leadingZeros && i < count / 2 ? 0 : pick(10)));
    }
    return s;
  };
  const auto count = [&]() -> size_t {
    switch (pick(4)) {
      case 0:
        return 0;
      case 1:
        return pick(4);
      case 2:
        return pick(12);
      default:
        return pick(45);
    }
  };
  // A sign, or none.
  const auto sign = [&]() -> const char* {
    const uint64_t which = pick(3);
    return which == 0 ? "-" : which == 1 ? "+" : "";
  };
  std::string text = sign();
  text += digits(count());
  if (pick(3) != 0) text += '.' + digits(count());
  if (pick(2) == 0) {
    text += pick(2) ? 'e' : 'E';
    text += sign();
    if (pick(3) == 0) {
      static const char* const hex[] = {"$",  "$1f",         "$3F",       "$40",
                                        "$0", "$FFFFFFC1",   "$ffffffff", "$100000000",
                                        "$a", "$00000000025"};
      text += hex[pick(std::size(hex))];
      if (pick(4) == 0) text += std::to_string(pick(10));
    } else {
      if (pick(5) == 0) text += std::string(pick(6), '0');
      text += std::to_string(pick(pick(8) == 0 ? 100 : 64));
    }
  }
  if (pick(8) == 0) {  // damage it
    static const char kChars[] = ",.eE+-$x 0aF";
    const size_t at = pick(text.size() + 1);
    if (pick(2) == 0 && !text.empty() && at < text.size()) {
      text.erase(at, 1);
    } else {
      text.insert(at, 1, kChars[pick(sizeof kChars - 1)]);
    }
  }
  return text;
}

TEST(ReadRealModel, MatchesExactModel) {
  std::mt19937_64 random(2024);
  int valid = 0, invalid = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string text = RandomRealText(random);
    const std::optional<Real> expected = ModelReadReal(text);
    const std::optional<Real> value = ParseReal(text);
    ASSERT_EQ(value.has_value(), expected.has_value()) << "[" << text << "]";
    if (expected) {
      ++valid;
      ASSERT_EQ(test::Hex(*value), test::Hex(*expected)) << "[" << text << "]";
    } else {
      ++invalid;
    }
    // Through the reader only the first 64 characters count, and a blank ends the text.
    if (text.find(' ') == std::string::npos && !text.empty()) {
      const std::optional<Real> taken = ModelReadReal(text.substr(0, 64));
      ASSERT_EQ(ReadRealLine(text), taken ? test::Hex(*taken) : "106") << "[" << text << "]";
    }
  }
  // The generator reaches both outcomes in good number.
  EXPECT_GT(valid, 10000);
  EXPECT_GT(invalid, 10000);
}

TEST(ReadIntegerModel, MatchesExactModel) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    switch (random() % 3) {
      case 0:
        text += '-';
        break;
      case 1:
        text += '+';
        break;
      default:
        break;
    }
    char body[40];
    const uint64_t n = random() >> (random() % 64);
    if (random() % 2) {
      std::snprintf(body, sizeof body, "$%0*llX", static_cast<int>(random() % 12),
                    static_cast<unsigned long long>(n));
    } else {
      std::snprintf(body, sizeof body, "%0*llu", static_cast<int>(random() % 12),
                    static_cast<unsigned long long>(n));
    }
    text += body;
    if (random() % 10 == 0) text.insert(random() % (text.size() + 1), 1, "x.$+ "[random() % 5]);
    const std::optional<int16_t> expected = ModelReadInteger(text);
    ASSERT_EQ(ParseInteger(text), expected) << "[" << text << "]";
  }
}

}  // namespace
}  // namespace hj
