// The program: the dialogue, the hand-over to the search, the report, the key wait and the end.
#pragma once

#include "app/command_line.h"

namespace hj {

// The run after the command line. It never returns: the run ends with exit code 0 after the key
// wait (1 when a file of the command line failed), or earlier with a run-time error or a user
// interrupt.
[[noreturn]] void RunProgram(const CommandLine& line);

}  // namespace hj
