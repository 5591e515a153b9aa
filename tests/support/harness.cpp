/*
 * Runs programs under test as child processes and gathers what they print and how they end. Spawn
 * does the fork and exec for the piped runs, the sessions and the short helper commands that
 * Capture runs; the tmux sessions are driven wholly through such commands. A session's output
 * piles up in one string that is refreshed whenever it is asked for, so the waiting calls poll a
 * condition through WaitUntil and drain the child at the same time. The functions at the end read
 * /proc to tell whether a process is stopped, reading, writing or pausing. Children must be reaped
 * exactly once, which the sessions track by a status that stays negative until then.
 */
#include "tests/support/harness.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <thread>

namespace hj::test {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so less than a millisecond left already counts as 0, which callers take as the
// deadline having passed. Never negative, because poll would take a negative timeout as waiting
// forever.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The pointers lead into the strings themselves, so `strings` must outlive the result and stay
// unchanged. The closing null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The program comes first because Spawn executes argv[0] as a path, with no search through PATH.
std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 128 + 9 = 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Appends whatever can be read from `fd` now (it is non-blocking); nothing when it is closed.
void AppendAvailable(int fd, std::string& text) {
  char buffer[65536];
  while (fd >= 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file, nothing to read yet and an error all stop the loop alike; a caller learns of
    // the child's end from waitpid, not from here.
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// Waits for the child to end, draining its output meanwhile so it never blocks on a full pipe.
// Gives its exit code (kept in `status` for later calls), or -1 when it did not end in time.
int ReapWhileDraining(pid_t pid, int& status, const std::function<void()>& drain,
                      std::chrono::milliseconds limit) {
  // A child can be reaped only once, so a later call must answer from the kept status instead of
  // calling waitpid again.
  if (status >= 0) return ExitCodeOf(status);
  if (pid <= 0) return -1;
  int ended = 0;
  if (!WaitUntil(
          [&] {
            drain();
            return waitpid(pid, &ended, WNOHANG) == pid;
          },
          limit)) {
    return -1;
  }
  status = ended;
  // The child may have written between the last drain and its end; those bytes are still in the
  // pipe or terminal and are fetched here.
  drain();
  return ExitCodeOf(status);
}

}  // namespace

// Tests the condition before the deadline, so it is checked at least once even with a limit of
// zero, and then about every 10 ms. The scale is read once per process; a missing, unreadable or
// non-positive value means 1, while 3 turns a limit of 2 s into 6 s.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // HJ_TEST_TIME_SCALE gives a loaded machine longer, as it does the browser tests.
  static const double scale = [] {
    const char* text = std::getenv("HJ_TEST_TIME_SCALE");
    const double value = text != nullptr ? std::atof(text) : 0;
    return value > 0 ? value : 1.0;
  }();
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit * scale);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

std::string ToCharset(const std::string& utf8, const char* charset) {
  iconv_t converter = iconv_open(charset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
  // As many bytes as the UTF-8 text has, which is enough where no character grows. Twelve bytes of
  // six Cyrillic letters become six in a single-byte charset, leaving outLeft at 6 for the final
  // trim. A result that needs more room makes iconv fail and is reported as not convertible.
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = out.data();
  size_t inLeft = utf8.size(), outLeft = out.size();
  const size_t done = iconv(converter, &in, &inLeft, &to, &outLeft);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) return "(not convertible)";
  out.resize(out.size() - outLeft);
  return out;
}

// A final newline adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". Carriage returns stay in the lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Reading to the
// end of the stream, without asking for a size, also suits /proc files.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool MakeRussianLocale(const std::string& path, const std::string& charset) {
  const std::string command =
      "localedef -c -f " + charset + " -i ru_RU " + path + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  (void)status;
  // Success is judged by the file produced, not by the exit status: localedef can report warnings
  // through its status and, with -c, still write the locale.
  return !ReadFile(path + "/LC_CTYPE").empty();
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/hjconsole.XXXXXX";
  // mkdtemp fills in the X's in place. When it fails, path_ stays empty and the destructor has
  // nothing to remove.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The overload with an error code does not report a failed removal by throwing, which a
  // destructor must not let out.
  std::filesystem::remove_all(path_, ignored);
}

