// What the search reports: one event for each block of its trace, in the order the blocks happen.
//
// A block is the start, one probe of a coordinate, a pattern move, a return to the base point or a
// step reduction. Listeners turn the events into the console's trace, a table, a page or a picture;
// the search itself writes no text.
#pragma once

#include <array>
#include <cstdint>

#include "real/real.h"

namespace hj {

constexpr int kMaxVariables = 10;

// Coordinates 1 to kMaxVariables; element 0 is never used.
using Point = std::array<Real, kMaxVariables + 1>;

enum class BlockKind : uint8_t { kStart, kProbe, kPatternMove, kReturnToBase, kStepReduction };

// Where a probe left its coordinate: moved by +Step, by -Step, or back where it was.
enum class ProbeOutcome : uint8_t { kNone, kPlus, kMinus, kUnchanged };

struct SearchBlock {
  BlockKind kind = BlockKind::kStart;
  int coordinate = 0;                          // the probed k (1 to n) of a probe, else 0
  ProbeOutcome outcome = ProbeOutcome::kNone;  // kNone unless a probe
  bool patternMode = false;  // true from a pattern move until the next return to the base point
  int variableCount = 0;     // n
  Real step;                 // the step in force; for a step reduction, the step after it
  int64_t evaluations = 0;   // the running count of evaluations after the block
  Real origin;               // for a probe, coordinate k of the point it started from; else 0
  // The value and the point the block shows: the trial point, coordinates 1 to n. A step
  // reduction shows neither: its value is zero and its point null.
  Real value;
  const Point* point = nullptr;
  // The base point after the block and its value, for every block: after the last step
  // reduction they are the point found and the minimum.
  const Point* basePoint = nullptr;
  Real baseValue;

  // What the block did, with the search's own numbers.
  int64_t evaluationsBefore = 0;  // the running count of evaluations before the block
  Real stepBefore;  // the step before the block: for a step reduction, the one divided
  // A probe's trials in coordinate k: +Step first, then -Step unless the first was kept, each
  // with the value there; `startValue` is the value at the point the probe started from, which a
  // trial's value must fall below to be kept. Other blocks have no trials; the elements past
  // trialCount are left as they were, and mean nothing.
  int trialCount = 0;
  Real trialCoordinate[2];
  Real trialValue[2];
  Real startValue;
  // The comparison after a sweep that chose a pattern move (sweepValue < margin), else a return
  // to the base point (in pattern mode) or a step reduction: the base value it started from,
  // margin = that base value - Epsilon as the search computed it, and the value after the sweep.
  // Zero for the start and the probes, as startValue is for all but the probes.
  Real decisionBase;
  Real margin;
  Real sweepValue;
};

class SearchListener {
 public:
  virtual void OnBlock(const SearchBlock& block) = 0;

 protected:
  ~SearchListener() = default;
};

}  // namespace hj
