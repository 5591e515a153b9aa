#include "optim/search.h"

namespace hj {
namespace {

constexpr Real kTwo = RealFromInt(2);
constexpr Real kStepDivisor = RealFromInt(10);

// The search's own state beside the shared data. Invariants whenever a probe begins: trialPoint
// equals currentPoint in coordinates 1 to n; currentValue and baseValue are the values at
// currentPoint and basePoint; exactly one of patternMark and baseMark is 1 (pattern mode or base
// mode); in base mode patternPoint equals basePoint.
struct Search {
  Search(SearchData& searchData, SearchListener& searchListener)
      : data(searchData), listener(searchListener), n(searchData.variableCount) {}

  SearchData& data;
  SearchListener& listener;
  int n;
  Point currentPoint{};
  Point basePoint{};
  Real currentValue;
  Real patternMark;
  Real baseMark;
  int coordinateIndex = 1;
  bool patternMode = false;  // patternMark is 1; kept beside the Real marks for the events
  // The block reported next, written over for each block: every field of its kind is written
  // anew. The fields that only the blocks after a sweep carry are cleared once after such a block
  // and stay clear through the probes of the next sweep, whose step before is the step, so no
  // block carries another's numbers and a probe writes only its own.
  SearchBlock block_;

  // An evaluation inside another activity of the search, which goes on after it.
  void Evaluate() {
    const SearchActivity outer = data.activity;
    data.activity = SearchActivity::kEvaluation;
    EvaluateTestProblem(data);
    data.activity = outer;
  }

  // An evaluation whose value is already known: it counts, and sets functionValue, as a fresh
  // one would, without computing it again. The test problem is a pure function of the
  // coordinates it reads, so a point whose coordinates read were evaluated before, and whose
  // value was kept, has that value. Nor can a reuse hide an overflow: the earlier evaluation of the
  // same coordinates did the same operations on the same operands and came through without
  // one, and so would a fresh evaluation.
  void EvaluateKnown(Real value) {
    data.functionValue = value;
    ++data.evaluationCount;
  }

  // Reports a block once its state is final: a block with a point shows functionValue and
  // trialPoint; a step reduction shows neither.
  // `block` carries what the kind of block made: its trials or its comparison, and the count and
  // the step before it.
  void Report(SearchBlock& block, BlockKind kind, int coordinate = 0,
              ProbeOutcome outcome = ProbeOutcome::kNone, Real origin = Real()) {
    block.origin = origin;
    block.kind = kind;
    block.coordinate = coordinate;
    block.outcome = outcome;
    block.patternMode = patternMode;
    block.variableCount = n;
    block.step = data.step;
    block.evaluations = data.evaluationCount;
    if (kind != BlockKind::kStepReduction) {
      block.value = data.functionValue;
      block.point = &data.trialPoint;
    } else {
      block.value = Real();
      block.point = nullptr;
    }
    block.basePoint = &basePoint;
    block.baseValue = data.baseValue;
    listener.OnBlock(block);
  }

  // The probe's trial points differ from currentPoint in coordinate k alone. Where the value does
  // not read coordinate k, so both trials have currentValue, neither improves on it, and
  // the coordinate stays. The trial points are still formed, so every Real operation of the
  // search is still made.
  void ProbeCoordinate() {
    data.activity = SearchActivity::kProbe;
    const int k = coordinateIndex;
    const Real origin = currentPoint[k];
    const bool changesValue = problem::ValueReads(k);
    SearchBlock& block = block_;
    block.evaluationsBefore = data.evaluationCount;
    block.startValue = currentValue;
    data.trialPoint[k] = currentPoint[k] + data.step;
    changesValue ? Evaluate() : EvaluateKnown(currentValue);
    block.trialCoordinate[0] = data.trialPoint[k];
    block.trialValue[0] = data.functionValue;
    bool succeeded = data.functionValue < currentValue;
    ProbeOutcome outcome = ProbeOutcome::kPlus;
    if (!succeeded) {
      outcome = ProbeOutcome::kMinus;
      data.trialPoint[k] = currentPoint[k] - data.step;
      changesValue ? Evaluate() : EvaluateKnown(currentValue);
      block.trialCoordinate[1] = data.trialPoint[k];
      block.trialValue[1] = data.functionValue;
      succeeded = data.functionValue < currentValue;
    }
    block.trialCount = outcome == ProbeOutcome::kPlus ? 1 : 2;
    if (succeeded) {
      currentPoint[k] = data.trialPoint[k];
    } else {
      data.trialPoint[k] = currentPoint[k];
      outcome = ProbeOutcome::kUnchanged;
    }
    // The value at the probe's result is taken again. It is known: the successful trial's value
    // is still in functionValue, and where the coordinate stayed the value is currentValue.
    EvaluateKnown(succeeded ? data.functionValue : currentValue);
    currentValue = data.functionValue;
    Report(block, BlockKind::kProbe, k, outcome, origin);
  }

