/*
 * Turns a double or a Real into short text by taking its rounded digits and decimal exponent and
 * laying them out with an E or as plain decimals. The overloads all end in the one that takes a
 * digit count, so a change of layout there reaches each of them.
 */
#include "numtext/reading_form.h"

#include <cmath>
#include <string>

#include "numtext/decimal_digits.h"

namespace hj {
namespace {

constexpr int kDigits = 4;

// Drops the zeros at the end of a fraction, and the point when nothing is left after it.
void TrimFraction(std::string& text) {
  // Without a point the zeros at the end are part of the number: 1200 would become 12.
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string ReadingForm(double value) {
  return ReadingForm(value, kDigits);
}

std::string ReadingForm(double value, int digits) {
  // Negative zero also equals 0, so it gives no minus sign.
  if (value == 0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const DecimalDigits rounded = RoundedDigits(value, digits, DigitRounding::kHalfUp);
  const std::string kept(rounded.digits, static_cast<size_t>(rounded.count));
  const size_t keptDigits = kept.size();
  const int exponent = rounded.exponent;
  std::string text = value < 0 ? "-" : "";
  if (exponent < -3 || exponent >= 6) {
    std::string mantissa = kept.substr(0, 1) + "." + kept.substr(1);
    TrimFraction(mantissa);
    return text + mantissa + "E" + std::to_string(exponent);
  }
  std::string fixed;
  if (exponent < 0) {
    // Exponent -3 with digits 15 puts two zeros after the point: 0.0015.
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + kept;
  } else if (exponent + 1 >= static_cast<int>(keptDigits)) {
    // Exponent 5 with digits 1234 gets two zeros: 123400. The branch condition keeps the
    // subtraction from wrapping below zero.
    fixed = kept + std::string(static_cast<size_t>(exponent + 1) - keptDigits, '0');
  } else {
    fixed = kept.substr(0, static_cast<size_t>(exponent + 1)) + "." +
            kept.substr(static_cast<size_t>(exponent + 1));
  }
  TrimFraction(fixed);
  return text + fixed;
}

std::string ReadingForm(Real value) {
  return ReadingForm(RealToDouble(value));
}

}  // namespace hj
