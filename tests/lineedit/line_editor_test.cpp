// The line editor's rules on their own: the corpus of editing keys from a pipe gives its lines;
// the echo it drives shows each line as it is given; and the rules of a terminal and of a
// single-byte character set, where they differ from a pipe's in UTF-8.
#include "lineedit/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/editing_keys.h"

namespace hj::lineedit {
namespace {

// Bytes from a string; a timed look goes no further than `arrived` bytes (the rest of a key
// sequence that did not come in time), an untimed one waits for the whole text.
class TextKeys final : public KeySource, public KeyBytes {
 public:
  explicit TextKeys(std::string text, KeyRules rules, size_t arrived = std::string::npos)
      : text_(std::move(text)), arrived_(arrived) {
    reader_.rules = rules;
  }
  Key NextKey() override { return reader_.Next(*this); }
  int Peek(size_t ahead, bool timed) override {
    const size_t limit = timed && arrived_ < text_.size() ? arrived_ : text_.size();
    return at_ + ahead < limit ? static_cast<unsigned char>(text_[at_ + ahead]) : -1;
  }
  void Consume(size_t count) override { at_ += count; }

 private:
  std::string text_;
  size_t arrived_;
  size_t at_ = 0;
  KeyReader reader_;
};

// The line as an echo would show it: Put writes at the cursor, Erase blanks and moves back; the
// cursor follows. Any step out of order (a place not at the cursor) is counted.
class ShownLine final : public LineEcho {
 public:
  explicit ShownLine(const LineEditor& editor) : editor_(editor) {}
  void Put(int index) override {
    if (index != cursor_) ++outOfOrder;
    const TypedCharacter& c = editor_.At(index);
    cells_.resize(static_cast<size_t>(index));
    cells_.emplace_back(reinterpret_cast<const char*>(c.bytes), c.length);
    cursor_ = index + 1;
  }
  void Erase(int from, int to) override {
    if (to != cursor_ || from < 0 || from >= to) ++outOfOrder;
    cells_.resize(static_cast<size_t>(from));
    cursor_ = from;
  }
  std::string Text() const {
    std::string text;
    for (const auto& cell : cells_) text += cell;
    return text;
  }
  void StartLine() {
    cells_.clear();
    cursor_ = 0;
  }
  int outOfOrder = 0;

 private:
  const LineEditor& editor_;
  std::vector<std::string> cells_;
  int cursor_ = 0;
};

std::vector<std::string> Lines(TextKeys& keys, LineEditor& editor, ShownLine* shown = nullptr) {
  std::vector<std::string> lines;
  NoEcho none;
  for (;;) {
    if (shown) shown->StartLine();
    std::string line;
    if (editor.Edit(keys, shown ? static_cast<LineEcho&>(*shown) : none, line) == LineEnd::kNone)
      break;
    if (shown) {
      EXPECT_EQ(shown->Text(), line) << "the echo shows the line given";
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Lines(const std::string& input, KeyRules rules = {}) {
  TextKeys keys(input, rules);
  LineEditor editor;
  return Lines(keys, editor);
}

class PipedKeys : public testing::TestWithParam<test::EditCase> {};

TEST_P(PipedKeys, GiveTheirLinesAndTheEchoShowsThem) {
  TextKeys keys(GetParam().input, KeyRules{});
  LineEditor editor;
  ShownLine shown(editor);
  EXPECT_EQ(Lines(keys, editor, &shown), GetParam().lines);
  EXPECT_EQ(shown.outOfOrder, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PipedKeys,
                         testing::ValuesIn(test::EditCases(HJ_TEST_DATA "/editing-keys.txt")),
                         [](const testing::TestParamInfo<test::EditCase>& info) {
                           return info.param.name;
                         });

TEST(EditingKeys, CorpusIsThere) {
  EXPECT_GT(test::EditCases(HJ_TEST_DATA "/editing-keys.txt").size(), 40u);
}

// Where a terminal's keys or a single-byte set differ from a pipe's in UTF-8.
TEST(KeyRules, TerminalAndSingleByteRulesDifferWhereTheySay) {
  const KeyRules terminal{.utf8 = true, .piped = false};
  const KeyRules singleByte{.utf8 = false, .piped = true};
  std::string zhe130;
  for (int i = 0; i < 130; ++i) zhe130 += "Ж";
  const struct {
    const char* name;
    std::string input;
    KeyRules rules;
    std::vector<std::string> lines;
  } cases[] = {
      {"a terminal's TAB is a control key, ignored", "3\t1\n", terminal, {"31"}},
      {"a terminal's CR LF is two Enters", "1\r\n2\r", terminal, {"1", "", "2"}},
      {"single bytes: a byte a character for the limit",
       zhe130 + "\n",
       singleByte,
       {zhe130.substr(0, 126)}},
      {"single bytes: erase takes one byte", "Ж\b\n", singleByte, {"\xd0"}},
      {"single bytes: C2 85 is two letters",
       "a\xc2\x85"
       "b\n",
       singleByte,
       {"a\xc2\x85"
        "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.input, c.rules), c.lines) << c.name;
}

// From a terminal the rest of a key sequence must come in time; a UTF-8 sequence is waited for.
TEST(KeyRules, SequenceThatDoesNotComeInTimeIsEscThenKeys) {
  const KeyRules terminal{.utf8 = true, .piped = false};
  {
    TextKeys keys("ab\x1b[A\r", terminal, 3);  // the Esc has come, "[A" not in time
    LineEditor editor;
    EXPECT_EQ(Lines(keys, editor), std::vector<std::string>{"[A"});
  }
  {
    TextKeys keys("ab\x1b[A\r", terminal, 5);
    LineEditor editor;
    EXPECT_EQ(Lines(keys, editor), std::vector<std::string>{"ab"});
  }
  {
    TextKeys keys("a\xd0\x96\r", terminal, 2);
    LineEditor editor;
    EXPECT_EQ(Lines(keys, editor), std::vector<std::string>{"aЖ"});
  }
}

// How a line ends, and that an input with no key gives no line.
TEST(LineEditor, TellsHowTheLineEnded) {
  const struct {
    std::string input;
    std::vector<LineEnd> ends;
  } cases[] = {
      {"", {LineEnd::kNone}},
      {"1\n", {LineEnd::kEnter, LineEnd::kNone}},
      {"1\n2", {LineEnd::kEnter, LineEnd::kInputEnd, LineEnd::kNone}},
      {"\x03", {LineEnd::kInputEnd, LineEnd::kNone}},  // an ignored key is a key
      {"\x1b[A", {LineEnd::kInputEnd, LineEnd::kNone}},
  };
  for (const auto& c : cases) {
    TextKeys keys(c.input, KeyRules{});
    LineEditor editor;
    NoEcho echo;
    for (const LineEnd expected : c.ends) {
      std::string line = "untouched";
      const LineEnd end = editor.Edit(keys, echo, line);
      EXPECT_EQ(end, expected) << testing::PrintToString(c.input);
      if (end == LineEnd::kNone) {
        EXPECT_EQ(line, "untouched");
      }
    }
  }
}

}  // namespace
}  // namespace hj::lineedit
