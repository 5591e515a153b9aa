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
namespace {

constexpr unsigned char kBlank = ' ';

void EchoCharacter(int index) {
  if (S.screenMode) {
    S.cells[index] = PutCell(S.line[index].bytes, S.line[index].length);
  } else {
    EchoPut(index);
  }
}

void EraseLast() {
  if (S.count == 0) return;
  --S.count;
  if (!S.screenMode) {
    EchoErase(S.count, S.count + 1);
    return;
  }
  const Cell cell = S.cells[S.count];
  MoveTo(cell);
  PutCell(&kBlank, 1);
  MoveTo(cell);
}

void EraseLine() {
  if (S.count == 0) return;
  if (S.screenMode) {
    const Cell first = S.cells[0];
    MoveTo(first);
    for (int i = 0; i < S.count; ++i) PutCell(&kBlank, 1);
    MoveTo(first);
  } else {
    EchoErase(0, S.count);
  }
  S.count = 0;
}

// Brings back the character the buffer holds at the cursor's place; false at the old line end.
bool RecallOne() {
  if (S.count >= kMaxLineChars || S.line[S.count].length == 0) return false;
  EchoCharacter(S.count);
  ++S.count;
  return true;
}

void Type(const Unit& unit) {
  if (S.count >= kMaxLineChars) return;
  S.line[S.count] = unit;
  EchoCharacter(S.count);
  ++S.count;
}

void EndLine(std::string& text) {
  // The live echo goes before the transcript's copy of the line is written.
  EchoLineEnd();
  // The line end goes into the buffer as CR LF, where a later recall stops.
  S.line[S.count] = Unit{};
  if (S.count + 1 < kLineBufferSlots) S.line[S.count + 1] = Unit{};
  text.clear();
  size_t chars = 0;
  for (int i = 0; i < S.count; ++i) {
    text.append(reinterpret_cast<const char*>(S.line[i].bytes), S.line[i].length);
    ++chars;
  }
  if (!S.screenMode) {
    // The transcript shows the line as it was ended, not the keys.
    Emit(text.data(), text.size());
    S.cursor.Advance(chars);
  }
  EmitLineEnd();
  Flush();
  text += "\r\n";
}

}  // namespace

void ShowLineAgain() {
  if (!S.editing) return;
  if (!S.screenMode) {
    EchoShowAgain(S.count);
    return;
  }
  Emit("\r\x1b[K", 4);
  S.cursor.Place(S.cursor.row, 1);
  for (int i = 0; i < S.count; ++i) EchoCharacter(i);
  Flush();
}

bool EditLine(std::string& line) {
  S.count = 0;
  S.editing = true;
  EchoLineStart();
  bool anyKey = false;
  for (;;) {
    const Key key = ReadKey();
    if (key.kind == KeyKind::kEnd) {
      S.editing = false;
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
      Type(key.unit);
      continue;
    }
    switch (key.code) {
      case kCarriageReturn:
      case kLineFeed:
        S.editing = false;
        if (key.code == kCarriageReturn && !S.inputTerminal) S.skipLineFeed = true;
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
