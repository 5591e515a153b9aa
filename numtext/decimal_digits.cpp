// The digit generator: a double's exact value, and the halves of the gaps to its neighbours, as
// fractions of natural numbers of many words, from which the digits come one by one.
#include "numtext/decimal_digits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "numtext/numtext.h"
#include "platform/machine.h"

namespace hj {
namespace {

// A natural number below 2^1280: more than the largest number formed, m·2^1078 for the largest
// double and 2^55·10^325 for the smallest, times ten.
class Natural {
 public:
  // Only the words in use are copied: nothing reads a word above them before writing it.
  Natural(const Natural& other) : used_(other.used_) {
    std::memcpy(words_, other.words_, sizeof(uint32_t) * static_cast<size_t>(used_));
  }
  Natural& operator=(const Natural& other) {
    used_ = other.used_;
    std::memcpy(words_, other.words_, sizeof(uint32_t) * static_cast<size_t>(used_));
    return *this;
  }

  explicit Natural(uint64_t value = 0) {
    words_[0] = static_cast<uint32_t>(value);
    words_[1] = static_cast<uint32_t>(value >> 32);
    used_ = words_[1] != 0 ? 2 : words_[0] != 0 ? 1 : 0;
  }

  void ShiftLeft(int bits) {
    if (used_ == 0 || bits == 0) return;
    const int wordShift = bits / 32, bitShift = bits % 32;
    int top = used_ + wordShift;
    words_[top] = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      const uint64_t moved = uint64_t{words_[i]} << bitShift;
      words_[i + wordShift + 1] |= static_cast<uint32_t>(moved >> 32);
      words_[i + wordShift] = static_cast<uint32_t>(moved);
    }
    std::fill(words_, words_ + wordShift, 0u);
    used_ = top + 1;
    Trim();
  }

  void Multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const uint64_t product = uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_[used_++] = static_cast<uint32_t>(carry);
  }

