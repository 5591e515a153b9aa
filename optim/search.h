// The modified Hooke-Jeeves search that minimises the test problem (optim/test_problem.h).
//
// The search probes each coordinate at +-Step, makes pattern
// moves while a sweep improves on the base value by more than `kEpsilon`, returns to the base point
// after a failed pattern move, and otherwise divides the step by ten until it is below kEpsilon.
// Every arithmetic step is one Real operation; an overflow ends the run through the Real's
// overflow handler.
#pragma once

#include <array>
#include <cstdint>

#include "optim/search_events.h"
#include "optim/test_problem.h"
#include "real/real.h"

namespace hj {

// The Real read from "1E-8".
constexpr Real kEpsilon = Real::FromParts(false, 102, 737869762948);

// What the search is computing, for the explanation of an overflow: an evaluation of the test
// problem (also inside the others), the step of a probe, the point of a pattern move, or the step
// reduction.
enum class SearchActivity : uint8_t { kNone, kEvaluation, kProbe, kPatternMove, kStepReduction };

// What the dialogue hands to the search and the report reads back.
struct SearchData {
  int16_t variableCount = 0;
  Point trialPoint{};  // the start point on entry
  Real step;           // the initial step on entry
  Real functionValue;
  int64_t evaluationCount = 0;                      // a true count: it never wraps
  Point patternPoint{};                             // the point found, on return
  Real baseValue;                                   // its value, on return
  SearchActivity activity = SearchActivity::kNone;  // kNone outside RunSearch
};

// Sets functionValue to the test problem's value at trialPoint and counts the evaluation.
void EvaluateTestProblem(SearchData& data);

// The trials of a probe block: the coordinate it tried (+Step first, then -Step unless that
// succeeded) and the value there, as the search found them; none for another block.
struct ProbeTrials {
  int count = 0;
  Real coordinate[2];
  Real value[2];
};
ProbeTrials TrialsOf(const SearchBlock& probe);

// Runs the whole search from data.trialPoint with data.step, for coordinates 1 to
// data.variableCount (1 to kMaxVariables), reporting each block of its trace to `listener`.
void RunSearch(SearchData& data, SearchListener& listener);

}  // namespace hj
