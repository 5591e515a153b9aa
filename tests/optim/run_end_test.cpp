// The end of a run as data: against the search's own end heard by a listener, and the classes of
// end on points made for them.
#include "optim/run_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace hj {
namespace {

Real R(const char* text) {
  return *ParseReal(text);
}

RunStart Start(std::vector<const char*> point, const char* step) {
  RunStart start;
  start.variableCount = static_cast<int>(point.size());
  for (size_t i = 0; i < point.size(); ++i) start.point[i + 1] = R(point[i]);
  start.step = R(step);
  return start;
}

// Counts the blocks and keeps the last one's base point and value.
struct LastBlock final : SearchListener {
  void OnBlock(const SearchBlock& block) override {
    ++blocks;
    base = *block.basePoint;
    baseValue = block.baseValue;
  }
  int64_t blocks = 0;
  Point base{};
  Real baseValue;
};

struct Thrown {};

TEST(RunToEnd, EqualsTheWholeSearchsEnd) {
  const std::vector<RunStart> starts = {
      Start({"5", "5"}, "2"),     Start({"3", "1"}, "3"),   Start({"1E6", "1E6"}, "1E-7"),
      Start({"10"}, "1"),         Start({"-5", "-5"}, "1"), Start({"0", "10", "7"}, "0.5"),
      Start({"2.5", "0.7"}, "1"), Start({"0.1", "6"}, "1")};
  for (const RunStart& start : starts) {
    SCOPED_TRACE(RealToDouble(start.point[1]));
    SearchData data;
    data.variableCount = static_cast<int16_t>(start.variableCount);
    data.trialPoint = start.point;
    data.step = start.step;
    LastBlock last;
    RunSearch(data, last);
    const RunEnd end = RunToEnd(start);
    EXPECT_EQ(end.errorNumber, 0);
    EXPECT_EQ(end.blocks, last.blocks);
    EXPECT_EQ(end.evaluations, data.evaluationCount);
    EXPECT_EQ(end.value, data.baseValue);
    EXPECT_EQ(end.value, last.baseValue);
    for (int i = 1; i <= kMaxVariables; ++i) {
      EXPECT_EQ(end.point[i], i <= start.variableCount ? data.patternPoint[i] : Real()) << i;
      if (i <= start.variableCount) {
        EXPECT_EQ(end.point[i], last.base[i]) << i;
      }
    }
  }
}

TEST(RunToEnd, ClassesOfKnownRuns) {
  struct Case {
    RunStart start;
    EndClass endClass;
    std::string name;
  };
  const Case cases[] = {
      {Start({"5", "5"}, "2"), EndClass::kMinimum, "minimum"},
      {Start({"10"}, "1"), EndClass::kMinimum, "minimum"},
      {Start({"1E6", "1E6"}, "1E-7"), EndClass::kResolution, "resolution"},
      {Start({"5", "5"}, "1"), EndClass::kBoundary, "boundary:x1+x2>=4"},
      {Start({"10", "5"}, "1"), EndClass::kBoundary, "boundary:x2>=0;x1+x2>=4"},
      {Start({"1", "1"}, "1E-8"), EndClass::kNeverFeasible, "infeasible"},
      {Start({"1E30", "1"}, "1"), EndClass::kOverflow, "overflow"},
  };
  for (const Case& c : cases) {
    const RunEnd end = RunToEnd(c.start);
    EXPECT_EQ(end.endClass, c.endClass) << c.name;
    EXPECT_EQ(EndClassName(end.endClass, end.activeConstraints), c.name);
  }
}

TEST(RunToEnd, AnOverflowEndsTheRunAndLeavesTheHandlerAsItWas) {
  SetRealOverflowHandler([](RealOperation, Real, Real) { throw Thrown{}; });
  // The start evaluates (1E20)^2 * 3: no block is reported.
  RunEnd end = RunToEnd(Start({"1E20", "1"}, "1"));
  EXPECT_EQ(end.errorNumber, kOverflowErrorNumber);
  EXPECT_EQ(end.blocks, 0);
  EXPECT_EQ(end.evaluations, 0);
  // A pattern move that doubles its way out of range overflows after blocks were reported.
  end = RunToEnd(Start({"1E18", "1E18"}, "1E19"));
  EXPECT_EQ(end.endClass, EndClass::kOverflow);
  EXPECT_EQ(end.blocks, 1);
  // The handler before the call is the one in force after it.
  EXPECT_THROW(R("1E38") * R("1E38"), Thrown);
  SetRealOverflowHandler(nullptr);
}

TEST(RunToEnd, AWatcherStopsTheRun) {
  struct Asked {
    int calls = 0;
    int64_t lastBlocks = 0;
  } asked;
  // A start of many blocks: the watcher says stop at its second call.
  const RunEnd end = RunToEnd(
      Start({"1E5", "1E5"}, "1E-5"),
      [](void* context, int64_t blocks) {
        auto& a = *static_cast<Asked*>(context);
        a.lastBlocks = blocks;
        return ++a.calls < 2;
      },
      &asked);
  EXPECT_EQ(end.errorNumber, -1);
  EXPECT_EQ(end.endClass, EndClass::kStopped);
  EXPECT_EQ(asked.calls, 2);
  EXPECT_EQ(asked.lastBlocks, 2 * kWatchedBlocks);
  EXPECT_EQ(end.blocks, 2 * kWatchedBlocks);
  // A run after it is whole again.
  EXPECT_EQ(RunToEnd(Start({"5", "5"}, "2")).endClass, EndClass::kMinimum);
}

TEST(ClassOfEnd, DecidesInItsOrder) {
  struct Case {
    std::vector<const char*> point;
    bool resolution;
    EndClass endClass;
    unsigned active;
  };
  const double t = kEndTolerance;
  const auto text = [](double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    return std::string(buffer);
  };
  const std::string inside = text(3 + t / 2), outside = text(3 + 3 * t), below = text(1 - 3 * t);
  const Case cases[] = {
      {{"2", "1"}, true, EndClass::kNeverFeasible, 0},  // outside goes first
      {{"3", "1"}, true, EndClass::kMinimum, 0},        // the minimum before the resolution
      {{inside.c_str(), "1"}, false, EndClass::kMinimum, 0},
      {{outside.c_str(), below.c_str()}, false, EndClass::kBoundary, 4},
      {{outside.c_str(), below.c_str()}, true, EndClass::kResolution, 0},
      {{outside.c_str(), "1"}, false, EndClass::kOther, 0},
      {{"2", "2"}, false, EndClass::kBoundary, 4},
      {{"0", "4"}, false, EndClass::kBoundary, 1 | 4},
      {{"4", "0"}, false, EndClass::kBoundary, 2 | 4},
      {{"6", "0"}, false, EndClass::kBoundary, 2},
      {{"5", "5"}, false, EndClass::kOther, 0},
      {{"4"}, false, EndClass::kMinimum, 0},  // one variable: x1 = 4
      {{"3", "1", "100"}, false, EndClass::kMinimum, 0},
      // With one variable x2 is no variable: x2 >= 0 is never the active one.
      {{"6"}, false, EndClass::kOther, 0},
      {{"4.5"}, true, EndClass::kResolution, 0},
  };
  for (const Case& c : cases) {
    Point point{};
    for (size_t i = 0; i < c.point.size(); ++i) point[i + 1] = R(c.point[i]);
    unsigned active = 99;
    EXPECT_EQ(ClassOfEnd(static_cast<int>(c.point.size()), point, c.resolution, active), c.endClass)
        << c.point[0];
    if (c.endClass == EndClass::kBoundary) {
      EXPECT_EQ(active, c.active) << c.point[0];
    }
  }
}

}  // namespace
}  // namespace hj
