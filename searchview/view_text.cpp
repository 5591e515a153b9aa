/*
 * Builds the sentences about a run, such as how it ended and how its record was thinned, from
 * texts looked up by name and language. A text holds words and keys in braces; one expander splits
 * it and hands the pieces in order to two fillers, one that keeps numbers as values among the
 * words and one that makes a plain string. The functions for endings and thinning choose a text's
 * name and fill it through the plain one. Nothing is kept between calls.
 */
#include "searchview/view_text.h"

#include "dialogue/run_errors.h"

namespace hj::view_text {
namespace {

// Drops empty words and joins neighbouring words, so a list built up from empty here holds no
// empty words and no two word parts in a row. Numbers stay separate parts.
void Append(Parts& to, const Parts& parts) {
  for (const Part& part : parts) {
    if (!part.isNumber && part.words.empty()) continue;
    if (!part.isNumber && !to.empty() && !to.back().isNumber) {
      to.back().words += part.words;
    } else {
      to.push_back(part);
    }
  }
}

}  // namespace

Parts Words(std::string words) {
  return {Part{false, std::move(words), 0}};
}

Parts Number(double value) {
  return {Part{true, "", value}};
}

std::string_view Text(std::string_view name, words::Language language) {
  return words::Text(name, language);
}

namespace {

// Hands each piece of the text named `name` to `piece`: its words (false) and its keys (true).
template <class Piece>
void Expand(std::string_view name, words::Language language, Piece piece) {
  std::string_view text = view_text::Text(name, language);
  while (!text.empty()) {
    const size_t open = text.find('{');
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // Without a closing brace the rest counts as words, brace included. A text "{a} of {b}" yields
    // empty words, key a, " of ", key b.
    if (close == std::string_view::npos) {
      piece(false, text);
      return;
    }
    piece(false, text.substr(0, open));
    piece(true, text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
  }
}

}  // namespace

// A key with no entry in `values` vanishes from the result, and one listed twice is filled in
// twice. Inserted parts are not expanded again.
Parts Say(std::string_view name, std::initializer_list<std::pair<std::string_view, Parts>> values,
          words::Language language) {
  Parts out;
  Expand(name, language, [&](bool isKey, std::string_view piece) {
    if (!isKey) return Append(out, Words(std::string(piece)));
    for (const auto& [key, parts] : values) {
      if (key == piece) Append(out, parts);
    }
  });
  return out;
}

std::string SayWords(std::string_view name,
                     std::initializer_list<std::pair<std::string_view, std::string>> values,
                     words::Language language) {
  std::string out;
  Expand(name, language, [&](bool isKey, std::string_view piece) {
    if (!isKey) {
      out += piece;
      return;
    }
    for (const auto& [key, words] : values) {
      if (key == piece) out += words;
    }
  });
  return out;
}

std::string Ending(const RunEnding& ending, bool feasible, int64_t blocks,
                   words::Language language) {
  // A negative block count means that the number is not to be told: the phrase is then empty and
  // its key leaves no words.
  const std::string after =
      blocks < 0 ? std::string()
                 : SayWords("ending.after", {{"blocks", std::to_string(blocks)}}, language);
  switch (ending.kind) {
    case RunEnding::Kind::kFinished:
      break;
    case RunEnding::Kind::kRunError:
      // An overflow has a text of its own; other error numbers share the general one.
      return SayWords(ending.errorNumber == kErrorRealOverflow ? "ending.overflow" : "ending.error",
                      {{"error", std::to_string(ending.errorNumber)}}, language);
    case RunEnding::Kind::kInterrupted:
      return SayWords("ending.interrupted", {{"after", after}}, language);
    case RunEnding::Kind::kOutputClosed:
      return SayWords("ending.outputClosed", {{"after", after}}, language);
  }
  // Reached by a finished run, the only ending for which `feasible` matters.
  return SayWords(feasible ? "ending.finished" : "ending.infeasible", {}, language);
}

std::string Stopped(int64_t blocks, words::Language language) {
  // The inner text is expanded first and goes in as finished words. Unlike Ending, a negative
  // count is not left out here.
  return SayWords(
      "ending.stopped",
      {{"after", SayWords("ending.after", {{"blocks", std::to_string(blocks)}}, language)}},
      language);
}

std::string Thinning(const BlockRecord& record, words::Language language) {
  const std::string total = std::to_string(record.TotalBlocks());
  // An unthinned record needs only its total; the head, tail and stride describe a thinned one.
  if (!record.Thinned()) return SayWords("thinning.none", {{"total", total}}, language);
  return SayWords("thinning.thinned",
                  {{"total", total},
                   {"head", std::to_string(BlockRecord::kHeadBlocks)},
                   {"tail", std::to_string(BlockRecord::kTailBlocks)},
                   {"stride", std::to_string(record.MiddleStride())},
                   {"kept", std::to_string(record.KeptCount())}},
                  language);
}

}  // namespace hj::view_text
