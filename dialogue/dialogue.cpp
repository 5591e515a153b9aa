#include "dialogue/dialogue.h"

#include "dialogue/explanation.h"
#include "dialogue/run_errors.h"

namespace hj {
namespace {

// The text the last read took, for a message: the reader cuts a long text at a count of bytes,
// and a character that the cut went through is left out.
std::string_view TakenText(const NumberReader& reader, DialogueHost& host) {
  const std::string_view text = reader.LastText();
  return text.substr(
      0, lineedit::WholeCharacters(reader.LastTextOnItsLine(), text.size(), host.TypedCharset()));
}

// A read that fails says which input it was and what it took.
int16_t ReadInteger(NumberReader& reader, DialogueHost& host, DialogueInput input) {
  int16_t pending = 0;
  const int16_t value = reader.ReadInteger(pending);
  if (pending != 0) {
    host.Refuse(pending, ExplainBadInput(input, 0, TakenText(reader, host), host));
  }
  host.Typed(reader.LastText());
  return value;
}

Real ReadReal(NumberReader& reader, DialogueHost& host, DialogueInput input, int coordinate = 0) {
  int16_t pending = 0;
  const Real value = reader.ReadReal(pending);
  if (pending != 0) {
    host.Refuse(pending, ExplainBadInput(input, coordinate, TakenText(reader, host), host));
  }
  host.Typed(reader.LastText());
  return value;
}

}  // namespace

std::string DialogueHost::LocaleText(std::string_view utf8) {
  return std::string(utf8);
}

// The default drops the text; a host that shows or records the input overrides it.
void DialogueHost::Typed(std::string_view) {}

lineedit::Charset DialogueHost::TypedCharset() {
  return lineedit::Charset::kUtf8;
}

std::string DialogueHost::Quoted(std::string_view typed) {
  return '"' + lineedit::EscapeControls(typed, TypedCharset()) + '"';
}

void ReadRunInputs(NumberReader& reader, DialogueHost& host, SearchData& data, Real& step) {
  host.Line("Введите число переменных:");
  data.variableCount = ReadInteger(reader, host, DialogueInput::kCount);
  // A count the points have no room for ends the run as a range check.
  if (data.variableCount < 1 || data.variableCount > kMaxVariables) {
    host.Refuse(kErrorRangeCheck,
                ExplainCountOutOfRange(TakenText(reader, host), data.variableCount, host));
  }
  host.Line({});
  host.Line("Введите начальную точку x1,x2,...,xN");
  for (int i = 1; i <= data.variableCount; ++i) {
    data.trialPoint[i] = ReadReal(reader, host, DialogueInput::kCoordinate, i);
  }
  host.Line({});
  host.Line("Введите длину шага");
  step = ReadReal(reader, host, DialogueInput::kStep);
  host.Line({});
}

void WriteReport(const SearchData& data, DialogueHost& host) {
  host.Line("Минимум найден");
  for (int i = 1; i <= data.variableCount; ++i) {
    host.Line("x(" + FormatInteger(i, 0) + ")=" + FormatReal(data.patternPoint[i], 2, 3));
  }
  host.Line({});
  host.Line("Минимум функции равен " + FormatReal(data.baseValue, 2, 3));
  host.Line("Количество вычислений функции равно " + FormatInteger(data.evaluationCount, 0));
}

}  // namespace hj
