// Writing Reals as the search's trace does (3 decimals) beside snprintf("%.3f") on doubles; and
// the shortest text of the same values as the table writes them, by the digit generator (the
// engine's, where the C++ library lacks std::to_chars for a double) beside std::to_chars.
//
// The values are of the kind the trace shows: coordinates and function values spread evenly in
// magnitude from 0.001 to 1E6, a share of them negative, and one in 64 the penalty 1.7E38. The
// doubles hold exactly the same values as the Reals (40 significant bits fit a double). Each
// iteration writes one value; ns_per_op is the time per value.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numtext/decimal_digits.h"
#include "numtext/numtext.h"

namespace hj {
namespace {

constexpr size_t kValueCount = 1024;  // a power of two, so the index wraps with a mask

double ToDouble(Real value) {
  if (value.IsZero()) return 0.0;
  const double magnitude =
      std::ldexp(static_cast<double>(value.Significand()), value.Exponent() - 168);
  return value.Negative() ? -magnitude : magnitude;
}

struct TraceValues {
  std::vector<Real> reals;
  std::vector<double> doubles;
};

const TraceValues& Values() {
  static const TraceValues values = [] {
    TraceValues v;
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> decade(-3.0, 6.0);
    const Real penalty = *ParseReal("1.7E38");
    for (size_t i = 0; i < kValueCount; ++i) {
      Real value = penalty;
      if (i % 64 != 63) {
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", std::pow(10.0, decade(random)));
        value = *ParseReal(text);
        if (random() % 8 == 0) value = -value;
      }
      v.reals.push_back(value);
      v.doubles.push_back(ToDouble(value));
    }
    return v;
  }();
  return values;
}

void FormatRealToTrace(benchmark::State& state) {
  const std::vector<Real>& reals = Values().reals;
  char text[kMaxRealText];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatRealTo(reals[i], 3, text));
    benchmark::ClobberMemory();
    i = (i + 1) & (kValueCount - 1);
  }
  state.counters["ns_per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FormatRealToTrace);

void FormatRealTrace(benchmark::State& state) {
  const std::vector<Real>& reals = Values().reals;
  size_t i = 0;
  for (auto _ : state) {
    std::string text = FormatReal(reals[i], 2, 3);
    benchmark::DoNotOptimize(text.data());
    i = (i + 1) & (kValueCount - 1);
  }
  state.counters["ns_per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FormatRealTrace);

// Each iteration writes the next double's text by `write` into a buffer of 64 bytes.
template <typename Write>
void WriteDoubles(benchmark::State& state, Write write) {
  const std::vector<double>& doubles = Values().doubles;
  char text[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(write(doubles[i], text));
    benchmark::ClobberMemory();
    i = (i + 1) & (kValueCount - 1);
  }
  state.counters["ns_per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SnprintfDoubleTrace(benchmark::State& state) {
  WriteDoubles(state,
               [](double value, char* text) { return std::snprintf(text, 64, "%.3f", value); });
}
BENCHMARK(SnprintfDoubleTrace);

void GeneratedShortestTextTable(benchmark::State& state) {
  WriteDoubles(state, [](double value, char* text) { return GeneratedShortestText(text, value); });
}
BENCHMARK(GeneratedShortestTextTable);

void ToCharsTable(benchmark::State& state) {
  WriteDoubles(state, [](double value, char* text) {
    return std::to_chars(text, text + kMaxShortestText, value).ptr;
  });
}
BENCHMARK(ToCharsTable);

}  // namespace
}  // namespace hj
