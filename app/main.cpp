#include <clocale>

#include "app/command_line.h"
#include "app/ends.h"
#include "app/program.h"
#include "console/console.h"

int main(int argc, char** argv) {
  // The handlers come first, before any file is made: a terminating signal at any moment of the
  // run ends it with 255 and leaves nothing behind.
  hj::console::CatchSignals();
  // Of the locale, the program takes its character set for every text it writes, and the
  // language of the system's error texts (strerror) on standard error; numbers keep the
  // program's own form whatever the locale.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  hj::CommandLine line;
  const hj::ParseOutcome outcome = hj::ParseCommandLine(argc, argv, line);
  if (!outcome.run) return outcome.exitCode;
  if (line.ends) hj::RunEnds(line);
  hj::RunProgram(line);
}
