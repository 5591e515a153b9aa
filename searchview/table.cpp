#include "searchview/table.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace hj {
namespace {

// The kind's name, padded to 8 bytes so that it is copied whole, and its length.
struct KindName {
  char text[8];
  size_t length;
};

KindName NameOf(BlockKind kind) {
  switch (kind) {
    case BlockKind::kStart:
      return {"start", 5};
    case BlockKind::kProbe:
      return {"probe", 5};
    case BlockKind::kPatternMove:
      return {"pattern", 7};
    case BlockKind::kReturnToBase:
      return {"base", 4};
    case BlockKind::kStepReduction:
      break;
  }
  return {"reduce", 6};
}

char OutcomeSign(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::kPlus:
      return '+';
    case ProbeOutcome::kMinus:
      return '-';
    default:
      return '0';
  }
}

// The signals that end the run at once; their handler writes the buffer too.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// A short sleep while the ring is empty or full (nanosleep is async-signal-safe).
void Pause(long nanoseconds) {
  const timespec pause{0, nanoseconds};
  nanosleep(&pause, nullptr);
}

constexpr long kPauseNs = 20000;

}  // namespace

TableWriter::TableWriter(int fd, int variableCount)
    : fd_(fd), variableCount_(variableCount), ring_(new Slot[kRingSize]) {
  WriteHeader(variableCount);
  complete_.store(length_, std::memory_order_release);
  // The thread takes no signal: the handlers run on the search's thread.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

TableWriter::~TableWriter() {
  head_.store(produced_);
  closing_.store(true);
  quit_.store(true);
  if (thread_.joinable()) thread_.join();
}

void TableWriter::OnBlock(const SearchBlock& block) {
  if (produced_ - tailSeen_ >= kRingSize) {
    // Full: wait until half the ring is free, not for every slot.
    head_.store(produced_, std::memory_order_release);
    for (;;) {
      tailSeen_ = tail_.load(std::memory_order_acquire);
      if (produced_ - tailSeen_ <= kRingSize / 2) break;
      Pause(kPauseNs);
    }
  }
  Slot& slot = ring_[produced_ % kRingSize];
  slot.kind = block.kind;
  slot.outcome = block.outcome;
  slot.coordinate = block.coordinate;
  slot.evaluations = block.evaluations;
  slot.step = block.step;
  slot.value = block.value;
  slot.hasPoint = block.point != nullptr;
  if (slot.hasPoint) {
    for (int i = 1; i <= variableCount_; ++i) slot.point[i] = (*block.point)[i];
  }
  ++produced_;
  if (produced_ % kPublish == 0) head_.store(produced_, std::memory_order_release);
}

void TableWriter::Run() {
  uint64_t tail = 0;
  uint64_t headSeen = 0;
  for (;;) {
    if (parkRequested_.load(std::memory_order_acquire)) break;
    if (tail == headSeen) {
      tail_.store(tail, std::memory_order_release);
      // closing_ is read first: once it is set, head_ is final.
      const bool closing = closing_.load(std::memory_order_acquire);
      headSeen = head_.load(std::memory_order_acquire);
      if (tail == headSeen) {
        if (closing) break;
        Pause(kPauseNs);
      }
      continue;
    }
    if (error_.load(std::memory_order_relaxed) == 0) WriteRow(ring_[tail % kRingSize]);
    ++tail;
    if (tail % kPublish == 0) tail_.store(tail, std::memory_order_release);
  }
  tail_.store(tail, std::memory_order_release);
  parked_.store(true, std::memory_order_release);
  // Parked for a signal's handler, which writes the rest and ends the process.
  while (!quit_.load(std::memory_order_acquire) && !closing_.load(std::memory_order_acquire)) {
    Pause(1000000);
  }
}

void TableWriter::Append(const char* text, size_t length) {
  std::memcpy(buffer_ + length_, text, length);
  length_ += length;
}

char* TableWriter::AppendNumber(char* out, CachedNumber& cache, Real value) {
  if (!cache.valid || !(cache.value == value)) {
    const auto result =
        std::to_chars(cache.text, cache.text + sizeof cache.text, RealToDouble(value));
    cache.length = static_cast<uint8_t>(result.ptr - cache.text);
    cache.value = value;
    cache.valid = true;
  }
  // The whole cache is copied, a fixed size, and the row goes on after the text: the buffer
  // always has room for it (see kMaxRow).
  std::memcpy(out, cache.text, sizeof cache.text);
  return out + cache.length;
}

void TableWriter::WriteHeader(int variableCount) {
  static constexpr char kFixed[] = "block,kind,coordinate,outcome,step,evaluations,value";
  Append(kFixed, sizeof kFixed - 1);
  for (int i = 1; i <= variableCount; ++i) {
    char column[8] = {',', 'x'};
    const auto result = std::to_chars(column + 2, column + sizeof column, i);
    Append(column, static_cast<size_t>(result.ptr - column));
  }
  Append("\n", 1);
}

void TableWriter::WriteRow(const Slot& block) {
  if (kBufferSize - length_ < 2 * kMaxRow) Flush();
  char* out = buffer_ + length_;
  char* const end = buffer_ + kBufferSize;
  out = std::to_chars(out, end, ++blockNumber_).ptr;
  *out++ = ',';
  const KindName kind = NameOf(block.kind);
  std::memcpy(out, kind.text, sizeof kind.text);
  out += kind.length;
  *out++ = ',';
  if (block.kind == BlockKind::kProbe) {
    out = std::to_chars(out, end, block.coordinate).ptr;
    *out++ = ',';
    *out++ = OutcomeSign(block.outcome);
  } else {
    *out++ = ',';
  }
  *out++ = ',';
  out = AppendNumber(out, step_, block.step);
  *out++ = ',';
  out = std::to_chars(out, end, block.evaluations).ptr;
  *out++ = ',';
  if (block.hasPoint) {
    out = AppendNumber(out, value_, block.value);
    for (int i = 1; i <= variableCount_; ++i) {
      *out++ = ',';
      out = AppendNumber(out, coordinates_[i], block.point[i]);
    }
  } else {
    for (int i = 1; i <= variableCount_; ++i) *out++ = ',';
  }
  *out++ = '\n';
  length_ = static_cast<size_t>(out - buffer_);
  complete_.store(length_, std::memory_order_release);
}

bool TableWriter::WriteOut(const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd_, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void TableWriter::Flush() {
  WriteOut(buffer_, length_);
  length_ = 0;
  complete_.store(0, std::memory_order_release);
}

bool TableWriter::Finish() {
  head_.store(produced_, std::memory_order_release);
  closing_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
  // The rest is written with the ending signals held back, so that a handler never writes
  // bytes that are already out.
  const sigset_t ending = EndingSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  if (error_.load() == 0 && length_ > 0) Flush();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return error_.load() == 0;
}

bool TableWriter::FlushFromSignal() {
  const int savedErrno = errno;
  parkRequested_.store(true, std::memory_order_release);
  for (int waited = 0; !parked_.load(std::memory_order_acquire); ++waited) {
    if (waited == 3000) return false;  // the thread is stuck in a write: leave the file
    Pause(1000000);
  }
  // The blocks still in the ring are made into rows here.
  // Called on OnBlock's thread: produced_ counts every block put in the ring.
  for (uint64_t tail = tail_.load(); tail != produced_ && error_.load() == 0; ++tail) {
    WriteRow(ring_[tail % kRingSize]);
  }
  if (error_.load() == 0) {
    WriteOut(buffer_, complete_.load(std::memory_order_acquire));
    length_ = 0;
    complete_.store(0);
  }
  errno = savedErrno;
  return error_.load() == 0;
}

}  // namespace hj
