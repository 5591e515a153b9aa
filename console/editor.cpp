// The line editor driven from the console's input: lineedit's rules with the console's echo, and
// the transcript's copy of each line.
//
// Control sequences written (screen mode):
//   ESC [ n A, ESC [ n B, ESC [ n G   the cursor about the line (erasing across a wrapped line)
//   CR ESC [ K                        to the row's start, erase it (the line shown again)
#include <string>

#include "console/console_state.h"

namespace hj::console::detail {

ConsoleLine Editor;

namespace {

constexpr unsigned char kBlank = ' ';

void EchoCharacter(int index) {
  if (Mode.screen) {
    const lineedit::TypedCharacter& character = Editor.editor.At(index);
    Editor.cells[index] = PutCell(character.bytes, character.length);
  } else {
    EchoPut(index);
  }
}

// The editor's echo: on the screen in screen mode, else the live echo on the input's terminal.
class ConsoleEcho final : public lineedit::LineEcho {
 public:
  void Put(int index) override { EchoCharacter(index); }
  void Erase(int from, int to) override {
    if (!Mode.screen) {
      EchoErase(from, to);
      return;
    }
    const Cell first = Editor.cells[from];
    MoveTo(first);
    for (int i = from; i < to; ++i) PutCell(&kBlank, 1);
    MoveTo(first);
  }
};

class ConsoleKeys final : public lineedit::KeySource {
 public:
  lineedit::Key NextKey() override { return ReadKey(); }
};

void EndLine(std::string& text) {
  // The live echo goes before the transcript's copy of the line is written.
  EchoLineEnd();
  if (!Mode.screen) {
    // The transcript shows the line as it was ended, not the keys.
    Emit(text.data(), text.size());
    Output.cursor.Advance(static_cast<size_t>(Editor.editor.Count()));
  }
  EmitLineEnd();
  Flush();
  text += "\r\n";
}

}  // namespace

void ShowLineAgain() {
  if (!Editor.editing) return;
  if (!Mode.screen) {
    EchoShowAgain(Editor.editor.Count());
    return;
  }
  Emit("\r\x1b[K", 4);
  Output.cursor.Place(Output.cursor.row, 1);
  for (int i = 0; i < Editor.editor.Count(); ++i) EchoCharacter(i);
  Flush();
}

bool EditLine(std::string& line) {
  Editor.editing = true;
  EchoLineStart();
  ConsoleKeys keys;
  ConsoleEcho echo;
  const lineedit::LineEnd end = Editor.editor.Edit(keys, echo, line);
  Editor.editing = false;
  if (end == lineedit::LineEnd::kNone) {
    Flush();
    return false;
  }
  EndLine(line);
  if (end == lineedit::LineEnd::kEnter) CheckBreak();
  return true;
}

}  // namespace hj::console::detail
