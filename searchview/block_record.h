// STUB on the views-core branch until the record lands: replaced by the real one at the merge.
#pragma once

#include <cstdint>

#include "optim/search_events.h"

namespace hj {

class BlockRecord final : public SearchListener {
 public:
  void OnBlock(const SearchBlock&) override { ++count_; }
  int64_t Count() const { return count_; }

 private:
  int64_t count_ = 0;
};

}  // namespace hj
