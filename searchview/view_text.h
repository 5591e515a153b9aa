// What the picture says beside the plane, in the catalogue's words (Russian unless asked).
#pragma once

#include <string>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"
#include "words/words.h"

namespace hj::view_text {

// How the run ended, in a sentence; a finished run whose point is outside the region (`feasible`
// false) found no minimum.
std::string Ending(const RunEnding& ending, bool feasible = true,
                   words::Language language = words::Language::kRussian);
// Which blocks were kept, in a sentence.
std::string Thinning(const BlockRecord& record,
                     words::Language language = words::Language::kRussian);

}  // namespace hj::view_text
