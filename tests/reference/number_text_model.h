// A slow, exact model of reading and writing number texts, built on the exact Real model.
//
// The texts are split at their sign, exponent letter and point; integers are worked out in GMP
// integers, every Real operation is the exact result rounded by the Real model, and the digit
// string of a written Real is rounded as text. Nothing is shared with the production conversions.
//   - ModelReadInteger / ModelReadReal: the value of a whole number text, or nullopt when it is
//     malformed or out of range;
//   - ModelPowerOfTen: 10^k as the conversions form it;
//   - ModelFormatReal: the text written for a Real;
//   - CorrectlyRounded: the Real's exact value rounded half away from zero to 11 significant
//     digits and `decimals` decimals, for comparison.
// Header-only; link with gmpxx and gmp.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "real/real.h"
#include "tests/reference/exact_real.h"

namespace hj::reference {

inline mpz_class TenTo(unsigned long n) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, n);
  return z;
}

inline Real MustRound(const mpq_class& q) {
  return *RoundToReal(q);
}

// The ten table entries are the Reals nearest to 10^(4i); the others are products by ten.
inline Real ModelPowerOfTen(int k) {
  Real power = MustRound(mpq_class(TenTo(static_cast<unsigned long>(k / 4 * 4))));
  const Real ten = MustRound(10);
  for (int i = 0; i < k % 4; ++i) power = *ExactProduct(power, ten);
  return power;
}

