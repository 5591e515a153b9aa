// WriteAll through pipes: everything arrives although write() takes a part at a time, is cut
// short by signals, or finds a descriptor that does not block full; a full pipe nobody reads
// ends the bounded waits with EAGAIN, and a gone reader gives EPIPE.
#include "console/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace hj::console {
namespace {

struct Pipe {
  int read = -1, write = -1;
  explicit Pipe(bool nonBlocking) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
    if (nonBlocking) fcntl(write, F_SETFL, fcntl(write, F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

std::string Pattern(size_t length) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

// Reads until the pipe's end, in small reads so that the writer finds the pipe full again and
// again.
std::string ReadAll(int fd) {
  std::string got;
  char buffer[1000];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  return got;
}

void OnSignal(int) {}

TEST(WriteAll, EverythingArrivesThroughAPipeThatFillsUp) {
  // A descriptor that does not block (waits for room without end), and one that blocks while
  // a signal cuts into its writes again and again.
  for (const bool nonBlocking : {true, false}) {
    SCOPED_TRACE(nonBlocking ? "not blocking" : "blocking, with signals");
    struct sigaction action {
    }, previous{};
    action.sa_handler = OnSignal;  // no SA_RESTART: a blocked write ends with EINTR or short
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    Pipe pipe(nonBlocking);
    const std::string text = Pattern(3 << 20);
    std::string got;
    std::thread reader([&] { got = ReadAll(pipe.read); });
    std::atomic<bool> done{false};
    const pthread_t writer = pthread_self();
    std::thread interrupter([&] {
      while (!nonBlocking && !done.load()) {
        pthread_kill(writer, SIGUSR1);
        usleep(200);
      }
    });
    EXPECT_EQ(WriteAll(pipe.write, text.data(), text.size()), 0);
    done = true;
    interrupter.join();
    close(pipe.write);
    pipe.write = -1;
    reader.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
  }
}

TEST(WriteAll, AFullPipeNobodyReadsEndsTheBoundedWaits) {
  for (const int waitMs : {0, 30}) {
    SCOPED_TRACE(waitMs);
    Pipe pipe(true);
    const std::string text = Pattern(1 << 20);  // more than a pipe holds
    EXPECT_EQ(WriteAll(pipe.write, text.data(), text.size(), waitMs), EAGAIN);
  }
}

TEST(WriteAll, AGoneReaderGivesEpipe) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  Pipe pipe(false);
  close(pipe.read);
  pipe.read = -1;
  EXPECT_EQ(WriteAll(pipe.write, "gone", 4), EPIPE);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace hj::console
