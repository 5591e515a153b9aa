// The record of a run's blocks: what it keeps of runs of many lengths, and that a kept block comes
// back as it was given.
#include "searchview/block_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hj {
namespace {

// Block `number` of a synthetic run: x1 is the number, x2 its negation, the base point the number
// doubled, so every kept block shows which block it was.
SearchBlock Synthetic(int32_t number, Point& point, Point& base) {
  point[1] = RealFromInt(number);
  point[2] = RealFromInt(-number);
  base[1] = RealFromInt(2 * number);
  base[2] = RealFromInt(7);
  SearchBlock block;
  block.kind = number == 1 ? BlockKind::kStart : BlockKind::kProbe;
  block.coordinate = number == 1 ? 0 : 1 + number % 2;
  block.outcome = number == 1 ? ProbeOutcome::kNone : ProbeOutcome::kPlus;
  block.variableCount = 2;
  block.step = RealFromInt(number % 5);
  block.evaluations = 3 * static_cast<int64_t>(number);
  block.value = RealFromInt(number + 1);
  block.point = &point;
  block.basePoint = &base;
  return block;
}

// The stride a run of `total` blocks ends with: the smallest power of two at which the blocks
// between the head and the tail, taken at that stride from the first, number at most 100,000.
int64_t ExpectedStride(int64_t total) {
  const int64_t middle = total - BlockRecord::kHeadBlocks - BlockRecord::kTailBlocks;
  int64_t stride = 1;
  while (middle > 0 && (middle + stride - 1) / stride > BlockRecord::kMiddleBlocks) stride *= 2;
  return stride;
}

TEST(BlockRecord, KeepsAllThenThinsTheMiddleEvenly) {
  for (const int32_t total : {1, 2, 50000, 50001, 100000, 100001, 150000, 199999, 200000, 200001,
                              200002, 300000, 300001, 1000000, 3700000}) {
    SCOPED_TRACE(total);
    BlockRecord record;
    Point point, base;
    size_t largest = 0;
    for (int32_t number = 1; number <= total; ++number) {
      record.OnBlock(Synthetic(number, point, base));
      largest = std::max(largest, record.KeptCount());
    }
    EXPECT_LE(largest, 200000u);  // the bound holds all along, not only at the end
    EXPECT_EQ(record.TotalBlocks(), total);
    const int64_t stride = ExpectedStride(total);
    EXPECT_EQ(record.MiddleStride(), stride);
    EXPECT_EQ(record.Thinned(), total > 200000);

    std::vector<int64_t> numbers;
    for (size_t i = 0; i < record.KeptCount(); ++i) numbers.push_back(record.Number(i));
    std::vector<int64_t> expected;
    for (int64_t n = 1; n <= total; ++n) {
      const bool head = n <= BlockRecord::kHeadBlocks;
      const bool tail = n > total - BlockRecord::kTailBlocks;
      if (head || tail || (n - BlockRecord::kHeadBlocks - 1) % stride == 0) expected.push_back(n);
    }
    ASSERT_EQ(numbers, expected);
  }
}

TEST(BlockRecord, KeptBlocksComeBackWithTheirNumbers) {
  BlockRecord record;
  Point point, base;
  for (int32_t number = 1; number <= 250000; ++number) {
    record.OnBlock(Synthetic(number, point, base));
  }
  for (size_t i = 0; i < record.KeptCount(); i += 997) {
    const int32_t number = static_cast<int32_t>(record.Number(i));
    Point ep{}, eb{};
    const SearchBlock expected = Synthetic(number, ep, eb);
    const BlockSnapshot kept = record.Block(i);
    const SearchBlock& block = kept.event;
    ASSERT_EQ(block.point, &kept.point);
    ASSERT_EQ(block.basePoint, &kept.basePoint);
    EXPECT_EQ(kept.point, ep) << number;
    EXPECT_EQ(kept.basePoint, eb) << number;
    EXPECT_EQ(block.evaluations, expected.evaluations);
    EXPECT_EQ(block.step, expected.step);
    EXPECT_EQ(block.value, expected.value);
    EXPECT_EQ(block.coordinate, expected.coordinate);
    EXPECT_EQ(block.kind, expected.kind);
  }
}

// A record adopted from another's packed bytes keeps the same blocks, in the same order, with the
// same numbers, total and stride; bytes that are not such a record leave it empty.
TEST(BlockRecord, AnAdoptedRecordIsThePackedOne) {
  for (const int32_t total : {0, 1, 37, 250000}) {
    SCOPED_TRACE(total);
    BlockRecord record;
    Point point, base;
    for (int32_t number = 1; number <= total; ++number) {
      record.OnBlock(Synthetic(number, point, base));
    }
    const std::vector<uint8_t> bytes = record.Packed();
    BlockRecord adopted;
    ASSERT_TRUE(adopted.Adopt(bytes.data(), bytes.size()));
    EXPECT_EQ(adopted.TotalBlocks(), record.TotalBlocks());
    EXPECT_EQ(adopted.MiddleStride(), record.MiddleStride());
    EXPECT_EQ(adopted.Thinned(), record.Thinned());
    ASSERT_EQ(adopted.KeptCount(), record.KeptCount());
    for (size_t i = 0; i < record.KeptCount(); ++i) {
      ASSERT_EQ(adopted.Number(i), record.Number(i));
      const BlockSnapshot a = adopted.Block(i), b = record.Block(i);
      ASSERT_EQ(a.point, b.point) << i;
      ASSERT_EQ(a.basePoint, b.basePoint) << i;
      ASSERT_EQ(a.event.evaluations, b.event.evaluations) << i;
      ASSERT_EQ(a.event.value, b.event.value) << i;
    }
    EXPECT_EQ(adopted.Packed(), bytes);
    if (bytes.size() > 32) {
      EXPECT_FALSE(adopted.Adopt(bytes.data(), bytes.size() - 1));
      EXPECT_EQ(adopted.KeptCount(), 0u);
    }
  }
  BlockRecord refused;
  const uint8_t few[3] = {1, 2, 3};
  EXPECT_FALSE(refused.Adopt(few, sizeof few));
  EXPECT_FALSE(refused.Adopt(nullptr, 0));
}

TEST(BlockRecord, EveryFieldOfEveryKindSurvives) {
  Point point{}, base{};
  for (int i = 1; i <= 3; ++i) {
    point[i] = RealFromInt(10 * i);
    base[i] = RealFromInt(-i);
  }
  struct Case {
    BlockKind kind;
    int coordinate;
    ProbeOutcome outcome;
    bool patternMode;
  };
  const std::vector<Case> cases = {
      {BlockKind::kStart, 0, ProbeOutcome::kNone, false},
      {BlockKind::kProbe, 3, ProbeOutcome::kMinus, false},
      {BlockKind::kProbe, 2, ProbeOutcome::kUnchanged, true},
      {BlockKind::kPatternMove, 0, ProbeOutcome::kNone, true},
      {BlockKind::kReturnToBase, 0, ProbeOutcome::kNone, false},
      {BlockKind::kStepReduction, 0, ProbeOutcome::kNone, false},
  };
  BlockRecord record;
  for (size_t i = 0; i < cases.size(); ++i) {
    SearchBlock block;
    block.kind = cases[i].kind;
    block.coordinate = cases[i].coordinate;
    block.outcome = cases[i].outcome;
    block.patternMode = cases[i].patternMode;
    block.variableCount = 3;
    block.step = RealFromInt(static_cast<int32_t>(i) - 2);
    block.evaluations = static_cast<int64_t>(i) << 33;  // past 32 bits
    const bool reduction = cases[i].kind == BlockKind::kStepReduction;
    block.value = reduction ? Real() : RealFromInt(static_cast<int32_t>(i) * 11);
    block.point = reduction ? nullptr : &point;
    block.basePoint = &base;
    // What the block did: each field its own value, so that no two can be swapped unseen.
    const auto own = [&](int field) { return RealFromInt(100 * static_cast<int32_t>(i) + field); };
    block.evaluationsBefore = (static_cast<int64_t>(i) << 33) - 3;
    block.stepBefore = own(1);
    block.trialCount = cases[i].kind == BlockKind::kProbe ? 2 : 0;
    block.trialCoordinate[0] = own(2);
    block.trialCoordinate[1] = own(3);
    block.trialValue[0] = own(4);
    block.trialValue[1] = own(5);
    block.startValue = own(6);
    block.decisionBase = own(7);
    block.margin = own(8);
    block.sweepValue = own(9);
    record.OnBlock(block);
  }
  ASSERT_EQ(record.KeptCount(), cases.size());
  EXPECT_EQ(record.VariableCount(), 3);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const BlockSnapshot kept = record.Block(i);
    const SearchBlock& block = kept.event;
    EXPECT_EQ(record.Number(i), static_cast<int64_t>(i) + 1);
    EXPECT_EQ(block.kind, cases[i].kind);
    EXPECT_EQ(block.coordinate, cases[i].coordinate);
    EXPECT_EQ(block.outcome, cases[i].outcome);
    EXPECT_EQ(block.patternMode, cases[i].patternMode);
    EXPECT_EQ(block.variableCount, 3);
    EXPECT_EQ(block.step, RealFromInt(static_cast<int32_t>(i) - 2));
    EXPECT_EQ(block.evaluations, static_cast<int64_t>(i) << 33);
    EXPECT_EQ(kept.basePoint, base);
    const auto own = [&](int field) { return RealFromInt(100 * static_cast<int32_t>(i) + field); };
    EXPECT_EQ(block.evaluationsBefore, (static_cast<int64_t>(i) << 33) - 3);
    EXPECT_EQ(block.trialCount, cases[i].kind == BlockKind::kProbe ? 2 : 0);
    // Each kind keeps its own: a probe its trials and the value at its start, with the step
    // before it its step; another block the comparison after the sweep and the step before it.
    const bool probe = cases[i].kind == BlockKind::kProbe;
    EXPECT_EQ(block.stepBefore, probe ? block.step : own(1));
    EXPECT_EQ(block.trialCoordinate[0], probe ? own(2) : Real());
    EXPECT_EQ(block.trialCoordinate[1], probe ? own(3) : Real());
    EXPECT_EQ(block.trialValue[0], probe ? own(4) : Real());
    EXPECT_EQ(block.trialValue[1], probe ? own(5) : Real());
    EXPECT_EQ(block.startValue, probe ? own(6) : Real());
    EXPECT_EQ(block.decisionBase, probe ? Real() : own(7));
    EXPECT_EQ(block.margin, probe ? Real() : own(8));
    EXPECT_EQ(block.sweepValue, probe ? Real() : own(9));
    if (cases[i].kind == BlockKind::kStepReduction) {
      EXPECT_EQ(block.point, nullptr);
    } else {
      EXPECT_EQ(kept.point, point);
      EXPECT_EQ(block.value, RealFromInt(static_cast<int32_t>(i) * 11));
    }
  }
}

}  // namespace
}  // namespace hj
