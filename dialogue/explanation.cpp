/*
 * Builds the sentences that explain a failed run, each opening with the program's name. The fixed
 * wording is UTF-8 and passes through the host's LocaleText, while a typed text goes through its
 * Quoted instead, so the two bad-input explanations join separately converted parts. The overflow
 * explanation holds no typed text and is converted whole, at the end.
 */
#include "dialogue/explanation.h"

#include <string>

#include "dialogue/dialogue.h"
#include "numtext/decimal_digits.h"

namespace hj {
namespace {

constexpr std::string_view kProgram = "hjsearch: ";

std::string InputName(DialogueInput input, int coordinate) {
  switch (input) {
    case DialogueInput::kCount:
      return "число переменных";
    case DialogueInput::kCoordinate:
      return "координата x" + std::to_string(coordinate);
    case DialogueInput::kStep:
      // Leaves the switch for the return below it, which also gives every path a result.
      break;
  }
  return "длина шага";
}

// The activity of the search as words that follow "переполнение", with a blank in front.
std::string_view ActivityWords(SearchActivity activity) {
  switch (activity) {
    case SearchActivity::kNone:
      // No activity adds no words: the message goes straight from "переполнение" to the colon.
      break;
    case SearchActivity::kEvaluation:
      return " при вычислении функции";
    case SearchActivity::kProbe:
      return " в пробном шаге";
    case SearchActivity::kPatternMove:
      return " в поиске по образцу";
    case SearchActivity::kStepReduction:
      return " при уменьшении длины шага";
  }
  return {};
}

// "name: "text"..." with the typed text, quoted by the host, between converted parts.
std::string WithTypedText(std::string_view before, std::string_view typed, std::string_view after,
                          DialogueHost& host) {
  // The typed text is already in the typed character set, so it must stay out of LocaleText, which
  // expects UTF-8.
  return host.LocaleText(std::string(kProgram).append(before)) + host.Quoted(typed) +
         host.LocaleText(after);
}

}  // namespace

std::string ExplainBadInput(DialogueInput input, int coordinate, std::string_view text,
                            DialogueHost& host) {
  const std::string name = InputName(input, coordinate);
  // Nothing was taken, so there is nothing to quote.
  if (text.empty()) {
    std::string ended(kProgram);
    ended.append(name).append(": ввод закончился, а число не введено");
    return host.LocaleText(ended);
  }
  // A comma where the number's decimal point belongs, as many locales write it ("1,5").
  std::string after = " не читается как число или выходит за допустимые пределы";
  // A comma anywhere brings the hint, so "1,2,3" gets it as well as "1,5".
  if (text.find(',') != std::string_view::npos)
    after += "; дробную часть отделяет точка, а не запятая";
  return WithTypedText(name + ": ", text, after, host);
}

std::string ExplainCountOutOfRange(std::string_view text, int value, DialogueHost& host) {
  return WithTypedText("число переменных: ", text,
                       " прочитано как " + std::to_string(value) + ", а допустимо от 1 до " +
                           std::to_string(kMaxVariables),
                       host);
}

std::string ExplainOverflow(SearchActivity activity, RealOperation operation, Real a, Real b,
                            DialogueHost& host) {
  // Only a division looks at the divisor: 5 * 0 would still be worded as an overflow.
  const bool zeroDivisor = operation == RealOperation::kDivide && b.IsZero();
  std::string text(kProgram);
  text += zeroDivisor ? "деление на ноль" : "переполнение";
  text += ActivityWords(activity);
  text += ": ";
  text += ShortestText(RealToDouble(a));
  // In the order of RealOperation.
  constexpr std::string_view kSigns[] = {" + ", " - ", " * ", " / "};
  // The operation's value is the index, so a new RealOperation needs its sign at the same place in
  // kSigns.
  text += kSigns[static_cast<size_t>(operation)];
  // A negative right operand in parentheses, so that "1 - -2" reads "1 - (-2)".
  if (b.Negative()) {
    text += '(';
    text += ShortestText(RealToDouble(b));
    text += ')';
  } else {
    text += ShortestText(RealToDouble(b));
  }
  return host.LocaleText(text);
}

}  // namespace hj
