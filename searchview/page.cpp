#include "searchview/page.h"

#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "searchview/page_template.h"
#include "searchview/plane.h"
#include "searchview/view_text.h"
#include "tracetext/trace_text.h"

namespace hj {
namespace {

// The page's data is one JSON object. The blocks refer to texts (of numbers and of trace lines)
// by index into tables of texts (nearly all listed once). Every per-block quantity is a column: one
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

// The full-precision texts of the numbers in the order they first appear. A number is looked up
// among the last kRecentNumbers listed only: a search comes back to a number it left long ago
// too rarely for a table of all of them to pay (the long runs list a few again, among hundreds of
// thousands), and the look-up stays in the cache. Neighbouring texts of a search share long
// beginnings, and their characters are few, so each text is coded against one of the three texts
// before it: two digits of twelve bits (which one, 0 for none, in 2 bits; how many leading
// characters it shares, in 5; how many follow, in 5), then the following characters three to two
// digits, 4 bits each, as positions in kNumberSymbols.
constexpr std::string_view kNumberSymbols = "0123456789.e-+";

class NumberTable {
 public:
  int64_t Index(Real number) {
    const double value = RealToDouble(number);
    const uint64_t key = std::bit_cast<uint64_t>(value);
    const int64_t listed = std::min<int64_t>(count_, kRecentNumbers);
    for (int64_t back = 1; back <= listed; ++back) {
      if (recentKeys_[(count_ - back) % kRecentNumbers] == key) return count_ - back;
    }
    recentKeys_[count_ % kRecentNumbers] = key;
    Append(view_text::Shortest(value));
    return count_++;
  }
  const std::string& Text() const { return text_; }

 private:
  static constexpr int64_t kRecentNumbers = 64;

  // The position of a character of a double's text in kNumberSymbols.
  static unsigned Symbol(char c) { return static_cast<unsigned>(kNumberSymbols.find(c)); }
  void Digits(unsigned twelveBits) {
    text_ += kDigits[twelveBits & 63];
    text_ += kDigits[twelveBits >> 6];
  }
  void Append(const std::string& number) {
    unsigned basis = 0;
    size_t shared = 0;
    for (unsigned back = 1; back <= 3 && back <= count_; ++back) {
      const std::string& other = recent_[(count_ - back) % 3];
      size_t common = 0;
      while (common < other.size() && common < number.size() && common < 31 &&
             other[common] == number[common]) {
        ++common;
      }
      if (common > shared) {
        shared = common;
        basis = back;
      }
    }
    const size_t rest = number.size() - shared;  // a double's shortest text has at most 24
    Digits(basis | static_cast<unsigned>(shared) << 2 | static_cast<unsigned>(rest) << 7);
    for (size_t i = shared; i < number.size(); i += 3) {
      unsigned packed = 0;
      for (size_t k = 0; k < 3 && i + k < number.size(); ++k) {
        packed |= Symbol(number[i + k]) << (4 * k);
      }
      Digits(packed);
    }
    recent_[count_ % 3] = number;
  }

  std::array<uint64_t, kRecentNumbers> recentKeys_{};  // the bits of number k at k % 64
  int64_t count_ = 0;
  std::array<std::string, 3> recent_;  // the last three texts, text k at k % 3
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

// The trace lines of one block; the storage of the lines is kept from block to block.
class LineCollector final : public TraceLineSink {
 public:
  void Start() {
    count_ = 0;
    Open();
  }
  void Text(std::string_view text) override { lines_[count_] += text; }
  void LineEnd() override {
    ++count_;
    Open();
  }
  size_t Count() const { return count_; }
  std::string& Line(size_t k) { return lines_[k]; }

 private:
  void Open() {
    if (lines_.size() <= count_) lines_.emplace_back();
    lines_[count_].clear();
  }
  std::vector<std::string> lines_;
  size_t count_ = 0;
};

// A JSON string; '<', '>' and '&' are escaped too, so that no text can end the script element.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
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
  return out + '"';
}

// Writes to a file and remembers whether every write succeeded.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
  Output& operator<<(std::string_view text) {
    if (ok_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
    return *this;
  }
  bool Finish() { return ok_ && std::fflush(file_) == 0 && !std::ferror(file_); }

 private:
  std::FILE* file_;
  bool ok_ = true;
};

// A column of indices into a table; a block that repeats the text of the block before reuses
// its index without a look-up.
template <typename Table, typename Key>
class IndexColumn {
 public:
  void Add(Table& table, const Key& key) {
    if (index_ < 0 || !(key == last_)) {
      last_ = key;
      index_ = table.Index(key);
    }
    column_.Add(index_);
  }
  // The block has no text of this kind: the index of the block before is repeated.
  void Repeat() { column_.Add(index_ < 0 ? 0 : index_); }
  const Column& Codes() const { return column_; }

