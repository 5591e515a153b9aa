// The blocks of a run, kept for the page and the picture in bounded memory.
//
// While a run has at most 200,000 blocks all are kept. Beyond that the first 50,000 and the last
// 50,000 are kept whole, and the blocks between them at a stride that doubles whenever the kept
// middle would pass 100,000: the middle stays evenly spaced without the total being known in
// advance. Blocks are numbered from 1, the start block being block 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "optim/block_snapshot.h"
#include "optim/search_events.h"

namespace hj {

class BlockRecord final : public SearchListener {
 public:
  static constexpr int64_t kHeadBlocks = 50000;
  static constexpr int64_t kTailBlocks = 50000;
  static constexpr int64_t kMiddleBlocks = 100000;

  void OnBlock(const SearchBlock& block) override;

  int VariableCount() const { return n_; }
  int64_t TotalBlocks() const { return total_; }
  // The stride of the kept middle; 1 while nothing was thinned.
  int64_t MiddleStride() const { return stride_; }
  bool Thinned() const { return stride_ > 1; }

  // The kept blocks in run order, index 0 to KeptCount() - 1.
  size_t KeptCount() const;
  int64_t Number(size_t index) const;
  // The kept block at `index`, as the listeners saw it.
  BlockSnapshot Block(size_t index) const;

  // The kept blocks as bytes, in run order, for a record of the same build to adopt: a header of
  // four int64 (n, the total, the stride, the kept count), the packed blocks, then their
  // coordinates. A record that adopts them keeps them all as its head.
  std::vector<uint8_t> Packed() const;
  // Takes the blocks of Packed() in place of its own; false, and empty, when `bytes` are not such.
  bool Adopt(const uint8_t* bytes, size_t size);

 private:
  // A block's snapshot packed for keeping: its number, and the event's numbers without those
  // that follow from the rest, with its points beside it in 2n Reals. For two variables that is
  // under two fifths of a snapshot's size (its points are whole Points): with 200,000 blocks kept,
  // 26 MB and not 67 MB.
  struct PackedBlock {
    int64_t number = 0;
    int64_t evaluations = 0;
    Real step;
    Real value;
    Real baseValue;
    Real origin;
    // What the block did, in five Reals: for a probe its trials' coordinates and values and the
    // value at its start; for another block the comparison after the sweep (base value, margin,
    // value after the sweep) and the step before it. The count before it is the count after it
    // less the evaluations it made (0 to 3).
    Real detail[5];
    uint8_t evaluationsMade = 0;
    uint8_t trialCount = 0;
    BlockKind kind = BlockKind::kStart;
    ProbeOutcome outcome = ProbeOutcome::kNone;
    uint8_t coordinate = 0;
    bool patternMode = false;
    bool hasPoint = false;
  };
  // Packed blocks with their coordinates beside them: 2n Reals each, the point, then the base
  // point.
  struct Segment {
    std::vector<PackedBlock> blocks;
    std::vector<Real> coordinates;
  };

  void Store(const SearchBlock& block, PackedBlock& packed, Real* coordinates) const;
  void StoreAtEnd(const SearchBlock& block, Segment& segment);
  void Append(Segment& segment, const PackedBlock& packed, const Real* coordinates);
  void KeepInMiddle(size_t ringSlot);
  void DoubleStride();
  // Where index `index` of the kept blocks lies: a segment and the place in it.
  const Segment& Locate(size_t index, size_t& place) const;

  int n_ = 0;
  int64_t total_ = 0;
  int64_t stride_ = 1;
  Segment head_;
  Segment middle_;
  // The last kTailBlocks blocks after the head as a ring; ringStart_ is its oldest slot.
  Segment ring_;
  size_t ringStart_ = 0;
};

}  // namespace hj
