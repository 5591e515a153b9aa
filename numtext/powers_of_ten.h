// The powers of ten that reading and writing scale by, built by the compiler, so that reading
// them needs no guard. Private to numtext/: nothing outside this folder includes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "numtext/digits.h"
#include "real/real.h"

namespace hj::numtext {

inline constexpr int kMaxPower = 38;

// The Real nearest to 10^n, halves away from zero, from the exact integer (10^36 < 2^128).
constexpr Real NearestPowerOfTen(int n) {
  UInt128 power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  int length = 0;
  while ((power >> length) != 0) ++length;
  uint64_t significand;
  if (length <= 40) {
    significand = static_cast<uint64_t>(power) << (40 - length);
  } else {
    significand = static_cast<uint64_t>(power >> (length - 40)) +
                  static_cast<uint64_t>((power >> (length - 41)) & 1);
    if (significand == (uint64_t{1} << 40)) {
      significand >>= 1;
      ++length;
    }
  }
  return Real::FromParts(false, length + 128, significand);
}

inline constexpr std::array<Real, 10> kPowerTable = [] {
  std::array<Real, 10> table{};
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>(i)] = NearestPowerOfTen(4 * i);
  return table;
}();

inline constexpr Real kTen = Real::FromParts(false, 132, uint64_t{10} << 36);

// 10^0 to 10^38: each a table entry multiplied by ten once for each unit of k mod 4. Built by the
// compiler.
inline constexpr std::array<Real, kMaxPower + 1> kPowers = [] {
  std::array<Real, kMaxPower + 1> result{};
  for (int k = 0; k <= kMaxPower; ++k) {
    Real power = kPowerTable[static_cast<size_t>(k / 4)];
    for (int i = 0; i < k % 4; ++i) {
      if (!TryMul(power, kTen, power)) throw "a power of ten overflows";  // stops the compiler
    }
    result[static_cast<size_t>(k)] = power;
  }
  return result;
}();

// The same powers as divisors: FormatRealTo divides by them.
template <size_t... k>
constexpr std::array<RealDivisor, sizeof...(k)> PowerDivisors(std::index_sequence<k...>) {
  return {RealDivisor(kPowers[k])...};
}
inline constexpr auto kPowerDivisors = PowerDivisors(std::make_index_sequence<kMaxPower + 1>());

}  // namespace hj::numtext
