#include "outfile/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hj {
namespace {

std::string Reason(const std::string& path, int error) {
  return "\"" + path + "\": " + std::strerror(error);
}

// The permissions a new file gets under the process's umask.
unsigned NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Holds back the terminating signals and Ctrl-C for a scope: a file is made or named, and its
// state says so, before a handler can look at the state.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

bool OutputFile::Check(const std::string& target, std::string& error) {
  target_ = target;
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) != nullptr) target_ = resolved;
  }
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = Reason(target, EISDIR);
    return false;
  }
  direct_ = exists && !S_ISREG(st.st_mode);
  mode_ = exists ? (st.st_mode & 0777) : NewFileMode();
  if (exists && access(target_.c_str(), W_OK) != 0) {
    error = Reason(target, errno);
    return false;
  }
  if (direct_) return true;
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // Room for the dot and the suffix within a file name's limit.
  if (name.size() > NAME_MAX - 16) name = "hjsearch";
  temporary_ = folder + "." + name + ".XXXXXX";
  if (!Open(error)) return false;
  Discard();
  return true;
}

bool OutputFile::Open(std::string& error) {
  if (direct_) {
    fd_ = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error = Reason(target_, errno);
      return false;
    }
    state_ = kOpen;
    return true;
  }
  // mkstemp fills in the X's: a fresh copy of the pattern each time.
  const size_t suffix = temporary_.size() - 6;
  temporary_.replace(suffix, 6, "XXXXXX");
  const SignalsHeld held;
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = Reason(target_, errno);
    return false;
  }
  fchmod(fd_, mode_);
  state_ = kOpen;
  return true;
}

bool OutputFile::Commit(std::string& error) {
  const SignalsHeld held;
  if (state_ != kOpen) return true;
  const int closed = close(fd_);
  const int closeError = errno;
  fd_ = -1;
  if (closed != 0) {
    Discard();
    error = Reason(target_, closeError);
    return false;
  }
  if (!direct_ && rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = Reason(target_, errno);
    unlink(temporary_.c_str());
    state_ = kDone;
    return false;
  }
  state_ = kDone;
  return true;
}

void OutputFile::Discard() {
  const SignalsHeld held;
  if (state_ != kOpen) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!direct_) unlink(temporary_.c_str());
  state_ = kClosed;
}

void OutputFile::CommitFromSignal() {
  if (state_ != kOpen) return;
  state_ = kDone;
  close(fd_);
  if (!direct_) rename(temporary_.c_str(), target_.c_str());
}

void OutputFile::DiscardFromSignal() {
  if (state_ != kOpen) return;
  state_ = kClosed;
  close(fd_);
  if (!direct_) unlink(temporary_.c_str());
}

}  // namespace hj
