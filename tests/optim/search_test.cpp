// The test problem and the search, driven directly with a listener that records its blocks.
#include "optim/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "optim/block_snapshot.h"

namespace hj {
namespace {

Real R(const char* text) {
  return *ParseReal(text);
}

Real Value(std::vector<const char*> coordinates) {
  SearchData data;
  for (size_t i = 0; i < coordinates.size(); ++i) data.trialPoint[i + 1] = R(coordinates[i]);
  EvaluateTestProblem(data);
  EXPECT_EQ(data.evaluationCount, 1);
  return data.functionValue;
}

TEST(Constants, AreTheReadTexts) {
  EXPECT_EQ(kEpsilon, R("1E-8"));
  EXPECT_EQ(kPenalty, R("1.7E38"));
}

TEST(TestProblem, FeasibleValues) {
  EXPECT_EQ(Value({"3", "1"}), R("44"));
  EXPECT_EQ(Value({"4", "0"}), R("48"));
  EXPECT_EQ(Value({"0", "4"}), R("80"));
  EXPECT_EQ(Value({"6"}), R("108"));
  EXPECT_EQ(Value({"5", "5"}), R("300"));
}

TEST(TestProblem, InfeasiblePointsGetThePenalty) {
  for (const auto& point : std::vector<std::vector<const char*>>{
           {"2", "1"}, {"-1", "5"}, {"5", "-1"}, {"0", "0"}, {"3"}, {"3.9999", "0"}}) {
    EXPECT_EQ(Value(point), kPenalty) << point[0];
  }
}

TEST(TestProblem, CoordinatesBeyondTheSecondAreIgnored) {
  SearchData data;
  data.trialPoint = {Real(), R("3"), R("1"), R("1000"), R("-7"), R("1E30")};
  EvaluateTestProblem(data);
  EXPECT_EQ(data.functionValue, R("44"));
}

TEST(TestProblem, EveryCallCounts) {
  SearchData data;
  data.evaluationCount = 32767;  // a true count: no wrap past 16 bits
  for (int i = 0; i < 3; ++i) EvaluateTestProblem(data);
  EXPECT_EQ(data.evaluationCount, 32770);
}

// The test problem's value computed with the Real operators, one at a time in the order the
// program's own code takes them: the model that the evaluation, whatever path it takes, must
// match bit for bit, overflow included.
Real ValueByOperators(Real x1, Real x2) {
  Real t5 = Square(x2);
  t5 = t5 * RealFromInt(5);
  Real t4 = RealFromInt(4) * x1;
  t4 = t4 * x2;
  Real t3 = Square(x1);
  t3 = t3 * RealFromInt(3);
  const Real value = (t3 + t4) + t5;
  if (x1 < Real() || x2 < Real() || x1 + x2 < RealFromInt(4)) return kPenalty;
  return value;
}

// What an evaluation ended with: its value, or the overflow and the operation and operands
// handed to the handler.
struct Evaluated {
  Real value;
  bool overflowed = false;
  RealOperation operation = RealOperation::kAdd;
  Real a, b;
};

struct OverflowSeen {
  RealOperation operation;
  Real a, b;
};

template <class Evaluate>
Evaluated EvaluateCatching(Evaluate evaluate) {
  Evaluated result;
  SetRealOverflowHandler([](RealOperation operation, Real a, Real b) {
    throw OverflowSeen{operation, a, b};
  });
  try {
    result.value = evaluate();
  } catch (const OverflowSeen& seen) {
    result.overflowed = true;
    result.operation = seen.operation;
    result.a = seen.a;
    result.b = seen.b;
  }
  SetRealOverflowHandler(nullptr);
  return result;
}

std::string Describe(Real value) {
  return std::to_string(RealToDouble(value)) + " (exponent " + std::to_string(value.Exponent()) +
         ", significand " + std::to_string(value.Significand()) + ")";
}

void ExpectSameAsOperators(Real x1, Real x2) {
  SCOPED_TRACE("x1 = " + Describe(x1) + ", x2 = " + Describe(x2));
  const Evaluated expected = EvaluateCatching([&] { return ValueByOperators(x1, x2); });
  SearchData data;
  data.trialPoint[1] = x1;
  data.trialPoint[2] = x2;
  const Evaluated actual = EvaluateCatching([&] {
    EvaluateTestProblem(data);
    return data.functionValue;
  });
  ASSERT_EQ(actual.overflowed, expected.overflowed);
  if (expected.overflowed) {
    EXPECT_EQ(actual.operation, expected.operation);
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_EQ(actual.b, expected.b);
  } else {
    EXPECT_EQ(actual.value.ToBytes(), expected.value.ToBytes()) << Describe(actual.value);
    EXPECT_EQ(data.evaluationCount, 1);
  }
}

Real Power(int exponent) {  // 2^exponent
  return Real::FromParts(false, 129 + exponent, uint64_t{1} << 39);
}

// The largest Real below 2^exponent.
Real BelowPower(int exponent) {
  return Real::FromParts(false, 128 + exponent, (uint64_t{1} << 40) - 1);
}

// The neighbours of a nonzero value, one unit of its last place apart.
Real NextUp(Real x) {
  const uint64_t significand = x.Significand() + 1;
  return significand >> 40 ? Real::FromParts(x.Negative(), x.Exponent() + 1, significand >> 1)
                           : Real::FromParts(x.Negative(), x.Exponent(), significand);
}
Real NextDown(Real x) {
  const uint64_t significand = x.Significand() - 1;
  return significand >> 39
             ? Real::FromParts(x.Negative(), x.Exponent(), significand)
             : Real::FromParts(x.Negative(), x.Exponent() - 1, (significand << 1) | 1);
}

TEST(TestProblem, ValueMatchesTheOperatorsAtEdgeCases) {
  const Real largest = Real::FromParts(false, 255, (uint64_t{1} << 40) - 1);
  const Real smallest = Real::FromParts(false, 1, uint64_t{1} << 39);
  const struct {
    const char* what;
    Real x1, x2;
  } cases[] = {
      {"zeros", Real(), Real()},
      {"zero x1 on the boundary", Real(), R("4")},
      {"zero x2 on the boundary", R("4"), Real()},
      {"zero x2 inside", R("7"), Real()},
      {"the minimum", R("3"), R("1")},
      {"on the boundary", R("2"), R("2")},
      {"just inside the boundary", NextUp(R("3")), R("1")},
      {"just outside the boundary", NextDown(R("3")), R("1")},
      {"a boundary sum that rounds up to 4", R("3.9999999999"), R("0.0000000001")},
      {"negative x1", R("-1"), R("5")},
      {"negative x2", R("5"), R("-1")},
      {"both negative", R("-3"), R("-3")},
      {"negative x1, cancelling terms", R("-2.5"), R("3")},
      {"large and small", Power(31), Power(-32)},
      {"small and large", Power(-32), Power(31)},
      {"both at the top of the usual range", BelowPower(32), BelowPower(32)},
      {"x1 just above the usual range", Power(32), R("1")},
      {"x2 just above the usual range", R("1"), Power(32)},
      {"x1 just below the usual range", BelowPower(-32), R("5")},
      {"x2 just below the usual range", R("5"), BelowPower(-32)},
      {"both at the bottom of the usual range", Power(-32), Power(-32)},
      {"far apart in magnitude", Power(60), Power(-60)},
      {"squares at the largest exponent", Power(62), Power(62)},
      {"x2's square overflows", R("1"), Power(64)},
      {"5 * x2^2 overflows", R("1"), Power(63)},
      {"4 * x1 overflows", largest, R("1")},
      {"(4 * x1) * x2 overflows", Power(100), Power(30)},
      {"x1's square overflows", Power(64), R("1")},
      {"3 * x1^2 overflows", BelowPower(64), R("1")},
      {"the first sum overflows", R("1.1E19"), R("1E19")},
      {"the second sum overflows", R("3E18"), R("-6.5E18")},
      {"a huge negative x1", -Power(64), R("1")},
      {"squares below the smallest", Power(-70), Power(-70)},
      {"the smallest values", smallest, smallest},
      {"the smallest and 4", smallest, R("4")},
      {"the largest and zero", largest, Real()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAsOperators(c.x1, c.x2);
  }
}

// Random points over the whole range of exponents, over the usual range and its edges, and on
// and beside the boundary x1 + x2 = 4, with both signs and zeros.
TEST(TestProblem, ValueMatchesTheOperatorsAtRandomPoints) {
  std::mt19937_64 random(10);
  auto significand = [&random] { return (uint64_t{1} << 39) | (random() >> 25); };
  auto sign = [&random](int percentNegative) {
    return static_cast<int>(random() % 100) < percentNegative;
  };
  auto any = [&] {
    if (random() % 64 == 0) return Real();
    return Real::FromParts(sign(50), 1 + static_cast<int>(random() % 255), significand());
  };
  auto usual = [&] {  // exponents a little beyond the range where the value cannot overflow
    return Real::FromParts(sign(10), 129 - 36 + static_cast<int>(random() % 72), significand());
  };
  auto nearOne = [&] {
    return Real::FromParts(sign(5), 129 - 3 + static_cast<int>(random() % 6), significand());
  };
  for (int i = 0; i < 30000; ++i) {
    ExpectSameAsOperators(any(), any());
    ExpectSameAsOperators(usual(), usual());
    ExpectSameAsOperators(nearOne(), nearOne());
    ExpectSameAsOperators(usual(), nearOne());
    // On the boundary: x2 = 4 - x1 as the Reals round it, and its neighbours.
    const Real x1 = Real::FromParts(false, 129 + static_cast<int>(random() % 2), significand());
    const Real x2 = RealFromInt(4) - x1;
    ExpectSameAsOperators(x1, x2);
    if (!x2.IsZero()) {
      ExpectSameAsOperators(x1, NextUp(x2));
      ExpectSameAsOperators(x1, NextDown(x2));
    }
    if (::testing::Test::HasFailure()) break;  // one failing point tells enough
  }
}

class RecordingListener final : public SearchListener {
 public:
  void OnBlock(const SearchBlock& block) override {
    EXPECT_NE(block.basePoint, nullptr);
    blocks.emplace_back(block);
  }
  std::vector<BlockSnapshot> blocks;
};

struct Outcome {
  std::vector<BlockSnapshot> blocks;
  SearchData data;
};

Outcome Search(std::vector<const char*> start, const char* step) {
  Outcome outcome;
  outcome.data.variableCount = static_cast<int16_t>(start.size());
  for (size_t i = 0; i < start.size(); ++i) outcome.data.trialPoint[i + 1] = R(start[i]);
  outcome.data.step = R(step);
  RecordingListener listener;
  RunSearch(outcome.data, listener);
  outcome.blocks = listener.blocks;
  return outcome;
}

std::map<BlockKind, int> BlockCounts(const std::vector<BlockSnapshot>& blocks) {
  std::map<BlockKind, int> counts;
  for (const BlockSnapshot& block : blocks) ++counts[block.event.kind];
  return counts;
}

TEST(Search, BlocksAndEvaluationsOfTheWorkedExample) {
  const Outcome outcome = Search({"5", "5"}, "2");
  const auto counts = BlockCounts(outcome.blocks);
  EXPECT_EQ(counts.at(BlockKind::kStart), 1);
  EXPECT_EQ(counts.at(BlockKind::kPatternMove), 2);
  EXPECT_EQ(counts.at(BlockKind::kReturnToBase), 1);
  EXPECT_EQ(counts.at(BlockKind::kStepReduction), 9);
  EXPECT_EQ(counts.at(BlockKind::kProbe), 2 * (3 + 9));
  EXPECT_EQ(outcome.data.evaluationCount, 74);
  EXPECT_EQ(outcome.data.patternPoint[1], R("3"));
  EXPECT_EQ(outcome.data.patternPoint[2], R("1"));
  EXPECT_EQ(outcome.data.baseValue, R("44"));
  ASSERT_FALSE(outcome.blocks.empty());
  const BlockSnapshot& last = outcome.blocks.back();
  EXPECT_EQ(last.event.kind, BlockKind::kStepReduction);
  EXPECT_EQ(last.event.evaluations, 74);
  // After the last reduction the base point is the point found.
  EXPECT_EQ(last.basePoint[1], R("3"));
  EXPECT_EQ(last.basePoint[2], R("1"));
}

// The first blocks of the worked example, each as the transcript shows it.
TEST(Search, FirstBlocksOfTheWorkedExample) {
  const Outcome outcome = Search({"5", "5"}, "2");
  struct Expected {
    BlockKind kind;
    int coordinate;
    ProbeOutcome outcome;
    bool patternMode;
    const char* value;
    const char* x1;
    const char* x2;
    int64_t evaluations;
    const char* base1;
    const char* base2;
  };
  const Expected expected[] = {
      {BlockKind::kStart, 0, ProbeOutcome::kNone, false, "300", "5", "5", 1, "5", "5"},
      {BlockKind::kProbe, 1, ProbeOutcome::kMinus, false, "212", "3", "5", 4, "5", "5"},
      {BlockKind::kProbe, 2, ProbeOutcome::kMinus, false, "108", "3", "3", 7, "5", "5"},
      // The pattern point 2 * (3, 3) - (5, 5) lies outside the region; the base moves to (3, 3).
      {BlockKind::kPatternMove, 0, ProbeOutcome::kNone, true, "1.7E38", "1", "1", 8, "3", "3"},
      {BlockKind::kProbe, 1, ProbeOutcome::kPlus, true, "44", "3", "1", 10, "3", "3"},
  };
  ASSERT_GE(outcome.blocks.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    const BlockSnapshot& b = outcome.blocks[i];
    EXPECT_EQ(b.event.kind, e.kind);
    EXPECT_EQ(b.event.coordinate, e.coordinate);
    EXPECT_EQ(b.event.outcome, e.outcome);
    EXPECT_EQ(b.event.patternMode, e.patternMode);
    EXPECT_EQ(b.event.variableCount, 2);
    EXPECT_EQ(b.event.step, R("2"));
    EXPECT_EQ(b.event.value, R(e.value));
    EXPECT_EQ(b.point[1], R(e.x1));
    EXPECT_EQ(b.point[2], R(e.x2));
    EXPECT_EQ(b.event.evaluations, e.evaluations);
    EXPECT_EQ(b.basePoint[1], R(e.base1));
    EXPECT_EQ(b.basePoint[2], R(e.base2));
  }
}

// What holds for every block of a run: the count grows as each kind evaluates, probes sweep
// coordinates 1 to n in order, a reduction divides the step and shows no point, and the mode
// follows pattern moves and returns.
TEST(Search, EveryBlockAgreesWithTheOneBefore) {
  for (const auto& [start, stepText] :
       std::vector<std::pair<std::vector<const char*>, const char*>>{
           {{"5", "5"}, "2"}, {{"53", "83"}, "2"}, {{"1", "1", "7"}, "0.5"}, {{"6"}, "2"}}) {
    SCOPED_TRACE(start[0]);
    const Outcome outcome = Search(start, stepText);
    ASSERT_FALSE(outcome.blocks.empty());
    EXPECT_EQ(outcome.blocks.front().event.kind, BlockKind::kStart);
    EXPECT_EQ(outcome.blocks.front().event.evaluations, 1);
    const int n = static_cast<int>(start.size());
    int nextCoordinate = 1;
    bool patternMode = false;
    Real step = R(stepText);
    for (size_t i = 1; i < outcome.blocks.size(); ++i) {
      const SearchBlock& before = outcome.blocks[i - 1].event;
      const SearchBlock& block = outcome.blocks[i].event;
      SCOPED_TRACE(i);
      EXPECT_EQ(block.variableCount, n);
      const int64_t added = block.evaluations - before.evaluations;
      switch (block.kind) {
        case BlockKind::kProbe:
          EXPECT_EQ(block.coordinate, nextCoordinate);
          nextCoordinate = nextCoordinate % n + 1;
          EXPECT_EQ(added, block.outcome == ProbeOutcome::kPlus ? 2 : 3);
          EXPECT_NE(block.outcome, ProbeOutcome::kNone);
          break;
        case BlockKind::kPatternMove:
        case BlockKind::kReturnToBase:
          EXPECT_EQ(nextCoordinate, 1);
          EXPECT_EQ(added, 1);
          patternMode = block.kind == BlockKind::kPatternMove;
          break;
        case BlockKind::kStepReduction:
          EXPECT_EQ(nextCoordinate, 1);
          EXPECT_EQ(added, 0);
          EXPECT_FALSE(patternMode);
          step = step / RealFromInt(10);
          EXPECT_TRUE(block.value.IsZero());
          EXPECT_EQ(block.point, nullptr);
          break;
        case BlockKind::kStart:
          ADD_FAILURE() << "a second start block";
          break;
      }
      if (block.kind != BlockKind::kProbe) {
        EXPECT_EQ(block.coordinate, 0);
      }
      if (block.kind != BlockKind::kStepReduction) {
        EXPECT_NE(block.point, nullptr);
      }
      EXPECT_EQ(block.patternMode, patternMode);
      EXPECT_EQ(block.step, step);
    }
    EXPECT_EQ(outcome.blocks.back().event.kind, BlockKind::kStepReduction);
    EXPECT_EQ(outcome.blocks.back().event.evaluations, outcome.data.evaluationCount);
  }
}

// What each block carries of what it did, in the worked example: the first probe tried 7 (412)
// and kept 3 (212) against 300; the second tried 7 (356) and kept 3 (108); then 300 - 1E-8 > 108
// made a pattern move; later a step reduction cut 2 to 0.2.
TEST(SearchEvents, WorkedExampleSaysWhatEachBlockDid) {
  const Outcome outcome = Search({"5", "5"}, "2");
  ASSERT_GE(outcome.blocks.size(), 4u);
  const SearchBlock& start = outcome.blocks[0].event;
  EXPECT_EQ(start.evaluationsBefore, 0);
  EXPECT_EQ(start.trialCount, 0);
  const SearchBlock& first = outcome.blocks[1].event;
  EXPECT_EQ(first.evaluationsBefore, 1);
  EXPECT_EQ(first.evaluations, 4);
  EXPECT_EQ(first.startValue, R("300"));
  ASSERT_EQ(first.trialCount, 2);
  EXPECT_EQ(first.trialCoordinate[0], R("7"));
  EXPECT_EQ(first.trialValue[0], R("412"));
  EXPECT_EQ(first.trialCoordinate[1], R("3"));
  EXPECT_EQ(first.trialValue[1], R("212"));
  const SearchBlock& second = outcome.blocks[2].event;
  EXPECT_EQ(second.startValue, R("212"));
  EXPECT_EQ(second.trialValue[0], R("356"));
  EXPECT_EQ(second.trialValue[1], R("108"));
  const SearchBlock& move = outcome.blocks[3].event;
  ASSERT_EQ(move.kind, BlockKind::kPatternMove);
  EXPECT_EQ(move.decisionBase, R("300"));
  EXPECT_EQ(move.margin, R("300") - kEpsilon);
  EXPECT_EQ(move.sweepValue, R("108"));
  EXPECT_EQ(move.evaluationsBefore, 7);
  EXPECT_EQ(move.evaluations, 8);
  const auto reduction = std::find_if(outcome.blocks.begin(), outcome.blocks.end(), [](auto& b) {
    return b.event.kind == BlockKind::kStepReduction;
  });
  ASSERT_NE(reduction, outcome.blocks.end());
  EXPECT_EQ(reduction->event.stepBefore, R("2"));
  EXPECT_EQ(reduction->event.step, R("2") / RealFromInt(10));
  EXPECT_EQ(reduction->event.sweepValue, R("44"));
  EXPECT_EQ(reduction->event.decisionBase, R("44"));
}

// What holds for every block of a run, against numbers formed here: the count before a block is
// the count after the one before; a probe's trials are its start's coordinate +-Step, their
// values the test problem's there (evaluated again here), the kept one the first below the
// start's value and the block's point and value; the comparison after a sweep is the base value
// less 1E-8, and it chose the block's kind; a reduction divides the step before it.
TEST(SearchEvents, EveryBlockCarriesItsOwnComparison) {
  for (const auto& [start, stepText] :
       std::vector<std::pair<std::vector<const char*>, const char*>>{
           {{"5", "5"}, "2"},
           {{"53", "83"}, "2"},
           {{"1", "1", "7"}, "0.5"},
           {{"6"}, "2"},
           {{"1", "1"}, "1"},  // stuck outside the region: every value is the penalty
           {{"5", "5"}, "-2"},
           {{"2", "2", "1", "1", "1"}, "3"}}) {
    SCOPED_TRACE(std::string(start[0]) + " " + stepText);
    const Outcome outcome = Search(start, stepText);
    ASSERT_FALSE(outcome.blocks.empty());
    Real baseValue = outcome.blocks.front().event.value;
    Real currentValue = baseValue;  // the value of the last block with a point
    for (size_t i = 1; i < outcome.blocks.size(); ++i) {
      SCOPED_TRACE(i);
      const BlockSnapshot& previous = outcome.blocks[i - 1];
      const BlockSnapshot& b = outcome.blocks[i];
      const SearchBlock& block = b.event;
      ASSERT_EQ(block.evaluationsBefore, previous.event.evaluations);
      if (block.kind == BlockKind::kStepReduction) {
        ASSERT_EQ(block.step, block.stepBefore / RealFromInt(10));
      } else {
        ASSERT_EQ(block.step, block.stepBefore);
      }
      if (block.kind == BlockKind::kProbe) {
        const int k = block.coordinate;
        ASSERT_EQ(block.evaluations - block.evaluationsBefore, block.trialCount + 1);
        ASSERT_EQ(block.trialCount, block.outcome == ProbeOutcome::kPlus ? 1 : 2);
        ASSERT_EQ(block.startValue, currentValue);
        for (int t = 0; t < block.trialCount; ++t) {
          ASSERT_EQ(block.trialCoordinate[t],
                    t == 0 ? block.origin + block.step : block.origin - block.step);
          Point trial = b.point;
          trial[k] = block.trialCoordinate[t];
          ASSERT_EQ(block.trialValue[t], problem::Value(trial)) << t;
          const bool kept = t == block.trialCount - 1 && block.outcome != ProbeOutcome::kUnchanged;
          ASSERT_EQ(block.trialValue[t] < block.startValue, kept) << t;
        }
        if (block.outcome == ProbeOutcome::kUnchanged) {
          ASSERT_EQ(b.point[k], block.origin);
          ASSERT_EQ(block.value, block.startValue);
        } else {
          ASSERT_EQ(b.point[k], block.trialCoordinate[block.trialCount - 1]);
          ASSERT_EQ(block.value, block.trialValue[block.trialCount - 1]);
        }
        ASSERT_TRUE(block.margin.IsZero());
      } else {
        ASSERT_EQ(block.trialCount, 0);
        ASSERT_EQ(block.decisionBase, baseValue);
        ASSERT_EQ(block.margin, baseValue - kEpsilon);
        ASSERT_EQ(block.sweepValue, currentValue);
        ASSERT_EQ(block.kind == BlockKind::kPatternMove, block.sweepValue < block.margin);
        if (block.kind == BlockKind::kReturnToBase) {
          ASSERT_TRUE(previous.event.patternMode);
        }
        if (block.kind == BlockKind::kStepReduction) {
          ASSERT_FALSE(previous.event.patternMode);
        }
        baseValue = block.baseValue;
      }
      ASSERT_EQ(block.baseValue, baseValue);
      if (block.point) currentValue = block.value;
    }
  }
}

TEST(Search, ZeroStepEndsAfterOneSweep) {
  const Outcome outcome = Search({"5", "5", "1"}, "0");
  EXPECT_EQ(outcome.data.evaluationCount, 1 + 3 * 3);
  EXPECT_EQ(outcome.data.baseValue, R("300"));
  EXPECT_EQ(BlockCounts(outcome.blocks).at(BlockKind::kStepReduction), 1);
}

TEST(Search, UnusedCoordinatesStayZero) {
  const Outcome outcome = Search({"6"}, "2");
  for (int i = 2; i <= kMaxVariables; ++i) {
    EXPECT_TRUE(outcome.data.patternPoint[i].IsZero());
    EXPECT_TRUE(outcome.data.trialPoint[i].IsZero());
  }
  EXPECT_EQ(outcome.data.evaluationCount, 35);
}

TEST(Search, PowerOfTenStepsFollowTheRealRounding) {
  // Step 1 reaches 1E-8 after eight reductions, and that Real is not below the Real read from
  // "1E-8": one more sweep follows.
  const Outcome outcome = Search({"3", "1"}, "1");
  EXPECT_EQ(BlockCounts(outcome.blocks).at(BlockKind::kStepReduction), 9);
  EXPECT_EQ(outcome.data.evaluationCount, 55);
}

// A pattern move doubles each coordinate; where the double of a coordinate overflows, the run
// ends with that product, 2 times the coordinate, whatever the coordinate's sign.
TEST(Search, PatternMoveOverflowIsTheProductOfTwo) {
  for (const char* third : {"1E38", "-1E38", "1.7E38"}) {
    SCOPED_TRACE(third);
    const Evaluated ended = EvaluateCatching([&] {
      Outcome outcome = Search({"5", "5", third}, "2");
      return outcome.data.baseValue;
    });
    ASSERT_TRUE(ended.overflowed);
    EXPECT_EQ(ended.operation, RealOperation::kMultiply);
    EXPECT_EQ(ended.a, RealFromInt(2));
    EXPECT_EQ(ended.b, R(third));
  }
}

// The search as plainly written, evaluating the test problem at every point it takes, also where
// the value is known: the model the search's reuse of known values is held to. It records what
// the listener sees of each block.
class PlainSearch {
 public:
  explicit PlainSearch(SearchData& data) : data_(data), n_(data.variableCount) {}

  void Run(std::vector<BlockSnapshot>& blocks) {
    blocks_ = &blocks;
    data_.evaluationCount = 0;
    Point current = data_.trialPoint, base = data_.trialPoint;
    data_.patternPoint = data_.trialPoint;
    EvaluateTestProblem(data_);
    Real currentValue = data_.functionValue;
    data_.baseValue = currentValue;
    bool patternMode = false;
    Record(BlockKind::kStart, 0, ProbeOutcome::kNone, patternMode, base);
    for (;;) {
      for (int k = 1; k <= n_; ++k) {
        ProbeOutcome outcome = ProbeOutcome::kPlus;
        data_.trialPoint[k] = current[k] + data_.step;
        EvaluateTestProblem(data_);
        if (!(data_.functionValue < currentValue)) {
          outcome = ProbeOutcome::kMinus;
          data_.trialPoint[k] = current[k] - data_.step;
          EvaluateTestProblem(data_);
          if (!(data_.functionValue < currentValue)) {
            outcome = ProbeOutcome::kUnchanged;
            data_.trialPoint[k] = current[k];
          }
        }
        current[k] = data_.trialPoint[k];
        EvaluateTestProblem(data_);
        currentValue = data_.functionValue;
        Record(BlockKind::kProbe, k, outcome, patternMode, base);
      }
      if (data_.baseValue - kEpsilon > currentValue) {
        for (int i = 1; i <= n_; ++i) {
          data_.patternPoint[i] = RealFromInt(2) * current[i] - base[i];
          base[i] = current[i];
          current[i] = data_.trialPoint[i] = data_.patternPoint[i];
        }
        EvaluateTestProblem(data_);
        data_.baseValue = currentValue;
        currentValue = data_.functionValue;
        patternMode = true;
        Record(BlockKind::kPatternMove, 0, ProbeOutcome::kNone, patternMode, base);
      } else if (patternMode) {
        for (int i = 1; i <= n_; ++i) {
          data_.patternPoint[i] = current[i] = data_.trialPoint[i] = base[i];
        }
        EvaluateTestProblem(data_);
        currentValue = data_.baseValue = data_.functionValue;
        patternMode = false;
        Record(BlockKind::kReturnToBase, 0, ProbeOutcome::kNone, patternMode, base);
      } else {
        data_.step = data_.step / RealFromInt(10);
        Record(BlockKind::kStepReduction, 0, ProbeOutcome::kNone, patternMode, base);
        if (data_.step < kEpsilon) return;
      }
    }
  }

 private:
  void Record(BlockKind kind, int k, ProbeOutcome outcome, bool patternMode, const Point& base) {
    SearchBlock block;
    block.kind = kind;
    block.coordinate = k;
    block.outcome = outcome;
    block.patternMode = patternMode;
    block.variableCount = n_;
    block.step = data_.step;
    block.evaluations = data_.evaluationCount;
    if (kind != BlockKind::kStepReduction) {
      block.value = data_.functionValue;
      block.point = &data_.trialPoint;
    }
    block.basePoint = &base;
    blocks_->emplace_back(block);
  }

  SearchData& data_;
  int n_;
  std::vector<BlockSnapshot>* blocks_ = nullptr;
};

struct Overflowed {};

// A run of either search to its end or to an overflow; the blocks reported before it, and the
// evaluation count at the end or at the overflow.
struct SearchRun {
  std::vector<BlockSnapshot> blocks;
  SearchData data;
  bool overflowed = false;
};

template <class Searcher>
SearchRun RunUntilOverflow(const SearchData& start, Searcher search) {
  SearchRun run;
  run.data = start;
  SetRealOverflowHandler([](RealOperation, Real, Real) { throw Overflowed{}; });
  try {
    search(run);
  } catch (const Overflowed&) {
    run.overflowed = true;
  }
  SetRealOverflowHandler(nullptr);
  return run;
}

void ExpectSameBlocks(const std::vector<BlockSnapshot>& actual,
                      const std::vector<BlockSnapshot>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    const SearchBlock &a = actual[i].event, &e = expected[i].event;
    ASSERT_EQ(a.kind, e.kind);
    ASSERT_EQ(a.coordinate, e.coordinate);
    ASSERT_EQ(a.outcome, e.outcome);
    ASSERT_EQ(a.patternMode, e.patternMode);
    ASSERT_EQ(a.step, e.step);
    ASSERT_EQ(a.evaluations, e.evaluations);
    ASSERT_EQ(a.value, e.value);
    for (int k = 1; k <= a.variableCount; ++k) {
      ASSERT_EQ(actual[i].point[k], expected[i].point[k]) << k;
      ASSERT_EQ(actual[i].basePoint[k], expected[i].basePoint[k]) << k;
    }
  }
}

// The search takes known values instead of evaluating again, and still counts each evaluation:
// every block, every count and the result are those of the plain search. An overflow happens at
// the same evaluation count after the same blocks.
TEST(Search, KnownValuesChangeNothingThatIsSeen) {
  struct Case {
    std::vector<const char*> start;
    const char* step;
    bool overflows;
  };
  std::vector<Case> cases = {
      {{"5", "5"}, "2", false},
      {{"6"}, "2", false},
      {{"1", "1", "7"}, "0.5", false},
      {{"20000", "20000", "1", "1", "1", "1", "1", "1", "1", "1"}, "1000", false},
      {{"1E19", "1"}, "1", true},          // the first evaluation overflows
      {{"7E18", "1", "3"}, "1E18", true},  // the first probe's evaluation overflows
      {{"5", "5", "1E38"}, "2", true},     // the first pattern point's coordinate 3 overflows
      // The probes' sums and differences at their edges: a step two exponents below the
      // coordinate and one, a negative coordinate, a negative step, a zero coordinate, a step
      // far below the coordinate, and sums that carry into the next exponent.
      {{"4", "1"}, "1", false},
      {{"3.9", "7.5"}, "1", false},
      {{"-3", "5"}, "0.7", false},
      {{"5", "5"}, "-2", false},
      {{"0", "6"}, "0.5", false},
      {{"1E12", "3"}, "1E-3", false},
      {{"7.99999999", "1.99999999"}, "0.00000001", false},
      {{"3", "1E30", "5"}, "1E29", true},
  };
  std::mt19937_64 random(5);
  for (int i = 0; i < 40; ++i) {  // random starts of 1 to 10 variables
    static const char* const coordinates[] = {"0", "1", "2.5", "-3", "7", "40", "0.125", "300"};
    static const char* const steps[] = {"1", "0.3", "2", "5", "100"};
    Case c{{}, steps[random() % std::size(steps)], false};
    const size_t n = 1 + random() % kMaxVariables;
    for (size_t k = 0; k < n; ++k)
      c.start.push_back(coordinates[random() % std::size(coordinates)]);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.start.begin(), c.start.end())) +
                 " step " + c.step);
    SearchData start;
    start.variableCount = static_cast<int16_t>(c.start.size());
    for (size_t i = 0; i < c.start.size(); ++i) start.trialPoint[i + 1] = R(c.start[i]);
    start.step = R(c.step);
    const SearchRun plain =
        RunUntilOverflow(start, [](SearchRun& run) { PlainSearch(run.data).Run(run.blocks); });
    const SearchRun actual = RunUntilOverflow(start, [](SearchRun& run) {
      RecordingListener listener;
      struct Keep {
        RecordingListener& listener;
        SearchRun& run;
        ~Keep() { run.blocks = listener.blocks; }
      } keep{listener, run};
      RunSearch(run.data, listener);
    });
    EXPECT_EQ(actual.overflowed, c.overflows);
    EXPECT_EQ(actual.overflowed, plain.overflowed);
    EXPECT_EQ(actual.data.evaluationCount, plain.data.evaluationCount);
    ExpectSameBlocks(actual.blocks, plain.blocks);
    if (!plain.overflowed) {
      EXPECT_EQ(actual.data.baseValue, plain.data.baseValue);
      for (int k = 1; k <= start.variableCount; ++k) {
        EXPECT_EQ(actual.data.patternPoint[k], plain.data.patternPoint[k]) << k;
      }
    }
  }
}

}  // namespace
}  // namespace hj
