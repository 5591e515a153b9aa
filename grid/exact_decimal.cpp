/*
 * Does whole-number arithmetic on base 10^9 limbs and uses it to place points evenly between two
 * decimals with no rounding until the last step. DecimalOfText turns a text into such limbs with a
 * sign and a power of ten. EvenPoints brings both ends to one exponent and keeps start, difference
 * and divisor; Numerator combines them for an index, and Text divides and rounds the result. The
 * helpers rely on operands without a zero limb at the top, since Compare goes by length first.
 */
#include "grid/exact_decimal.h"

#include <algorithm>

namespace hj::grid {
namespace {

using Limbs = std::vector<uint32_t>;
constexpr uint32_t kBase = 1000000000;

void Trim(Limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// a = a * m + add, m and add below kBase.
void MultiplyAdd(Limbs& a, uint32_t m, uint32_t add) {
  // A product of two values below 10^9 plus a carry below 10^9 stays under 10^18, so 64 bits hold
  // it and one extra limb takes the last carry.
  uint64_t carry = add;
  for (uint32_t& limb : a) {
    const uint64_t t = uint64_t{limb} * m + carry;
    limb = static_cast<uint32_t>(t % kBase);
    carry = t / kBase;
  }
  if (carry != 0) a.push_back(static_cast<uint32_t>(carry));
  Trim(a);
}

void MultiplyByPowerOfTen(Limbs& a, int k) {
  if (a.empty()) return;
  // Nine zeros are one zero limb at the low end: k = 14 inserts one limb and multiplies by 10^5. k
  // must not be negative.
  a.insert(a.begin(), static_cast<size_t>(k / 9), 0);
  uint32_t m = 1;
  for (int i = 0; i < k % 9; ++i) m *= 10;
  if (m != 1) MultiplyAdd(a, m, 0);
}

int Compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Limbs Add(const Limbs& a, const Limbs& b) {
  Limbs sum(std::max(a.size(), b.size()) + 1, 0);
  uint32_t carry = 0;
  for (size_t i = 0; i < sum.size(); ++i) {
    // At most 999999999 + 999999999 + 1 = 1999999999, which fits 32 bits.
    const uint32_t t = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0) + carry;
    sum[i] = t % kBase;
    carry = t / kBase;
  }
  Trim(sum);
  return sum;
}

// a * m for m up to 10^18 (two limbs' worth).
Limbs Times(const Limbs& a, uint64_t m) {
  // Splits m into its two limbs: m = 2000000003 gives a * 3 plus a * 2 moved up one limb.
  Limbs low = a;
  MultiplyAdd(low, static_cast<uint32_t>(m % kBase), 0);
  if (m < kBase) return low;
  Limbs high = a;
  MultiplyAdd(high, static_cast<uint32_t>(m / kBase), 0);
  MultiplyByPowerOfTen(high, 9);
  return Add(low, high);
}

// a - b for a >= b.
Limbs Subtract(const Limbs& a, const Limbs& b) {
  Limbs difference = a;
  int64_t borrow = 0;
  for (size_t i = 0; i < difference.size(); ++i) {
    int64_t t = int64_t{difference[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += kBase;
    difference[i] = static_cast<uint32_t>(t);
  }
  Trim(difference);
  return difference;
}

// a / d, truncated, for d from 1 to kBase - 1.
Limbs Divide(const Limbs& a, uint32_t d) {
  Limbs quotient(a.size(), 0);
  uint64_t remainder = 0;
  for (size_t i = a.size(); i-- > 0;) {
    // The remainder is below d, so t is below d * 10^9: it fits 64 bits and its quotient fits one
    // limb.
    const uint64_t t = remainder * kBase + a[i];
    quotient[i] = static_cast<uint32_t>(t / d);
    remainder = t % d;
  }
  Trim(quotient);
  return quotient;
}

std::string DigitsOf(const Limbs& a) {
  if (a.empty()) return "0";
  std::string text = std::to_string(a.back());
  for (size_t i = a.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(a[i]);
    // Lower limbs keep their leading zeros: limbs {5, 1} read 1000000005.
    text.append(9 - limb.size(), '0');
    text += limb;
  }
  return text;
}

size_t DigitCount(const Limbs& a) {
  return a.empty() ? 0 : DigitsOf({a.back()}).size() + 9 * (a.size() - 1);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Decimal> DecimalOfText(std::string_view text) {
  Decimal d;
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) d.negative = text[at++] == '-';
  bool digits = false, point = false;
  int fraction = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      MultiplyAdd(d.magnitude, 10, static_cast<uint32_t>(c - '0'));
      digits = true;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits && !point) return std::nullopt;
  int64_t exponent = 0;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return std::nullopt;
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const bool hex = at < text.size() && text[at] == '$';
    if (hex) ++at;
    if (at == text.size()) return std::nullopt;
    for (; at < text.size(); ++at) {
      const int digit = hex ? HexDigit(text[at]) : (IsDigit(text[at]) ? text[at] - '0' : -1);
      if (digit < 0) return std::nullopt;
      exponent = exponent * (hex ? 16 : 10) + digit;
      // Stopping here keeps a long exponent from overflowing, and the cast to int below in range.
      if (exponent > 1000000) return std::nullopt;
    }
    if (negative) exponent = -exponent;
  }
  // 1.25e-1 has magnitude 125 and two fraction digits, so its exponent is -1 - 2 = -3.
  d.exponent = static_cast<int>(exponent) - fraction;
  if (d.magnitude.empty()) d.negative = false;
  return d;
}

// In units of the smaller exponent both ends are whole numbers: 0.5 and 2 become 5 and 20 with
// exponent_ -1. count - 1 must stay below 10^9, the limit of the limb multiplication and division.
EvenPoints::EvenPoints(const Decimal& lo, const Decimal& hi, int64_t count)
    : divisor_(count > 1 ? static_cast<uint32_t>(count - 1) : 1),
      exponent_(std::min(lo.exponent, hi.exponent)) {
  Signed b;
  a_.negative = lo.negative;
  a_.magnitude = lo.magnitude;
  MultiplyByPowerOfTen(a_.magnitude, lo.exponent - exponent_);
  b.negative = hi.negative;
  b.magnitude = hi.magnitude;
  MultiplyByPowerOfTen(b.magnitude, hi.exponent - exponent_);
  equal_ = Compare(a_.magnitude, b.magnitude) == 0 &&
           (a_.negative == b.negative || a_.magnitude.empty());
  // hi - lo
  if (a_.negative != b.negative) {
    difference_.negative = b.negative;
    difference_.magnitude = Add(b.magnitude, a_.magnitude);
  } else if (Compare(b.magnitude, a_.magnitude) >= 0) {
    difference_.negative = b.negative;
    difference_.magnitude = Subtract(b.magnitude, a_.magnitude);
  } else {
    // hi lies nearer zero than lo on the same side, so the move goes against their sign: 5 to 3 is
    // -2, -5 to -3 is +2.
    difference_.negative = !b.negative;
    difference_.magnitude = Subtract(a_.magnitude, b.magnitude);
  }
  if (count <= 1) difference_.magnitude.clear();
}

// For lo 1, hi 2 and a count of 5, point 3 gives 1 * 4 + 3 * 1 = 7, which Text divides by 4 to get
// 1.75.
EvenPoints::Signed EvenPoints::Numerator(int64_t i) const {
  Signed start{a_.negative, Times(a_.magnitude, divisor_)};
  Signed move{difference_.negative, Times(difference_.magnitude, static_cast<uint64_t>(i))};
  if (move.magnitude.empty()) return start;
  if (start.magnitude.empty()) return move;
  if (start.negative == move.negative)
    return {start.negative, Add(start.magnitude, move.magnitude)};
  const int order = Compare(start.magnitude, move.magnitude);
  if (order == 0) return {};
  if (order > 0) return {start.negative, Subtract(start.magnitude, move.magnitude)};
  return {move.negative, Subtract(move.magnitude, start.magnitude)};
}

// The divisor is positive, so the numerator alone has the point's sign.
int EvenPoints::Sign(int64_t i) const {
  const Signed n = Numerator(i);
  return n.magnitude.empty() ? 0 : (n.negative ? -1 : 1);
}

std::string EvenPoints::Text(int64_t i) const {
  const Signed n = Numerator(i);
  if (n.magnitude.empty()) return "0";
  // The quotient scaled by 10^k to 13 digits or more: its first 12 and the 13th, which rounds.
  const int k = std::max(
      0, 14 + static_cast<int>(DigitCount({divisor_})) - static_cast<int>(DigitCount(n.magnitude)));
  Limbs scaled = n.magnitude;
  MultiplyByPowerOfTen(scaled, k);
  // The dropped remainder can't change the rounding, which depends on the 13th digit alone. For
  // 1/4, k is 14 and the digits are 25 and twelve zeros, so place is 14 - 1 + 0 - 14 = -1 and the
  // text is 0.25.
  const std::string digits = DigitsOf(Divide(scaled, divisor_));
  // The place of the first digit: the value is 0.d1d2... * 10^(place + 1).
  int place = static_cast<int>(digits.size()) - 1 + exponent_ - k;
  std::string kept = digits.substr(0, 12);
  if (digits[12] >= '5') {
    size_t at = kept.size();
    while (at > 0 && kept[at - 1] == '9') kept[--at] = '0';
    if (at == 0) {
      // All twelve digits were 9 and carried over, so a 1 stands one place higher.
      kept = "1";
      ++place;
    } else {
      ++kept[at - 1];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  std::string text = n.negative ? "-" : "";
  if (place < -3 || place >= 6) {
    text += kept[0];
    if (kept.size() > 1) text += "." + kept.substr(1);
    text += "E" + std::to_string(place);
  } else if (place < 0) {
    text += "0." + std::string(static_cast<size_t>(-place - 1), '0') + kept;
  } else {
    const auto whole = static_cast<size_t>(place + 1);
    // Missing digits up to the units are zeros: 25 with place 3 becomes 2500.
    if (kept.size() <= whole) {
      text += kept + std::string(whole - kept.size(), '0');
    } else {
      text += kept.substr(0, whole) + "." + kept.substr(whole);
    }
  }
  return text;
}

}  // namespace hj::grid
