// Runs the hjsearch binary with the given standard input and collects what it writes.
#pragma once

#include <string>
#include <vector>

namespace hj::test {

struct RunResult {
  std::string output;  // standard output
  int exitCode = -1;   // the exit code, or 128 + the signal that ended it
  bool timedOut = false;
};

// Feeds `input` through a pipe and closes it; standard output is a pipe too (transcript mode).
// `environment` entries ("NAME=value") are added to a minimal environment (LC_ALL=C.UTF-8 unless
// given). A run still going after `timeoutSeconds` is killed and marked timedOut.
RunResult RunProgram(const std::string& input, const std::vector<std::string>& environment = {},
                     int timeoutSeconds = 30);

// Splits text at LF; a last line without an end is a line too.
std::vector<std::string> Lines(const std::string& text);

}  // namespace hj::test
