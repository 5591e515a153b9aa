#include "dialogue/explanation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogue/dialogue.h"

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

// The activity of the search as words that follow "переполнение", with a blank in front.
std::string_view ActivityWords(SearchActivity activity) {
  switch (activity) {
    case SearchActivity::kNone:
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
  return host.LocaleText(std::string(kProgram).append(before)) + host.Quoted(typed) +
         host.LocaleText(after);
}

}  // namespace

std::string ShortestText(double value) {
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // The fewest significant digits that read back as the value. printf rounds exactly, so the
  // text of p digits is the nearest of p digits. Below a power of two the doubles lie closer, and
  // there the nearest may miss while its neighbour on the other side reads back.
  char scientific[48];
  auto readsBack = [&](int precision, int64_t digits, int exponent) {
    const std::string text = std::to_string(digits);
    if (static_cast<int>(text.size()) != precision + 1) return false;  // a carry: not p digits
    std::string candidate = value < 0 ? "-" : "";
    candidate += text.substr(0, 1);
    if (precision > 0) candidate += "." + text.substr(1);
    std::snprintf(scientific, sizeof scientific, "%se%c%02d", candidate.c_str(),
                  exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return std::strtod(scientific, nullptr) == value;
  };
  for (int precision = 0; precision <= 17; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    if (std::strtod(scientific, nullptr) == value) break;
    int64_t digits = 0;
    for (const char* c = scientific; *c != 'e'; ++c) {
      if (*c >= '0' && *c <= '9') digits = digits * 10 + (*c - '0');
    }
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    if (readsBack(precision, digits - 1, exponent) || readsBack(precision, digits + 1, exponent)) {
      break;
    }
  }
  // "-d.ddde+XX": the sign, the digits and the decimal exponent.
  const std::string text(scientific);
  const bool negative = text[0] == '-';
  const size_t e = text.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());
  std::string fixed = negative ? "-" : "";
  if (exponent >= count - 1) {
    // An integer: its exact digits, which are as many as the shortest digits and zeros.
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", value);
    fixed = whole;
  } else if (exponent >= 0) {
    fixed += digits.substr(0, static_cast<size_t>(exponent) + 1) + '.' +
             digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return fixed.size() <= text.size() ? fixed : text;
}

std::string ExplainBadInput(DialogueInput input, int coordinate, std::string_view text,
                            DialogueHost& host) {
  const std::string name = InputName(input, coordinate);
  if (text.empty()) {
    std::string ended(kProgram);
    ended.append(name).append(": ввод закончился, а число не введено");
    return host.LocaleText(ended);
  }
  // A comma where the number's decimal point belongs, as many locales write it ("1,5").
  std::string after = " не читается как число или выходит за допустимые пределы";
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
  const bool zeroDivisor = operation == RealOperation::kDivide && b.IsZero();
  std::string text(kProgram);
  text += zeroDivisor ? "деление на ноль" : "переполнение";
  text += ActivityWords(activity);
  text += ": ";
  text += ShortestText(RealToDouble(a));
  // In the order of RealOperation.
  constexpr std::string_view kSigns[] = {" + ", " - ", " * ", " / "};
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
