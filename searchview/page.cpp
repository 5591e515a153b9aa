#include "searchview/page.h"

#include <string>
#include <string_view>

#include "numtext/decimal_digits.h"
#include "searchview/page_template.h"

namespace hj {
namespace {

// A JSON string; '<', '>' and '&' are escaped too, so that no text can end the script element. A
// byte from 0x80 is taken as the character of that number: the typed texts of a run that reached
// the search are the reader's number texts, plain ASCII.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7f || c == '<' || c == '>' || c == '&') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string_view EndingName(RunEnding::Kind kind) {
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

// The page's data: one JSON object.
std::string Data(const PageRun& run, const RunEnding& ending, int64_t blocks) {
  std::string out = "{\"version\":" + JsonString(run.version) + ",\"inputs\":[";
  for (size_t k = 0; k < run.typed.size(); ++k) {
    if (k) out += ',';
    out += JsonString(run.typed[k]);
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
