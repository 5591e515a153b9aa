// The line editor: one buffer of places for the whole run, typing, erasing, recalling what an
// older line left in the buffer, and the echo of the line being typed.
//
// Typing writes a character into the place at the cursor; ending a line writes the line end
// into the two places after its last character; erasing only moves the cursor back. Recall
// brings back what stands from the cursor's place on, up to a line end or a place never written.
//
// Control sequences written (screen mode):
//   ESC [ n A, ESC [ n B, ESC [ n G   the cursor about the line (erasing across a wrapped line)
//   CR ESC [ K                        to the row's start, erase it (the line shown again)
#include <string>

#include "console/console_state.h"

namespace hj::console::detail {

LineEditor Editor;

namespace {

constexpr unsigned char kBlank = ' ';

void EchoCharacter(int index) {
  if (Mode.screen) {
    Editor.cells[index] = PutCell(Editor.line[index].bytes, Editor.line[index].length);
  } else {
    EchoPut(index);
  }
}

void EraseLast() {
  if (Editor.count == 0) return;
  --Editor.count;
  if (!Mode.screen) {
    EchoErase(Editor.count, Editor.count + 1);
    return;
  }
  const Cell cell = Editor.cells[Editor.count];
  MoveTo(cell);
  PutCell(&kBlank, 1);
  MoveTo(cell);
}

void EraseLine() {
  if (Editor.count == 0) return;
  if (Mode.screen) {
    const Cell first = Editor.cells[0];
    MoveTo(first);
    for (int i = 0; i < Editor.count; ++i) PutCell(&kBlank, 1);
    MoveTo(first);
  } else {
    EchoErase(0, Editor.count);
  }
  Editor.count = 0;
}

// Brings back the character the buffer holds at the cursor's place; false at the old line end.
bool RecallOne() {
  if (Editor.count >= kMaxLineChars || Editor.line[Editor.count].length == 0) return false;
  EchoCharacter(Editor.count);
  ++Editor.count;
  return true;
}

void Type(const TypedCharacter& character) {
  if (Editor.count >= kMaxLineChars) return;
  Editor.line[Editor.count] = character;
  EchoCharacter(Editor.count);
  ++Editor.count;
}

void EndLine(std::string& text) {
  // The live echo goes before the transcript's copy of the line is written.
  EchoLineEnd();
  // The line end goes into the buffer as CR LF, where a later recall stops.
  Editor.line[Editor.count] = TypedCharacter{};
  if (Editor.count + 1 < kLineBufferSlots) Editor.line[Editor.count + 1] = TypedCharacter{};
  text.clear();
  size_t chars = 0;
  for (int i = 0; i < Editor.count; ++i) {
    text.append(reinterpret_cast<const char*>(Editor.line[i].bytes), Editor.line[i].length);
    ++chars;
  }
  if (!Mode.screen) {
    // The transcript shows the line as it was ended, not the keys.
    Emit(text.data(), text.size());
    Output.cursor.Advance(chars);
  }
  EmitLineEnd();
  Flush();
  text += "\r\n";
}

}  // namespace

void ShowLineAgain() {
  if (!Editor.editing) return;
  if (!Mode.screen) {
    EchoShowAgain(Editor.count);
    return;
  }
  Emit("\r\x1b[K", 4);
  Output.cursor.Place(Output.cursor.row, 1);
  for (int i = 0; i < Editor.count; ++i) EchoCharacter(i);
  Flush();
}

bool EditLine(std::string& line) {
  Editor.count = 0;
  Editor.editing = true;
  EchoLineStart();
  bool anyKey = false;
  for (;;) {
    const Key key = ReadKey();
    if (key.kind == KeyKind::kEnd) {
      Editor.editing = false;
      if (!anyKey) {
        Flush();
        return false;
      }
      EndLine(line);  // a last line without a line end
      return true;
    }
    anyKey = true;
    if (key.kind == KeyKind::kIgnored) continue;
    if (key.kind == KeyKind::kCharacter) {
      Type(key.character);
      continue;
    }
    switch (key.code) {
      case kCarriageReturn:
      case kLineFeed:
        Editor.editing = false;
        if (key.code == kCarriageReturn && !Mode.inputTerminal) Input.skipLineFeed = true;
        EndLine(line);
        CheckBreak();
        return true;
      case kBackspace:
      case kDelete:
      case kCtrlS:
        EraseLast();
        break;
      case kEsc:
      case kCtrlA:
        EraseLine();
        break;
      case kCtrlD:
        RecallOne();
        break;
      case kCtrlF:
        while (RecallOne()) {
        }
        break;
      default:
        break;  // other control characters are ignored
    }
  }
}

}  // namespace hj::console::detail
