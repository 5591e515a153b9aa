#include "real/real.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hj {
namespace {

[[noreturn]] void DefaultOverflow(RealOperation, Real, Real) {
  std::fputs("Real overflow\n", stderr);
  std::abort();
}

RealOverflowHandler overflowHandler = DefaultOverflow;

}  // namespace

Real Real::FromBytes(const std::array<uint8_t, 6>& bytes) {
  if (bytes[0] == 0) return Real();
  Real r;
  for (int i = 5; i >= 0; --i) r.bits_ = (r.bits_ << 8) | bytes[static_cast<size_t>(i)];
  return r;
}

std::array<uint8_t, 6> Real::ToBytes() const {
  std::array<uint8_t, 6> bytes{};
  for (size_t i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(bits_ >> (8 * i));
  return bytes;
}

double RealToDouble(Real value) {
  // The significand's leading one stands at bit 39, and exponent 129 is 2^0.
  const double magnitude =
      std::ldexp(static_cast<double>(value.Significand()), value.Exponent() - 129 - 39);
  return value.Negative() ? -magnitude : magnitude;
}

void SetRealOverflowHandler(RealOverflowHandler handler) {
  overflowHandler = handler ? handler : DefaultOverflow;
}

namespace detail {

// Kept out of line and cold, so that the operators' overflow test costs one branch.
[[gnu::noinline, gnu::cold]] void RealOverflow(RealOperation operation, Real a, Real b) {
  overflowHandler(operation, a, b);
  DefaultOverflow(operation, a, b);  // a handler that returns is a fault of the program
}

}  // namespace detail

}  // namespace hj
