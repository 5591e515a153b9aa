#include "blocktable/table_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "faultpoint/fault_point.h"
#include "numtext/decimal_digits.h"

namespace hj {

namespace {

// The kind's name, padded to 8 bytes so that it is copied whole, and its length.
struct KindName {
  char text[8];
  size_t length;
};

KindName KindNameOf(BlockKind kind) {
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

// The signals whose handler ends the run at once and writes the buffer too.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TableWriter::TableWriter(int fd, int variableCount) : fd_(fd), variableCount_(variableCount) {
  struct stat file {};
  const bool known = fstat(fd, &file) == 0;
  regular_ = known && S_ISREG(file.st_mode);
  pipe_ = known && (S_ISFIFO(file.st_mode) || S_ISSOCK(file.st_mode));
  blockSize_ = regular_ ? kFileBlock : kBlock;
  if (!regular_) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  buffer_.reset(new char[blockSize_]);
  WriteHeader(variableCount);
}

TableWriter::TableWriter(std::string& sink, int variableCount)
    : fd_(-1), sink_(&sink), variableCount_(variableCount) {
  regular_ = true;
  pipe_ = false;
  blockSize_ = kBlock;
  buffer_.reset(new char[blockSize_]);
  WriteHeader(variableCount);
}

void TableWriter::Append(const char* text, size_t length) {
  const size_t end = complete_.load(std::memory_order_relaxed);
  std::memcpy(buffer_.get() + end, text, length);
  complete_.store(end + length, std::memory_order_release);
}

char* TableWriter::AppendNumber(char* out, CachedNumber& cache, Real value) {
  // The stored forms are compared as they are held: zero is always all zero bits, so equal
  // forms are equal Reals.
  const auto bits = std::bit_cast<uint64_t>(value);
  if (!cache.valid || cache.bits != bits) {
    cache.length =
        static_cast<uint8_t>(ShortestTextTo(cache.text, RealToDouble(value)) - cache.text);
    cache.bits = bits;
    cache.valid = true;
  }
  // The whole cache is copied, a fixed size, and the row goes on after the text: the buffer
  // always has room for it (see kMaxRow).
  std::memcpy(out, cache.text, sizeof cache.text);
  return out + cache.length;
}

char* TableWriter::AppendCount(char* out, CountText& kept, int64_t value) {
  if (kept.value >= 0 && value >= kept.value && value - kept.value < 10) {
    // The step is added to the last digit and carried.
    int carry = static_cast<int>(value - kept.value);
    for (int i = kept.length - 1; carry != 0 && i >= 0; --i) {
      const int digit = kept.text[i] - '0' + carry;
      kept.text[i] = static_cast<char>('0' + digit % 10);
      carry = digit / 10;
    }
    if (carry != 0) {
      std::memmove(kept.text + 1, kept.text, kept.length);
      kept.text[0] = static_cast<char>('0' + carry);
      ++kept.length;
    }
  } else {
    kept.length = static_cast<uint8_t>(
        std::to_chars(kept.text, kept.text + sizeof kept.text, value).ptr - kept.text);
  }
  kept.value = value;
  std::memcpy(out, kept.text, sizeof kept.text);  // whole, as a number's text (see kMaxRow)
  return out + kept.length;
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

void TableWriter::OnBlock(const SearchBlock& block) {
  if (error_.load(std::memory_order_relaxed) != 0) return;
  if (blockSize_ - complete_.load(std::memory_order_relaxed) < kMaxRow) Flush();
  char* const start = buffer_.get();
  char* out = start + complete_.load(std::memory_order_relaxed);
  char* const end = start + blockSize_;
  out = AppendCount(out, blockNumber_, blockNumber_.value + 1);
  *out++ = ',';
  const KindName kind = KindNameOf(block.kind);
  std::memcpy(out, kind.text, sizeof kind.text);
  out += kind.length;
  *out++ = ',';
  if (block.kind == BlockKind::kProbe) {
    if (block.coordinate >= 1 && block.coordinate <= 9) {
      *out++ = static_cast<char>('0' + block.coordinate);
    } else {
      out = std::to_chars(out, end, block.coordinate).ptr;
    }
    *out++ = ',';
    *out++ = OutcomeSign(block.outcome);
  } else {
    *out++ = ',';
  }
  *out++ = ',';
  out = AppendNumber(out, step_, block.step);
  *out++ = ',';
  out = AppendCount(out, evaluations_, block.evaluations);
  *out++ = ',';
  if (block.point != nullptr) {
    out = AppendNumber(out, value_, block.value);
    for (int i = 1; i <= variableCount_; ++i) {
      *out++ = ',';
      out = AppendNumber(out, coordinates_[i], (*block.point)[i]);
    }
  } else {
    for (int i = 1; i <= variableCount_; ++i) *out++ = ',';
  }
  *out++ = '\n';
  complete_.store(static_cast<size_t>(out - start), std::memory_order_release);
}

size_t TableWriter::PartEnd(size_t from, size_t to) const {
  if (!pipe_ || to - from <= PIPE_BUF) return to;
  // The last row end within PIPE_BUF bytes: a row is shorter, so there is one, even when the
  // part begins inside a row.
  size_t end = from + PIPE_BUF;
  while (buffer_[end - 1] != '\n') --end;
  return end;
}

ssize_t TableWriter::WriteHeld(size_t from, size_t to) {
  // The count is recorded before the ending signals can come again: a handler that comes as
  // they are let through finds it.
  const sigset_t ending = EndingSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  const ssize_t n = write(fd_, buffer_.get() + from, to - from);
  const int error = errno;
  if (n > 0) written_.store(from + static_cast<size_t>(n), std::memory_order_release);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

void TableWriter::Flush() {
  HJ_FAULT_POINT("table-flush-begins");
  const size_t length = complete_.load(std::memory_order_relaxed);
  if (sink_ != nullptr) {
    const size_t from = written_.load(std::memory_order_relaxed);
    sink_->append(buffer_.get() + from, length - from);
    written_.store(length, std::memory_order_relaxed);
  }
  while (written_.load(std::memory_order_relaxed) < length &&
         error_.load(std::memory_order_relaxed) == 0) {
    const size_t from = written_.load(std::memory_order_relaxed);
    const ssize_t n = WriteHeld(from, PartEnd(from, length));
    HJ_FAULT_POINT("table-flush-wrote");
    if (n > 0) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd_, POLLOUT, 0};
      poll(&wait, 1, -1);  // a signal's handler may come here and end the run
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_.store(n < 0 ? errno : EIO);
    }
  }
  // complete_ first: a handler between the two stores finds nothing left to write (written_
  // beyond complete_ is all written).
  HJ_FAULT_POINT("table-flush-all-written");
  complete_.store(0, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  HJ_FAULT_POINT("table-flush-between-stores");
  written_.store(0, std::memory_order_release);
  HJ_FAULT_POINT("table-flush-ends");
}

bool TableWriter::Finish() {
  if (error_.load() == 0) Flush();
  return error_.load() == 0;
}

bool TableWriter::FlushFromSignal() {
  if (sink_ != nullptr) return false;
  const int savedErrno = errno;
  const char* const data = buffer_.get();
  const size_t length = complete_.load(std::memory_order_acquire);
  // Between Flush's two stores complete_ is already 0 and written_ still at the block's end:
  // every row of the block is out, and the next has none yet.
  size_t done = std::min(written_.load(std::memory_order_acquire), length);
  const int64_t deadline = NowMs() + kSignalWaitMs;
  while (done < length && error_.load() == 0) {
    const ssize_t n = write(fd_, data + done, PartEnd(done, length) - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      written_.store(done, std::memory_order_release);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t left = deadline - NowMs();
      if (left <= 0) break;
      pollfd wait{fd_, POLLOUT, 0};
      poll(&wait, 1, static_cast<int>(left));
      continue;
    }
    error_.store(n < 0 ? errno : EIO);
  }
  const bool written = done == length && error_.load() == 0;
  errno = savedErrno;
  return written;
}

}  // namespace hj
