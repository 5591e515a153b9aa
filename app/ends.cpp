#include "app/ends.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/failure.h"
#include "console/console.h"
#include "console/write_all.h"
#include "numtext/numtext.h"
#include "optim/run_end.h"

namespace hj {
namespace {

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The progress line on standard error, when that is a terminal.
class Progress {
 public:
  explicit Progress(int64_t rows) : rows_(rows), shown_(isatty(STDERR_FILENO) == 1) {}
  void Show(int64_t done) {
    if (!shown_) return;
    const int64_t now = NowMs();
    if (now - last_ < 200) return;
    last_ = now;
    const std::string line = "\rhjsearch --ends: " + std::to_string(done) +
                             console::ToLocaleText(" из ") + std::to_string(rows_) + " (" +
                             std::to_string(rows_ > 0 ? done * 100 / rows_ : 100) + " %)\x1b[K";
    console::WriteAll(STDERR_FILENO, line.data(), line.size());
    visible_ = 1;
  }
  // Async-signal-safe.
  void Clear() {
    if (!visible_) return;
    visible_ = 0;
    console::WriteAll(STDERR_FILENO, "\r\x1b[K", 4);
  }

 private:
  int64_t rows_;
  bool shown_;
  int64_t last_ = 0;
  volatile sig_atomic_t visible_ = 0;
};

// Whole rows to standard output, held in a buffer and written out when it is full, after a
// second, and on a terminal after each row. Into a pipe each write is at most PIPE_BUF bytes
// ending at a row's end, which the pipe takes whole or not at all; to anything else the ending
// signals wait while a write is made. So an end at any moment leaves whole rows.
class RowOutput {
 public:
  RowOutput() {
    struct stat out {};
    const bool known = fstat(STDOUT_FILENO, &out) == 0;
    pipe_ = known && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
    terminal_ = isatty(STDOUT_FILENO) == 1;
  }
  bool Terminal() const { return terminal_; }
  void Row(const std::string& row) {
    buffer_ += row;
    if (terminal_ || buffer_.size() >= kBlock || NowMs() - lastWrite_ >= 1000) Flush();
  }
  // Ends the run with 255 when the output cannot be written.
  void Flush() {
    size_t from = 0;
    while (from < buffer_.size()) {
      size_t end = buffer_.size();
      if (pipe_ && end - from > PIPE_BUF) {
        end = from + PIPE_BUF;
        while (buffer_[end - 1] != '\n') --end;
      }
      Write(from, end);
      from = end;
    }
    buffer_.clear();
    lastWrite_ = NowMs();
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 16;
  void Write(size_t from, size_t end) {
    sigset_t ending, before;
    sigemptyset(&ending);
    if (!pipe_) {
      sigaddset(&ending, SIGTERM);
      sigaddset(&ending, SIGHUP);
    }
    sigprocmask(SIG_BLOCK, &ending, &before);
    const int error = console::WriteAll(STDOUT_FILENO, buffer_.data() + from, end - from);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (error == 0) return;
    if (error != EPIPE) {
      const std::string line =
          console::ToLocaleText("hjsearch: не удалось записать стандартный вывод: ") +
          std::strerror(error) + "\n";
      console::WriteAll(STDERR_FILENO, line.data(), line.size());
    }
    EndRun(255);
  }
  std::string buffer_;
  bool pipe_ = false;
  bool terminal_ = false;
  int64_t lastWrite_ = 0;
};

Progress* TheProgress = nullptr;

void AppendNumber(std::string& row, Real value) {
  char text[32];
  row.append(text, std::to_chars(text, text + sizeof text, RealToDouble(value)).ptr);
}

std::string HeaderOf(int variableCount) {
  std::string header;
  for (int k = 1; k <= variableCount; ++k) header += "x" + std::to_string(k) + ",";
  header += "step";
  for (int k = 1; k <= variableCount; ++k) header += ",end_x" + std::to_string(k);
  return header + ",f,evaluations,blocks,class\n";
}

// The texts and the Reals of each axis's current value, made again only when the index moves.
struct AxisValue {
  int64_t index = -1;
  std::string text;
  Real value;
};

}  // namespace

void RunEnds(const CommandLine& line) {
  const grid::Grid& grid = line.endsGrid;
  const int n = grid.VariableCount();
  const grid::RowRange range = grid::PieceOf(grid.Rows(), line.partIndex, line.partCount);
  Progress progress(range.end - range.first);
  TheProgress = &progress;
  // SIGTERM and SIGHUP end the run at once; only the progress line is taken away.
  console::SetEndHook([](console::EndCause) { TheProgress->Clear(); });
  RowOutput output;
  if (line.partIndex == 1) output.Row(HeaderOf(n));
  const std::vector<grid::Axis>& axes = grid.Axes();
  std::vector<AxisValue> values(axes.size());
  std::vector<int64_t> indexes;
  const auto interrupted = [&] {
    progress.Clear();
    output.Flush();
    EndRun(255);
  };
  std::string row;
  for (int64_t r = range.first; r < range.end; ++r) {
    grid.IndexesOf(r, indexes);
    RunStart start;
    start.variableCount = n;
    for (size_t a = 0; a < axes.size(); ++a) {
      AxisValue& v = values[a];
      if (v.index != indexes[a]) {
        v.index = indexes[a];
        v.text = axes[a].points.Text(v.index);
        v.value = *ParseReal(v.text);  // the grid's check took every value
      }
      if (a == 0) {
        start.step = v.value;
      } else {
        start.point[a] = v.value;
      }
    }
    const RunEnd end = RunToEnd(start, [](void*, int64_t) { return !console::BreakPending(); });
    if (end.endClass == EndClass::kStopped) interrupted();
    row.clear();
    for (size_t a = 1; a < axes.size(); ++a) row += values[a].text + ",";
    row += values[0].text;
    for (int k = 1; k <= n; ++k) {
      row += ',';
      if (end.errorNumber == 0) AppendNumber(row, end.point[k]);
    }
    row += ',';
    if (end.errorNumber == 0) AppendNumber(row, end.value);
    row += "," + std::to_string(end.evaluations) + "," + std::to_string(end.blocks) + "," +
           EndClassName(end.endClass, end.activeConstraints) + "\n";
    if (output.Terminal()) progress.Clear();
    output.Row(row);
    if (console::BreakPending()) interrupted();
    progress.Show(r + 1 - range.first);
  }
  progress.Clear();
  output.Flush();
  EndRun(0);
}

}  // namespace hj
