#include "app/view_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocktable/table_writer.h"
#include "console/console.h"
#include "console/quoting.h"
#include "outfile/output_file.h"
#include "searchview/block_record.h"
#include "searchview/page.h"
#include "searchview/picture.h"

namespace hj {
namespace {

// The count of the search's blocks, for a page written without the record.
class BlockCounter final : public SearchListener {
 public:
  void OnBlock(const SearchBlock&) override { ++count; }
  int64_t count = 0;
};

// The view files of the run and what writes each; the flags are read by a signal's handler.
struct ViewFiles {
  std::string htmlPath, svgPath, csvPath;
  OutputFile html, svg, csv;
  std::unique_ptr<TableWriter> table;
  std::unique_ptr<BlockRecord> record;  // for the picture only
  PictureRun start;
  BlockCounter blocks;
  PageRun pageRun;
  std::vector<std::string> errors;
  bool reported = false;
  volatile sig_atomic_t tableReady = 0;  // the table's writer exists
  volatile sig_atomic_t started = 0;
  volatile sig_atomic_t finished = 0;
};

ViewFiles Views;

// A line on standard error; `text` is in the locale's character set (its words converted, the
// file's name escaped, the system's reason as strerror gives it).
void WriteError(const std::string& text) {
  const std::string line = "hjsearch: " + text + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

void Open(OutputFile& file, const std::string& path) {
  if (path.empty()) return;
  std::string error;
  if (!file.Open(error))
    Views.errors.push_back(console::ToLocaleText("не удалось создать ") + error);
}

bool IsOpen(const OutputFile& file) {
  return file.Fd() >= 0;
}

void Commit(OutputFile& file) {
  std::string error;
  if (!file.Commit(error))
    Views.errors.push_back(console::ToLocaleText("не удалось записать ") + error);
}

void WriteFailed(OutputFile& file, int error) {
  file.Discard();
  Views.errors.push_back(console::ToLocaleText("не удалось записать ") +
                         console::QuoteForLocale(file.Target()) + ": " + std::strerror(error));
}

// Writes the page or the picture through a stream of its own over the file.
void WriteView(OutputFile& file, const std::function<bool(std::FILE*)>& write) {
  if (!IsOpen(file)) return;
  errno = 0;
  const int fd = dup(file.Fd());
  std::FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (out == nullptr && fd >= 0) close(fd);
  bool written = out != nullptr && write(out);
  if (out != nullptr) written = std::fclose(out) == 0 && written;
  if (!written) {
    WriteFailed(file, errno != 0 ? errno : EIO);
    return;
  }
  Commit(file);
}

}  // namespace

bool CheckViewFiles(const CommandLine& line) {
  Views.htmlPath = line.htmlPath;
  Views.svgPath = line.svgPath;
  Views.csvPath = line.csvPath;
  const std::pair<OutputFile*, const std::string*> files[] = {
      {&Views.html, &line.htmlPath}, {&Views.svg, &line.svgPath}, {&Views.csv, &line.csvPath}};
  for (const auto& [file, path] : files) {
    if (path->empty()) continue;
    std::string error;
    // A Ctrl-C ends the wait for a FIFO's reader; the run then ends as a Ctrl-C does.
    if (!file->Check(*path, error, console::BreakPending)) {
      if (error.empty()) return false;
      WriteError(
          console::ToLocaleText(file->Direct() ? "не удалось открыть " : "не удалось создать ") +
          error);
      return false;
    }
  }
  return true;
}

void SetPageRun(PageRun run) {
  run.version = HJ_VERSION;
  Views.pageRun = std::move(run);
}

void StartViewFiles(FanOutListener& listeners, const SearchData& start) {
  const int variableCount = start.variableCount;
  Views.start.variableCount = variableCount;
  Views.start.start = start.trialPoint;
  Views.start.step = start.step;
  Open(Views.csv, Views.csvPath);
  Open(Views.html, Views.htmlPath);
  Open(Views.svg, Views.svgPath);
  if (IsOpen(Views.csv)) {
    Views.table = std::make_unique<TableWriter>(Views.csv.Fd(), variableCount);
    Views.tableReady = 1;
    listeners.Add(*Views.table);
  }
  // The page carries the run, not its blocks: it needs their count only.
  if (IsOpen(Views.html)) listeners.Add(Views.blocks);
  if (IsOpen(Views.svg)) {
    Views.record = std::make_unique<BlockRecord>();
    listeners.Add(*Views.record);
  }
  Views.started = 1;
}

void SetViewFilesExplanation(std::string explanation) {
  Views.start.explanation = std::move(explanation);
}

void FinishViewFiles(const RunEnding& ending) {
  if (!Views.started || Views.finished) return;
  Views.finished = 1;
  if (Views.table != nullptr && IsOpen(Views.csv)) {
    if (Views.table->Finish()) {
      Commit(Views.csv);
    } else {
      WriteFailed(Views.csv, Views.table->Error());
    }
  }
  WriteView(Views.html, [&](std::FILE* out) {
    return WritePage(Views.pageRun, ending, Views.blocks.count, out);
  });
  WriteView(Views.svg,
            [&](std::FILE* out) { return WritePicture(*Views.record, ending, Views.start, out); });
}

bool ViewFilesFailed() {
  return !Views.errors.empty();
}

bool ReportViewFileErrors() {
  if (!Views.reported) {
    Views.reported = true;
    for (const std::string& error : Views.errors) WriteError(error);
  }
  return !Views.errors.empty();
}

void EndViewFiles(console::EndCause cause) {
  switch (cause) {
    case console::EndCause::kTerminated:
      // In the signal handler, at any moment: the table's whole rows are kept once its writer
      // exists, the page and the picture go, also while they are being completed (a file
      // already renamed stays). Before the search every temporary goes.
      if (Views.tableReady && Views.table->FlushFromSignal()) Views.csv.CommitFromSignal();
      Views.csv.DiscardFromSignal();
      Views.html.DiscardFromSignal();
      Views.svg.DiscardFromSignal();
      return;
    case console::EndCause::kInterrupted:
      FinishViewFiles({RunEnding::Kind::kInterrupted, 0});
      break;
    case console::EndCause::kOutputFailed:
      FinishViewFiles({RunEnding::Kind::kOutputClosed, 0});
      break;
  }
  ReportViewFileErrors();
}

}  // namespace hj
