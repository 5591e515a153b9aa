// How a run's search ended, as the page and the picture tell it.
#pragma once

namespace hj {

struct RunEnding {
  enum class Kind { kFinished, kRunError, kInterrupted, kOutputClosed };
  Kind kind = Kind::kFinished;
  int errorNumber = 0;  // for kRunError: 205 (the only run error that can happen in the search)
};

}  // namespace hj
