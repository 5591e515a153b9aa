/*
 * Sorts the incoming blocks into three segments and reads them back as one sequence. A block goes
 * to the head first, then to the ring; once the ring is full, each new block takes the oldest
 * slot, and the block leaving it is offered to the middle. Reading goes through Locate, which
 * turns a run-order index into a segment and a place. Packed flattens the segments in that order,
 * and Adopt loads the result into the head alone. All of it relies on n_, which fixes the 2n
 * coordinates belonging to each place.
 */
#include "searchview/block_record.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace hj {

// The source must not lie in `segment` itself, since the insertion may move its storage;
// KeepInMiddle copies from the ring to the middle.
void BlockRecord::Append(Segment& segment, const PackedBlock& packed, const Real* coordinates) {
  segment.blocks.push_back(packed);
  segment.coordinates.insert(segment.coordinates.end(), coordinates, coordinates + 2 * n_);
}

// The block is written straight into its place: the ring's slots are overwritten in place,
// field by field, without a copy through a temporary.
void BlockRecord::Store(const SearchBlock& block, PackedBlock& packed, Real* coordinates) const {
  // The number is the running total, so OnBlock must count the block before storing it.
  packed.number = total_;
  packed.evaluations = block.evaluations;
  packed.step = block.step;
  packed.value = block.value;
  packed.baseValue = block.baseValue;
  packed.origin = block.origin;
  packed.evaluationsMade = static_cast<uint8_t>(block.evaluations - block.evaluationsBefore);
  packed.trialCount = static_cast<uint8_t>(block.trialCount);
  // The kind decides what the five details mean, and Block must read them back by the same test. A
  // probe's step before is not stored: Block gives its step instead.
  if (block.kind == BlockKind::kProbe) {
    for (int t = 0; t < 2; ++t) {  // the trials past the count mean nothing: kept as zero
      packed.detail[t] = t < block.trialCount ? block.trialCoordinate[t] : Real();
      packed.detail[2 + t] = t < block.trialCount ? block.trialValue[t] : Real();
    }
    packed.detail[4] = block.startValue;
  } else {
    packed.detail[0] = block.decisionBase;
    packed.detail[1] = block.margin;
    packed.detail[2] = block.sweepValue;
    packed.detail[3] = block.stepBefore;
    packed.detail[4] = Real();
  }
  packed.kind = block.kind;
  packed.outcome = block.outcome;
  packed.coordinate = static_cast<uint8_t>(block.coordinate);
  packed.patternMode = block.patternMode;
  packed.hasPoint = block.point != nullptr;
  // Points are indexed from 1, the stored coordinates from 0. An absent point is stored as zeros,
  // and only hasPoint tells it from a point at the origin.
  for (int i = 1; i <= n_; ++i) {
    coordinates[i - 1] = block.point ? (*block.point)[i] : Real();
    coordinates[n_ + i - 1] = block.basePoint ? (*block.basePoint)[i] : Real();
  }
}

// Both vectors grow before the addresses are taken, as growing may move them. With two variables
// the fourth block gets coordinates 12 to 15.
void BlockRecord::StoreAtEnd(const SearchBlock& block, Segment& segment) {
  segment.blocks.emplace_back();
  segment.coordinates.resize(segment.coordinates.size() + 2 * n_);
  Store(block, segment.blocks.back(),
        segment.coordinates.data() + segment.coordinates.size() - 2 * n_);
}

void BlockRecord::OnBlock(const SearchBlock& block) {
  // Fixed at the first block: a later change would shift the coordinates of every block already
  // kept.
  if (total_ == 0) n_ = std::clamp(block.variableCount, 1, kMaxVariables);
  ++total_;
  // Block 50,000 is the last of the head, 50,001 the first in the ring, and 100,001 the first to
  // displace another.
  if (total_ <= kHeadBlocks) {
    StoreAtEnd(block, head_);
    return;
  }
  if (ring_.blocks.size() < static_cast<size_t>(kTailBlocks)) {
    if (ring_.blocks.empty()) {
      ring_.blocks.reserve(kTailBlocks);
      ring_.coordinates.reserve(kTailBlocks * 2 * n_);
    }
    StoreAtEnd(block, ring_);
    return;
  }
  // The ring is full: its oldest block leaves the tail for the middle, or is dropped.
  KeepInMiddle(ringStart_);
  // Only now may the slot be overwritten, as KeepInMiddle reads the leaving block from it. The
  // next slot then holds the oldest block.
  Store(block, ring_.blocks[ringStart_], ring_.coordinates.data() + ringStart_ * 2 * n_);
  ringStart_ = (ringStart_ + 1) % kTailBlocks;
}

