// A Real's stored form as twelve hexadecimal digits, as the shared test vectors write it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "real/real.h"
#include "tests/support/hex.h"

namespace hj::test {

inline std::string Hex(Real value) {
  return Hex(value.ToBytes());
}

// nullopt for a text that is not twelve hexadecimal digits.
inline std::optional<Real> RealFromHex(std::string_view text) {
  const auto bytes = ParseHex<6>(text);
  if (!bytes) return std::nullopt;
  return Real::FromBytes(*bytes);
}

// The Real a test's table names by its stored form; a text that names none fails the test.
inline Real FromHex(std::string_view text) {
  const std::optional<Real> value = RealFromHex(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Real());
}

}  // namespace hj::test
