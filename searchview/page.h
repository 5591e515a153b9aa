// The page: one self-contained HTML file that shows a run step by step.
#pragma once

#include <cstdio>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"

namespace hj {

// Writes the page of the kept blocks to `out`; false when a write failed.
bool WritePage(const BlockRecord& record, const RunEnding& ending, std::FILE* out);

}  // namespace hj
