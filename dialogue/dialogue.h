// The dialogue of a run: the inputs it reads, in order (the variable count, refused outside 1 to
// kMaxVariables; the start point; the step), the requests between them, and the report's lines
// after the search. Where the lines go and how a refused input ends the run is the host's: the
// program writes them to the console and ends, the engine keeps them.
#pragma once

#include <string>
#include <string_view>

#include "lineedit/typed_text.h"
#include "numtext/numtext.h"
#include "optim/search.h"
#include "real/real.h"

namespace hj {

class DialogueHost {
 public:
  // One line of the dialogue or the report, in UTF-8 and without its end; an empty line too.
  virtual void Line(std::string_view text) = 0;
  // Ends the run with the run-time error (kErrorBadNumber or kErrorRangeCheck) and the line that
  // explains it (see dialogue/explanation.h). It does not return.
  [[noreturn]] virtual void Refuse(int errorNumber, std::string explanation) = 0;
  // UTF-8 text in the character set of the typed texts, for the explanations; UTF-8 by default.
  virtual std::string LocaleText(std::string_view utf8);
  // The kind of character set the texts are typed in; UTF-8 by default.
  virtual lineedit::Charset TypedCharset();
  // A text the user typed, between double quotes, with whatever could act on a terminal escaped
  // for TypedCharset (lineedit::EscapeControls).
  virtual std::string Quoted(std::string_view typed);
  // The text an input was read from, as typed (the reader's number text), once it was taken.
  virtual void Typed(std::string_view text);

 protected:
  ~DialogueHost() = default;
};

// The run's title: two lines, each shown from its column (counted from 1) on its row.
struct TitleLine {
  int column;
  int row;
  std::string_view text;
};
inline constexpr TitleLine kTitle[] = {{20, 2, "Модифицированный метод Хука-Дживса"},
                                       {23, 3, "( при наличии ограничений )"}};

// The inputs read: data.variableCount and data.trialPoint (coordinates 1 to n), and the step.
void ReadRunInputs(NumberReader& reader, DialogueHost& host, SearchData& data, Real& step);

// The report of a finished search: the point found, the minimum, the count of evaluations.
void WriteReport(const SearchData& data, DialogueHost& host);

}  // namespace hj
