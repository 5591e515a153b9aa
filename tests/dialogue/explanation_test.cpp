// The explanations' texts for what no whole run reaches: every activity of the search, every
// operation, and a zero divisor; and the shortest text of a number, against std::to_chars.
#include "dialogue/explanation.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dialogue/dialogue.h"

namespace hj {
namespace {

// The host of UTF-8 texts; a host with another character set converts only the fixed parts.
class Utf8Host final : public DialogueHost {
 public:
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string) override { std::abort(); }
};

class MarkingHost final : public DialogueHost {
 public:
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string) override { std::abort(); }
  std::string LocaleText(std::string_view utf8) override { return "<" + std::string(utf8) + ">"; }
  std::string Quoted(std::string_view typed) override { return "[" + std::string(typed) + "]"; }
};

TEST(Explanations, OverflowNamesThePartTheOperationAndBothOperands) {
  const Real big = Real::FromParts(false, 250, uint64_t{3} << 38);  // 1.5 * 2^121
  const std::string bigText = "3.9876839873547476e+36";             // Python's repr of 1.5 * 2**121
  const struct {
    SearchActivity activity;
    RealOperation operation;
    Real a, b;
    std::string text;
  } cases[] = {
      {SearchActivity::kEvaluation, RealOperation::kMultiply, big, big,
       "переполнение при вычислении функции: " + bigText + " * " + bigText},
      {SearchActivity::kProbe, RealOperation::kAdd, big, RealFromInt(3),
       "переполнение в пробном шаге: " + bigText + " + 3"},
      {SearchActivity::kProbe, RealOperation::kSubtract, -big, big,
       "переполнение в пробном шаге: -" + bigText + " - " + bigText},
      {SearchActivity::kPatternMove, RealOperation::kSubtract, big, -big,
       "переполнение в поиске по образцу: " + bigText + " - (-" + bigText + ")"},
      {SearchActivity::kStepReduction, RealOperation::kDivide, big,
       RealFromInt(-1) / RealFromInt(8),
       "переполнение при уменьшении длины шага: " + bigText + " / (-0.125)"},
      {SearchActivity::kStepReduction, RealOperation::kDivide, RealFromInt(1), Real(),
       "деление на ноль при уменьшении длины шага: 1 / 0"},
      {SearchActivity::kNone, RealOperation::kAdd, big, big,
       "переполнение: " + bigText + " + " + bigText},
  };
  for (const auto& c : cases) {
    Utf8Host host;
    EXPECT_EQ(ExplainOverflow(c.activity, c.operation, c.a, c.b, host), "hjsearch: " + c.text);
  }
}

TEST(Explanations, TypedTextIsQuotedByTheHostBetweenConvertedParts) {
  MarkingHost host;
  EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, "1.5x", host),
            "<hjsearch: координата x2: >[1.5x]< не читается как число или выходит за "
            "допустимые пределы>");
  // A comma anywhere in the text: the decimal mark is a point.
  for (const char* text : {"1,5", ",5", "1E3,"}) {
    EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, text, host),
              "<hjsearch: координата x2: >[" + std::string(text) +
                  "]< не читается как число или выходит за допустимые пределы; дробную часть "
                  "отделяет точка, а не запятая>");
  }
  EXPECT_EQ(ExplainBadInput(DialogueInput::kStep, 0, "", host),
            "<hjsearch: длина шага: ввод закончился, а число не введено>");
  EXPECT_EQ(ExplainCountOutOfRange("$b", 11, host),
            "<hjsearch: число переменных: >[$b]< прочитано как 11, а допустимо от 1 до 10>");
}

// The default host, the page's, quotes a typed text as it is: its lines hold no control
// character, since a character below 32 in a line is read as a blank.
TEST(Explanations, DefaultHostQuotesTheTypedTextAsItIs) {
  Utf8Host host;
  EXPECT_EQ(ExplainCountOutOfRange("0", 0, host),
            "hjsearch: число переменных: \"0\" прочитано как 0, а допустимо от 1 до 10");
}

std::string ToChars(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Every Real is a double of 40 significant bits; the texts agree with std::to_chars over the
// whole range of exponents, at the edges where fixed and exponent forms are as long, and for
// doubles of all 53 bits.
TEST(ShortestText, AgreesWithToChars) {
  std::vector<double> values = {1,      -1,     0.5,  1e-3,   1e-4,   1e4,   1e5,    1234e-7,
                                1234e5, 1.5e16, 1e16, 1e17,   1e21,   1e22,  1e-5,   1e-6,
                                1e-7,   0.1,    0.3,  1.7e38, 5e-324, 1e300, 123456, 1e15};
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 50000; ++i) {
    const uint64_t bits = random();
    const double significand = 1 + static_cast<double>(bits >> 24) / (uint64_t{1} << 40);
    const int exponent = static_cast<int>(bits % 255) - 128;
    values.push_back(std::ldexp(significand, exponent) * ((bits >> 8) % 2 ? -1 : 1));
    values.push_back(std::ldexp(1.0, exponent));
    double any;
    const uint64_t anyBits =
        (random() & ~(uint64_t{0x7ff} << 52)) | (uint64_t{(random() % 2046) + 1} << 52);
    std::memcpy(&any, &anyBits, sizeof any);
    values.push_back(any);
  }
  for (double value : values) {
    ASSERT_EQ(ShortestText(value), ToChars(value)) << value;
  }
}

}  // namespace
}  // namespace hj
