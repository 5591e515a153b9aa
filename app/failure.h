// How a run ends. An input error waits in PendingIoError until the CheckIoError that follows every
// console statement turns it into a run-time error; AbortWithRunError ends the run with the
// message "Runtime error NNN at SSSS:OOOO." on standard output and the number as exit code; EndRun
// ends it without a message. None of them returns. A run-time error message may be followed by a
// line on standard error that explains it, set beforehand with SetFailureExplanation.
#pragma once

#include <cstdint>
#include <string>

#include "dialogue/run_errors.h"

namespace hj {

// The number of the input error that is pending; 0 means none.
extern int16_t PendingIoError;

// The run-time error numbers.

// The explanation, in the locale's character set and without its line end, that a run-time
// error message ending the run is followed by; an empty text sets none.
void SetFailureExplanation(std::string text);

void CheckIoError();
[[noreturn]] void AbortWithRunError(int errorNumber);
// The same, with the place of the call that returns to `returnAddress`.
[[noreturn]] void AbortWithRunErrorFrom(int errorNumber, const void* returnAddress);
[[noreturn]] void EndRun(int exitCode);

}  // namespace hj
