// The command line: --help, --version, the files that show the search (--html, --svg, --csv),
// and the ends of a grid of starts in place of the dialogue (--ends GRID, --part I/N).
#pragma once

#include <cstdint>
#include <string>

#include "grid/grid.h"

namespace hj {

struct CommandLine {
  // Empty when the option is not given.
  std::string htmlPath;
  std::string svgPath;
  std::string csvPath;
  // --ends: the grid read, and the piece of it asked for (1 of 1 without --part).
  bool ends = false;
  grid::Grid endsGrid;
  int64_t partIndex = 1;
  int64_t partCount = 1;
};

// What the parse asks for: run the program, or end at once with this exit code (0 after --help
// or --version, 2 after a usage error, 1 when the help could not be written).
struct ParseOutcome {
  bool run = true;
  int exitCode = 0;
};

// Parses the arguments with getopt_long; writes the help, the version or a usage error (to
// standard error, in the locale's character set) itself. Touches no terminal.
ParseOutcome ParseCommandLine(int argc, char** argv, CommandLine& line);

// The text of --help, UTF-8.
std::string UsageText();

}  // namespace hj
