// A file the program writes beside its run, given its name only when it is complete.
//
// A regular target (or one not there yet) is written as an unnamed file in its own folder
// (O_TMPFILE) and, when complete, flushed to the disk, linked to a temporary name beside the
// target and renamed over it: a half-written file never takes the target's name, an existing file
// is replaced only by a complete one (a new file, with the old one's owner, group and mode where
// they can be set), and a run killed outright leaves nothing. Where the file system makes no
// unnamed files, the file is made under the temporary name from the start. A temporary name is
// held with flock while its run lives; a later run for the same target removes those that no run
// holds (left by a run killed outright while one existed).
//
// Symbolic links are followed to the name they end at, which is created when it does not exist.
// A target that exists and is not a regular file (a device, a FIFO) is opened when checked and
// written directly.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace hj {

// Follows the symbolic links `path` names, one after the other, to the name they end at (which
// need not exist). False with `error` set (ELOOP for a loop or too long a chain, or the error of
// a link that cannot be read).
bool FollowLinks(const std::string& path, std::string& target, int& error);

class OutputFile {
 public:
  // For tests: files are made under their temporary name from the start, as on a file system
  // that makes no unnamed files.
  static void MakeNamedFilesOnly(bool on) { namedOnly_ = on; }

  // How long a FIFO's reader is waited for when it is opened.
  static constexpr int kFifoWaitMs = 2000;

  // Checks before the run that the file can be made: the links are followed, the target is no
  // folder, and a file can be created beside it (it is removed again), or the existing target
  // (a device, a FIFO) can be opened, which it is from now on. Temporaries of this target that no
  // live run holds are removed. Returns false with a one-line reason in `error`, in the locale's
  // character set: the file's name between quotes, escaped, and the system's text of the error. The
  // wait for a FIFO's reader ends early, false with `error` empty, once `stopWaiting` says so.
  bool Check(const std::string& target, std::string& error, bool (*stopWaiting)() = nullptr);
  // Creates the file (a direct target is open already); false with `error` set.
  bool Open(std::string& error);
  int Fd() const { return fd_; }
  // Gives the complete file its name, after flushing it to the disk; false with `error` set (the
  // file is removed then).
  bool Commit(std::string& error);
  // Removes the file; the target stays as it was.
  void Discard();

  // The same two for a signal handler: async-signal-safe, no error reported, no flush.
  void CommitFromSignal();
  void DiscardFromSignal();

  const std::string& Target() const { return target_; }
  // True for a device or a FIFO, opened by the check and written directly.
  bool Direct() const { return direct_; }

 private:
  enum State : int { kClosed, kOpen, kDone };
  bool OpenFifo(const std::string& name, std::string& error, bool (*stopWaiting)());
  bool CreateUnnamed();
  bool CreateNamed(const std::string& name, std::string& error);
  // Gives the unnamed file the temporary name; false when no free name was found.
  bool LinkTemporary();
  void KeepOwnerAndMode();

  std::string target_;     // the name the links end at
  std::string temporary_;  // the temporary name beside the target: ".name.hjsearch-XXXXXX"
  bool direct_ = false;
  bool unnamed_ = false;  // made with O_TMPFILE
  bool existed_ = false;
  unsigned mode_ = 0;  // the permissions the complete file gets
  uid_t owner_ = 0;
  gid_t group_ = 0;
  char procPath_[32] = {};  // "/proc/self/fd/N" of the unnamed file, made before a handler needs it
  int fd_ = -1;
  volatile sig_atomic_t state_ = kClosed;
  static inline bool namedOnly_ = false;
};

}  // namespace hj
