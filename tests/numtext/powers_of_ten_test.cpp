// The powers of ten the conversions scale by.
#include <gtest/gtest.h>

#include "numtext/numtext.h"
#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

using reference::ExactValue;
using reference::ModelPowerOfTen;
using reference::MustRound;

// ---- Powers of ten ----

TEST(PowerOfTen, TableEntriesAreNearestReals) {
  for (int k = 0; k <= 38; ++k) {
    EXPECT_EQ(test::Hex(PowerOfTen(k)), test::Hex(ModelPowerOfTen(k))) << k;
  }
  // Up to 10^16 the powers are exact (5^16 < 2^40).
  for (int k = 0; k <= 16; ++k) {
    EXPECT_EQ(ExactValue(PowerOfTen(k)), mpq_class(reference::TenTo(static_cast<unsigned>(k))))
        << k;
  }
  // Beyond, an entry 10^(4i) is the nearest Real, but a product by ten need not be.
  for (int k = 20; k <= 36; k += 4) {
    EXPECT_EQ(PowerOfTen(k), MustRound(mpq_class(reference::TenTo(static_cast<unsigned>(k)))));
  }
}

}  // namespace
}  // namespace hj