 private:
  Column column_{true};
  Key last_{};
  int64_t index_ = -1;
};

using NumberColumn = IndexColumn<NumberTable, Real>;
using LineColumn = IndexColumn<TextTable, std::string>;

template <typename Table, typename Key>
void WriteColumns(Output& out, std::string_view name,
                  const std::vector<IndexColumn<Table, Key>>& columns) {
  out << ",\"" << name << "\":[";
  for (size_t k = 0; k < columns.size(); ++k) {
    out << (k ? ",\"" : "\"") << columns[k].Codes().Text() << "\"";
  }
  out << "]";
}

void WriteData(const BlockRecord& record, const RunEnding& ending, Output& out) {
  const int n = record.VariableCount();
  NumberTable numbers;
  TextTable lines;
  Column number(true), evaluations(true), kind(false), outcome(false), coordinate(false),
      mode(false);
  NumberColumn step, value, baseValue;
  std::vector<NumberColumn> point(n), base(n);
  std::vector<LineColumn> line(n + 1);

  TraceTextWriter writer;
  LineCollector collector;
  Point p, b;
  Real foundValue;  // the last block's base value: the minimum found, or the best so far
  for (size_t i = 0; i < record.KeptCount(); ++i) {
    const SearchBlock block = record.Block(i, p, b);
    collector.Start();
    writer.Write(block, collector);
    // The first line is listed without its title, which the page puts back by the block's kind.
    if (collector.Count() > 0 && collector.Line(0).starts_with(BlockTitle(block.kind))) {
      collector.Line(0).erase(0, BlockTitle(block.kind).size());
    }
    number.Add(record.Number(i));
    evaluations.Add(block.evaluations);
    kind.Add(static_cast<int>(block.kind));
    outcome.Add(static_cast<int>(block.outcome));
    coordinate.Add(block.coordinate);
    mode.Add(block.patternMode ? 1 : 0);
    step.Add(numbers, block.step);
    // A block without a point repeats the indices of the block before, which are never shown.
    if (block.point) {
      value.Add(numbers, block.value);
      for (int k = 0; k < n; ++k) point[k].Add(numbers, p[k + 1]);
    } else {
      value.Repeat();
      for (int k = 0; k < n; ++k) point[k].Repeat();
    }
    baseValue.Add(numbers, block.baseValue);
    foundValue = block.baseValue;
    for (int k = 0; k < n; ++k) base[k].Add(numbers, b[k + 1]);
    for (int k = 0; k <= n; ++k) {
      if (static_cast<size_t>(k) < collector.Count()) {
        line[k].Add(lines, collector.Line(k));
      } else {
        line[k].Repeat();
      }
    }
  }

  const plane::View whole = plane::WholePathView(record);
  out << "{\"n\":" << std::to_string(n) << ",\"total\":" << std::to_string(record.TotalBlocks())
      << ",\"kept\":" << std::to_string(record.KeptCount())
      << ",\"finished\":" << (ending.kind == RunEnding::Kind::kFinished ? "true" : "false")
      << ",\"view\":[" << view_text::Shortest(whole.cx) << "," << view_text::Shortest(whole.cy)
      << "," << view_text::Shortest(whole.width)
      << "],\"found\":" << view_text::Shortest(RealToDouble(foundValue))
      << ",\"ending\":" << JsonString(view_text::Ending(ending))
      << ",\"thinning\":" << JsonString(view_text::Thinning(record)) << ",\"titles\":[";
  for (int k = 0; k <= static_cast<int>(BlockKind::kStepReduction); ++k) {
    out << (k ? "," : "") << JsonString(BlockTitle(static_cast<BlockKind>(k)));
  }
  out << "],\"numbers\":\"" << numbers.Text() << "\",\"lines\":[";
  for (size_t k = 0; k < lines.Texts().size(); ++k) {
    out << (k ? "," : "") << JsonString(lines.Texts()[k]);
  }
  out << "]";
  const std::pair<std::string_view, const Column*> columns[] = {
      {"num", &number},        {"ev", &evaluations},    {"kind", &kind},
      {"out", &outcome},       {"coord", &coordinate},  {"mode", &mode},
      {"step", &step.Codes()}, {"val", &value.Codes()}, {"bval", &baseValue.Codes()}};
  for (const auto& [name, column] : columns)
    out << ",\"" << name << "\":\"" << column->Text() << "\"";
  WriteColumns(out, "x", point);
  WriteColumns(out, "b", base);
  WriteColumns(out, "ln", line);
  out << "}";
}

}  // namespace

bool WritePage(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  Output output(out);
  for (const std::string_view part : page_template::kHead) output << part;
  WriteData(record, ending, output);
  for (const std::string_view part : page_template::kTail) output << part;
  return output.Finish();
}

}  // namespace hj
