// The end of a run as data: the search run from a start without any trace, and what it ended
// with, sorted into a class of end.
//
// The classes are decided in this order: an overflow (run-time error 205); never feasible (the
// point found lies outside the region); the problem's minimum ((3, 1) for two or more variables,
// x1 = 4 for one) within kEndTolerance in each coordinate the value reads; stopped by resolution
// (in the last sweep, a coordinate the value reads had every trial equal to its point: x + step
// rounds to x); on a boundary, which names the constraints active within kEndTolerance; other.
#pragma once

#include <cstdint>
#include <string>

#include "optim/search.h"

namespace hj {

// How near the end must be to the minimum or to a constraint's boundary to count as there.
inline constexpr double kEndTolerance = 1e-6;

enum class EndClass : uint8_t {
  kOverflow,
  kNeverFeasible,
  kMinimum,
  kResolution,
  kBoundary,
  kOther,
  kStopped,  // the watcher stopped the run before its end
};

struct RunStart {
  int variableCount = 0;  // 1 to kMaxVariables
  Point point{};          // coordinates 1 to variableCount
  Real step;
};

// The run-time error of an overflow in the search.
inline constexpr int kOverflowErrorNumber = 205;

struct RunEnd {
  // 0 when the search finished, kOverflowErrorNumber after an overflow, -1 when stopped.
  int errorNumber = 0;
  // The point the report gives and its value: the point found and the minimum, as the report
  // writes them. Zero unless the search finished.
  Point point{};
  Real value;
  int64_t evaluations = 0;  // the count the report gives, or the count so far
  int64_t blocks = 0;       // the blocks of the trace, up to the overflow or the stop
  EndClass endClass = EndClass::kOther;
  // For kBoundary: bit i set for problem::kConstraints[i] active.
  unsigned activeConstraints = 0;
};

// Asked every kWatchedBlocks blocks whether the run goes on; false stops it.
inline constexpr int64_t kWatchedBlocks = 4096;
using RunWatcher = bool (*)(void* context, int64_t blocks);

// Runs the search from `start` and gives its end. The Real's overflow handler is this call's
// while it runs, and set back after it; not for two threads at once.
RunEnd RunToEnd(const RunStart& start, RunWatcher watcher = nullptr, void* context = nullptr);

// The class of a finished search's end at `point` (coordinates 1 to variableCount), given whether
// the last sweep was stopped by resolution; `active` gets the constraints active for kBoundary.
EndClass ClassOfEnd(int variableCount, const Point& point, bool stoppedByResolution,
                    unsigned& active);

// The class as a word for a table: "overflow", "infeasible", "minimum", "resolution",
// "boundary:" and the active constraints ("boundary:x1+x2>=4", "boundary:x1>=0;x1+x2>=4"),
// "other", "stopped".
std::string EndClassName(EndClass endClass, unsigned activeConstraints);

}  // namespace hj
