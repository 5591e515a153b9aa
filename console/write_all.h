// Writing the whole of a text to a file descriptor, as every writer of the program's output
// needs: write() may take part of it, or be cut short by a signal, and a descriptor that does
// not block (a shell may leave a terminal or a pipe so) takes nothing while it is full.
// Async-signal-safe.
#pragma once

#include <cstddef>

namespace hj::console {

// Writes the `length` bytes at `data` to `fd`: again after a signal, and on a descriptor that
// does not block, after a wait for room of at most `waitMs` milliseconds in all (without end
// when negative, not at all when 0). Gives 0 when all of it is written, else the errno that
// stopped it: EAGAIN when the time to wait is up, EIO when write() took nothing.
int WriteAll(int fd, const char* data, size_t length, int waitMs = -1);

}  // namespace hj::console