// The child gets this list in place of the test's own environment, so the user's locale or
// settings cannot change a result. The default LC_ALL is left out when the caller gives one, so
// that there are never two competing entries from here.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  bool hasLocale = false;
  for (const auto& e : extra) hasLocale = hasLocale || e.rfind("LC_ALL=", 0) == 0;
  if (!hasLocale) env.push_back("LC_ALL=C.UTF-8");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Gives the child's pid, or -1 when fork fails. The argument and environment arrays are built
// before the fork, so the child has only `prepare`, the redirections and the exec left to do. A
// program that cannot be executed shows up as exit code 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            ChildStreams streams, const std::function<void()>& prepare) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  auto argp = Pointers(args);
  auto envp = Pointers(env);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (prepare) prepare();
  // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive the exec while the
  // O_CLOEXEC originals vanish. A negative stream leaves the inherited one in place.
  if (streams.in >= 0) dup2(streams.in, STDIN_FILENO);
  if (streams.out >= 0) dup2(streams.out, STDOUT_FILENO);
  if (streams.err >= 0) dup2(streams.err, STDERR_FILENO);
  execve(argp[0], argp.data(), envp.data());
  // _exit rather than exit: the forked copy must not flush the parent's buffered output a second
  // time or run its exit handlers.
  _exit(127);
}

namespace {

// RunPiped, with the child's standard error on `errorsFd` when it is not -1.
PipedRun RunPipedErrorsTo(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const std::vector<std::string>& environment,
                          std::chrono::seconds limit, int errorsFd) {
  PipedRun result;
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return result;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return result;
  }
  const pid_t pid =
      Spawn(CommandLine(program, args), ChildEnvironment(environment), {in[0], out[1], errorsFd});
  close(in[0]);
  // Unless the parent gives up its copy of the write end, reading would never reach end of file
  // after the child has gone.
  close(out[1]);
  // Writing to a child that has already closed its input must fail with an error here instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a long input could deadlock: the child stuck on its full output pipe, the
  // test stuck on the child's full input pipe.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // Rebuilt on each pass, so after an interrupted poll both revents are zero and the loop simply
    // goes round again.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      result.timedOut = true;
      // The killed child is still reaped below, so a timed-out run has exit code 137 beside the
      // flag, along with the output read so far.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, in[1] >= 0 ? 2 : 1, left) < 0 && errno != EINTR) break;
    if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A write error, such as the child having closed its input early, only ends the feeding; its
      // output is still read to the end.
      if (n < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      // The loop normally ends here, at the end of the output, which comes only when every process
      // holding the write end has closed it.
      if (n <= 0) break;
      result.output.append(buffer, static_cast<size_t>(n));
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = ExitCodeOf(status);
  return result;
}

}  // namespace

PipedRun RunPiped(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input, const std::vector<std::string>& environment,
                  std::chrono::seconds limit) {
  return RunPipedErrorsTo(program, args, input, environment, limit, -1);
}

PipedRun RunPipedWithErrors(const std::string& program, const std::vector<std::string>& args,
                            const std::string& input, const std::vector<std::string>& environment,
                            std::chrono::seconds limit) {
  // A file, not a pipe: the child may write as much as it likes while its output is drained.
  FILE* errors = std::tmpfile();
  if (errors == nullptr) return {};
  PipedRun result = RunPipedErrorsTo(program, args, input, environment, limit, fileno(errors));
  // The child wrote through a descriptor sharing this file's offset, which now stands at the end;
  // without the rewind nothing would be read.
  std::rewind(errors);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;) {
    result.errors.append(buffer, n);
  }
  std::fclose(errors);
  return result;
}