  void MultiplyByPowerOfTen(int power) {
    for (; power >= 9; power -= 9) Multiply(1'000'000'000);
    static constexpr uint32_t kSmall[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};
    if (power > 0) Multiply(kSmall[power]);
  }

  // Divides by `divisor` and returns the remainder.
  uint32_t Divide(uint32_t divisor) {
    uint64_t remainder = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      const uint64_t part = (remainder << 32) | words_[i];
      words_[i] = static_cast<uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    Trim();
    return static_cast<uint32_t>(remainder);
  }

  void Add(const Natural& other) {
    uint64_t carry = 0;
    const int length = std::max(used_, other.used_);
    for (int i = 0; i < length; ++i) {
      const uint64_t sum = uint64_t{Word(i)} + other.Word(i) + carry;
      words_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    used_ = length;
    if (carry != 0) words_[used_++] = static_cast<uint32_t>(carry);
  }

  // this - other, for other <= this.
  void Subtract(const Natural& other) {
    int64_t borrow = 0;
    for (int i = 0; i < used_; ++i) {
      const int64_t difference = int64_t{words_[i]} - other.Word(i) - borrow;
      words_[i] = static_cast<uint32_t>(difference);
      borrow = difference < 0 ? 1 : 0;
    }
    Trim();
  }

  bool IsZero() const { return used_ == 0; }

  // this - other · factor, for other · factor <= this.
  void SubtractMultiple(const Natural& other, uint32_t factor) {
    uint64_t carry = 0;
    int64_t borrow = 0;
    for (int i = 0; i < used_; ++i) {
      const uint64_t product = uint64_t{other.Word(i)} * factor + carry;
      carry = product >> 32;
      const int64_t difference = int64_t{words_[i]} - static_cast<uint32_t>(product) - borrow;
      words_[i] = static_cast<uint32_t>(difference);
      borrow = difference < 0 ? 1 : 0;
    }
    Trim();
  }

  // The quotient this / other, for this < 10 · other, at most one too small: the leading 64 bits
  // of the divisor, one more, into the same places of this.
  uint32_t EstimateQuotient(const Natural& other) const {
    const int top = other.used_ - 1;
    if (top == 0)
      return static_cast<uint32_t>((uint64_t{Word(1)} << 32 | Word(0)) / other.words_[0]);
    const UInt128 divisor = ((UInt128{other.words_[top]} << 32) | other.words_[top - 1]) + 1;
    const UInt128 dividend =
        (UInt128{Word(top + 1)} << 64) | (UInt128{Word(top)} << 32) | Word(top - 1);
    return static_cast<uint32_t>(dividend / divisor);
  }

  friend int Compare(const Natural& a, const Natural& b) {
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (int i = a.used_ - 1; i >= 0; --i) {
      if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
    }
    return 0;
  }
  // a + b against c.
  friend int CompareSum(const Natural& a, const Natural& b, const Natural& c) {
    Natural sum = a;
    sum.Add(b);
    return Compare(sum, c);
  }

 private:
  static constexpr int kWords = 40;
  uint32_t Word(int i) const { return i < used_ ? words_[i] : 0; }
  void Trim() {
    while (used_ > 0 && words_[used_ - 1] == 0) --used_;
  }
  uint32_t words_[kWords + 1];
  int used_ = 0;
};

// A finite double's magnitude as significand · 2^exponent, the significand below 2^53.
struct Binary {
  uint64_t significand;
  int exponent;
  bool lowerGapHalf;  // a power of two above the least normal: the double below lies twice as near
};

Binary BinaryOf(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0) return {fraction, -1074, false};
  return {fraction | (uint64_t{1} << 52), biased - 1075, fraction == 0 && biased > 1};
}

// The value as the fraction remainder / scale, scaled by a power of ten so that the fraction
// lies from 0.1 to 1, and the first digit's power of ten; with the halves of the gaps to the
// neighbouring doubles over the same scale when `gaps`.
struct Scaled {
  Natural remainder, scale, above, below;
  int exponent = 0;  // of the first digit
};

Scaled ScaledValue(double value, bool gaps) {
  const Binary b = BinaryOf(value);
  Scaled s;
  // value = remainder / scale with the gaps' halves above / scale and below / scale; doubled (or,
  // with the nearer double below, quadrupled) so that the halves are whole.
  const int extra = b.lowerGapHalf ? 2 : 1;
  s.remainder = Natural(b.significand);
  s.scale = Natural(uint64_t{1} << extra);
  s.above = Natural(b.lowerGapHalf ? 2 : 1);
  s.below = Natural(1);
  if (b.exponent >= 0) {
    s.remainder.ShiftLeft(b.exponent + extra);
    s.above.ShiftLeft(b.exponent);
    s.below.ShiftLeft(b.exponent);
  } else {
    s.remainder.ShiftLeft(extra);
    s.scale.ShiftLeft(-b.exponent);
  }
  // The estimate from the logarithm is exact or one too low; the loops below set it right.
  int power = static_cast<int>(std::ceil(std::log10(std::fabs(value)) - 1e-10));
  if (power >= 0) {
    s.scale.MultiplyByPowerOfTen(power);
  } else {
    s.remainder.MultiplyByPowerOfTen(-power);
    s.above.MultiplyByPowerOfTen(-power);
    s.below.MultiplyByPowerOfTen(-power);
  }
  const Natural none;
  const Natural& top = gaps ? s.above : none;
  const bool even = (b.significand & 1) == 0;
  auto reachesOne = [&] {
    const int c = CompareSum(s.remainder, top, s.scale);
    return gaps && even ? c >= 0 : c > 0 || (!gaps && c == 0);
  };
  while (reachesOne()) {
    s.scale.Multiply(10);
    ++power;
  }
  s.exponent = power - 1;
  return s;
}

// The next digit of remainder / scale, which is left as the fraction after it.
int NextDigit(Scaled& s) {
  s.remainder.Multiply(10);
  int digit = static_cast<int>(s.remainder.EstimateQuotient(s.scale));
  if (digit > 0) s.remainder.SubtractMultiple(s.scale, static_cast<uint32_t>(digit));
  while (Compare(s.remainder, s.scale) >= 0) {
    s.remainder.Subtract(s.scale);
    ++digit;
  }
  return digit;
}

// Adds one to the last digit, carrying; a carry out of the first makes 1 and zeros.
void RoundUp(DecimalDigits& d) {
  int i = d.count - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
}

DecimalDigits Zero(double value) {
  DecimalDigits d;
  d.digits[0] = '0';
  d.count = 1;
  d.negative = std::signbit(value);
  return d;
}

// The exact digits of a double that is a whole number, written backwards ending at `end`;
// returns where they begin.
char* WholeDigitsBackwards(double value, char* end) {
  const Binary b = BinaryOf(value);
  Natural whole(b.significand);
  if (b.exponent >= 0) {
    whole.ShiftLeft(b.exponent);
  } else {
    // Below 2^53 a whole double is its significand shifted right.
    whole = Natural(b.significand >> -b.exponent);
  }
  do {
    *--end = static_cast<char>('0' + whole.Divide(10));
  } while (!whole.IsZero());
  return end;
}

char* WriteExponent(char* out, int exponent, bool twoDigits) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (twoDigits) {
    *out++ = exponent < 0 ? '-' : '+';
    if (magnitude < 10) *out++ = '0';
  } else if (exponent < 0) {
    *out++ = '-';
  }
  char digits[4];
  char* const end = digits + sizeof digits;
  char* from = end;
  int rest = magnitude;
  do {
    *--from = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::memcpy(out, from, static_cast<size_t>(end - from));
  return out + (end - from);
}

// d1.d2...dn then the exponent letter and the exponent.
char* WriteScientific(char* out, const DecimalDigits& d, char letter, bool twoDigits) {
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    std::memcpy(out, d.digits + 1, static_cast<size_t>(d.count - 1));
    out += d.count - 1;
  }
  *out++ = letter;
  return WriteExponent(out, d.exponent, twoDigits);
}

