// A file the program writes beside its run, given its name only when it is complete.
//
// A regular target (or one not there yet) is written under a temporary name in its own folder and
// renamed over the target when complete, so a half-written file never takes the target's name and
// an existing file is replaced only by a complete one. A symbolic link is followed to the file it
// names. A target that exists and is not a regular file (a device, a FIFO) is written directly.
#pragma once

#include <signal.h>

#include <string>

namespace hj {

class OutputFile {
 public:
  // Checks before the run that the file can be made: the target is no folder, and a temporary
  // can be created beside it (it is removed again) or the existing target can be written.
  // Returns false with a one-line reason in `error`, in the locale's character set: the file's
  // name between quotes, escaped, and the system's text of the error.
  bool Check(const std::string& target, std::string& error);
  // Creates the temporary (or opens the direct target); false with `error` set.
  bool Open(std::string& error);
  int Fd() const { return fd_; }
  // Gives the complete file its name; false with `error` set (the temporary is removed then).
  bool Commit(std::string& error);
  // Removes the temporary; the target stays as it was.
  void Discard();

  // The same two for a signal handler: async-signal-safe, no error reported.
  void CommitFromSignal();
  void DiscardFromSignal();

  const std::string& Target() const { return target_; }

 private:
  enum State : int { kClosed, kOpen, kDone };
  std::string target_;     // the link's target, when the name given is a symbolic link
  std::string temporary_;  // the mkstemp pattern, then the temporary's name
  bool direct_ = false;
  unsigned mode_ = 0;  // the permissions the complete file gets
  int fd_ = -1;
  volatile sig_atomic_t state_ = kClosed;
};

}  // namespace hj
