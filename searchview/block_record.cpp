#include "searchview/block_record.h"

#include <algorithm>

namespace hj {

void BlockRecord::Append(Segment& segment, const Entry& entry, const Real* coordinates) {
  segment.entries.push_back(entry);
  segment.coordinates.insert(segment.coordinates.end(), coordinates, coordinates + 2 * n_);
}

// The block is written straight into its place: the ring's slots are overwritten in place,
// field by field, without a copy through a temporary.
void BlockRecord::Store(const SearchBlock& block, Entry& entry, Real* coordinates) const {
  entry.number = total_;
  entry.evaluations = block.evaluations;
  entry.step = block.step;
  entry.value = block.value;
  entry.baseValue = block.baseValue;
  entry.origin = block.origin;
  entry.evaluationsMade = static_cast<uint8_t>(block.evaluations - block.evaluationsBefore);
  entry.trialCount = static_cast<uint8_t>(block.trialCount);
  if (block.kind == BlockKind::kProbe) {
    for (int t = 0; t < 2; ++t) {  // the trials past the count mean nothing: kept as zero
      entry.detail[t] = t < block.trialCount ? block.trialCoordinate[t] : Real();
      entry.detail[2 + t] = t < block.trialCount ? block.trialValue[t] : Real();
    }
    entry.detail[4] = block.startValue;
  } else {
    entry.detail[0] = block.decisionBase;
    entry.detail[1] = block.margin;
    entry.detail[2] = block.sweepValue;
    entry.detail[3] = block.stepBefore;
    entry.detail[4] = Real();
  }
  entry.kind = block.kind;
  entry.outcome = block.outcome;
  entry.coordinate = static_cast<uint8_t>(block.coordinate);
  entry.patternMode = block.patternMode;
  entry.hasPoint = block.point != nullptr;
  for (int i = 1; i <= n_; ++i) {
    coordinates[i - 1] = block.point ? (*block.point)[i] : Real();
    coordinates[n_ + i - 1] = block.basePoint ? (*block.basePoint)[i] : Real();
  }
}

void BlockRecord::StoreAtEnd(const SearchBlock& block, Segment& segment) {
  segment.entries.emplace_back();
  segment.coordinates.resize(segment.coordinates.size() + 2 * n_);
  Store(block, segment.entries.back(),
        segment.coordinates.data() + segment.coordinates.size() - 2 * n_);
}

void BlockRecord::OnBlock(const SearchBlock& block) {
  if (total_ == 0) n_ = std::clamp(block.variableCount, 1, kMaxVariables);
  ++total_;
  if (total_ <= kHeadBlocks) {
    StoreAtEnd(block, head_);
    return;
  }
  if (ring_.entries.size() < static_cast<size_t>(kTailBlocks)) {
    if (ring_.entries.empty()) {
      ring_.entries.reserve(kTailBlocks);
      ring_.coordinates.reserve(kTailBlocks * 2 * n_);
    }
    StoreAtEnd(block, ring_);
    return;
  }
  // The ring is full: its oldest block leaves the tail for the middle, or is dropped.
  KeepInMiddle(ringStart_);
  Store(block, ring_.entries[ringStart_], ring_.coordinates.data() + ringStart_ * 2 * n_);
  ringStart_ = (ringStart_ + 1) % kTailBlocks;
}

// A middle block's offset is its distance from the first block after the head; the kept ones are
// those whose offset is a multiple of the stride. The stride is a power of two, so a multiple is
// told by its low bits.
void BlockRecord::KeepInMiddle(size_t ringSlot) {
  const Entry& entry = ring_.entries[ringSlot];
  const int64_t offset = entry.number - kHeadBlocks - 1;
  if ((offset & (stride_ - 1)) != 0) return;
  if (middle_.entries.size() == static_cast<size_t>(kMiddleBlocks)) {
    DoubleStride();
    if ((offset & (stride_ - 1)) != 0) return;
  }
  Append(middle_, entry, ring_.coordinates.data() + ringSlot * 2 * n_);
}

void BlockRecord::DoubleStride() {
  stride_ *= 2;
  const size_t width = 2 * n_;
  size_t kept = 0;
  for (size_t i = 0; i < middle_.entries.size(); ++i) {
    if (((middle_.entries[i].number - kHeadBlocks - 1) & (stride_ - 1)) != 0) continue;
    middle_.entries[kept] = middle_.entries[i];
    std::copy_n(middle_.coordinates.begin() + i * width, width,
                middle_.coordinates.begin() + kept * width);
    ++kept;
  }
  middle_.entries.resize(kept);
  middle_.coordinates.resize(kept * width);
}

size_t BlockRecord::KeptCount() const {
  return head_.entries.size() + middle_.entries.size() + ring_.entries.size();
}

const BlockRecord::Segment& BlockRecord::Locate(size_t index, size_t& place) const {
  if (index < head_.entries.size()) {
    place = index;
    return head_;
  }
  index -= head_.entries.size();
  if (index < middle_.entries.size()) {
    place = index;
    return middle_;
  }
  index -= middle_.entries.size();
  place = (ringStart_ + index) % ring_.entries.size();
  return ring_;
}

int64_t BlockRecord::Number(size_t index) const {
  size_t place = 0;
  return Locate(index, place).entries[place].number;
}

SearchBlock BlockRecord::Block(size_t index, Point& point, Point& basePoint) const {
  size_t place = 0;
  const Segment& segment = Locate(index, place);
  const Entry& entry = segment.entries[place];
  const Real* coordinates = segment.coordinates.data() + place * 2 * n_;
  point = Point{};
  basePoint = Point{};
  for (int i = 1; i <= n_; ++i) {
    point[i] = coordinates[i - 1];
    basePoint[i] = coordinates[n_ + i - 1];
  }
  SearchBlock block;
  block.kind = entry.kind;
  block.coordinate = entry.coordinate;
  block.outcome = entry.outcome;
  block.patternMode = entry.patternMode;
  block.variableCount = n_;
  block.step = entry.step;
  block.evaluations = entry.evaluations;
  block.origin = entry.origin;
  block.value = entry.value;
  block.point = entry.hasPoint ? &point : nullptr;
  block.basePoint = &basePoint;
  block.baseValue = entry.baseValue;
  block.evaluationsBefore = entry.evaluations - entry.evaluationsMade;
  block.trialCount = entry.trialCount;
  if (entry.kind == BlockKind::kProbe) {
    block.stepBefore = entry.step;
    for (int t = 0; t < 2; ++t) {
      block.trialCoordinate[t] = entry.detail[t];
      block.trialValue[t] = entry.detail[2 + t];
    }
    block.startValue = entry.detail[4];
  } else {
    block.decisionBase = entry.detail[0];
    block.margin = entry.detail[1];
    block.sweepValue = entry.detail[2];
    block.stepBefore = entry.detail[3];
  }
  return block;
}

}  // namespace hj
