#include "outfile/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/quoting.h"

namespace hj {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links
constexpr size_t kRandomLength = 6;
constexpr int kNameTries = 100;

// In the locale's character set: the name escaped, the system's text as strerror gives it.
std::string Reason(const std::string& path, int error) {
  return console::QuoteForLocale(path) + ": " + std::strerror(error);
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

constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Fills the last kRandomLength characters of a temporary name with random letters and digits.
// Async-signal-safe: a signal handler may take a new name too.
void NewRandomSuffix(std::string& name) {
  static uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
             (static_cast<uint64_t>(getpid()) << 44)) |
            1;
  }
  char* out = name.data() + name.size() - kRandomLength;
  for (size_t i = 0; i < kRandomLength; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    out[i] = kNameCharacters[state % (sizeof kNameCharacters - 1)];
  }
}

// The folder of a path, for opening ("." for a bare name), and its file name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary names of a target are its name after a dot, then ".hjsearch-" and six letters
// or digits: ".run.csv.hjsearch-Ab12Cd". A later run removes only names of this form.
std::string TemporaryPrefix(const std::string& target) {
  std::string name = NameOf(target);
  // Room for the dot and the suffix within a file name's limit.
  if (name.size() > NAME_MAX - 24) name = "hjsearch";
  return "." + name + ".hjsearch-";
}

bool IsTemporaryName(const char* entry, const std::string& prefix) {
  const size_t length = std::strlen(entry);
  if (length != prefix.size() + kRandomLength ||
      prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
    return false;
  for (size_t i = prefix.size(); i < length; ++i) {
    if (!IsNameCharacter(entry[i])) return false;
  }
  return true;
}

// Removes the temporaries of a target that no live run holds: a regular file of this user under
// a temporary name whose lock can be taken. The name is checked to still be the file locked.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const uid_t user = geteuid();
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = open(path.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | flags);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == user &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(dir);
}

}  // namespace

bool FollowLinks(const std::string& path, std::string& target, int& error) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        error = errno;
        return false;
      }
      target = current;  // not there yet: the run makes it
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    // A link to a file that exists is followed by the system (a link of /proc that names no
    // path included); only a dangling one is followed by its text.
    if (stat(current.c_str(), &st) == 0) {
      char resolved[PATH_MAX];
      target = realpath(current.c_str(), resolved) != nullptr ? resolved : current;
      return true;
    }
    if (errno != ENOENT) {
      error = errno;
      return false;
    }
    char text[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), text, sizeof text);
    if (length < 0) {
      error = errno;
      return false;
    }
    if (length == 0 || static_cast<size_t>(length) == sizeof text) {
      error = length == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string link(text, static_cast<size_t>(length));
    const size_t slash = current.rfind('/');
    current =
        link[0] == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
  }
  error = ELOOP;
  return false;
}

bool OutputFile::Check(const std::string& target, std::string& error, bool (*stopWaiting)()) {
  int linkError = 0;
  if (!FollowLinks(target, target_, linkError)) {
    target_ = target;
    error = Reason(target, linkError);
    return false;
  }
  struct stat st {};
  existed_ = stat(target_.c_str(), &st) == 0;
  if (existed_ && S_ISDIR(st.st_mode)) {
    error = Reason(target, EISDIR);
    return false;
  }
  direct_ = existed_ && !S_ISREG(st.st_mode);
  if (direct_) {
    // A device or a FIFO is opened now, before the dialogue.
    if (S_ISFIFO(st.st_mode)) return OpenFifo(target, error, stopWaiting);
    const SignalsHeld held;
    fd_ = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error = Reason(target, errno);  // before the signals are let through again
      return false;
    }
    state_ = kOpen;
    return true;
  }
  mode_ = existed_ ? (st.st_mode & 0777) : NewFileMode();
  owner_ = st.st_uid;
  group_ = st.st_gid;
  if (existed_ && access(target_.c_str(), W_OK) != 0) {
    error = Reason(target, errno);
    return false;
  }
  RemoveStaleTemporaries(target_);
  temporary_ = FolderOf(target_) + "/" + TemporaryPrefix(target_) + std::string(kRandomLength, 'X');
  // A trial: an unnamed file that can be given a name, else a named one.
  {
    const SignalsHeld held;
    unnamed_ = CreateUnnamed() && LinkTemporary();
    if (unnamed_) unlink(temporary_.c_str());
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  if (!unnamed_) {
    if (!CreateNamed(target, error)) return false;
    Discard();
  }
  return true;
}