// A middle block's offset is its distance from the first block after the head; the kept ones are
// those whose offset is a multiple of the stride. The stride is a power of two, so a multiple is
// told by its low bits.
void BlockRecord::KeepInMiddle(size_t ringSlot) {
  const PackedBlock& packed = ring_.blocks[ringSlot];
  const int64_t offset = packed.number - kHeadBlocks - 1;
  if ((offset & (stride_ - 1)) != 0) return;
  // Reached only by a block that the present stride keeps, so the stride never doubles for one
  // that would be dropped. The first time, the middle holds offsets 0 to 99,999 and block 150,001
  // arrives with offset 100,000; the stride becomes 2, 50,000 blocks stay, and this one is
  // appended.
  if (middle_.blocks.size() == static_cast<size_t>(kMiddleBlocks)) {
    DoubleStride();
    if ((offset & (stride_ - 1)) != 0) return;
  }
  Append(middle_, packed, ring_.coordinates.data() + ringSlot * 2 * n_);
}

// Compacts in place: `kept` never passes i, so no block is overwritten before it is read, and run
// order is preserved. Going from stride 1 to 2, offsets 0, 1, 2, 3 leave 0 and 2 at places 0 and
// 1.
void BlockRecord::DoubleStride() {
  stride_ *= 2;
  const size_t width = 2 * n_;
  size_t kept = 0;
  for (size_t i = 0; i < middle_.blocks.size(); ++i) {
    if (((middle_.blocks[i].number - kHeadBlocks - 1) & (stride_ - 1)) != 0) continue;
    middle_.blocks[kept] = middle_.blocks[i];
    std::copy_n(middle_.coordinates.begin() + i * width, width,
                middle_.coordinates.begin() + kept * width);
    ++kept;
  }
  middle_.blocks.resize(kept);
  middle_.coordinates.resize(kept * width);
}

size_t BlockRecord::KeptCount() const {
  return head_.blocks.size() + middle_.blocks.size() + ring_.blocks.size();
}

// `index` must be below KeptCount(); that also ensures the ring is not empty when the modulo is
// taken.
const BlockRecord::Segment& BlockRecord::Locate(size_t index, size_t& place) const {
  if (index < head_.blocks.size()) {
    place = index;
    return head_;
  }
  index -= head_.blocks.size();
  if (index < middle_.blocks.size()) {
    place = index;
    return middle_;
  }
  index -= middle_.blocks.size();
  // Counts from the oldest slot and wraps: with ringStart_ 3 in a full ring, index 0 is slot 3 and
  // index 49,997 is slot 0. While the ring is still filling, ringStart_ is 0 and places equal
  // indices.
  place = (ringStart_ + index) % ring_.blocks.size();
  return ring_;
}

int64_t BlockRecord::Number(size_t index) const {
  size_t place = 0;
  return Locate(index, place).blocks[place].number;
}

