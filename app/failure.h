// How a run ends. An input error waits in PendingIoError until the CheckIoError that follows every
// console statement turns it into a run-time error; AbortWithRunError ends the run with the
// message "Runtime error NNN at SSSS:OOOO." on standard output and the number as exit code; EndRun
// ends it without a message. None of them returns.
#pragma once

#include <cstdint>

namespace hj {

// The number of the input error that is pending; 0 means none.
extern int16_t PendingIoError;

// Run-time error numbers.
constexpr int kErrorBadNumber = 106;
constexpr int kErrorRangeCheck = 201;
constexpr int kErrorRealOverflow = 205;

void CheckIoError();
[[noreturn]] void AbortWithRunError(int errorNumber);
[[noreturn]] void EndRun(int exitCode);

}  // namespace hj
