// The ends of a grid of starts (--ends): the search run from every start of the grid, or of one
// piece of it (--part), without the dialogue or the trace, one CSV row a start on standard
// output.
//
// The header is "x1,...,xK,step,end_x1,...,end_xK,f,evaluations,blocks,class": the texts the
// search read, the point the report gives and its value, the count of evaluations, the count of
// blocks and the class of the end (optim/run_end.h). A run that overflows has an empty point and
// value, and the counts up to the overflow. Numbers are the shortest decimals that read back as
// the double equal to the Real. Only piece 1 has the header, so that the pieces joined in order
// are the whole grid's table.
//
// Rows are written whole. A Ctrl-C (acted on between rows and every few thousand blocks of a
// run), SIGTERM, SIGHUP or a closed output end the run with 255, the rows written so far whole.
#pragma once

#include "app/command_line.h"

namespace hj {

// Ends with 0 when every row was written.
[[noreturn]] void RunEnds(const CommandLine& line);

}  // namespace hj
