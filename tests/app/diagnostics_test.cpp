// The explanations' texts for what no whole run reaches: every part of the search, every
// operation, a zero divisor, and typed texts holding control characters.
#include "app/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hj {
namespace {

class Explanations : public testing::Test {
 protected:
  void SetUp() override { setenv("LC_ALL", "C.UTF-8", 1); }
};

TEST_F(Explanations, OverflowNamesThePartTheOperationAndBothOperands) {
  const Real big = Real::FromParts(false, 250, uint64_t{3} << 38);  // 1.5 * 2^121
  const std::string bigText = "3.9876839873547476e+36";             // Python's repr of 1.5 * 2**121
  const struct {
    SearchPart part;
    RealOperation operation;
    Real a, b;
    std::string text;
  } cases[] = {
      {SearchPart::kEvaluation, RealOperation::kMultiply, big, big,
       "переполнение при вычислении функции: " + bigText + " * " + bigText},
      {SearchPart::kProbe, RealOperation::kAdd, big, RealFromInt(3),
       "переполнение в пробном шаге: " + bigText + " + 3"},
      {SearchPart::kProbe, RealOperation::kSubtract, -big, big,
       "переполнение в пробном шаге: -" + bigText + " - " + bigText},
      {SearchPart::kPatternMove, RealOperation::kSubtract, big, -big,
       "переполнение в поиске по образцу: " + bigText + " - (-" + bigText + ")"},
      {SearchPart::kStepReduction, RealOperation::kDivide, big, RealFromInt(-1) / RealFromInt(8),
       "переполнение при уменьшении длины шага: " + bigText + " / (-0.125)"},
      {SearchPart::kStepReduction, RealOperation::kDivide, RealFromInt(1), Real(),
       "деление на ноль при уменьшении длины шага: 1 / 0"},
      {SearchPart::kNone, RealOperation::kAdd, big, big,
       "переполнение: " + bigText + " + " + bigText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExplainOverflow(c.part, c.operation, c.a, c.b), "hjsearch: " + c.text);
  }
}

// A typed text is shown between the quotes in its bytes, with what could act on a terminal
// escaped: the editor keeps control characters out of a line, but not invalid bytes.
TEST_F(Explanations, TypedTextIsEscaped) {
  const struct {
    std::string typed, shown;
  } cases[] = {
      {"1,5", "1,5"},
      {"\x1b[2J7", "\\e[2J7"},
      {"\xff\xc2\x9b", "\\377\\302\\233"},
      {"в\\n", "в\\\\n"},
  };
  const std::string kNotANumber = " не читается как число или выходит за допустимые пределы";
  for (const auto& c : cases) {
    EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, c.typed),
              "hjsearch: координата x2: \"" + c.shown + "\"" + kNotANumber);
    EXPECT_EQ(ExplainCountOutOfRange(c.typed, 0), "hjsearch: число переменных: \"" + c.shown +
                                                      "\" прочитано как 0, а допустимо от 1 до 10");
  }
  EXPECT_EQ(ExplainBadInput(DialogueInput::kStep, 0, ""),
            "hjsearch: длина шага: ввод закончился, а число не введено");
}

}  // namespace
}  // namespace hj
