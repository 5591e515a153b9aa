// A block kept after its event, for a listener that keeps blocks (the record of a run, a test's
// recording): the event with copies of its two points, so that it refers to nothing of the
// search's, whose points change with the next block.
#pragma once

#include "optim/search_events.h"

namespace hj {

struct BlockSnapshot {
  // The event as the listener saw it; its point and basePoint refer to this snapshot's copies
  // (point null where the event had none), and follow a copy of the snapshot.
  SearchBlock event;
  Point point{};
  Point basePoint{};

  BlockSnapshot() { event.basePoint = &basePoint; }
  explicit BlockSnapshot(const SearchBlock& block) : event(block) {
    if (block.point != nullptr) point = *block.point;
    if (block.basePoint != nullptr) basePoint = *block.basePoint;
    SetHasPoint(block.point != nullptr);
  }
  BlockSnapshot(const BlockSnapshot& other)
      : event(other.event), point(other.point), basePoint(other.basePoint) {
    SetHasPoint(other.event.point != nullptr);
  }
  BlockSnapshot& operator=(const BlockSnapshot& other) {
    event = other.event;
    point = other.point;
    basePoint = other.basePoint;
    SetHasPoint(other.event.point != nullptr);
    return *this;
  }

  bool HasPoint() const { return event.point != nullptr; }
  // Sets whether the event shows a point, and points it at the copies here.
  void SetHasPoint(bool hasPoint) {
    event.point = hasPoint ? &point : nullptr;
    event.basePoint = &basePoint;
  }
};

}  // namespace hj
