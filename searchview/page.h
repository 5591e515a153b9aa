// STUB on the views-core branch until the page lands: replaced by the real one at the merge.
#pragma once

#include <cstdio>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"

namespace hj {
bool WritePage(const BlockRecord& record, const RunEnding& ending, std::FILE* out);
}
