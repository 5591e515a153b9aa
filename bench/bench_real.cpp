// Throughput of the Real operations beside the same work on double.
//
// Each benchmark runs one operation over arrays of varied operands (random signs, exponents
// within a factor of 2^20 of one, random significands), writing an array of results, so nothing
// is folded or hoisted. Like for like: the Real and the "Double" loops read the same number of
// elements, in the same order, from arrays of the same size and alignment, and the double
// operands hold exactly the same values as the Real ones. The "Double" loops keep one scalar
// operation per element, not vectorised, as the Real loops do (the inline Real operations
// compile to scalar code); the "DoubleVectorised" loops let the compiler use SIMD and are shown
// for reference only. The per_op counter is the time per element.
//
// A "Double" loop is a handful of instructions bound by the cache, and its time depends on where
// its code happens to fall in memory: the same loop, aligned differently, can take much longer.
// Compare the Double figures with each other before reading a ratio from them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "real/real.h"

namespace hj {
namespace {

// Enough elements that the branch predictor cannot learn the operands' pattern by heart; three
// arrays of 8-byte values still fit in a 512 KiB L2 cache.
constexpr size_t kCount = 16384;
// The results are written this many elements past the start of their own block, half a page,
// so that a store and the loads of nearby elements do not share their low 12 address bits
// (which would make the loads wait on the store).
constexpr size_t kStagger = 256;

struct Operands {
  std::vector<Real> a, b;
  std::vector<double> da, db;
};

double ToDouble(Real value) {
  if (value.IsZero()) return 0.0;
  const double magnitude =
      std::ldexp(static_cast<double>(value.Significand()), value.Exponent() - 129 - 39);
  return value.Negative() ? -magnitude : magnitude;
}

const Operands& TheOperands() {
  static const Operands operands = [] {
    Operands o;
    std::mt19937_64 random(42);
    auto next = [&random] {
      const uint64_t significand = (uint64_t{1} << 39) | (random() & ((uint64_t{1} << 39) - 1));
      const int exponent = 129 - 20 + static_cast<int>(random() % 41);
      return Real::FromParts((random() & 1) != 0, exponent, significand);
    };
    for (size_t i = 0; i < kCount; ++i) {
      o.a.push_back(next());
      o.b.push_back(next());
      o.da.push_back(ToDouble(o.a.back()));
      o.db.push_back(ToDouble(o.b.back()));
    }
    return o;
  }();
  return operands;
}

// Hides a value from the optimiser without touching memory, so a loop of double operations stays
// one scalar operation per element.
inline void Opaque(double& value) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("" : "+x"(value));
#else
  benchmark::DoNotOptimize(value);
#endif
}

void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
  state.counters["per_op"] = benchmark::Counter(
      static_cast<double>(kCount),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Op>
void RealLoop(benchmark::State& state, Op op) {
  const Operands& in = TheOperands();
  std::vector<Real> block(kStagger + kCount);
  Real* const out = block.data() + kStagger;
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = op(in.a[i], in.b[i]);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

template <class Op>
void DoubleLoop(benchmark::State& state, Op op) {
  const Operands& in = TheOperands();
  std::vector<double> block(kStagger + kCount);
  double* const out = block.data() + kStagger;
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) {
      double result = op(in.da[i], in.db[i]);
      Opaque(result);
      out[i] = result;
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

template <class Op>
void DoubleVectorisedLoop(benchmark::State& state, Op op) {
  const Operands& in = TheOperands();
  std::vector<double> block(kStagger + kCount);
  double* const out = block.data() + kStagger;
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = op(in.da[i], in.db[i]);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

const auto kAdd = [](auto a, auto b) { return a + b; };
const auto kSub = [](auto a, auto b) { return a - b; };
const auto kMul = [](auto a, auto b) { return a * b; };
const auto kDiv = [](auto a, auto b) { return a / b; };

void RealAdd(benchmark::State& state) {
  RealLoop(state, kAdd);
}
void RealSub(benchmark::State& state) {
  RealLoop(state, kSub);
}
void RealMul(benchmark::State& state) {
  RealLoop(state, kMul);
}
void RealDiv(benchmark::State& state) {
  RealLoop(state, kDiv);
}
void DoubleAdd(benchmark::State& state) {
  DoubleLoop(state, kAdd);
}
void DoubleSub(benchmark::State& state) {
  DoubleLoop(state, kSub);
}
void DoubleMul(benchmark::State& state) {
  DoubleLoop(state, kMul);
}
void DoubleDiv(benchmark::State& state) {
  DoubleLoop(state, kDiv);
}
void DoubleVectorisedAdd(benchmark::State& state) {
  DoubleVectorisedLoop(state, kAdd);
}
void DoubleVectorisedSub(benchmark::State& state) {
  DoubleVectorisedLoop(state, kSub);
}
void DoubleVectorisedMul(benchmark::State& state) {
  DoubleVectorisedLoop(state, kMul);
}
void DoubleVectorisedDiv(benchmark::State& state) {
  DoubleVectorisedLoop(state, kDiv);
}

// Dividing by one divisor, 10^5, as the conversion to text divides by the powers of ten: by the
// Real and by a RealDivisor made from it, which multiplies by a reciprocal.
void RealDivByPowerOfTen(benchmark::State& state) {
  const Real power = RealFromInt(100000);
  RealLoop(state, [power](Real a, Real) { return a / power; });
}
void RealDivByFixedDivisor(benchmark::State& state) {
  const RealDivisor power(RealFromInt(100000));
  RealLoop(state, [&power](Real a, Real) {
    Real q;
    if (!TryDiv(a, power, q)) detail::RealOverflow(RealOperation::kDivide, a, power.Value());
    return q;
  });
}

BENCHMARK(RealAdd);
BENCHMARK(DoubleAdd);
BENCHMARK(RealSub);
BENCHMARK(DoubleSub);
BENCHMARK(RealMul);
BENCHMARK(DoubleMul);
BENCHMARK(RealDiv);
BENCHMARK(RealDivByPowerOfTen);
BENCHMARK(RealDivByFixedDivisor);
BENCHMARK(DoubleDiv);
BENCHMARK(DoubleVectorisedAdd);
BENCHMARK(DoubleVectorisedSub);
BENCHMARK(DoubleVectorisedMul);
BENCHMARK(DoubleVectorisedDiv);

}  // namespace
}  // namespace hj
