#include "searchview/page.h"

#include <string>
#include <string_view>

#include "dialogue/explanation.h"
#include "searchview/block_words.h"
#include "searchview/page_template.h"

namespace hj {
namespace {

// The page's data: one JSON object. A byte from 0x80 of a text is taken as the character of that
// number: the typed texts of a run that reached the search are the reader's number texts, plain
// ASCII.
std::string Data(const PageRun& run, const RunEnding& ending, int64_t blocks) {
  std::string out = "{\"version\":" + JsonString(run.version, true) + ",\"inputs\":[";
  for (size_t k = 0; k < run.typed.size(); ++k) {
    if (k) out += ',';
    out += JsonString(run.typed[k], true);
  }
  out += "],\"stored\":{\"n\":" + std::to_string(run.variableCount) + ",\"x\":[";
  for (size_t k = 0; k < run.start.size(); ++k) {
    if (k) out += ',';
    out += ShortestText(run.start[k]);
  }
  out += "],\"step\":" + ShortestText(run.step) + "},\"ending\":{\"kind\":\"";
  out += EndingName(ending.kind);
  out += "\",\"error\":" + std::to_string(ending.errorNumber) +
         ",\"blocks\":" + std::to_string(blocks) + "}}";
  return out;
}

}  // namespace

bool WritePage(const PageRun& run, const RunEnding& ending, int64_t blocks, std::FILE* out) {
  bool ok = true;
  const auto write = [&](std::string_view text) {
    if (ok && std::fwrite(text.data(), 1, text.size(), out) != text.size()) ok = false;
  };
  for (const std::string_view part : page_template::kHead) write(part);
  write(Data(run, ending, blocks));
  for (const std::string_view part : page_template::kTail) write(part);
  return ok && std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace hj
