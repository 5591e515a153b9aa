// Runs the search on the inputs given as arguments and writes its page and its picture:
//
//     view_driver PAGE PICTURE N X1 ... XN STEP
//
// The search's trace goes to standard output, one line per trace line. Either file may be "-" to
// leave it out. A run that overflows writes both files for the blocks before the overflow, as
// ended by run-time error 205, and exits 3.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numtext/numtext.h"
#include "optim/search.h"
#include "searchview/block_record.h"
#include "searchview/page.h"
#include "searchview/picture.h"
#include "tracetext/trace_text.h"

namespace {

class StdoutTrace final : public hj::SearchListener, hj::TraceLineSink {
 public:
  void OnBlock(const hj::SearchBlock& block) override { writer_.Write(block, *this); }
  void Text(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  void LineEnd() override { std::fputc('\n', stdout); }

 private:
  hj::TraceTextWriter writer_;
};

class Both final : public hj::SearchListener {
 public:
  Both(hj::SearchListener& a, hj::SearchListener& b) : a_(a), b_(b) {}
  void OnBlock(const hj::SearchBlock& block) override {
    a_.OnBlock(block);
    b_.OnBlock(block);
  }

 private:
  hj::SearchListener& a_;
  hj::SearchListener& b_;
};

using Writer = bool (*)(const hj::BlockRecord&, const hj::RunEnding&, std::FILE*);

bool Write(const char* path, Writer write, const hj::BlockRecord& record,
           const hj::RunEnding& ending) {
  if (std::string(path) == "-") return true;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = write(record, ending, file);
  return std::fclose(file) == 0 && written;
}

hj::BlockRecord record;
char** arguments;

bool WriteBoth(const hj::RunEnding& ending) {
  return Write(arguments[1], hj::WritePage, record, ending) &&
         Write(arguments[2], hj::WritePicture, record, ending);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: view_driver PAGE PICTURE N X1 ... XN STEP\n", stderr);
    return 2;
  }
  hj::SearchData data;
  const auto n = hj::ParseInteger(argv[3]);
  if (!n || *n < 1 || *n > hj::kMaxVariables || argc != 5 + *n) return 2;
  data.variableCount = *n;
  for (int i = 1; i <= *n; ++i) {
    const auto x = hj::ParseReal(argv[3 + i]);
    if (!x) return 2;
    data.trialPoint[i] = *x;
  }
  const auto step = hj::ParseReal(argv[4 + *n]);
  if (!step) return 2;
  data.step = *step;
  arguments = argv;
  hj::SetRealOverflowHandler([] {
    std::fflush(stdout);
    WriteBoth({hj::RunEnding::Kind::kRunError, 205});
    std::_Exit(3);
  });

  StdoutTrace trace;
  Both both(trace, record);
  hj::RunSearch(data, both);
  std::fflush(stdout);
  return WriteBoth(hj::RunEnding{}) ? 0 : 1;
}