// Runs a helper command with its errors discarded and its input from `stdinFd`, or from /dev/null
// when that is negative. The exit code is not passed on, and a command cut off by the deadline
// gives an empty string rather than partial output.
std::string Capture(const std::vector<std::string>& argvIn, int stdinFd,
                    std::chrono::seconds limit) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid =
      Spawn(argvIn, ChildEnvironment({}), {stdinFd >= 0 ? stdinFd : null, out[1], null});
  if (null >= 0) close(null);
  close(out[1]);
  std::string text;
  const auto deadline = Clock::now() + limit;
  bool ended = false;
  while (!ended) {
    pollfd ready{out[0], POLLIN, 0};
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      kill(pid, SIGKILL);
      text.clear();
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // go on.
    if (poll(&ready, 1, left) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;
    } else {
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

// ---- PtySession ----

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, int columns, int rows) {
  // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal; it is
  // meant for the child's session.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* name = ptsname(master_);
  if (name == nullptr) return;
  // The test keeps this end open for its whole life, so the terminal's settings and unread input
  // can still be examined after the program has ended.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  // Settings of the terminal's own that the program must give back as they were, not as some
  // default.
  termios settings{};
  tcgetattr(slave_, &settings);
  settings.c_cc[VERASE] = 8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHOK);
  tcsetattr(slave_, TCSANOW, &settings);

  // Taken after the settings above are changed and before the program starts, so it is the state
  // the program finds.
  before_ = SttySettings();

  const std::vector<std::string> argv = CommandLine(program, args);
  const std::vector<std::string> env = ChildEnvironment(environment);
  // The program is a grandchild, whose pid only the process in between learns from its own fork;
  // this pipe carries it back.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // A stand-in for a job-control shell: the session leader, with the program as the
    // foreground job in a process group of its own (so that a stop really stops it).
    setsid();
    // Needs setsid first: only a session leader without a terminal can take one as its controlling
    // terminal.
    ioctl(slave_, TIOCSCTTY, 0);
    // Once the job is in the foreground, this process is in a background group, and its own
    // tcsetpgrp would otherwise stop it.
    signal(SIGTTOU, SIG_IGN);
    const int terminal = slave_;
    const pid_t job = Spawn(argv, env, {terminal, terminal, terminal}, [terminal] {
      setpgid(0, 0);
      tcsetpgrp(terminal, getpgrp());
      signal(SIGTTOU, SIG_DFL);
      const rlimit noCore{0, 0};  // a signal that dumps core leaves no file behind
      setrlimit(RLIMIT_CORE, &noCore);
    });
    // Done both here and in the job, so the group and the foreground are set whichever of the two
    // runs first.
    setpgid(job, job);
    tcsetpgrp(slave_, job);
    [[maybe_unused]] const ssize_t n = write(report[1], &job, sizeof job);
    int status = 0;
    // Without WUNTRACED the wait does not return when the job merely stops, so this process ends
    // only after the program does.
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // Turns a death by signal into 128 plus its number as an ordinary exit code, which Wait then
    // gives unchanged.
    _exit(ExitCodeOf(status));
  }
  // With the write end closed here, the read below sees end of file if the child dies before
  // reporting, and job_ becomes -1.
  close(report[1]);
  pollfd ready{report[0], POLLIN, 0};
  if (poll(&ready, 1, 10000) == 1 && read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
  close(report[0]);
  fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtySession::~PtySession() {
  // Once reaped, the pid may belong to another process, so signals go out only while the status is
  // unset. The job is killed by itself, as it is in another process group; SIGKILL ends it even
  // when it is stopped.
  if (pid_ > 0 && status_ < 0) {
    if (job_ > 0) kill(job_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtySession::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      // The terminal's input queue is full or the call was interrupted. Draining the output lets a
      // program blocked on writing get back to reading, which makes room.
      Output();
    }
  }
}

// Sends a carriage return, as the Enter key does, and waits for the echo of the line. The search
// starts at the output's size before sending, so an equal line echoed earlier does not count.
bool PtySession::TypeLine(const std::string& text) {
  const size_t before = Output().size();
  Send(text + "\r");
  return WaitUntil([&] { return Output().find(text + "\r\n", before) != std::string::npos; });
}

const std::string& PtySession::Output() {
  AppendAvailable(master_, output_);
  return output_;
}

// Searches all output since the start, so text that appeared before the call satisfies it at once.
bool PtySession::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return Output().find(text) != std::string::npos; }, limit);
}

int PtySession::Wait(std::chrono::milliseconds limit) {
  return ReapWhileDraining(
      pid_, status_, [&] { Output(); }, limit);
}

bool PtySession::WaitStopped(bool stopped, std::chrono::milliseconds limit) {
  return WaitUntil(
      [&] {
        Output();
        const char state = ProcessState(job_);
        // State 0 means the process is gone and meets neither wait, so a vanished program is not
        // mistaken for one that was continued.
        return state != 0 && (state == 'T') == stopped;
      },
      limit);
}

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // When the size really changes, the kernel sends SIGWINCH to the terminal's foreground process
  // group, which is the program's.
  ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtySession::SttySettings() {
  return Capture({"/bin/stty", "-g"}, slave_);
}

