// The explanations' texts for what no whole run reaches: every activity of the search, every
// operation, and a zero divisor.
#include "dialogue/explanation.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, "1,5", host),
            "<hjsearch: координата x2: >[1,5]< не читается как число или выходит за "
            "допустимые пределы>");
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

}  // namespace
}  // namespace hj
