// The line that says in words why a run ended with a run-time error. Each text is one line
// without its end, in the character set the host gives (DialogueHost::LocaleText); a text the
// user typed is quoted by the host (DialogueHost::Quoted).
#pragma once

#include <string>
#include <string_view>

#include "optim/search.h"
#include "real/real.h"

namespace hj {

class DialogueHost;

// The inputs of the dialogue; `coordinate` counts from 1 and matters for kCoordinate only.
enum class DialogueInput { kCount, kCoordinate, kStep };

// A number the reader refused (`text` as it took it), or the end of the input (`text` empty).
std::string ExplainBadInput(DialogueInput input, int coordinate, std::string_view text,
                            DialogueHost& host);
// A variable count outside 1 to kMaxVariables: its text and the value it was read as.
std::string ExplainCountOutOfRange(std::string_view text, int value, DialogueHost& host);
// An overflow of `a operation b` in that activity of the search.
std::string ExplainOverflow(SearchActivity activity, RealOperation operation, Real a, Real b,
                            DialogueHost& host);

}  // namespace hj
