// The command line: --help, --version and the files that show the search (--html, --svg, --csv).
#pragma once

#include <string>

namespace hj {

struct CommandLine {
  // Empty when the option is not given.
  std::string htmlPath;
  std::string svgPath;
  std::string csvPath;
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
