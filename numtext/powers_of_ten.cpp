// 10^k as the conversions form it.
#include "numtext/powers_of_ten.h"

#include <cassert>

#include "numtext/numtext.h"

namespace hj {

Real PowerOfTen(int k) {
  assert(k >= 0 && k <= numtext::kMaxPower);
  return numtext::kPowers[static_cast<size_t>(k)];
}

}  // namespace hj