bool OutputFile::OpenFifo(const std::string& name, std::string& error, bool (*stopWaiting)()) {
  // Opened without blocking, so that a FIFO no one reads is an error and not a hang; a reader
  // that comes within kFifoWaitMs is waited for.
  constexpr int kPauseMs = 5;
  for (int waited = 0;; waited += kPauseMs) {
    int openError = 0;
    {
      const SignalsHeld held;
      fd_ = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      openError = errno;
      if (fd_ >= 0) state_ = kOpen;
    }
    if (fd_ >= 0) break;
    if (openError != ENXIO) {
      error = Reason(name, openError);
      return false;
    }
    if (stopWaiting != nullptr && stopWaiting()) {
      error.clear();
      return false;
    }
    if (waited >= kFifoWaitMs) {
      error = console::QuoteForLocale(name) + console::ToLocaleText(": канал никто не читает");
      return false;
    }
    const timespec pause{0, kPauseMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
  // Written with blocking writes from now on.
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

bool OutputFile::CreateUnnamed() {
  if (namedOnly_) return false;
  fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_);
  if (fd_ < 0) return false;
  // The path a signal handler links through is made now.
  char digits[16];
  int length = 0;
  for (unsigned n = static_cast<unsigned>(fd_); length == 0 || n != 0; n /= 10) {
    digits[length++] = static_cast<char>('0' + n % 10);
  }
  char* out = procPath_;
  for (const char* c = "/proc/self/fd/"; *c != '\0'; ++c) *out++ = *c;
  while (length > 0) *out++ = digits[--length];
  *out = '\0';
  flock(fd_, LOCK_EX | LOCK_NB);
  return true;
}

bool OutputFile::LinkTemporary() {
  for (int tries = 0; tries < kNameTries; ++tries) {
    NewRandomSuffix(temporary_);
    if (linkat(AT_FDCWD, procPath_, AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OutputFile::CreateNamed(const std::string& name, std::string& error) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    const SignalsHeld signalsHeld;
    NewRandomSuffix(temporary_);
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      error = Reason(name, errno);
      return false;
    }
    // Held while the run lives. A run cleaning the folder may have taken the lock or removed
    // the name in the moment before: then another name.
    struct stat held {
    }, named{};
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0 && fstat(fd_, &held) == 0 &&
        lstat(temporary_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      state_ = kOpen;
      return true;
    }
    close(fd_);
    fd_ = -1;
  }
  error = Reason(name, EEXIST);
  return false;
}

void OutputFile::KeepOwnerAndMode() {
  // The owner and the group where this user may set them, else the group alone; the mode after
  // them, as a change of owner may clear bits of it.
  if (existed_ && fchown(fd_, owner_, group_) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), group_);
  }
  fchmod(fd_, mode_);
}

bool OutputFile::Open(std::string& error) {
  if (direct_) return fd_ >= 0;
  if (unnamed_) {
    {
      const SignalsHeld held;
      if (CreateUnnamed()) state_ = kOpen;
    }
    if (state_ != kOpen) {
      unnamed_ = false;  // the folder's file system has changed its mind: a named file then
      if (!CreateNamed(target_, error)) return false;
    }
  } else if (!CreateNamed(target_, error)) {
    return false;
  }
  KeepOwnerAndMode();
  return true;
}

bool OutputFile::Commit(std::string& error) {
  if (state_ != kOpen) return true;
  // The data reaches the disk before the file takes the target's name (a device or a FIFO has
  // nothing to flush).
  if (!direct_ && fsync(fd_) != 0) {
    const int syncError = errno;
    Discard();
    error = Reason(target_, syncError);
    return false;
  }
  int failure = 0;
  {
    const SignalsHeld held;
    if (!direct_) {
      if (unnamed_ && !LinkTemporary()) {
        failure = errno != 0 ? errno : EEXIST;
      } else if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        failure = errno;
        unlink(temporary_.c_str());
      }
    }
    state_ = kDone;
    if (close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
  }
  if (failure != 0) {
    error = Reason(target_, failure);
    return false;
  }
  return true;
}

void OutputFile::Discard() {
  const SignalsHeld held;
  if (state_ != kOpen) return;
  if (!direct_ && !unnamed_) unlink(temporary_.c_str());
  close(fd_);
  fd_ = -1;
  state_ = kClosed;
}

void OutputFile::CommitFromSignal() {
  if (state_ != kOpen) return;
  state_ = kDone;
  if (!direct_ && (!unnamed_ || LinkTemporary()) &&
      rename(temporary_.c_str(), target_.c_str()) != 0) {
    unlink(temporary_.c_str());
  }
  close(fd_);
}

void OutputFile::DiscardFromSignal() {
  if (state_ != kOpen) return;
  state_ = kClosed;
  if (!direct_ && !unnamed_) unlink(temporary_.c_str());
  close(fd_);
}

}  // namespace hj
