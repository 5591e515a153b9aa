// A kept block worded for the page from the record alone: its kind, its trace lines, the decision
// that ended it, its trials, its cost and the rows of its values, each number with its reading
// form and its exact value, each point's feasibility by the problem's constraints, and the
// block's own numbers by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "optim/block_snapshot.h"
#include "words/words.h"

namespace hj {

// A JSON string of UTF-8 `text`. With `bytesAsCharacters` a byte from 0x7f is taken as the
// character of that number, and '<', '>' and '&' are escaped too, so that no text can end a
// script element.
std::string JsonString(std::string_view text, bool bytesAsCharacters = false);

// The names the page reads a block's kind, a probe's outcome and the mode by.
std::string_view KindName(BlockKind kind);
std::string_view OutcomeName(ProbeOutcome outcome);
std::string_view ModeName(bool patternMode);

// Block number `number` of a run of `total` blocks, `kept` as the record keeps it, with its trace
// `lines` (each ended by '\n'), as one JSON object:
//   "number", "kind", "coordinate", "outcome", "mode", "hasPoint", "evaluations",
//   "evaluationsBefore", "step", "stepBefore", "value", "baseValue", "origin", "startValue",
//   "decisionBase", "margin", "sweepValue": the event's numbers (a kind, an outcome and a mode by
//   name); "point" (null for a block without one) and "basePoint": the n coordinates;
//   "feasible": {"point": true, false or null, "base"};
//   "trials": for a probe each trial it made (none past its count): "sign", "up" (whether x_k
//   went up), "coordinate", "value", "feasible", "kept", "x1" and "x2" of the point tried,
//   "parts" and "mark" (the plane's label);
//   "title" (for block `requested` when that is a number, which the title says is missing or left
//   out), "trace" (the lines), "kindParts", "decision", "decisionNote", "cost", and "rows" (each
//   {"name", "parts"}).
// Parts are lists of words and numbers, a number as {"reading", "exact"}. The texts are in
// `language`; the trace lines stay the program's own.
std::string BlockWords(const BlockSnapshot& kept, int64_t number, int64_t total, double requested,
                       std::string_view lines,
                       words::Language language = words::Language::kRussian);

}  // namespace hj
