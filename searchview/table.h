// The table of the search: one CSV row per block, written as the run goes.
//
// The header is "block,kind,coordinate,outcome,step,evaluations,value,x1,...,xn". Blocks are
// numbered from 1 (the start block). kind is start, probe, pattern, base or reduce; coordinate and
// outcome (+, - or 0) are given for a probe only; a reduce row has no value and no point. Every
// number is the shortest decimal that reads back to the double equal to the Real. UTF-8, LF.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "optim/search_events.h"

namespace hj {

class TableWriter final : public SearchListener {
 public:
  explicit TableWriter(int fd) : fd_(fd) {}
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  void OnBlock(const SearchBlock& block) override;
  // Writes what is buffered; false when a write has failed (errno in Error()).
  bool Finish();
  // Async-signal-safe: writes the buffered rows, every one whole.
  void FlushFromSignal();

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 private:
  // A row is at most: 7 fixed fields and 10 coordinates, each number at most 24 characters.
  static constexpr size_t kMaxRow = 32 * 18;
  static constexpr size_t kBufferSize = 1 << 16;

  // The shortest round-trip text of a Real, kept while the same Real comes again.
  struct CachedNumber {
    Real value;
    bool valid = false;
    uint8_t length = 0;
    char text[32];
  };

  void WriteHeader(int variableCount);
  void Append(const char* text, size_t length);
  void AppendNumber(CachedNumber& cache, Real value);
  void Flush();
  // Writes bytes to the file; false (and error_ set) when it failed.
  bool WriteOut(const char* data, size_t length);

  int fd_;
  int error_ = 0;
  int64_t blockNumber_ = 0;
  size_t length_ = 0;
  // The bytes of whole rows at the start of buffer_; what a signal handler may write.
  std::atomic<size_t> complete_{0};
  CachedNumber step_, value_;
  CachedNumber coordinates_[kMaxVariables + 1];
  char buffer_[kBufferSize];
};

}  // namespace hj
