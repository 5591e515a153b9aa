/*
 * Turns search blocks into CSV rows in a 64 KiB buffer and writes them to a descriptor when room
 * runs short, in Finish, or from a signal handler. length_ counts all appended bytes, while
 * complete_ counts just those of finished rows, which is what the handler may write. The first
 * failed write sets error_, and later blocks are then dropped. Rows still buffered when the search
 * ends reach the file through Finish.
 */
#include "searchview/table.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace hj {
namespace {

const char* KindName(BlockKind kind) {
  // With no default label, a compiler can warn when a new kind is not handled here.
  switch (kind) {
    case BlockKind::kStart:
      return "start";
    case BlockKind::kProbe:
      return "probe";
    case BlockKind::kPatternMove:
      return "pattern";
    case BlockKind::kReturnToBase:
      return "base";
    case BlockKind::kStepReduction:
      break;
  }
  return "reduce";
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

void TableWriter::Append(const char* text, size_t length) {
  std::memcpy(buffer_ + length_, text, length);
  length_ += length;
}

void TableWriter::AppendNumber(CachedNumber& cache, Real value) {
  // A number equal to the one last written through this cache is copied as text, with no new
  // conversion.
  if (!cache.valid || !(cache.value == value)) {
    const auto result =
        std::to_chars(cache.text, cache.text + sizeof cache.text, RealToDouble(value));
    cache.length = static_cast<uint8_t>(result.ptr - cache.text);
    cache.value = value;
    cache.valid = true;
  }
  Append(cache.text, cache.length);
}

void TableWriter::WriteHeader(int variableCount) {
  static constexpr char kFixed[] = "block,kind,coordinate,outcome,step,evaluations,value";
  Append(kFixed, sizeof kFixed - 1);
  for (int i = 1; i <= variableCount; ++i) {
    // Room for the comma, the x and six digits; variable 10 gives ",x10".
    char column[8] = {',', 'x'};
    const auto result = std::to_chars(column + 2, column + sizeof column, i);
    Append(column, static_cast<size_t>(result.ptr - column));
  }
  Append("\n", 1);
}

void TableWriter::OnBlock(const SearchBlock& block) {
  if (error_ != 0) return;
  // Append does not check bounds, so this line keeps room for the header and a row together: 2 *
  // 576 = 1152 bytes, hence a flush once length_ passes 64384.
  if (kBufferSize - length_ < 2 * kMaxRow) Flush();
  if (blockNumber_ == 0) WriteHeader(block.variableCount);
  ++blockNumber_;
  char number[24];
  auto result = std::to_chars(number, number + sizeof number, blockNumber_);
  Append(number, static_cast<size_t>(result.ptr - number));
  Append(",", 1);
  const char* kind = KindName(block.kind);
  Append(kind, std::strlen(kind));
  if (block.kind == BlockKind::kProbe) {
    Append(",", 1);
    result = std::to_chars(number, number + sizeof number, block.coordinate);
    Append(number, static_cast<size_t>(result.ptr - number));
    const char outcome[] = {',', OutcomeSign(block.outcome), ','};
    Append(outcome, 3);
  } else {
    // Closes the kind and leaves coordinate and outcome empty, so the step stays in the fifth
    // column.
    Append(",,,", 3);
  }
  AppendNumber(step_, block.step);
  Append(",", 1);
  result = std::to_chars(number, number + sizeof number, block.evaluations);
  Append(number, static_cast<size_t>(result.ptr - number));
  Append(",", 1);
  if (block.point != nullptr) {
    AppendNumber(value_, block.value);
    for (int i = 1; i <= block.variableCount; ++i) {
      Append(",", 1);
      AppendNumber(coordinates_[i], (*block.point)[i]);
    }
  } else {
    // Empty value and coordinates still get their commas: 6 + n in every row.
    for (int i = 1; i <= block.variableCount; ++i) Append(",", 1);
  }
  Append("\n", 1);
  // Published last, so a handler that interrupts a row sees the end of the previous one.
  complete_.store(length_, std::memory_order_release);
}

bool TableWriter::WriteOut(const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd_, data, length);
    // A write may take part of the bytes or be interrupted; the loop resumes where it stopped. A
    // return of 0 becomes EIO, since retrying it could loop forever.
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
  // The interrupted code may be about to read errno.
  const int savedErrno = errno;
  if (WriteOut(buffer_, complete)) complete_.store(0, std::memory_order_release);
  errno = savedErrno;
}

}  // namespace hj