// The inverse of Store; the details that the block's kind did not store keep the snapshot's
// initial values.
BlockSnapshot BlockRecord::Block(size_t index) const {
  size_t place = 0;
  const Segment& segment = Locate(index, place);
  const PackedBlock& packed = segment.blocks[place];
  const Real* coordinates = segment.coordinates.data() + place * 2 * n_;
  BlockSnapshot snapshot;
  for (int i = 1; i <= n_; ++i) {
    snapshot.point[i] = coordinates[i - 1];
    snapshot.basePoint[i] = coordinates[n_ + i - 1];
  }
  SearchBlock& block = snapshot.event;
  block.kind = packed.kind;
  block.coordinate = packed.coordinate;
  block.outcome = packed.outcome;
  block.patternMode = packed.patternMode;
  block.variableCount = n_;
  block.step = packed.step;
  block.evaluations = packed.evaluations;
  block.origin = packed.origin;
  block.value = packed.value;
  snapshot.SetHasPoint(packed.hasPoint);
  block.baseValue = packed.baseValue;
  // Undoes the subtraction in Store, which kept only the difference, in one byte.
  block.evaluationsBefore = packed.evaluations - packed.evaluationsMade;
  block.trialCount = packed.trialCount;
  if (packed.kind == BlockKind::kProbe) {
    block.stepBefore = packed.step;
    for (int t = 0; t < 2; ++t) {
      block.trialCoordinate[t] = packed.detail[t];
      block.trialValue[t] = packed.detail[2 + t];
    }
    block.startValue = packed.detail[4];
  } else {
    block.decisionBase = packed.detail[0];
    block.margin = packed.detail[1];
    block.sweepValue = packed.detail[2];
    block.stepBefore = packed.detail[3];
  }
  return snapshot;
}

std::vector<uint8_t> BlockRecord::Packed() const {
  // The blocks are copied as raw memory here and in Adopt, which is valid only for such a type.
  static_assert(std::is_trivially_copyable_v<PackedBlock>);
  const size_t kept = KeptCount(), width = 2 * static_cast<size_t>(n_);
  const int64_t header[4] = {n_, total_, stride_, static_cast<int64_t>(kept)};
  std::vector<uint8_t> out(sizeof header + kept * (sizeof(PackedBlock) + width * sizeof(Real)));
  uint8_t* at = out.data();
  std::memcpy(at, header, sizeof header);
  at += sizeof header;
  uint8_t* coordinates = at + kept * sizeof(PackedBlock);
  // Going through Locate unrolls the ring, so the bytes are in run order wherever its oldest slot
  // lies.
  for (size_t index = 0; index < kept; ++index) {
    size_t place = 0;
    const Segment& segment = Locate(index, place);
    std::memcpy(at + index * sizeof(PackedBlock), &segment.blocks[place], sizeof(PackedBlock));
    std::memcpy(coordinates + index * width * sizeof(Real),
                segment.coordinates.data() + place * width, width * sizeof(Real));
  }
  return out;
}

// The record is emptied first and its fields are set only after the last test, so every failure
// leaves it empty.
bool BlockRecord::Adopt(const uint8_t* bytes, size_t size) {
  *this = BlockRecord();
  int64_t header[4] = {};
  if (bytes == nullptr || size < sizeof header) return false;
  std::memcpy(header, bytes, sizeof header);
  const int64_t n = header[0], kept = header[3];
  if (n < 0 || n > kMaxVariables || (n == 0 && kept > 0) || kept < 0 || header[1] < kept ||
      header[2] < 1)
    return false;
  const size_t width = 2 * static_cast<size_t>(n);
  // The size must match exactly: a longer input is refused as well as a shorter one.
  if (size !=
      sizeof header + static_cast<size_t>(kept) * (sizeof(PackedBlock) + width * sizeof(Real))) {
    return false;
  }
  n_ = static_cast<int>(n);
  total_ = header[1];
  stride_ = header[2];
  if (kept == 0) return true;
  // The head may exceed kHeadBlocks here; Locate goes by its actual size, so with the middle and
  // ring empty every index falls in it.
  head_.blocks.resize(static_cast<size_t>(kept));
  head_.coordinates.resize(static_cast<size_t>(kept) * width);
  const uint8_t* at = bytes + sizeof header;
  std::memcpy(head_.blocks.data(), at, head_.blocks.size() * sizeof(PackedBlock));
  std::memcpy(head_.coordinates.data(), at + head_.blocks.size() * sizeof(PackedBlock),
              head_.coordinates.size() * sizeof(Real));
  return true;
}

}  // namespace hj
