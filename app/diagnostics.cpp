#include "app/diagnostics.h"

#include <charconv>

#include "console/console.h"
#include "optim/search_events.h"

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

// The shortest decimal text that reads back as the same double; every Real is exactly one.
std::string Shortest(Real value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, RealToDouble(value));
  return std::string(text, result.ptr);
}

// "name: "text"..." with the typed text between converted parts.
std::string WithTypedText(std::string_view before, std::string_view typed, std::string_view after) {
  return console::ToLocaleText(std::string(kProgram) + std::string(before) + "\"") +
         std::string(typed) + console::ToLocaleText("\"" + std::string(after));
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

std::string ExplainOverflow(std::string_view where, RealOperation operation, Real a, Real b) {
  const bool zeroDivisor = operation == RealOperation::kDivide && b.IsZero();
  std::string text(kProgram);
  text += zeroDivisor ? "деление на ноль" : "переполнение";
  if (!where.empty()) {
    text += ' ';
    text += where;
  }
  text += ": " + Shortest(a);
  switch (operation) {
    case RealOperation::kAdd:
      text += " + ";
      break;
    case RealOperation::kSubtract:
      text += " - ";
      break;
    case RealOperation::kMultiply:
      text += " * ";
      break;
    case RealOperation::kDivide:
      text += " / ";
      break;
  }
  // A negative right operand in parentheses, so that "1 - -2" reads "1 - (-2)".
  text += b.Negative() ? "(" + Shortest(b) + ")" : Shortest(b);
  return console::ToLocaleText(text);
}

}  // namespace hj
