#include "optim/search.h"

#include "numtext/numtext.h"

namespace hj {
namespace {

const Real kTwo = RealFromInt(2);
const Real kThree = RealFromInt(3);
const Real kFour = RealFromInt(4);
const Real kFive = RealFromInt(5);
const Real kStepDivisor = RealFromInt(10);

// The search's own state beside the shared data. Invariants whenever a probe begins: trialPoint
// equals currentPoint in coordinates 1 to n; currentValue and baseValue are the values at
// currentPoint and basePoint; exactly one of patternMark and baseMark is 1 (pattern mode or base
// mode); in base mode patternPoint equals basePoint.
struct Search {
  Search(SearchData& searchData, TraceOutput& traceOutput)
      : data(searchData), trace(traceOutput), n(searchData.variableCount) {}

  SearchData& data;
  TraceOutput& trace;
  int n;
  Point currentPoint{};
  Point basePoint{};
  Real currentValue;
  Real patternMark;
  Real baseMark;
  int coordinateIndex = 1;

  void Evaluate() { EvaluateTestProblem(data); }

  // A number as every trace line writes it: width 2 and 3 decimals, which is never padded.
  void WriteNumber(Real value) {
    char text[kMaxRealText];
    trace.WriteText(std::string_view(text, FormatRealTo(value, 3, text)));
  }

  // The first line of a block, then the coordinates of trialPoint, one a line.
  void WriteBlock(std::string_view title) {
    trace.WriteText(title);
    WriteNumber(data.functionValue);
    trace.WriteLineEnd();
    for (int i = 1; i <= n; ++i) {
      WriteNumber(data.trialPoint[i]);
      trace.WriteLineEnd();
    }
  }

  void ProbeCoordinate() {
    const int k = coordinateIndex;
    data.trialPoint[k] = currentPoint[k] + data.step;
    Evaluate();
    bool succeeded = data.functionValue < currentValue;
    if (!succeeded) {
      data.trialPoint[k] = currentPoint[k] - data.step;
      Evaluate();
      succeeded = data.functionValue < currentValue;
    }
    if (succeeded) {
      currentPoint[k] = data.trialPoint[k];
    } else {
      data.trialPoint[k] = currentPoint[k];
    }
    // The value at the probe's result is taken again, also when it is already known.
    Evaluate();
    currentValue = data.functionValue;
    WriteBlock("Пробный шаг  ");
  }

  void PatternMove() {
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
    currentValue = data.functionValue;
    WriteBlock("Поиск по образцу  ");
  }

  // Returns true when the step has fallen below kEpsilon and the search is over.
  bool ReduceStep() {
    data.step = data.step / kStepDivisor;
    trace.WriteText("Уменьшить длину шага");
    trace.WriteLineEnd();
    return data.step < kEpsilon;
  }

  void ReturnToBase() {
    for (int i = 1; i <= n; ++i) {
      data.patternPoint[i] = basePoint[i];
      currentPoint[i] = basePoint[i];
      data.trialPoint[i] = basePoint[i];
    }
    // Counted like any other evaluation, although baseValue already holds this value.
    Evaluate();
    baseMark = RealFromInt(1);
    patternMark = Real();
    currentValue = data.functionValue;
    data.baseValue = data.functionValue;
    WriteBlock("Замена базисной точки  ");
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
    WriteBlock("Начальное значение функции");
    patternMark = Real();
    baseMark = RealFromInt(1);
    data.baseValue = currentValue;
    for (;;) {
      for (coordinateIndex = 1; coordinateIndex <= n; ++coordinateIndex) ProbeCoordinate();
      // With baseValue at kPenalty the margin is lost in the subtraction, and any feasible
      // value counts as an improvement.
      if (data.baseValue - kEpsilon > currentValue) {
        PatternMove();
      } else if (patternMark == RealFromInt(1) && baseMark == Real()) {
        ReturnToBase();
      } else if (ReduceStep()) {
        return;
      }
    }
  }
};

}  // namespace

void EvaluateTestProblem(SearchData& data) {
  const Real x1 = data.trialPoint[1];
  const Real x2 = data.trialPoint[2];
  // The value is computed first, also for a point that then gets the penalty, so a huge
  // coordinate overflows wherever it lies.
  Real t5 = Square(x2);
  t5 = t5 * kFive;
  Real t4 = kFour * x1;
  t4 = t4 * x2;
  Real t3 = Square(x1);
  t3 = t3 * kThree;
  data.functionValue = (t3 + t4) + t5;
  if (x1 < Real() || x2 < Real() || x1 + x2 < kFour) data.functionValue = kPenalty;
  ++data.evaluationCount;
}

void RunSearch(SearchData& data, TraceOutput& trace) {
  Search search(data, trace);
  search.Run();
}

}  // namespace hj
