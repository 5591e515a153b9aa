// STUB on the views-core branch until the page and the picture land; removed at the merge.
#include "searchview/page.h"
#include "searchview/picture.h"

namespace hj {
namespace {
// The last kind leaves the switch, so the final return also covers it and the function returns a
// word on every path.
const char* EndingWord(const RunEnding& ending) {
  switch (ending.kind) {
    case RunEnding::Kind::kFinished:
      return "finished";
    case RunEnding::Kind::kRunError:
      return "run error";
    case RunEnding::Kind::kInterrupted:
      return "interrupted";
    case RunEnding::Kind::kOutputClosed:
      break;
  }
  return "output closed";
}
}  // namespace

// True when fprintf reports characters written. The stream may still hold them, so a full disk can
// show up only when it is flushed or closed. errorNumber is printed for every kind: "37 blocks,
// finished 0".
bool WritePage(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  return std::fprintf(out, "<!DOCTYPE html><title>stub</title><p>%lld blocks, %s %d</p>\n",
                      static_cast<long long>(record.Count()), EndingWord(ending),
                      ending.errorNumber) > 0;
}

// Success is judged as in WritePage.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  return std::fprintf(out,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>%lld blocks, %s %d</desc>"
                      "</svg>\n",
                      static_cast<long long>(record.Count()), EndingWord(ending),
                      ending.errorNumber) > 0;
}

}  // namespace hj
