/*
 * Pushes a whole buffer through write(), taking one deadline before the first attempt so that
 * repeated waits share the same time budget.
 */
#include "console/write_all.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace hj::console {
namespace {

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int WriteAll(int fd, const char* data, size_t length, int waitMs) {
  const long deadline = waitMs > 0 ? NowMs() + waitMs : 0;
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // With a negative waitMs the clock is not read and -1 reaches poll, which then waits without
    // end.
    long left = -1;
    if (waitMs == 0 || (waitMs > 0 && (left = deadline - NowMs()) <= 0)) return EAGAIN;
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left));
  }
  return 0;
}

}  // namespace hj::console
