#include "optim/block_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hj {
namespace {

Point At(int x1, int x2) {
  Point point{};
  point[1] = RealFromInt(x1);
  point[2] = RealFromInt(x2);
  return point;
}

// The event's points are copied, and a copy of the snapshot refers to its own copies: none of
// them to the search's points, which change with the next block, nor to a snapshot that is gone.
TEST(BlockSnapshot, RefersToItsOwnPointsThroughCopiesAndGrowth) {
  for (const bool hasPoint : {true, false}) {
    SCOPED_TRACE(hasPoint);
    Point point = At(3, 1), base = At(5, 5);
    SearchBlock event;
    event.kind = hasPoint ? BlockKind::kProbe : BlockKind::kStepReduction;
    event.variableCount = 2;
    event.value = RealFromInt(44);
    event.point = hasPoint ? &point : nullptr;
    event.basePoint = &base;

    auto original = std::make_unique<BlockSnapshot>(event);
    point = At(-1, -1);  // the search moves on
    base = At(-2, -2);
    std::vector<BlockSnapshot> kept;
    for (int i = 0; i < 100; ++i) kept.push_back(*original);  // moved as the vector grows
    BlockSnapshot assigned;
    assigned = kept.front();
    original.reset();

    for (const BlockSnapshot* snapshot : {&kept.front(), &kept.back(), &assigned}) {
      EXPECT_EQ(snapshot->HasPoint(), hasPoint);
      EXPECT_EQ(snapshot->event.point, hasPoint ? &snapshot->point : nullptr);
      EXPECT_EQ(snapshot->event.basePoint, &snapshot->basePoint);
      EXPECT_EQ(snapshot->point, hasPoint ? At(3, 1) : Point{});
      EXPECT_EQ(snapshot->basePoint, At(5, 5));
      EXPECT_EQ(snapshot->event.value, RealFromInt(44));
      EXPECT_EQ(snapshot->event.kind, event.kind);
    }
  }
}

TEST(BlockSnapshot, AnEmptyOneHasABasePointAndNoPoint) {
  const BlockSnapshot empty;
  EXPECT_FALSE(empty.HasPoint());
  EXPECT_EQ(empty.event.basePoint, &empty.basePoint);
  const BlockSnapshot copy = empty;
  EXPECT_EQ(copy.event.basePoint, &copy.basePoint);
}

}  // namespace
}  // namespace hj
