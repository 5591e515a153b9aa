#include "app/failure.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"

// The first byte of the program's image, placed by the linker.
extern "C" char __executable_start;

namespace hj {

int16_t PendingIoError = 0;

namespace {

// The place of a failing call: its return address as an offset into the program's image, so the
// same failure shows the same place in every run of a build.
uintptr_t PlaceOf(void* returnAddress) {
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
  for (int done = 0; done < length;) {
    const ssize_t n = write(STDOUT_FILENO, message + done, static_cast<size_t>(length - done));
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  std::_Exit(errorNumber);
}

}  // namespace

__attribute__((noinline)) void CheckIoError() {
  if (PendingIoError == 0) return;
  AbortAt(PendingIoError, PlaceOf(__builtin_return_address(0)));
}

__attribute__((noinline)) void AbortWithRunError(int errorNumber) {
  AbortAt(errorNumber, PlaceOf(__builtin_return_address(0)));
}

void EndRun(int exitCode) {
  console::Close();
  std::_Exit(exitCode);
}

}  // namespace hj
