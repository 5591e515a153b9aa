#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

using reference::ExactValue;
using reference::ModelFormatReal;
using reference::ModelPowerOfTen;
using reference::ModelReadInteger;
using reference::ModelReadReal;
using reference::MustRound;
using test::FromHex;

// Lines handed out one by one; counts the calls so a test sees what was fetched.
class FakeLineSource final : public LineSource {
 public:
  explicit FakeLineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string& line) override {
    ++calls_;
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  int calls() const { return calls_; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  int calls_ = 0;
};

std::string Typed(const std::string& text) {
  return text + "\r\n";
}

// The Real nearest to num/den.
Real Nearest(long num, long den = 1) {
  return MustRound(mpq_class(num, den));
}

// One read, 'i' of an integer or 'r' of a real: the value's text (a Real's stored form).
std::string ReadValue(NumberReader& reader, char kind, int16_t& error) {
  return kind == 'i' ? std::to_string(reader.ReadInteger(error))
                     : test::Hex(reader.ReadReal(error));
}

// What a read of a line holding just `text` gives: the value's text, or "106".
std::string ReadLineAs(char kind, const std::string& text) {
  FakeLineSource source({Typed(text)});
  NumberReader reader(source);
  int16_t error = 0;
  const std::string value = ReadValue(reader, kind, error);
  return error != 0 ? std::to_string(error) : value;
}

std::string ReadRealLine(const std::string& text) {
  return ReadLineAs('r', text);
}

std::string ReadIntegerLine(const std::string& text) {
  return ReadLineAs('i', text);
}

// The lines of a vector file, without its heading, split at the tabs.
std::vector<std::vector<std::string>> VectorLines(const std::string& name) {
  std::ifstream file(std::string(HJ_TEST_DATA) + "/" + name);
  EXPECT_TRUE(file.is_open()) << name;
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

// ---- The shared vectors ----

// One file of vectors: its fields before the last give the text the program must make, the last
// field is that text.
struct VectorFile {
  const char* name;
  size_t fields;
  std::string (*compute)(const std::vector<std::string>& fields);
};

void PrintTo(const VectorFile& file, std::ostream* out) {
  *out << file.name;
}

class NumberTextVectors : public testing::TestWithParam<VectorFile> {};

TEST_P(NumberTextVectors, AgreeLineByLine) {
  const VectorFile& file = GetParam();
  const auto lines = VectorLines(file.name);
  ASSERT_GT(lines.size(), 1000u);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), file.fields) << "line " << i + 2;
    EXPECT_EQ(file.compute(lines[i]), lines[i].back()) << "line " << i + 2 << ": " << lines[i][0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, NumberTextVectors,
    testing::Values(
        VectorFile{"read-real.txt", 2, [](const auto& f) { return ReadRealLine(f[0]); }},
        VectorFile{"read-integer.txt", 2, [](const auto& f) { return ReadIntegerLine(f[0]); }},
        VectorFile{"format-real.txt", 4,
                   [](const auto& f) {
                     return FormatReal(FromHex(f[0]), std::stoi(f[1]), std::stoi(f[2]));
                   }}),
    [](const testing::TestParamInfo<VectorFile>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '.'; ++p) {
        if (*p != '-') name += *p;
      }
      return name;
    });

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

// ---- Powers of ten ----

TEST(PowerOfTen, TableEntriesAreNearestReals) {
  for (int k = 0; k <= 38; ++k) {
    EXPECT_EQ(test::Hex(PowerOfTen(k)), test::Hex(ModelPowerOfTen(k))) << k;
  }
  // Up to 10^16 the powers are exact (5^16 < 2^40).
  for (int k = 0; k <= 16; ++k) {
    EXPECT_EQ(ExactValue(PowerOfTen(k)), mpq_class(reference::TenTo(static_cast<unsigned>(k))))
        << k;
  }
  // Beyond, an entry 10^(4i) is the nearest Real, but a product by ten need not be.
  for (int k = 20; k <= 36; k += 4) {
    EXPECT_EQ(PowerOfTen(k), MustRound(mpq_class(reference::TenTo(static_cast<unsigned>(k)))));
  }
}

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

// ---- Writing integers ----

TEST(FormatInteger, Values) {
  const struct {
    int64_t value;
    int width;
    const char* text;
  } cases[] = {
      {55, 0, "55"},
      {-32768, 0, "-32768"},
      {0, 0, "0"},
      {32767, 0, "32767"},
      {10, 0, "10"},
      {7, 3, "  7"},
      {-7, 3, " -7"},
      {123, 2, "123"},
      {INT64_MIN, 0, "-9223372036854775808"},
      {INT64_MAX, 0, "9223372036854775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatInteger(c.value, c.width), c.text) << c.value;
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

// ---- Differential tests against the exact model ----

// Reals over the whole range, and the Reals next to every power of ten, where the estimate of
// the decimal exponent and the rounding of the powers matter most.
std::vector<Real> SampleReals() {
  std::vector<Real> values;
  std::mt19937_64 random(12345);
  const uint64_t fractionMask = (uint64_t{1} << 39) - 1;
  for (int i = 0; i < 30000; ++i) {
    const int exponent = static_cast<int>(random() % 255) + 1;
    values.push_back(
        reference::Encode(random() & 1, exponent, (random() & fractionMask) | (uint64_t{1} << 39)));
  }
  for (int k = -38; k <= 38; ++k) {
    const mpq_class power = k >= 0 ? mpq_class(reference::TenTo(static_cast<unsigned>(k)))
                                   : mpq_class(1, reference::TenTo(static_cast<unsigned>(-k)));
    const reference::RealFields f = reference::Decode(MustRound(power));
    for (int delta = -40; delta <= 40; ++delta) {
      uint64_t significand = f.significand + static_cast<uint64_t>(delta);
      int exponent = f.exponent;
      if (significand >= (uint64_t{1} << 40)) {
        significand >>= 1;
        ++exponent;
      } else if (significand < (uint64_t{1} << 39)) {
        significand <<= 1;
        --exponent;
      }
      if (exponent >= 1 && exponent <= 255) {
        values.push_back(reference::Encode(delta & 1, exponent, significand));
      }
    }
  }
  // Values that print at 3 decimals next to their rounding points: n/1000 + 1/2000 and around.
  for (long n = 0; n < 3000; ++n) {
    values.push_back(MustRound(mpq_class(2 * n + 1, 2000)));
    values.push_back(MustRound(mpq_class(2 * n * 1000 + 1, 2000)));
  }
  return values;
}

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