  void PatternMove(SearchBlock& block) {
    data.activity = SearchActivity::kPatternMove;
    for (int i = 1; i <= n; ++i) {
      data.patternPoint[i] = kTwo * currentPoint[i] - basePoint[i];
      basePoint[i] = currentPoint[i];
      data.trialPoint[i] = data.patternPoint[i];
      currentPoint[i] = data.trialPoint[i];
    }
    Evaluate();
    data.baseValue = currentValue;
    patternMark = RealFromInt(1);
    baseMark = Real();
    patternMode = true;
    currentValue = data.functionValue;
    Report(block, BlockKind::kPatternMove);
  }

  // Returns true when the step has fallen below kEpsilon and the search is over.
  bool ReduceStep(SearchBlock& block) {
    data.activity = SearchActivity::kStepReduction;
    data.step = data.step / kStepDivisor;
    Report(block, BlockKind::kStepReduction);
    return data.step < kEpsilon;
  }

  void ReturnToBase(SearchBlock& block) {
    for (int i = 1; i <= n; ++i) {
      data.patternPoint[i] = basePoint[i];
      currentPoint[i] = basePoint[i];
      data.trialPoint[i] = basePoint[i];
    }
    // Counted like any other evaluation; baseValue holds the value at basePoint.
    EvaluateKnown(data.baseValue);
    baseMark = RealFromInt(1);
    patternMark = Real();
    patternMode = false;
    currentValue = data.functionValue;
    data.baseValue = data.functionValue;
    Report(block, BlockKind::kReturnToBase);
  }

  void Run() {
    data.evaluationCount = 0;
    for (int i = 1; i <= n; ++i) {
      currentPoint[i] = data.trialPoint[i];
      data.patternPoint[i] = data.trialPoint[i];
      basePoint[i] = data.trialPoint[i];
    }
    Evaluate();
    currentValue = data.functionValue;
    data.baseValue = currentValue;
    block_.stepBefore = data.step;
    Report(block_, BlockKind::kStart);
    patternMark = Real();
    baseMark = RealFromInt(1);
    for (;;) {
      for (coordinateIndex = 1; coordinateIndex <= n; ++coordinateIndex) ProbeCoordinate();
      // With baseValue at kPenalty the margin is lost in the subtraction, and any feasible
      // value counts as an improvement.
      SearchBlock& block = block_;
      block.evaluationsBefore = data.evaluationCount;
      block.stepBefore = data.step;
      block.trialCount = 0;
      block.startValue = Real();
      block.decisionBase = data.baseValue;
      block.margin = data.baseValue - kEpsilon;
      block.sweepValue = currentValue;
      if (block.margin > currentValue) {
        PatternMove(block);
      } else if (patternMark == RealFromInt(1) && baseMark == Real()) {
        ReturnToBase(block);
      } else if (ReduceStep(block)) {
        return;
      }
      block.stepBefore = data.step;
      block.decisionBase = Real();
      block.margin = Real();
      block.sweepValue = Real();
    }
  }
};

}  // namespace

void EvaluateTestProblem(SearchData& data) {
  data.functionValue = problem::Value(data.trialPoint);
  ++data.evaluationCount;
}

ProbeTrials TrialsOf(const SearchBlock& probe) {
  ProbeTrials trials;
  if (probe.kind != BlockKind::kProbe) return trials;
  trials.count = probe.trialCount;
  for (int t = 0; t < trials.count; ++t) {
    trials.coordinate[t] = probe.trialCoordinate[t];
    trials.value[t] = probe.trialValue[t];
  }
  return trials;
}

void RunSearch(SearchData& data, SearchListener& listener) {
  Search search(data, listener);
  search.Run();
  data.activity = SearchActivity::kNone;
}

}  // namespace hj
