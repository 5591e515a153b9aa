#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  hj::CommandLine line;
  const hj::ParseOutcome outcome = hj::ParseCommandLine(argc, argv, line);
  if (!outcome.run) return outcome.exitCode;
  hj::RunProgram(line);
}
