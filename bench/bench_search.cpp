// The search alone, without its trace: each long run of the program, from the same start points
// and steps, to a listener that only counts the blocks. The time of a whole search, and per
// evaluation, measures the test problem's evaluation and the search's own loop. Beside it, the
// evaluation alone over the points that a long run shows, in the order it shows them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "optim/search.h"

namespace hj {
namespace {

class CountingListener final : public SearchListener {
 public:
  void OnBlock(const SearchBlock& block) override {
    ++blocks;
    benchmark::DoNotOptimize(block.value);
  }
  int64_t blocks = 0;
};

void Search(benchmark::State& state, std::vector<const char*> start, const char* step) {
  SearchData initial;
  initial.variableCount = static_cast<int16_t>(start.size());
  for (size_t i = 0; i < start.size(); ++i) initial.trialPoint[i + 1] = *ParseReal(start[i]);
  initial.step = *ParseReal(step);
  int64_t evaluations = 0;
  for (auto _ : state) {
    SearchData data = initial;
    CountingListener listener;
    RunSearch(data, listener);
    evaluations = data.evaluationCount;
    benchmark::DoNotOptimize(listener.blocks);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["per_evaluation"] = benchmark::Counter(
      static_cast<double>(evaluations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Keeps the trial points of the first blocks that show one.
class PointListener final : public SearchListener {
 public:
  void OnBlock(const SearchBlock& block) override {
    if (block.point != nullptr && points.size() < kPoints)
      points.push_back({(*block.point)[1], (*block.point)[2]});
  }
  static constexpr size_t kPoints = 1 << 14;
  std::vector<std::pair<Real, Real>> points;
};

void Evaluation(benchmark::State& state) {
  SearchData run;
  run.variableCount = 2;
  run.trialPoint[1] = *ParseReal("53");
  run.trialPoint[2] = *ParseReal("83");
  run.step = *ParseReal("13.1899");
  PointListener listener;
  RunSearch(run, listener);
  SearchData data;
  for (auto _ : state) {
    for (const auto& [x1, x2] : listener.points) {
      data.trialPoint[1] = x1;
      data.trialPoint[2] = x2;
      EvaluateTestProblem(data);
      benchmark::DoNotOptimize(data.functionValue);
    }
  }
  state.counters["per_evaluation"] = benchmark::Counter(
      static_cast<double>(listener.points.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Evaluation);

BENCHMARK_CAPTURE(Search, Run2_53_83, {"53", "83"}, "13.1899")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Run2_1e5_1e5, {"100000", "100000"}, "0.00001")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Run10_20000, {"20000", "20000", "1", "1", "1", "1", "1", "1", "1", "1"},
                  "0.001")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hj
