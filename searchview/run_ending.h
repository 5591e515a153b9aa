// How a run's search ended, as the page and the picture tell it.
#pragma once

#include <string_view>

namespace hj {

struct RunEnding {
  enum class Kind { kFinished, kRunError, kInterrupted, kOutputClosed };
  Kind kind = Kind::kFinished;
  int errorNumber = 0;  // for kRunError: 205 (the only run error that can happen in the search)
};

// The name of an ending, as the page's data and its engine name it.
constexpr std::string_view EndingName(RunEnding::Kind kind) {
  switch (kind) {
    case RunEnding::Kind::kFinished:
      return "finished";
    case RunEnding::Kind::kRunError:
      return "error";
    case RunEnding::Kind::kInterrupted:
      return "interrupted";
    case RunEnding::Kind::kOutputClosed:
      return "outputClosed";
  }
  return "finished";
}

}  // namespace hj
