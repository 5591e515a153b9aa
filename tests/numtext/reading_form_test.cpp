// The reading form of numbers: four significant digits rounded half up, exponent form below
// 1E-3 and from 1E6, no trailing zeros.
#include "numtext/reading_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numtext/numtext.h"

namespace hj {
namespace {

TEST(ReadingForm, Table) {
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.2, "0.2"},
      {44, "44"},
      {0, "0"},
      {-0.0, "0"},
      {-2, "-2"},
      {1e-8, "1E-8"},
      {1.7e38, "1.7E38"},
      {-1.7e38, "-1.7E38"},
      {212, "212"},
      {3.14159265, "3.142"},
      {-3.14159265, "-3.142"},
      {123456, "123500"},
      {999949, "999900"},
      // Rounding up to a new power of ten, in fixed form and across into exponent form.
      {9.9996, "10"},
      {9.9994, "9.999"},
      {999950, "1E6"},
      {99.995, "100"},  // the double is just above 99.995
      {0.00099996, "0.001"},
      {0.00099994, "9.999E-4"},
      // Edges of the fixed form.
      {0.001, "0.001"},
      {0.0012345, "0.001234"},  // the double is just below the tie
      {0.0012346, "0.001235"},
      {1e6, "1E6"},
      {999999.4, "1E6"},
      {1234567, "1.235E6"},
      // Half up on an exact tie, not to the even digit.
      {1000.5, "1001"},
      {1002.5, "1003"},
      {0.12345, "0.1235"},  // the double is just above the tie
      {0.1, "0.1"},
      {1e-4, "1E-4"},
      {2.5e-300, "2.5E-300"},
      {std::numeric_limits<double>::denorm_min(), "4.941E-324"},
      {std::numeric_limits<double>::max(), "1.798E308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadingForm(c.value), c.text) << c.value;
  }
}

// More digits where they are asked for, rounded half up as the four are, in the same forms (4.00005
// is a double a little below it).
TEST(ReadingForm, MoreDigits) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const std::vector<Case> cases = {
      {4.00005, 6, "4.00005"}, {2.03125, 5, "2.0313"},
      {4.00005, 4, "4"},       {2000400, 5, "2.0004E6"},
      {0.375, 2, "0.38"},      {999.96, 5, "999.96"},
      {999.96, 4, "1000"},     {0.1, 17, "0.10000000000000001"},
      {123456, 1, "100000"},   {7, 0, "7"},  // below one digit: one
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingForm(c.value, c.digits), c.text) << c.value;
}

// A Real reads as its exact value: 0.2, 1E-8 and 1.7E38 as read by the program, a step divided
// by ten many times, and a Real just below a new power.
TEST(ReadingForm, RealsReadAsTheyWereTyped) {
  EXPECT_EQ(ReadingForm(*ParseReal("0.2")), "0.2");
  EXPECT_EQ(ReadingForm(*ParseReal("1E-8")), "1E-8");
  EXPECT_EQ(ReadingForm(*ParseReal("1.7E38")), "1.7E38");
  EXPECT_EQ(ReadingForm(*ParseReal("-13.1899")), "-13.19");
  EXPECT_EQ(ReadingForm(*ParseReal("9.99996")), "10");
  Real step = RealFromInt(2);
  for (int i = 0; i < 9; ++i) step = step / RealFromInt(10);
  EXPECT_EQ(ReadingForm(step), "2E-9");
  EXPECT_EQ(ReadingForm(Real()), "0");
}

}  // namespace
}  // namespace hj