// Takes the unread input out of the queue, so a second call does not see it again.
std::string PtySession::PendingInput() {
  // A line not yet ended is not readable in canonical mode: the terminal is read raw for this.
  termios settings{}, raw{};
  if (tcgetattr(slave_, &settings) != 0) return {};
  raw = settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  // With both at zero, read returns 0 at once on an empty queue, which ends the loop instead of
  // blocking.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW leaves the queue alone; TCSAFLUSH would throw away the very input to be read.
  tcsetattr(slave_, TCSANOW, &raw);
  std::string pending;
  char buffer[256];
  for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<size_t>(n));
  }
  tcsetattr(slave_, TCSANOW, &settings);
  return pending;
}

std::string PtySession::SttyAll() {
  return Capture({"/bin/stty", "-a"}, slave_);
}

// ---- PipeSession ----

PipeSession::PipeSession(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
  int in[2], out[2];
  // Close-on-exec keeps children started later from inheriting the write end; a copy held there
  // would stop CloseInput from giving the program end of file.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  signal(SIGPIPE, SIG_IGN);
  pid_ = Spawn(CommandLine(program, args), ChildEnvironment(environment), {in[0], out[1], -1});
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  fcntl(output_, F_SETFL, O_NONBLOCK);
}

PipeSession::~PipeSession() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  CloseOutput();
}

void PipeSession::Send(const std::string& bytes) {
  if (input_ < 0) return;
  // This end stays blocking, so a text larger than the pipe's free room waits for the program to
  // read. An error, as after the program has gone, is ignored.
  [[maybe_unused]] const ssize_t n = write(input_, bytes.data(), bytes.size());
}

void PipeSession::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

// After this the program's next write meets a broken pipe, while Output still gives the text
// gathered so far.
void PipeSession::CloseOutput() {
  if (output_ >= 0) close(output_);
  output_ = -1;
}

const std::string& PipeSession::Output() {
  AppendAvailable(output_, text_);
  return text_;
}

bool PipeSession::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return Output().find(text) != std::string::npos; }, limit);
}

int PipeSession::Wait(std::chrono::milliseconds limit) {
  return ReapWhileDraining(
      pid_, status_, [&] { Output(); }, limit);
}

// ---- TmuxSession ----

