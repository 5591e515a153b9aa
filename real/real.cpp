#include "real/real.h"

#include <bit>
#include <cstdint>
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
  if (value.IsZero()) return 0.0;
  // The fields move over as they are: exponent 129 is 2^0 here and 1023 in a double, and the 39
  // fraction bits below the leading one are the top of the double's 52.
  const uint64_t fraction = value.Significand() & ((uint64_t{1} << 39) - 1);
  const auto exponent = static_cast<uint64_t>(value.Exponent() - 129 + 1023);
  return std::bit_cast<double>((static_cast<uint64_t>(value.Negative()) << 63) | (exponent << 52) |
                               (fraction << 13));
}

RealOverflowHandler SetRealOverflowHandler(RealOverflowHandler handler) {
  const RealOverflowHandler previous = overflowHandler;
  overflowHandler = handler ? handler : DefaultOverflow;
  return previous;
}

namespace detail {

// Kept out of line and cold, so that the operators' overflow test costs one branch.
[[gnu::noinline, gnu::cold]] void RealOverflow(RealOperation operation, Real a, Real b) {
  overflowHandler(operation, a, b);
  DefaultOverflow(operation, a, b);  // a handler that returns is a fault of the program
}

}  // namespace detail

}  // namespace hj
