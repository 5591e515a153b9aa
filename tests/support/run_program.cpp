/*
 * Runs the program in a child process with pipes for its standard input and output, and gathers
 * what it writes until that output ends or the time runs out. One poll loop both feeds and drains
 * the pipes, so a child that writes before it has read all its input does not stall the run. The
 * child is then reaped and its status made one number.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace hj::test {

RunResult RunProgram(const std::string& input, const std::vector<std::string>& environment,
                     int timeoutSeconds) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return {};
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  bool hasLocale = false;
  for (const auto& e : environment) hasLocale = hasLocale || e.rfind("LC_ALL=", 0) == 0;
  if (!hasLocale) env.push_back("LC_ALL=C.UTF-8");
  env.insert(env.end(), environment.begin(), environment.end());
  // These pointers lead into the strings of env, which must stay unchanged until execve.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 leaves the copies open across execve, while O_CLOEXEC closes the originals; a write end
    // of its own input left in the child would hide the end of input.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(HJ_BINARY), nullptr};
    execve(HJ_BINARY, argv, envp.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent held this end, read would never report the end of output.
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a long input could wait for the child while its output goes unread.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, in[1] >= 0 ? 2 : 1, left) < 0 && errno != EINTR) break;
    if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<size_t>(n));
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A run killed at the deadline by SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", and an empty text no lines.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace hj::test