// The digits with the point in its place, and zeros before or after them as needed.
char* WriteFixed(char* out, const DecimalDigits& d) {
  if (d.exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-d.exponent - 1));
    out += -d.exponent - 1;
    std::memcpy(out, d.digits, static_cast<size_t>(d.count));
    return out + d.count;
  }
  const int before = d.exponent + 1;
  if (before >= d.count) {
    std::memcpy(out, d.digits, static_cast<size_t>(d.count));
    std::memset(out + d.count, '0', static_cast<size_t>(before - d.count));
    return out + before;
  }
  std::memcpy(out, d.digits, static_cast<size_t>(before));
  out[before] = '.';
  std::memcpy(out + before + 1, d.digits + before, static_cast<size_t>(d.count - before));
  return out + d.count + 1;
}

// The decimal digits of `value`, written backwards ending at `end`; returns where they begin.
char* WriteWholeBackwards(uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// The digits without the zeros at their end (but one digit).
DecimalDigits Trimmed(DecimalDigits d) {
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// The reader's layout of `precision` digits: as printf's %g writes them (fixed for an exponent
// from -4 to precision - 1, no zeros at the end of a fraction), with "E" and the exponent alone.
std::string ReaderLayout(const DecimalDigits& rounded, int precision) {
  const DecimalDigits d = Trimmed(rounded);
  char text[64];
  char* out = text;
  if (d.negative) *out++ = '-';
  if (d.exponent < -4 || d.exponent >= precision) {
    out = WriteScientific(out, d, 'E', false);
  } else {
    out = WriteFixed(out, d);
  }
  return std::string(text, out);
}

// The texts of one count of digits in the reader's layout, each standing for the whole number of
// units of its last digit that it holds, the first digit at the value's place.
class ReaderTexts {
 public:
  ReaderTexts(Real value, int precision) : value_(value), precision_(precision) {
    const double exact = RealToDouble(value);
    const DecimalDigits down = RoundedDigits(exact, precision, DigitRounding::kTowardZero);
    const DecimalDigits nearest = RoundedDigits(exact, precision, DigitRounding::kHalfEven);
    for (int i = 0; i < precision; ++i) top_ = top_ * 10 + 9;
    exponent_ = down.exponent;
    below_ = Units(down);
    nearest_ = nearest.exponent == down.exponent ? Units(nearest) : top_ + 1;
    // The texts near the value: within 8 units of the Real's last place, and within 2^11 of them,
    // as far as the reader's truncations take a text.
    const double unit = std::pow(10.0, exponent_ - precision + 1);
    near_ = static_cast<uint64_t>(std::min(std::ldexp(std::fabs(exact), -36) / unit + 1, 1e17));
    const auto units =
        static_cast<uint64_t>(std::min(std::ldexp(std::fabs(exact), -28) / unit + 1, 1e17));
    // Beyond the digits' range the texts have a place more or less: 10^p is the text of one
    // digit at the next place, as a value just below a power of ten is typed.
    from_ = below_ > units ? below_ - units : 1;
    to_ = top_ + 1 - below_ > units ? below_ + units : top_ + 1;
  }

  // The text nearest the value of those that read back as it; none when none does. The texts
  // within eight units of the Real's last place are tried from the nearest outwards (up to a
  // hundred on each side); beyond them, where the reader's truncations can take a text, the
  // texts are searched by halving, as the reader mostly gives a larger or the same Real for a
  // larger text.
  std::optional<std::string> Nearest() const {
    const uint64_t steps = std::min<uint64_t>(100, near_);
    for (uint64_t step = 0; step < steps; ++step) {
      const uint64_t down = below_ - step, up = below_ + 1 + step;  // down wraps below 1
      const bool downFirst = nearest_ == below_;
      for (const uint64_t units : {downFirst ? down : up, downFirst ? up : down}) {
        if (units >= from_ && units <= to_ && ReadsBack(units)) {
          return Text(units);
        }
      }
    }
    const uint64_t first = FirstNotBelow();
    if (first <= to_ && ReadsBack(first)) return Text(first);
    return std::nullopt;
  }

 private:
  static uint64_t Units(const DecimalDigits& d) {
    uint64_t units = 0;
    for (int i = 0; i < d.count; ++i) units = units * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    return units;
  }

  std::string Text(uint64_t units) const {
    DecimalDigits d;
    d.negative = value_.Negative();
    char* const end = d.digits + sizeof d.digits;
    const char* const from = WriteWholeBackwards(units, end);
    d.count = static_cast<int>(end - from);
    std::memmove(d.digits, from, static_cast<size_t>(d.count));
    d.exponent = exponent_ - precision_ + d.count;
    return ReaderLayout(d, precision_);
  }

  // Where the text's Real stands against the value's, in magnitude: -1, 0 or 1 (a text beyond
  // the reader's range reads above every value).
  int Against(uint64_t units) const {
    const std::optional<Real> read = ParseReal(Text(units));
    if (!read) return 1;
    const Real a = value_.Negative() ? -*read : *read, b = value_.Negative() ? -value_ : value_;
    return a < b ? -1 : a == b ? 0 : 1;
  }
  bool ReadsBack(uint64_t units) const { return Against(units) == 0; }

  // The least text from from_ to to_ that reads as the value or above it; to_ + 1 when none does.
  uint64_t FirstNotBelow() const {
    uint64_t low = from_, high = to_ + 1;
    while (low < high) {
      const uint64_t middle = low + (high - low) / 2;
      if (Against(middle) >= 0) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  Real value_;
  int precision_;
  int exponent_ = 0;
  uint64_t top_ = 0, below_ = 0, nearest_ = 0, near_ = 0, from_ = 0, to_ = 0;
};

}  // namespace

DecimalDigits ShortestDigits(double value) {
  if (value == 0) return Zero(value);
  Scaled s = ScaledValue(value, true);
  const bool even = (BinaryOf(value).significand & 1) == 0;
  DecimalDigits d;
  d.negative = value < 0;
  d.exponent = s.exponent;
  for (;;) {
    const int digit = NextDigit(s);
    s.above.Multiply(10);
    s.below.Multiply(10);
    // Whether the digits so far, and the same with the last one more, still read back.
    const int low = Compare(s.remainder, s.below);
    const int high = CompareSum(s.remainder, s.above, s.scale);
    const bool down = even ? low <= 0 : low < 0;
    const bool up = even ? high >= 0 : high > 0;
    d.digits[d.count++] = static_cast<char>('0' + digit);
    if (!down && !up) continue;
    bool roundUp = up;
    if (down && up) {
      Natural twice = s.remainder;
      twice.Add(s.remainder);
      const int half = Compare(twice, s.scale);
      roundUp = half > 0 || (half == 0 && digit % 2 == 1);
    }
    if (roundUp) RoundUp(d);
    return d;
  }
}

DecimalDigits RoundedDigits(double value, int count, DigitRounding rounding) {
  count = std::clamp(count, 1, 17);
  if (value == 0) return Zero(value);
  Scaled s = ScaledValue(value, false);
  DecimalDigits d;
  d.negative = value < 0;
  d.exponent = s.exponent;
  for (; d.count < count; ++d.count) d.digits[d.count] = static_cast<char>('0' + NextDigit(s));
  bool roundUp = false;
  if (rounding == DigitRounding::kAwayFromZero) {
    roundUp = !s.remainder.IsZero();
  } else if (rounding != DigitRounding::kTowardZero) {
    Natural twice = s.remainder;
    twice.Add(s.remainder);
    const int half = Compare(twice, s.scale);
    roundUp = half > 0 || (half == 0 && (rounding == DigitRounding::kHalfUp ||
                                         (d.digits[d.count - 1] - '0') % 2 == 1));
  }
  if (roundUp) RoundUp(d);
  return d;
}

char* GeneratedShortestText(char* out, double value) {
  const DecimalDigits d = ShortestDigits(value);
  if (d.negative) *out++ = '-';
  if (value == 0) {
    *out = '0';
    return out + 1;
  }
  // The scientific text: digits, a point after the first of several, "e", a sign and at least
  // two digits. The fixed text: all the digits before the point, or a point and the zeros.
  const int exponentDigits = std::abs(d.exponent) >= 100 ? 3 : 2;
  const int scientific = d.count + (d.count > 1) + 2 + exponentDigits;
  const int fixed = d.exponent >= d.count - 1 ? d.exponent + 1
                    : d.exponent >= 0         ? d.count + 1
                                              : d.count + 1 - d.exponent;
  if (fixed > scientific) return WriteScientific(out, d, 'e', true);
  if (d.exponent >= d.count - 1) {
    char whole[320];
    char* const end = whole + sizeof whole;
    const char* const from = WholeDigitsBackwards(std::fabs(value), end);
    std::memcpy(out, from, static_cast<size_t>(end - from));
    return out + (end - from);
  }
  return WriteFixed(out, d);
}

std::string ShortestText(double value) {
  char text[kMaxShortestText];
  return std::string(text, ShortestTextTo(text, value));
}

std::string ReaderText(Real value) {
  if (value.IsZero()) return "0";
  const double exact = RealToDouble(value);
  for (int precision = 1; precision <= 17; ++precision) {
    const ReaderTexts texts(value, precision);
    if (const std::optional<std::string> text = texts.Nearest()) return *text;
  }
  return ShortestText(exact);
}

}  // namespace hj
