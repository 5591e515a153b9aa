#include "searchview/page.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "searchview/page_template.h"
#include "searchview/plane.h"
#include "searchview/view_text.h"
#include "tracetext/trace_text.h"

namespace hj {
namespace {

// The page's data is one JSON object. Its texts of numbers and of trace lines are each listed once,
// in tables, and the blocks refer to them by index. Every per-block quantity is a column: one
// integer a block, written as base-32 groups (low first) in the characters of kDigits, the value
// 32 added to a group when more follow. In a delta column each integer is the difference from the
// block before, zigzag coded (0, -1, 1, -2, ... as 0, 1, 2, 3, ...), so a repeated or a
// recently listed text costs one character.
constexpr std::string_view kDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

class Column {
 public:
  explicit Column(bool delta) : delta_(delta) {}
  void Add(int64_t value) {
    uint64_t code = static_cast<uint64_t>(value);
    if (delta_) {
      const int64_t d = value - previous_;
      previous_ = value;
      code = d >= 0 ? static_cast<uint64_t>(d) * 2 : static_cast<uint64_t>(-(d + 1)) * 2 + 1;
    }
    while (code >= 32) {
      text_ += kDigits[32 + (code & 31)];
      code >>= 5;
    }
    text_ += kDigits[code];
  }
  const std::string& Text() const { return text_; }

 private:
  bool delta_;
  int64_t previous_ = 0;
  std::string text_;
};

// Texts listed once each, in the order they first appear.
class TextTable {
 public:
  int64_t Index(const std::string& text) {
    const auto [it, added] = index_.try_emplace(text, static_cast<int64_t>(texts_.size()));
    if (added) texts_.push_back(text);
    return it->second;
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::unordered_map<std::string, int64_t> index_;
  std::vector<std::string> texts_;
};

// The trace lines of one block.
class LineCollector final : public TraceLineSink {
 public:
  void Text(std::string_view text) override { current_ += text; }
  void LineEnd() override {
    lines.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> lines;

 private:
  std::string current_;
};

// A JSON string; '<' is escaped too, so that no text can end the script element.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendJoined(std::string& out, const std::vector<std::string>& texts, char separator) {
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) joined += separator;
    joined += texts[i];
  }
  AppendJsonString(out, joined);
}

std::string PageData(const BlockRecord& record, const RunEnding& ending) {
  const int n = record.VariableCount();
  TextTable numbers, lines;
  Column number(true), evaluations(true), kind(false), outcome(false), coordinate(false),
      mode(false), step(true), value(true), baseValue(true);
  std::vector<Column> point(n, Column(true)), base(n, Column(true)), line(n + 1, Column(true));
  auto numberIndex = [&](Real r) { return numbers.Index(view_text::Shortest(RealToDouble(r))); };

  TraceTextWriter writer;
  Point p, b;
  int64_t lastValue = 0;
  std::vector<int64_t> lastPoint(n, 0), lastLine(n + 1, 0);
  Real foundValue;
  for (size_t i = 0; i < record.KeptCount(); ++i) {
    const SearchBlock block = record.Block(i, p, b);
    LineCollector collector;
    writer.Write(block, collector);
    number.Add(record.Number(i));
    evaluations.Add(block.evaluations);
    kind.Add(static_cast<int>(block.kind));
    outcome.Add(static_cast<int>(block.outcome));
    coordinate.Add(block.coordinate);
    mode.Add(block.patternMode ? 1 : 0);
    step.Add(numberIndex(block.step));
    // A block without a point repeats the texts of the block before, which are never shown.
    if (block.point) {
      lastValue = numberIndex(block.value);
      for (int k = 0; k < n; ++k) lastPoint[k] = numberIndex(p[k + 1]);
    }
    value.Add(lastValue);
    for (int k = 0; k < n; ++k) point[k].Add(lastPoint[k]);
    foundValue = view_text::ValueAt(b);
    baseValue.Add(numberIndex(foundValue));
    for (int k = 0; k < n; ++k) base[k].Add(numberIndex(b[k + 1]));
    for (size_t k = 0; k < collector.lines.size() && k < lastLine.size(); ++k) {
      lastLine[k] = lines.Index(collector.lines[k]);
    }
    for (int k = 0; k <= n; ++k) line[k].Add(lastLine[k]);
  }

  const plane::View whole = plane::WholePathView(record);
  std::string out = "{\"n\":" + std::to_string(n) +
                    ",\"total\":" + std::to_string(record.TotalBlocks()) +
                    ",\"kept\":" + std::to_string(record.KeptCount()) +
                    ",\"finished\":" +
                    (ending.kind == RunEnding::Kind::kFinished ? "true" : "false") + ",\"view\":[" +
                    view_text::Shortest(whole.cx) + "," + view_text::Shortest(whole.cy) + "," +
                    view_text::Shortest(whole.width) + "],\"found\":" +
                    view_text::Shortest(RealToDouble(foundValue)) + ",\"ending\":";
  AppendJsonString(out, view_text::Ending(ending));
  out += ",\"thinning\":";
  AppendJsonString(out, view_text::Thinning(record));
  out += ",\"numbers\":";
  AppendJoined(out, numbers.Texts(), ' ');
  out += ",\"lines\":";
  AppendJoined(out, lines.Texts(), '\n');
  auto add = [&out](std::string_view name, const Column& column) {
    out += ",\"";
    out += name;
    out += "\":\"";
    out += column.Text();
    out += '"';
  };
  add("num", number);
  add("ev", evaluations);
  add("kind", kind);
  add("out", outcome);
  add("coord", coordinate);
  add("mode", mode);
  add("step", step);
  add("val", value);
  add("bval", baseValue);
  auto addList = [&out](std::string_view name, const std::vector<Column>& columns) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (size_t k = 0; k < columns.size(); ++k) {
      if (k) out += ',';
      out += '"';
      out += columns[k].Text();
      out += '"';
    }
    out += ']';
  };
  addList("x", point);
  addList("b", base);
  addList("ln", line);
  out += '}';
  return out;
}

}  // namespace

bool WritePage(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  const std::string data = PageData(record, ending);
  for (const std::string_view part : {page_template::kHead, std::string_view(data), page_template::kTail}) {
    if (std::fwrite(part.data(), 1, part.size(), out) != part.size()) return false;
  }
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace hj
