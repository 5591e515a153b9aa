// The digit helpers of the number texts: decimal digits written two at a time, or put together
// in a register a byte each and stored in pieces. Private to numtext/: nothing outside this
// folder includes it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/machine.h"

namespace hj::numtext {

// "00" to "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

inline void WritePair(uint64_t value, char* out) {
  std::memcpy(out, &kDigitPairs[static_cast<size_t>(2 * value)], 2);
}

inline void WriteSixDigits(uint64_t value, char* out) {
  const uint64_t high = value / 10000, low = value % 10000;
  WritePair(high, out);
  WritePair(low / 100, out + 2);
  WritePair(low % 100, out + 4);
}

// The twelve digits of a value below 10^12, with leading zeros, two at a time. All divisions are
// by constants, which the compiler turns into multiplications.
inline void WriteTwelveDigits(uint64_t value, char* out) {
  WriteSixDigits(value / 1'000'000, out);
  WriteSixDigits(value % 1'000'000, out + 6);
}

// The characters of eight digits (a value below 10^8, with leading zeros), the first in the
// lowest byte. Each step splits every lane of the word in two, by a multiplication that stands
// for a division by a constant: 8 digits into 4 + 4 (32-bit lanes), then 2 + 2 (16-bit lanes),
// then 1 + 1 (bytes). x * 5243 >> 19 is x / 100 for x < 43699, x * 103 >> 10 is x / 10 for
// x < 179, and no lane's product reaches the next lane.
inline uint64_t EightDigitChars(uint64_t value) {
  const uint64_t high4 = value / 10000;
  const uint64_t fours = high4 | ((value - high4 * 10000) << 32);
  const uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000'007f'0000'007f;
  const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
  const uint64_t tens = ((twos * 103) >> 10) & 0x000f'000f'000f'000f;
  const uint64_t ones = tens | ((twos - tens * 10) << 8);
  return ones + 0x3030'3030'3030'3030;
}

// The characters of the twelve digits of a value below 10^12, the first in the lowest byte.
inline UInt128 TwelveDigitChars(uint64_t value) {
  const uint64_t high = value / 100'000'000;
  // The four leading digits as the last four of eight.
  const uint64_t first = EightDigitChars(high) >> 32;
  return UInt128{first} | (UInt128{EightDigitChars(value - high * 100'000'000)} << 32);
}

// The lowest byte first (see platform/machine.h).
inline void StoreFour(uint32_t bytes, char* out) {
  std::memcpy(out, &bytes, 4);
}
inline void StoreEight(uint64_t bytes, char* out) {
  std::memcpy(out, &bytes, 8);
}

// Writes the decimal digits of `value` ending just before `end`; returns where they begin.
inline char* WriteDigitsBackwards(uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// Stores the first `length` bytes (4 to 16) of a text held in a register at `out`, in two pieces
// that may overlap, and returns the text's end.
inline char* StoreText(UInt128 text, int length, char* out) {
  if (length >= 8) {
    StoreEight(static_cast<uint64_t>(text), out);
    StoreEight(static_cast<uint64_t>(text >> (8 * (length - 8))), out + length - 8);
  } else {
    StoreFour(static_cast<uint32_t>(text), out);
    StoreFour(static_cast<uint32_t>(text >> (8 * (length - 4))), out + length - 4);
  }
  return out + length;
}

}  // namespace hj::numtext
