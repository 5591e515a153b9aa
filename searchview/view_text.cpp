#include "searchview/view_text.h"

#include "words/words.h"

namespace hj::view_text {

std::string Ending(const RunEnding& ending, bool feasible, words::Language language) {
  const std::string error = std::to_string(ending.errorNumber);
  switch (ending.kind) {
    case RunEnding::Kind::kFinished:
      break;
    case RunEnding::Kind::kRunError:
      return words::Say(ending.errorNumber == 205 ? "ending.overflow" : "ending.error",
                        {{"error", error}}, language);
    case RunEnding::Kind::kInterrupted:
      return words::Say("ending.interrupted", {}, language);
    case RunEnding::Kind::kOutputClosed:
      return words::Say("ending.outputClosed", {}, language);
  }
  return words::Say(feasible ? "ending.finished" : "ending.infeasible", {}, language);
}

std::string Thinning(const BlockRecord& record, words::Language language) {
  const std::string total = std::to_string(record.TotalBlocks());
  if (!record.Thinned()) return words::Say("thinning.all", {{"total", total}}, language);
  return words::Say("thinning.thinned",
                    {{"total", total},
                     {"head", std::to_string(BlockRecord::kHeadBlocks)},
                     {"tail", std::to_string(BlockRecord::kTailBlocks)},
                     {"stride", std::to_string(record.MiddleStride())},
                     {"kept", std::to_string(record.KeptCount())}},
                    language);
}

}  // namespace hj::view_text
