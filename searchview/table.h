// The table of the search: one CSV row per block, written as the run goes.
//
// The header is "block,kind,coordinate,outcome,step,evaluations,value,x1,...,xn". Blocks are
// numbered from 1 (the start block). kind is start, probe, pattern, base or reduce; coordinate and
// outcome (+, - or 0) are given for a probe only; a reduce row has no value and no point. Every
// number is the shortest decimal that reads back to the double equal to the Real. UTF-8, LF.
//
// The rows are made and written by a thread of the writer's own, beside the search: OnBlock only
// copies the block into a ring of kRingSize slots (waiting while it is full), and the thread
// takes them from there in order. Invariants: slots [tail_, head_) hold blocks not yet made into
// rows; buffer_ holds whole rows only up to complete_; only the writer's thread touches buffer_
// and the file until it has ended or parked.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "optim/search_events.h"

namespace hj {

class TableWriter final : public SearchListener {
 public:
  // The header is buffered at once, so a run that ends before its first block still leaves it.
  TableWriter(int fd, int variableCount);
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  void OnBlock(const SearchBlock& block) override;
  // Writes every row; false when a write has failed (errno in Error()).
  bool Finish();
  // Async-signal-safe, for the thread that calls OnBlock: the writer's thread is parked, and the
  // rows of all blocks so far are written, every one whole. False when that could not be done
  // (a write failed, or the thread did not park within a few seconds).
  bool FlushFromSignal();

  bool Failed() const { return error_.load() != 0; }
  int Error() const { return error_.load(); }

 private:
  // A row is at most 7 fixed fields and 10 coordinates, each at most 24 characters, and a
  // number's text is copied as its whole 32-byte cache: 32 bytes a field is room for all.
  static constexpr size_t kMaxRow = 32 * 18;
  static constexpr size_t kBufferSize = 1 << 16;
  static constexpr uint64_t kRingSize = 4096;

  // A block as the ring keeps it.
  struct Slot {
    BlockKind kind;
    ProbeOutcome outcome;
    bool hasPoint;
    int coordinate;
    int64_t evaluations;
    Real step;
    Real value;
    Real point[kMaxVariables + 1];
  };

  // The shortest round-trip text of a Real, kept while the same Real comes again.
  struct CachedNumber {
    Real value;
    bool valid = false;
    uint8_t length = 0;
    char text[32];
  };

  void WriteHeader(int variableCount);
  void Append(const char* text, size_t length);
  // Writes the number's text at `out` and returns its end.
  char* AppendNumber(char* out, CachedNumber& cache, Real value);
  void WriteRow(const Slot& slot);
  void Flush();
  // Writes bytes to the file; false (and error_ set) when it failed.
  bool WriteOut(const char* data, size_t length);
  // The writer's thread: rows from the ring until Finish, or parked at a signal's request.
  void Run();

  int fd_;
  int variableCount_;
  std::atomic<int> error_{0};
  int64_t blockNumber_ = 0;
  size_t length_ = 0;
  // The bytes of whole rows at the start of buffer_; what a signal handler may write.
  std::atomic<size_t> complete_{0};
  CachedNumber step_, value_;
  CachedNumber coordinates_[kMaxVariables + 1];
  char buffer_[kBufferSize];
  std::unique_ptr<Slot[]> ring_;
  // The two threads publish their counts every kPublish blocks (and at the end), each on a cache
  // line of its own, so that they do not take the line from each other at every block.
  static constexpr uint64_t kPublish = 64;
  alignas(64) std::atomic<uint64_t> head_{0};  // blocks put in the ring, as published
  alignas(64) std::atomic<uint64_t> tail_{0};  // blocks made into rows, as published
  alignas(64) uint64_t produced_ = 0;          // blocks put in the ring (OnBlock's thread)
  uint64_t tailSeen_ = 0;                      // tail_ as OnBlock's thread last read it
  std::atomic<bool> closing_{false};
  std::atomic<bool> parkRequested_{false};
  std::atomic<bool> parked_{false};  // also once the thread has ended
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

}  // namespace hj
