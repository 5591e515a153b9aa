// What the picture says beside the plane.
#pragma once

#include <string>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"

namespace hj::view_text {

// How the run ended, in a sentence; a finished run whose point is outside the region (`feasible`
// false) found no minimum.
std::string Ending(const RunEnding& ending, bool feasible = true);
// Which blocks were kept, in a sentence.
std::string Thinning(const BlockRecord& record);

}  // namespace hj::view_text
