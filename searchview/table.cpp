#include "searchview/table.h"

#include <signal.h>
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

}  // namespace

TableWriter::TableWriter(int fd, int variableCount) : fd_(fd) {
  WriteHeader(variableCount);
  complete_.store(length_, std::memory_order_release);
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

void TableWriter::OnBlock(const SearchBlock& block) {
  if (error_ != 0) return;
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
  if (block.point != nullptr) {
    out = AppendNumber(out, value_, block.value);
    for (int i = 1; i <= block.variableCount; ++i) {
      *out++ = ',';
      out = AppendNumber(out, coordinates_[i], (*block.point)[i]);
    }
  } else {
    for (int i = 1; i <= block.variableCount; ++i) *out++ = ',';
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
  // With the ending signals held back, a handler never writes bytes that are already out.
  const sigset_t ending = EndingSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  WriteOut(buffer_, length_);
  length_ = 0;
  complete_.store(0, std::memory_order_release);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TableWriter::Finish() {
  if (error_ == 0 && length_ > 0) Flush();
  return error_ == 0;
}

void TableWriter::FlushFromSignal() {
  if (error_ != 0) return;
  const size_t complete = complete_.load(std::memory_order_acquire);
  const int savedErrno = errno;
  if (WriteOut(buffer_, complete)) complete_.store(0, std::memory_order_release);
  errno = savedErrno;
}

}  // namespace hj
