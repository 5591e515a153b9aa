// Writing integers.
#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"

namespace hj {
namespace {

// ---- Writing integers ----

TEST(FormatInteger, Values) {
  // Width is a minimum: 7 in width 3 gains two blanks, while 123 in width 2 keeps its three
  // digits. INT64_MIN matters because its magnitude does not fit in an int64_t.
  const struct {
    int64_t value;
    int width;
    const char* text;
  } cases[] = {
      {55, 0, "55"},
      {-32768, 0, "-32768"},
      {0, 0, "0"},
      {32767, 0, "32767"},
      {10, 0, "10"},
      {7, 3, "  7"},
      {-7, 3, " -7"},
      {123, 2, "123"},
      {INT64_MIN, 0, "-9223372036854775808"},
      {INT64_MAX, 0, "9223372036854775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatInteger(c.value, c.width), c.text) << c.value;
}

}  // namespace
}  // namespace hj
