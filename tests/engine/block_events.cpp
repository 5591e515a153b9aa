// The native search's own block events for a run, to check the engine's record of each block
// against: `block_events N X1 ... XN STEP` (the typed texts) writes one JSON object a block, with
// every number of the event as the shortest text that reads back as its double, and whether each
// of its points lies in the region by the problem's constraints. A run that overflows ends after
// its last block.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogue/explanation.h"
#include "numtext/numtext.h"
#include "optim/search.h"
#include "optim/test_problem.h"

namespace {

using hj::Point;
using hj::Real;

std::string Number(Real value) {
  return hj::ShortestText(hj::RealToDouble(value));
}

std::string Coordinates(const Point& point, int n) {
  std::string out = "[";
  for (int i = 1; i <= n; ++i) out += (i > 1 ? "," : "") + Number(point[i]);
  return out + "]";
}

const char* Truth(bool value) {
  return value ? "true" : "false";
}

class Events final : public hj::SearchListener {
 public:
  void OnBlock(const hj::SearchBlock& block) override {
    const int n = block.variableCount;
    std::string out =
        "{\"kind\":" + std::to_string(static_cast<int>(block.kind)) +
        ",\"coordinate\":" + std::to_string(block.coordinate) +
        ",\"outcome\":" + std::to_string(static_cast<int>(block.outcome)) +
        ",\"patternMode\":" + Truth(block.patternMode) +
        ",\"evaluations\":" + std::to_string(block.evaluations) +
        ",\"evaluationsBefore\":" + std::to_string(block.evaluationsBefore) +
        ",\"step\":" + Number(block.step) + ",\"stepBefore\":" + Number(block.stepBefore) +
        ",\"value\":" + Number(block.value) + ",\"baseValue\":" + Number(block.baseValue) +
        ",\"origin\":" + Number(block.origin);
    const bool probe = block.kind == hj::BlockKind::kProbe;
    if (probe) {
      out += ",\"startValue\":" + Number(block.startValue);
    } else {
      out += ",\"decisionBase\":" + Number(block.decisionBase) +
             ",\"margin\":" + Number(block.margin) + ",\"sweepValue\":" + Number(block.sweepValue);
    }
    out += ",\"trials\":[";
    for (int t = 0; t < block.trialCount; ++t) {
      Point tried = *block.point;
      tried[block.coordinate] = block.trialCoordinate[t];
      out += std::string(t ? "," : "") + "{\"coordinate\":" + Number(block.trialCoordinate[t]) +
             ",\"value\":" + Number(block.trialValue[t]) +
             ",\"feasible\":" + Truth(hj::problem::Feasible(tried)) + "}";
    }
    out += "],\"point\":" + (block.point ? Coordinates(*block.point, n) : std::string("null"));
    out += ",\"basePoint\":" + Coordinates(*block.basePoint, n);
    out += std::string(",\"pointFeasible\":") +
           (block.point ? Truth(hj::problem::Feasible(*block.point)) : "null");
    out += std::string(",\"baseFeasible\":") + Truth(hj::problem::Feasible(*block.basePoint));
    std::printf("%s}\n", out.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  hj::SearchData data;
  const auto count = hj::ParseInteger(argv[1]);
  if (!count || *count < 1 || *count > hj::kMaxVariables || argc != *count + 3) return 2;
  data.variableCount = *count;
  for (int i = 1; i <= *count; ++i) {
    const auto x = hj::ParseReal(argv[1 + i]);
    if (!x) return 2;
    data.trialPoint[i] = *x;
  }
  const auto step = hj::ParseReal(argv[argc - 1]);
  if (!step) return 2;
  data.step = *step;
  hj::SetRealOverflowHandler([](hj::RealOperation, Real, Real) {
    std::fflush(stdout);
    std::exit(0);
  });
  Events events;
  hj::RunSearch(data, events);
}
