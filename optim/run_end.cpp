#include "optim/run_end.h"

#include <setjmp.h>

#include <cmath>

#include "optim/test_problem.h"

namespace hj {
namespace {

// Where an overflow or a stop leaves the search: back to RunToEnd. Nothing the search's frames
// hold needs destroying.
jmp_buf* runEndJump = nullptr;

[[noreturn]] void OverflowToEnd(RealOperation, Real, Real) {
  longjmp(*runEndJump, 1);
}

// Counts the blocks, keeps whether the sweep so far met the resolution, and asks the watcher.
class EndListener final : public SearchListener {
 public:
  EndListener(RunWatcher watcher, void* context) : watcher_(watcher), context_(context) {}
  void OnBlock(const SearchBlock& block) override {
    ++blocks;
    if (block.kind == BlockKind::kProbe) {
      if (block.coordinate == 1) sweepStuck = false;
      if (problem::ValueReads(block.coordinate)) {
        bool stuck = true;
        for (int t = 0; t < block.trialCount; ++t)
          stuck = stuck && block.trialCoordinate[t] == block.origin;
        sweepStuck = sweepStuck || stuck;
      }
    }
    if (watcher_ != nullptr && blocks % kWatchedBlocks == 0 && !watcher_(context_, blocks))
      longjmp(*runEndJump, 2);
  }
  int64_t blocks = 0;
  bool sweepStuck = false;

 private:
  RunWatcher watcher_;
  void* context_;
};

}  // namespace

EndClass ClassOfEnd(int variableCount, const Point& point, bool stoppedByResolution,
                    unsigned& active) {
  active = 0;
  if (!problem::Feasible(point)) return EndClass::kNeverFeasible;
  const double x1 = RealToDouble(point[1]);
  const double x2 = RealToDouble(point[2]);
  // With one variable x2 stays 0, and the minimum lies where x1 + 0 >= 4 is active.
  const bool one = variableCount < problem::kValueCoordinates;
  const double minimum1 = one ? 4 : problem::kMinimumPoint[0];
  const double minimum2 = one ? 0 : problem::kMinimumPoint[1];
  if (std::fabs(x1 - minimum1) <= kEndTolerance && std::fabs(x2 - minimum2) <= kEndTolerance)
    return EndClass::kMinimum;
  if (stoppedByResolution) return EndClass::kResolution;
  for (size_t i = 0; i < problem::kConstraints.size(); ++i) {
    const problem::Constraint& c = problem::kConstraints[i];
    // x2 >= 0 holds by itself where x2 is no variable.
    if (one && c.a1 == 0) continue;
    if (std::fabs(c.a1 * x1 + c.a2 * x2 - c.bound) <= kEndTolerance) active |= 1u << i;
  }
  return active != 0 ? EndClass::kBoundary : EndClass::kOther;
}

namespace {

// The search with a way back: 0 when it ended, 1 after an overflow, 2 after a stop. What the
// search changes lives in the caller, whose frame the jump does not leave.
int RunCatching(SearchData& data, EndListener& listener) {
  jmp_buf jump;
  jmp_buf* const outer = runEndJump;
  runEndJump = &jump;
  const RealOverflowHandler previous = SetRealOverflowHandler(OverflowToEnd);
  const int jumped = setjmp(jump);
  if (jumped == 0) RunSearch(data, listener);
  SetRealOverflowHandler(previous);
  runEndJump = outer;
  return jumped;
}

}  // namespace

RunEnd RunToEnd(const RunStart& start, RunWatcher watcher, void* context) {
  SearchData data;
  data.variableCount = static_cast<int16_t>(start.variableCount);
  data.trialPoint = start.point;
  data.step = start.step;
  EndListener listener(watcher, context);
  const int jumped = RunCatching(data, listener);
  RunEnd end;
  end.evaluations = data.evaluationCount;
  end.blocks = listener.blocks;
  if (jumped != 0) {
    end.errorNumber = jumped == 1 ? kOverflowErrorNumber : -1;
    end.endClass = jumped == 1 ? EndClass::kOverflow : EndClass::kStopped;
    return end;
  }
  for (int i = 1; i <= start.variableCount; ++i) end.point[i] = data.patternPoint[i];
  end.value = data.baseValue;
  end.endClass =
      ClassOfEnd(start.variableCount, end.point, listener.sweepStuck, end.activeConstraints);
  return end;
}

std::string EndClassName(EndClass endClass, unsigned activeConstraints) {
  switch (endClass) {
    case EndClass::kOverflow:
      return "overflow";
    case EndClass::kNeverFeasible:
      return "infeasible";
    case EndClass::kMinimum:
      return "minimum";
    case EndClass::kResolution:
      return "resolution";
    case EndClass::kBoundary: {
      static constexpr const char* kNames[] = {"x1>=0", "x2>=0", "x1+x2>=4"};
      static_assert(std::size(kNames) == problem::kConstraints.size());
      std::string name = "boundary:";
      const char* separator = "";
      for (size_t i = 0; i < std::size(kNames); ++i) {
        if ((activeConstraints >> i & 1) == 0) continue;
        name += separator;
        name += kNames[i];
        separator = ";";
      }
      return name;
    }
    case EndClass::kOther:
      break;
    case EndClass::kStopped:
      return "stopped";
  }
  return "other";
}

}  // namespace hj
