#include "app/command_line.h"
#include "app/program.h"
#include "console/console.h"

int main(int argc, char** argv) {
  // The handlers come first, before any file is made: a terminating signal at any moment of the
  // run ends it with 255 and leaves nothing behind.
  hj::console::CatchSignals();
  hj::CommandLine line;
  const hj::ParseOutcome outcome = hj::ParseCommandLine(argc, argv, line);
  if (!outcome.run) return outcome.exitCode;
  hj::RunProgram(line);
}
