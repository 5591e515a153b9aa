#include "app/failure.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/console.h"
#include "console/write_all.h"

// The first byte of the program's image, placed by the linker.
extern "C" char __executable_start;

// Present only in a build that records its profile (HJ_PGO=GENERATE); it writes the profile out,
// which the exit handlers that _Exit skips would do. The same code is built either way, so the
// profile fits the build that reads it.
extern "C" void __gcov_dump() __attribute__((weak));

namespace hj {

int16_t PendingIoError = 0;

namespace {

std::string failureExplanation;

// The place of a failing call: its return address as an offset into the program's image, so the
// same failure shows the same place in every run of a build.
uintptr_t PlaceOf(const void* returnAddress) {
  return reinterpret_cast<uintptr_t>(returnAddress) -
         reinterpret_cast<uintptr_t>(&__executable_start);
}

[[noreturn]] void AbortAt(int errorNumber, uintptr_t place) {
  // The console shows all its text and gives the terminal back before the message.
  console::Close();
  char message[64];
  const int length = std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\r\n",
                                   errorNumber, static_cast<unsigned>((place >> 16) & 0xFFFF),
                                   static_cast<unsigned>(place & 0xFFFF));
  console::WriteAll(STDOUT_FILENO, message, static_cast<size_t>(length));
  if (!failureExplanation.empty()) {
    failureExplanation += '\n';
    console::WriteAll(STDERR_FILENO, failureExplanation.data(), failureExplanation.size());
  }
  std::_Exit(errorNumber);
}

}  // namespace

void SetFailureExplanation(std::string text) {
  failureExplanation = std::move(text);
}

__attribute__((noinline)) void CheckIoError() {
  if (PendingIoError == 0) return;
  AbortAt(PendingIoError, PlaceOf(__builtin_return_address(0)));
}

__attribute__((noinline)) void AbortWithRunError(int errorNumber) {
  AbortAt(errorNumber, PlaceOf(__builtin_return_address(0)));
}

void AbortWithRunErrorFrom(int errorNumber, const void* returnAddress) {
  AbortAt(errorNumber, PlaceOf(returnAddress));
}

void EndRun(int exitCode) {
  console::Close();
  if (__gcov_dump != nullptr) __gcov_dump();
  std::_Exit(exitCode);
}

}  // namespace hj