const std::string& TmuxPath() {
  // Looked up once in the test's own PATH; an empty string means it was not found. An empty entry
  // stands for the current directory, and `<=` in the loop keeps a trailing one: "/usr/bin:" (9
  // characters) has a last pass at start 9 that tries "./tmux".
  static const std::string path = [] {
    const char* searchPath = std::getenv("PATH");
    std::string dirs = searchPath ? searchPath : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate =
          (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/tmux";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return std::string();
  }();
  return path;
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
  static std::atomic<int> counter{0};
  // The pid and the counter give each session a server of its own, so tests running side by side
  // do not meet and kill-server ends only this one.
  socket_ = "hjconsole-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // One call creates the session, keeps the pane after its command ends so the last screen stays
  // readable, and prints a word as the sign of success. The ";" arguments separate tmux's
  // commands, and /dev/null as configuration keeps the user's settings out.
  const auto created = Capture({TmuxPath(),
                                "-L",
                                socket_,
                                "-f",
                                "/dev/null",
                                "new-session",
                                "-d",
                                "-s",
                                "t",
                                "-x",
                                std::to_string(columns),
                                "-y",
                                std::to_string(rows),
                                "exec " + command,
                                ";",
                                "set",
                                "-g",
                                "remain-on-exit",
                                "on",
                                ";",
                                "display",
                                "-p",
                                "started"});
  started_ = created.find("started") != std::string::npos;
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
}

std::vector<std::string> TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TmuxPath(), "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  // A failed or timed-out command gives no lines, so callers must be ready for an empty result.
  const std::string text = Capture(argv);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// tmux interprets names such as Enter or C-c as keys; Bytes is the way to send exact bytes.
void TmuxSession::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "t"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::Bytes(const std::string& bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
  for (const char c : bytes) args.push_back(Hex(std::string_view(&c, 1)));
  Tmux(args);
}

// -N keeps the blanks at the ends of rows, so compare through TrimRight where they do not matter.
std::vector<std::string> TmuxSession::Screen() {
  return Tmux({"capture-pane", "-p", "-N", "-t", "t"});
}

std::vector<std::string> TmuxSession::ScreenWithHistory() {
  return Tmux({"capture-pane", "-p", "-N", "-S", "-", "-t", "t"});
}

bool TmuxSession::WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                                std::chrono::milliseconds limit) {
  return WaitUntil([&] { return done(Screen()); }, limit);
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) {
  return WaitForScreen(
      [&](const std::vector<std::string>& screen) {
        for (const auto& row : screen) {
          // Each row is searched by itself, so a text wrapped over two rows is not found.
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      limit);
}

std::pair<int, int> TmuxSession::Cursor() {
  const auto lines = Tmux({"display", "-p", "-t", "t", "#{cursor_x} #{cursor_y}"});
  int x = -1, y = -1;
  if (!lines.empty()) std::istringstream(lines[0]) >> x >> y;
  // tmux counts from 0 and the result from 1, column first: "0 4" becomes {1, 5}. No answer from
  // tmux gives {0, 0}.
  return {x + 1, y + 1};
}

// Reads the line that WithExitReport makes the shell print: "[exit 130]" gives 130. Until it is on
// the screen the answer is -1.
int TmuxSession::ReportedExit() {
  for (const auto& row : Screen()) {
    const size_t at = row.find("[exit ");
    if (at != std::string::npos) return std::atoi(row.c_str() + at + 6);
  }
  return -1;
}

pid_t ChildOf(pid_t parent) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // pid (comm) state ppid ...: the name may hold blanks and parentheses, so read after the last.
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 4 >= stat.size()) continue;
    // After the parenthesis come a blank, the state letter and a blank, so the parent's pid starts
    // 4 further on. A process that ended since the listing has an empty stat and was skipped
    // above.
    if (std::atol(stat.c_str() + paren + 4) == parent) return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

std::string TmuxSession::Tty() {
  const auto lines = Tmux({"display", "-p", "-t", "t", "#{pane_tty}"});
  return lines.empty() ? std::string() : lines[0];
}

// A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// `command` is shell text, so its words must already be quoted. The final sleep keeps the terminal
// in use after the program ends, leaving time to look at its screen and settings.
std::string WithExitReport(const std::string& command) {
  // A trap with a command is reset to the default in the program, unlike an ignored signal.
  return "sh -c " + ShellQuote("trap : INT; " + command + "; echo \"[exit $?]\"; exec sleep 600");
}

std::string TrimRight(const std::string& row) {
  const size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::string SttyOf(const std::string& path) {
  // Opening must neither wait for a carrier nor make the terminal the test's controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string settings = Capture({"/bin/stty", "-g"}, fd);
  close(fd);
  return settings;
}

// Gives the state letter, such as 'S' for sleeping or 'T' for stopped, or 0 when the process no
// longer exists.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size()) return 0;
  return stat[paren + 2];
}

namespace {

// Waits until the process sleeps in one of `calls`: /proc/PID/syscall begins with the call's
// number while the thread is blocked in it ("running" while it runs).
bool WaitInSystemCall(pid_t pid, std::initializer_list<long> calls,
                      std::chrono::milliseconds limit) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  return WaitUntil(
      [&] {
        if (ProcessState(pid) != 'S') return false;
        const std::string text = ReadFile(path);
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        // No number was read: the thread is running or the file could not be read. Without this
        // check the 0 from strtol would pass for a real call number.
        if (end == text.c_str()) return false;
        for (const long call : calls) {
          if (number == call) return true;
        }
        return false;
      },
      limit);
}

}  // namespace

// Where the machine has no poll or nanosleep of its own, the C library uses ppoll and
// clock_nanosleep.
#ifdef SYS_poll
constexpr long kPoll = SYS_poll;
#else
// The lists below then name the same call twice, which does no harm.
constexpr long kPoll = SYS_ppoll;
#endif
#ifdef SYS_nanosleep
constexpr long kNanosleep = SYS_nanosleep;
#else
constexpr long kNanosleep = SYS_clock_nanosleep;
#endif

// poll counts too, as a program may wait there for room to write. The call's number does not tell
// which descriptor is waited for, so a program polling for input matches as well.
bool WaitBlockedOnOutput(pid_t pid, std::chrono::milliseconds limit) {
  return WaitInSystemCall(pid, {SYS_write, SYS_writev, kPoll, SYS_ppoll}, limit);
}

bool WaitReading(pid_t pid, std::chrono::milliseconds limit) {
  return WaitInSystemCall(pid, {SYS_read, kPoll, SYS_ppoll, SYS_pselect6}, limit);
}

bool WaitPausing(pid_t pid, std::chrono::milliseconds limit) {
  return WaitInSystemCall(pid, {kNanosleep, SYS_clock_nanosleep}, limit);
}

}  // namespace hj::test
