#include "numtext/reading_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hj {
namespace {

constexpr int kDigits = 4;

// Drops the zeros at the end of a fraction, and the point when nothing is left after it.
void TrimFraction(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string ReadingForm(double value) {
  return ReadingForm(value, kDigits);
}

std::string ReadingForm(double value, int digits) {
  const size_t keptDigits = static_cast<size_t>(digits < 1 ? 1 : digits > 17 ? 17 : digits);
  if (value == 0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The exact decimal digits, far enough for the last kept digit's rounding: a double just below a
  // half differs from it long before the sixtieth digit.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.60e", std::fabs(value));
  const char* e = std::strchr(buffer, 'e');
  int exponent = std::atoi(e + 1);
  std::string all;
  for (const char* c = buffer; c != e; ++c) {
    if (*c != '.') all += *c;
  }
  std::string kept = all.substr(0, keptDigits);
  if (all[keptDigits] >= '5') {
    int i = static_cast<int>(keptDigits) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent;
    } else {
      ++kept[i];
    }
  }
  std::string text = value < 0 ? "-" : "";
  if (exponent < -3 || exponent >= 6) {
    std::string mantissa = kept.substr(0, 1) + "." + kept.substr(1);
    TrimFraction(mantissa);
    return text + mantissa + "E" + std::to_string(exponent);
  }
  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + kept;
  } else if (exponent + 1 >= static_cast<int>(keptDigits)) {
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
