// The program: the dialogue, the hand-over to the search, the report, the key wait and the end.
#pragma once

namespace hj {

// The process entry. It never returns: the run ends with exit code 0 after the key wait, or
// earlier with a run-time error or a user interrupt.
[[noreturn]] void RunProgram();

}  // namespace hj
