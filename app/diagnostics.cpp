#include "app/diagnostics.h"

#include <charconv>

#include "console/console.h"
#include "console/quoting.h"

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
      break;
  }
  return "длина шага";
}

// The part of the search as words that follow "переполнение", with a blank in front.
std::string_view PartName(SearchPart part) {
  switch (part) {
    case SearchPart::kNone:
      break;
    case SearchPart::kEvaluation:
      return " при вычислении функции";
    case SearchPart::kProbe:
      return " в пробном шаге";
    case SearchPart::kPatternMove:
      return " в поиске по образцу";
    case SearchPart::kStepReduction:
      return " при уменьшении длины шага";
  }
  return {};
}

// The shortest decimal text that reads back as the same double; every Real is exactly one.
std::string Shortest(Real value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, RealToDouble(value));
  return std::string(text, result.ptr);
}

// "name: "text"..." with the typed text, escaped, between converted parts.
std::string WithTypedText(std::string_view before, std::string_view typed, std::string_view after) {
  return console::ToLocaleText(std::string(kProgram).append(before)) +
         console::QuoteForLocale(typed) + console::ToLocaleText(after);
}

}  // namespace

std::string ExplainBadInput(DialogueInput input, int coordinate, std::string_view text) {
  const std::string name = InputName(input, coordinate);
  if (text.empty()) {
    return console::ToLocaleText(std::string(kProgram) + name +
                                 ": ввод закончился, а число не введено");
  }
  return WithTypedText(name + ": ", text,
                       " не читается как число или выходит за допустимые пределы");
}

std::string ExplainCountOutOfRange(std::string_view text, int value) {
  return WithTypedText("число переменных: ", text,
                       " прочитано как " + std::to_string(value) + ", а допустимо от 1 до " +
                           std::to_string(kMaxVariables));
}

std::string ExplainOverflow(SearchPart part, RealOperation operation, Real a, Real b) {
  const bool zeroDivisor = operation == RealOperation::kDivide && b.IsZero();
  std::string text(kProgram);
  text += zeroDivisor ? "деление на ноль" : "переполнение";
  text += PartName(part);
  text += ": ";
  text += Shortest(a);
  // In the order of RealOperation.
  constexpr std::string_view kSigns[] = {" + ", " - ", " * ", " / "};
  text += kSigns[static_cast<size_t>(operation)];
  // A negative right operand in parentheses, so that "1 - -2" reads "1 - (-2)".
  if (b.Negative()) {
    text += '(';
    text += Shortest(b);
    text += ')';
  } else {
    text += Shortest(b);
  }
  return console::ToLocaleText(text);
}

}  // namespace hj