// The value of an integer text (sign, then decimal digits or "$" and hexadecimal digits) as an
// exact integer, before the 16-bit wrap; nullopt when malformed or out of the 32-bit rules.
inline std::optional<mpz_class> ModelIntegerValue(const std::string& text) {
  const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
  const bool negative = signed_ && text[0] == '-';
  const std::string body = text.substr(signed_ ? 1 : 0);
  const bool hex = !body.empty() && body[0] == '$';
  const std::string number = body.substr(hex ? 1 : 0);
  const char* const allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (number.empty() || number.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
  mpz_class value;
  if (!hex) {
    value = mpz_class(number, 10);
    if (negative) value = -value;
    if (value < -mpz_class(Pow2(31)) || value >= Pow2(31)) return std::nullopt;
  } else {
    value = mpz_class(number, 16);
    if (value >= Pow2(32)) return std::nullopt;
    if (value >= Pow2(31)) value -= Pow2(32);  // two's complement
    if (negative) value = -value;
  }
  return value;
}

inline std::optional<int16_t> ModelReadInteger(std::string_view text) {
  const std::optional<mpz_class> value = ModelIntegerValue(std::string(text));
  if (!value) return std::nullopt;
  mpz_class low;
  mpz_fdiv_r_2exp(low.get_mpz_t(), value->get_mpz_t(), 16);  // 0 to 65535
  long v = low.get_si();
  if (v >= 32768) v -= 65536;
  return static_cast<int16_t>(v);
}

inline std::optional<Real> ModelReadReal(std::string_view text) {
  std::string rest(text);
  const bool negative = !rest.empty() && rest[0] == '-';
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.erase(0, 1);
  long exponent = 0;
  const size_t e = rest.find_first_of("Ee");
  if (e != std::string::npos) {
    const std::optional<mpz_class> written = ModelIntegerValue(rest.substr(e + 1));
    if (!written || *written < -63 || *written > 63) return std::nullopt;
    exponent = written->get_si();
    rest.erase(e);
  }
  const size_t point = rest.find('.');
  const std::string whole = rest.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : rest.substr(point + 1);
  if (whole.find_first_not_of("0123456789") != std::string::npos ||
      fraction.find_first_not_of("0123456789") != std::string::npos ||
      (whole.empty() && point == std::string::npos)) {
    return std::nullopt;
  }
  const std::string digits = whole + fraction;
  const long fractionDigits = static_cast<long>(fraction.size());
  // M := M * 10 + digit, each step a Real operation.
  const Real ten = MustRound(10);
  Real mantissa = MustRound(0);
  for (const char c : digits) {
    const std::optional<Real> times = ExactProduct(mantissa, ten);
    if (!times) return std::nullopt;
    const std::optional<Real> plus = TruncatingSum(*times, MustRound(c - '0'));
    if (!plus) return std::nullopt;
    mantissa = *plus;
  }
  long shift = exponent - fractionDigits;
  if (shift < -36) {
    mantissa = *ExactQuotient(mantissa, ModelPowerOfTen(36));
    shift += 36;
  }
  if (shift > 38 || shift < -38) return std::nullopt;
  const std::optional<Real> value =
      shift >= 0 ? ExactProduct(mantissa, ModelPowerOfTen(static_cast<int>(shift)))
                 : ExactQuotient(mantissa, ModelPowerOfTen(static_cast<int>(-shift)));
  if (!value) return std::nullopt;
  if (negative && ExactValue(*value) != 0) return Negated(*value);
  return value;
}

inline std::string Padded(std::string text, int width) {
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

inline int ClampDecimals(int decimals) {
  return decimals < 0 ? 0 : decimals > 11 ? 11 : decimals;
}

// The scaled value q of a nonzero magnitude and its decimal exponent, as the writer forms them.
struct Scaled {
  mpq_class q;
  long exponent;
};

inline Scaled ModelScale(Real value) {
  const RealFields f = Decode(value);
  const Real magnitude = Encode(false, f.exponent, f.significand);
  const long n = (f.exponent - 128) * 77 + 5;
  long e = n >= 0 ? n / 256 : -((-n + 255) / 256);  // floor
  if (e == -39) e = -38;
  Real q = e > 0 ? *ExactQuotient(magnitude, ModelPowerOfTen(static_cast<int>(e)))
                 : *ExactProduct(magnitude, ModelPowerOfTen(static_cast<int>(-e)));
  if (ExactValue(q) < 1) {
    q = *ExactProduct(q, MustRound(10));
    --e;
  }
  return {ExactValue(q), e};
}

inline std::string ModelFormatReal(Real value, int width, int decimals) {
  const int d = ClampDecimals(decimals);
  std::string digits(12, '0');
  long e = 0;
  if (ExactValue(value) != 0) {
    const Scaled scaled = ModelScale(value);
    e = scaled.exponent;
    const mpz_class twelve = mpz_class(scaled.q * TenTo(11));  // truncates
    digits = twelve.get_str();
  }
  const long keep = d + e + 1;
  if (keep < 0) {
    digits.assign(12, '0');
  } else {
    const size_t p = static_cast<size_t>(keep > 11 ? 11 : keep);
    bool carriedOut = false;
    if (digits[p] >= '5') {
      size_t i = p;
      for (;;) {
        if (i == 0) {
          carriedOut = true;
          break;
        }
        --i;
        if (digits[i] == '9') {
          digits[i] = '0';
        } else {
          ++digits[i];
          break;
        }
      }
    }
    for (size_t i = p; i < digits.size(); ++i) digits[i] = '0';
    if (carriedOut) {
      digits.assign(12, '0');
      digits[0] = '1';
      ++e;
    }
  }
  const auto digitAt = [&](long i) {
    return i >= 0 && i < 12 ? digits[static_cast<size_t>(i)] : '0';
  };
  std::string text = ExactValue(value) < 0 ? "-" : "";
  if (e < 0) {
    text += '0';
  } else {
    for (long i = 0; i <= e; ++i) text += digitAt(i);
  }
  if (d > 0) {
    text += '.';
    for (long i = e + 1; i <= e + d; ++i) text += digitAt(i);
  }
  return Padded(text, width);
}

// floor(log10(a)) for a > 0.
inline long DecimalExponent(const mpq_class& a) {
  long e = 0;
  while (a >= mpq_class(TenTo(static_cast<unsigned long>(e + 1)))) ++e;
  while (a < (e >= 0 ? mpq_class(TenTo(static_cast<unsigned long>(e)))
                     : mpq_class(1, TenTo(static_cast<unsigned long>(-e))))) {
    --e;
  }
  return e;
}

// The correctly rounded text: the exact value rounded half away from zero to the place of the
// last decimal, or to 11 significant digits when that place lies further right. `midpointDistance`
// receives how far the exact value lies from the nearest rounding midpoint, relative to it.
inline std::string CorrectlyRounded(Real value, int decimals, double* midpointDistance) {
  const int d = ClampDecimals(decimals);
  const mpq_class exact = ExactValue(value);
  const mpq_class a = abs(exact);
  mpz_class units = 0;  // the value in units of 10^-d
  *midpointDistance = 1;
  if (a != 0) {
    const long e = DecimalExponent(a);
    const long kept = std::min<long>(d + e + 1, 11);
    const long place = e + 1 - kept;  // the rounding unit is 10^place, place >= -d
    const mpq_class unit = place >= 0 ? mpq_class(TenTo(static_cast<unsigned long>(place)))
                                      : mpq_class(1, TenTo(static_cast<unsigned long>(-place)));
    const mpq_class ratio = a / unit;
    const mpz_class rounded = mpz_class(ratio + mpq_class(1, 2));  // floor
    const mpz_class below = mpz_class(ratio);
    const mpq_class midpoint = mpq_class(below) + mpq_class(1, 2);
    *midpointDistance = mpq_class(abs(ratio - midpoint) / midpoint).get_d();
    units = rounded * TenTo(static_cast<unsigned long>(place + d));
  }
  std::string digits = units.get_str();
  if (digits.size() < static_cast<size_t>(d) + 1) {
    digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
  }
  std::string text = exact < 0 ? "-" : "";
  text += digits.substr(0, digits.size() - static_cast<size_t>(d));
  if (d > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(d));
  return text;
}

}  // namespace hj::reference
