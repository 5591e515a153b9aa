// Hands each block of the search to several listeners, in the order they were added.
#pragma once

#include <array>
#include <cstddef>

#include "optim/search_events.h"

namespace hj {

class FanOutListener final : public SearchListener {
 public:
  // At most kMaxListeners. The console trace is added last: its line end may end the run (a
  // Ctrl-C acted on, a closed output), and every other listener has heard the block by then.
  static constexpr size_t kMaxListeners = 4;
  void Add(SearchListener& listener) { listeners_[count_++] = &listener; }
  // The listener to hand the search: the only one itself when there is one, which spares each
  // block a call.
  SearchListener& Target() { return count_ == 1 ? *listeners_[0] : *this; }

  void OnBlock(const SearchBlock& block) override {
    for (size_t i = 0; i < count_; ++i) listeners_[i]->OnBlock(block);
  }

 private:
  std::array<SearchListener*, kMaxListeners> listeners_{};
  size_t count_ = 0;
};

}  // namespace hj
