// The explanations' texts for what no whole run reaches: every activity of the search, every
// operation, and a zero divisor; a typed text cut at the reader's limit in either kind of
// character set.
#include "dialogue/explanation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/dialogue.h"

namespace hj {
namespace {

// The host of UTF-8 texts; a host with another character set converts only the fixed parts.
class Utf8Host final : public DialogueHost {
 public:
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string) override { std::abort(); }
};

class MarkingHost final : public DialogueHost {
 public:
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string) override { std::abort(); }
  std::string LocaleText(std::string_view utf8) override { return "<" + std::string(utf8) + ">"; }
  std::string Quoted(std::string_view typed) override { return "[" + std::string(typed) + "]"; }
};

TEST(Explanations, OverflowNamesThePartTheOperationAndBothOperands) {
  const Real big = Real::FromParts(false, 250, uint64_t{3} << 38);  // 1.5 * 2^121
  const std::string bigText = "3.9876839873547476e+36";             // Python's repr of 1.5 * 2**121
  const struct {
    SearchActivity activity;
    RealOperation operation;
    Real a, b;
    std::string text;
  } cases[] = {
      {SearchActivity::kEvaluation, RealOperation::kMultiply, big, big,
       "переполнение при вычислении функции: " + bigText + " * " + bigText},
      {SearchActivity::kProbe, RealOperation::kAdd, big, RealFromInt(3),
       "переполнение в пробном шаге: " + bigText + " + 3"},
      {SearchActivity::kProbe, RealOperation::kSubtract, -big, big,
       "переполнение в пробном шаге: -" + bigText + " - " + bigText},
      {SearchActivity::kPatternMove, RealOperation::kSubtract, big, -big,
       "переполнение в поиске по образцу: " + bigText + " - (-" + bigText + ")"},
      {SearchActivity::kStepReduction, RealOperation::kDivide, big,
       RealFromInt(-1) / RealFromInt(8),
       "переполнение при уменьшении длины шага: " + bigText + " / (-0.125)"},
      {SearchActivity::kStepReduction, RealOperation::kDivide, RealFromInt(1), Real(),
       "деление на ноль при уменьшении длины шага: 1 / 0"},
      {SearchActivity::kNone, RealOperation::kAdd, big, big,
       "переполнение: " + bigText + " + " + bigText},
  };
  for (const auto& c : cases) {
    Utf8Host host;
    EXPECT_EQ(ExplainOverflow(c.activity, c.operation, c.a, c.b, host), "hjsearch: " + c.text);
  }
}

TEST(Explanations, TypedTextIsQuotedByTheHostBetweenConvertedParts) {
  MarkingHost host;
  EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, "1.5x", host),
            "<hjsearch: координата x2: >[1.5x]< не читается как число или выходит за "
            "допустимые пределы>");
  // A comma anywhere in the text: the decimal mark is a point.
  for (const char* text : {"1,5", ",5", "1E3,"}) {
    EXPECT_EQ(ExplainBadInput(DialogueInput::kCoordinate, 2, text, host),
              "<hjsearch: координата x2: >[" + std::string(text) +
                  "]< не читается как число или выходит за допустимые пределы; дробную часть "
                  "отделяет точка, а не запятая>");
  }
  EXPECT_EQ(ExplainBadInput(DialogueInput::kStep, 0, "", host),
            "<hjsearch: длина шага: ввод закончился, а число не введено>");
  EXPECT_EQ(ExplainCountOutOfRange("$b", 11, host),
            "<hjsearch: число переменных: >[$b]< прочитано как 11, а допустимо от 1 до 10>");
}

// The default host, the page's, escapes a typed text as the program does in a UTF-8 locale.
TEST(Explanations, DefaultHostEscapesTheTypedTextAsTheProgramDoes) {
  Utf8Host host;
  EXPECT_EQ(ExplainCountOutOfRange("0", 0, host),
            "hjsearch: число переменных: \"0\" прочитано как 0, а допустимо от 1 до 10");
  EXPECT_EQ(ExplainBadInput(DialogueInput::kStep, 0, "\\1\x1b\xd0", host),
            "hjsearch: длина шага: \"\\\\1\\e\\320\" не читается как число или выходит за "
            "допустимые пределы");
}

// Lines given one after another, each with the console's line end.
class GivenLines final : public LineSource {
 public:
  explicit GivenLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string& line) override {
    if (next_ == lines_.size()) return false;
    line = lines_[next_++] + "\r\n";
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// A host that keeps the explanation of a refusal, in a character set of its choice.
class RefusalHost final : public DialogueHost {
 public:
  explicit RefusalHost(lineedit::Charset charset) : charset_(charset) {}
  struct Refused {
    std::string explanation;
  };
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string explanation) override {
    throw Refused{std::move(explanation)};
  }
  lineedit::Charset TypedCharset() override { return charset_; }

 private:
  lineedit::Charset charset_;
};

std::string Times(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// The reader takes at most 64 bytes of a number's text (32 of the count's); where that cuts a
// UTF-8 character, the explanation quotes the text up to the character before it. In a set of
// one byte a character every byte is one.
TEST(Explanations, TypedTextCutAtTheReadersLimitEndsWithAWholeCharacter) {
  const std::string zhe = "Ж";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    lineedit::Charset charset;
    std::string quoted;
  } cases[] = {
      {"a coordinate cut inside a character",
       {"2", "1" + Times(zhe, 40)},
       lineedit::Charset::kUtf8,
       "1" + Times(zhe, 31)},
      {"a coordinate cut between characters",
       {"2", Times(zhe, 40)},
       lineedit::Charset::kUtf8,
       Times(zhe, 32)},
      {"the count cut inside a three-byte character",
       {"1" + Times("€", 20)},
       lineedit::Charset::kUtf8,
       "1" + Times("€", 10)},
      {"a sequence cut short by the typist stays, escaped",
       {"2", "1\xd0 2"},
       lineedit::Charset::kUtf8,
       "1\\320"},
      {"a single-byte set keeps every byte",
       {"2", "1" + Times(zhe, 40)},
       lineedit::Charset::kSingleByte,
       ("1" + Times(zhe, 40)).substr(0, 64)},
  };
  for (const auto& c : cases) {
    GivenLines lines(c.lines);
    NumberReader reader(lines);
    RefusalHost host(c.charset);
    SearchData data;
    Real step;
    try {
      ReadRunInputs(reader, host, data, step);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const RefusalHost::Refused& refused) {
      const size_t open = refused.explanation.find('"');
      const size_t close = refused.explanation.rfind('"');
      EXPECT_EQ(refused.explanation.substr(open + 1, close - open - 1), c.quoted) << c.name;
    }
  }
}

}  // namespace
}  // namespace hj
