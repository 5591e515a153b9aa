#include <clocale>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  // Of the locale, the program takes its character set for every text it writes, and the
  // language of the system's error texts (strerror) on standard error; numbers keep the
  // program's own form whatever the locale.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  hj::CommandLine line;
  const hj::ParseOutcome outcome = hj::ParseCommandLine(argc, argv, line);
  if (!outcome.run) return outcome.exitCode;
  hj::RunProgram(line);
}
