// Writing integers.
#include <cstdint>
#include <string>

#include "numtext/digits.h"
#include "numtext/numtext.h"

namespace hj {

// Fills a local buffer backwards from its end with the digits, then the sign, and pads with blanks
// on the left; a text longer than width is kept whole.
std::string FormatInteger(int64_t value, int width) {
  char text[24];
  char* const end = text + sizeof text;
  // Negated as unsigned, because -value would overflow for -2^63.
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* begin = numtext::WriteDigitsBackwards(magnitude, end);
  if (value < 0) *--begin = '-';
  const auto length = static_cast<size_t>(end - begin);
  std::string result;
  if (width > 0 && static_cast<size_t>(width) > length) {
    result.assign(static_cast<size_t>(width) - length, ' ');
  }
  result.append(begin, length);
  return result;
}

}  // namespace hj
