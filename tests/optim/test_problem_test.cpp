// The test problem's forms against each other: the Real value and its penalty, the constraints
// and the double forms the plane draws from, and the probes' trials against a run's blocks.
#include "optim/test_problem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optim/block_snapshot.h"
#include "optim/search.h"

namespace hj {
namespace {

Point At(int x1, int x2, int x3 = 0) {
  Point p{};
  p[1] = RealFromInt(x1);
  p[2] = RealFromInt(x2);
  p[3] = RealFromInt(x3);
  return p;
}

bool InsideConstraints(double x1, double x2) {
  for (const problem::Constraint& c : problem::kConstraints) {
    if (c.a1 * x1 + c.a2 * x2 < c.bound) return false;
  }
  return true;
}

// On a grid of integer points, where every form is exact: the penalty falls outside the
// constraints and nowhere else, the Real value is the double form's, a coordinate the value does
// not read leaves it as it is, and the change about a centre is the difference of the values.
TEST(TestProblem, FormsAgreeOnAGridOfPoints) {
  for (int x1 = -6; x1 <= 9; ++x1) {
    for (int x2 = -6; x2 <= 9; ++x2) {
      const Real value = problem::Value(At(x1, x2));
      if (InsideConstraints(x1, x2)) {
        EXPECT_EQ(RealToDouble(value), problem::ValueAt(x1, x2)) << x1 << ", " << x2;
      } else {
        EXPECT_EQ(value, kPenalty) << x1 << ", " << x2;
      }
      for (int k = problem::kValueCoordinates + 1; k <= kMaxVariables; ++k) {
        Point moved = At(x1, x2);
        moved[k] = RealFromInt(x1 * 7 + 1);
        EXPECT_EQ(problem::Value(moved), value);
      }
      EXPECT_EQ(problem::ValueChange(2, 3, x1 - 2, x2 - 3),
                problem::ValueAt(x1, x2) - problem::ValueAt(2, 3));
    }
  }
  EXPECT_FALSE(problem::ValueReads(problem::kValueCoordinates + 1));
  EXPECT_TRUE(problem::ValueReads(1));
}

// Far from the origin the change about a nearby centre keeps its digits where the difference of
// two values loses them all.
TEST(TestProblem, ChangeAboutAFarCentreStaysSharp) {
  const double c1 = 1e9, c2 = 1e9, d = 1e-6;
  const double change = problem::ValueChange(c1, c2, d, 0);
  EXPECT_NEAR(change, (6 * c1 + 4 * c2) * d, 1e-3);
  EXPECT_NE(problem::ValueAt(c1 + d, c2) - problem::ValueAt(c1, c2), change);
}

// Feasibility by the constraints agrees with the penalty wherever the value can be formed, on
// the boundary lines too, and needs no sum that could overflow for a huge coordinate.
TEST(TestProblem, FeasibleIsWhereThereIsNoPenalty) {
  for (int x1 = -3; x1 <= 8; ++x1) {
    for (int x2 = -3; x2 <= 8; ++x2) {
      const Point p = At(x1, x2, 5);
      EXPECT_EQ(problem::Feasible(p), problem::Value(p) != kPenalty) << x1 << " " << x2;
      EXPECT_EQ(problem::Feasible(p), InsideConstraints(x1, x2)) << x1 << " " << x2;
    }
  }
  Point huge{};
  // 1.5 * 2^126, near the largest Real: x1 + x2 would overflow.
  huge[1] = Real::FromParts(false, 255, (uint64_t{3} << 38));
  huge[2] = huge[1];
  EXPECT_TRUE(problem::Feasible(huge));
  huge[2] = Real::FromParts(true, 255, (uint64_t{3} << 38));
  EXPECT_FALSE(problem::Feasible(huge));
  Point one{};  // one variable: x2 stays zero, so the region is x1 >= 4
  one[1] = RealFromInt(4);
  EXPECT_TRUE(problem::Feasible(one));
  one[1] = RealFromInt(3);
  EXPECT_FALSE(problem::Feasible(one));
}

// The facts the page states: the constrained minimum is (3, 1) with value 44, on the line
// x1 + x2 = 4, below its neighbours along it and inside; a constraint's text for each constraint.
TEST(TestProblem, StatedMinimumIsTheMinimum) {
  const double m1 = problem::kMinimumPoint[0], m2 = problem::kMinimumPoint[1];
  EXPECT_EQ(problem::ValueAt(m1, m2), problem::kMinimumValue);
  EXPECT_EQ(problem::Value(At(3, 1)), RealFromInt(44));
  EXPECT_TRUE(InsideConstraints(m1, m2));
  for (const double d : {-1.0, -1e-3, 1e-3, 1.0}) {
    EXPECT_GT(problem::ValueAt(m1 + d, m2 - d), problem::kMinimumValue) << d;  // along the line
    EXPECT_GT(problem::ValueAt(m1 + std::abs(d), m2), problem::kMinimumValue) << d;
    EXPECT_GT(problem::ValueAt(m1, m2 + std::abs(d)), problem::kMinimumValue) << d;
  }
  EXPECT_EQ(problem::kConstraintTexts.size(), problem::kConstraints.size());
  EXPECT_EQ(problem::kValueText, "3·x1² + 4·x1·x2 + 5·x2²");
}

class Probes final : public SearchListener {
 public:
  struct Kept {
    BlockSnapshot block;
    ProbeTrials trials;
  };
  std::vector<Kept> probes;
  void OnBlock(const SearchBlock& block) override {
    if (block.kind != BlockKind::kProbe) {
      EXPECT_EQ(TrialsOf(block).count, 0);
      return;
    }
    probes.push_back({BlockSnapshot(block), TrialsOf(block)});
  }
};

// The first sweep from (5, 5) with step 2: coordinate 1 tries 7 (412) and then 3 (212), which it
// keeps; coordinate 2 tries 7 (356), then 3 (108). From (3, 1) with step 3 both trials of each
// coordinate fail.
TEST(ProbeTrials, AreTheSearchsTrials) {
  SearchData data;
  data.variableCount = 2;
  data.trialPoint = At(5, 5);
  data.step = RealFromInt(2);
  Probes listener;
  RunSearch(data, listener);
  ASSERT_GE(listener.probes.size(), 2u);
  const ProbeTrials& first = listener.probes[0].trials;
  ASSERT_EQ(first.count, 2);
  EXPECT_EQ(first.coordinate[0], RealFromInt(7));
  EXPECT_EQ(first.value[0], RealFromInt(412));
  EXPECT_EQ(first.coordinate[1], RealFromInt(3));
  EXPECT_EQ(first.value[1], RealFromInt(212));
  const ProbeTrials& second = listener.probes[1].trials;
  EXPECT_EQ(second.value[0], RealFromInt(356));
  EXPECT_EQ(second.value[1], RealFromInt(108));
  // Every probe: the trial the coordinate moved to is the block's point and value; a trial that
  // failed is not below the value the probe ended with.
  for (const Probes::Kept& p : listener.probes) {
    const int k = p.block.event.coordinate;
    switch (p.block.event.outcome) {
      case ProbeOutcome::kPlus:
        ASSERT_EQ(p.trials.count, 1);
        EXPECT_EQ(p.trials.coordinate[0], p.block.point[k]);
        EXPECT_EQ(p.trials.value[0], p.block.event.value);
        break;
      case ProbeOutcome::kMinus:
        ASSERT_EQ(p.trials.count, 2);
        EXPECT_EQ(p.trials.coordinate[1], p.block.point[k]);
        EXPECT_EQ(p.trials.value[1], p.block.event.value);
        EXPECT_GT(p.trials.value[0], p.block.event.value);
        break;
      default:
        ASSERT_EQ(p.trials.count, 2);
        EXPECT_GE(p.trials.value[0], p.block.event.value);
        EXPECT_GE(p.trials.value[1], p.block.event.value);
    }
  }
}

}  // namespace
}  // namespace hj
