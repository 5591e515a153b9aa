// The table of the search: one CSV row per block, written as the run goes.
//
// The header is "block,kind,coordinate,outcome,step,evaluations,value,x1,...,xn". Blocks are
// numbered from 1 (the start block). kind is start, probe, pattern, base or reduce; coordinate and
// outcome (+, - or 0) are given for a probe only; a reduce row has no value and no point. Every
// number is the shortest decimal that reads back to the double equal to the Real. UTF-8, LF.
//
// Each row is made on the caller's thread, in OnBlock, into a block buffer that is written out
// when the next row might not fit: so every write ends on a whole row. The block is kFileBlock
// bytes for a regular file (fewer and larger writes cost the kernel less there), kBlock for
// anything else. Most numbers do not change from one row to the next: each column keeps its text
// with the Real it was made from, and a number is made again only when the Real changed.
//
// A reader that does not read (a FIFO's, a terminal's) holds the writes, and so the run, back.
// For anything but a regular file the descriptor is made non-blocking, and a write that cannot
// go on waits in poll: a signal that ends the run then never finds a write half done. The ending
// signals (SIGTERM, SIGHUP) are held back only over each write call itself, so that what has
// been written is always known to FlushFromSignal.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "optim/search_events.h"

namespace hj {

class TableWriter final : public SearchListener {
 public:
  // The header is buffered at once, so a run that ends before its first block still leaves it.
  TableWriter(int fd, int variableCount);
  // The rows are appended to `sink` instead, a block at a time: for a table that goes to no file
  // (the engine's). The same bytes as into a file.
  TableWriter(std::string& sink, int variableCount);
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  void OnBlock(const SearchBlock& block) override;
  // Writes every row; false when a write has failed (errno in Error()).
  bool Finish();
  // Async-signal-safe, for a handler that interrupts the thread that calls OnBlock (and then
  // ends the process), for a writer to a file descriptor: the rows of all blocks handed to OnBlock
  // are written, every one whole, waiting at most kSignalWait for a reader that does not read.
  // False when that could not be done (a write failed, or the wait ran out).
  bool FlushFromSignal();

  bool Failed() const { return error_.load() != 0; }
  int Error() const { return error_.load(); }

  static constexpr size_t kFileBlock = size_t{1} << 20;
  static constexpr size_t kBlock = size_t{1} << 16;
  static constexpr int kSignalWaitMs = 2000;

 private:
  // A row is at most 7 fixed fields and 10 coordinates, each at most 24 characters, and a
  // number's text is copied as its whole 32-byte cache: 32 bytes a field is room for all.
  static constexpr size_t kMaxRow = 32 * 18;

  // The shortest round-trip text of a Real, kept while the same Real comes again.
  struct CachedNumber {
    uint64_t bits = 0;  // the Real's stored form
    bool valid = false;
    uint8_t length = 0;
    char text[32];
  };

  // The decimal text of a count that mostly grows by a little: moved on digit by digit.
  struct CountText {
    int64_t value = 0;
    uint8_t length = 1;
    char text[24] = {'0'};
  };

  void WriteHeader(int variableCount);
  // Writes the count's text at `out` and returns its end.
  static char* AppendCount(char* out, CountText& kept, int64_t value);
  void Append(const char* text, size_t length);
  // Writes the number's text at `out` and returns its end.
  static char* AppendNumber(char* out, CachedNumber& cache, Real value);
  // The end of the next part to write of buffer_[from, to): all of it, but into a pipe at most
  // PIPE_BUF bytes ending on a row end, which the pipe takes whole or not at all.
  size_t PartEnd(size_t from, size_t to) const;
  // One write call of buffer_[from, to) with the ending signals held back; written_ is moved
  // on by what it wrote.
  ssize_t WriteHeld(size_t from, size_t to);
  // Writes the buffer's rows not yet written, waiting as long as the reader makes it.
  void Flush();

  int fd_;
  std::string* sink_ = nullptr;  // where the rows go when they go to no descriptor
  int variableCount_;
  bool regular_;      // a regular file: writes never wait for a reader
  bool pipe_;         // a pipe, a FIFO or a socket: written in parts that are whole or not at all
  size_t blockSize_;  // kFileBlock or kBlock
  std::atomic<int> error_{0};
  CountText blockNumber_, evaluations_;
  // buffer_ holds whole rows up to complete_, of which [0, written_) are out. Both are read by
  // FlushFromSignal on the same thread; complete_ is set after a row's bytes, and at the start
  // of a new block complete_ goes to 0 before written_ does.
  std::unique_ptr<char[]> buffer_;
  std::atomic<size_t> complete_{0};
  std::atomic<size_t> written_{0};
  CachedNumber step_, value_;
  CachedNumber coordinates_[kMaxVariables + 1];
};

}  // namespace hj
