// The line on standard error that says in words why a run ended with a run-time error. Each text
// is one line without its end, in the locale's character set; a text the user typed is kept in
// its bytes as it was read, its control characters and invalid bytes escaped.
#pragma once

#include <string>
#include <string_view>

#include "optim/search.h"
#include "real/real.h"

namespace hj {

// The inputs of the dialogue; `coordinate` counts from 1 and matters for kCoordinate only.
enum class DialogueInput { kCount, kCoordinate, kStep };

// A number the reader refused (`text` as it took it), or the end of the input (`text` empty).
std::string ExplainBadInput(DialogueInput input, int coordinate, std::string_view text);
// A variable count outside 1 to 10: its text and the value it was read as.
std::string ExplainCountOutOfRange(std::string_view text, int value);
// An overflow of `a operation b` in that part of the search.
std::string ExplainOverflow(SearchPart part, RealOperation operation, Real a, Real b);

}  // namespace hj
