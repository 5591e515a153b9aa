#include "lineedit/line_editor.h"

#include "lineedit/typed_text.h"

namespace hj::lineedit {
namespace {

bool InRange(int byte, int low, int high) {
  return byte >= low && byte <= high;
}

}  // namespace

// An Esc and what follows it: a key sequence (ignored whole) or the Esc key.
Key KeyReader::ReadEscape(KeyBytes& bytes) {
  Key key;
  key.kind = KeyKind::kIgnored;
  const int second = bytes.Peek(1, true);
  if (second == 'O') {
    if (InRange(bytes.Peek(2, true), 0x40, 0x7E)) {
      bytes.Consume(3);
      return key;
    }
  } else if (second == '[') {
    if (bytes.Peek(2, true) == '[' && InRange(bytes.Peek(3, true), 0x40, 0x7E)) {
      bytes.Consume(4);
      return key;
    }
    for (size_t i = 2; i < kMaxKeySequence; ++i) {
      const int byte = bytes.Peek(i, true);
      if (InRange(byte, 0x40, 0x7E)) {
        bytes.Consume(i + 1);
        return key;
      }
      if (!InRange(byte, 0x20, 0x3F)) break;
    }
  }
  bytes.Consume(1);
  key.kind = KeyKind::kControl;
  key.code = kEsc;
  return key;
}

// How many bytes the character at the next byte has: a whole valid sequence, or one byte of a
// sequence that is invalid or cut short (decoding starts again at the byte after it).
size_t KeyReader::CharacterLength(KeyBytes& bytes, unsigned char first) {
  const Utf8Lead lead = LeadOf(first);
  for (size_t i = 1; i < lead.length; ++i) {
    if (!Continues(lead, i, bytes.Peek(i, false))) return 1;
  }
  return lead.length;
}

Key KeyReader::Next(KeyBytes& bytes) {
  Key key;
  int first = bytes.Peek(0, false);
  if (first < 0) return key;  // kEnd
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (first == kLineFeed) {
      bytes.Consume(1);
      first = bytes.Peek(0, false);
      if (first < 0) return key;
    }
  }
  const auto byte = static_cast<unsigned char>(first);
  if (byte == kEsc) return ReadEscape(bytes);
  if (byte < 32 || byte == kDelete) {
    bytes.Consume(1);
    if (byte == kTab && rules.piped) {
      key.kind = KeyKind::kCharacter;
      key.character.length = 1;
      key.character.bytes[0] = ' ';
      return key;
    }
    if (byte == kCarriageReturn && rules.piped) skipLineFeed_ = true;
    key.kind = KeyKind::kControl;
    key.code = byte;
    return key;
  }
  key.kind = KeyKind::kCharacter;
  key.character.length = static_cast<unsigned char>(rules.utf8 ? CharacterLength(bytes, byte) : 1);
  for (size_t i = 0; i < key.character.length; ++i) {
    key.character.bytes[i] = static_cast<unsigned char>(bytes.Peek(i, false));
  }
  bytes.Consume(key.character.length);
  // C1 control characters are ignored like the others.
  if (key.character.length == 2 && byte == 0xC2 && key.character.bytes[1] < 0xA0) {
    key.kind = KeyKind::kIgnored;
  }
  return key;
}

void LineEditor::Type(const TypedCharacter& character, LineEcho& echo) {
  if (count_ >= kMaxLineChars) return;
  line_[count_] = character;
  echo.Put(count_);
  ++count_;
}

// Brings back the character the buffer holds at the cursor's place; false at the old line end.
bool LineEditor::RecallOne(LineEcho& echo) {
  if (count_ >= kMaxLineChars || line_[count_].length == 0) return false;
  echo.Put(count_);
  ++count_;
  return true;
}

// The characters from `from` on erased: the cursor goes back to that place.
void LineEditor::Erase(int from, LineEcho& echo) {
  if (from < 0 || from >= count_) return;
  echo.Erase(from, count_);
  count_ = from;
}

void LineEditor::EndLine(std::string& text) {
  // The line end goes into the buffer as CR LF, where a later recall stops.
  line_[count_] = TypedCharacter{};
  if (count_ + 1 < kLineBufferSlots) line_[count_ + 1] = TypedCharacter{};
  text.clear();
  for (int i = 0; i < count_; ++i) {
    text.append(reinterpret_cast<const char*>(line_[i].bytes), line_[i].length);
  }
}

LineEnd LineEditor::Edit(KeySource& keys, LineEcho& echo, std::string& text) {
  count_ = 0;
  bool anyKey = false;
  for (;;) {
    const Key key = keys.NextKey();
    if (key.kind == KeyKind::kEnd) {
      if (!anyKey) return LineEnd::kNone;
      EndLine(text);  // a last line without a line end
      return LineEnd::kInputEnd;
    }
    anyKey = true;
    if (key.kind == KeyKind::kIgnored) continue;
    if (key.kind == KeyKind::kCharacter) {
      Type(key.character, echo);
      continue;
    }
    switch (key.code) {
      case kCarriageReturn:
      case kLineFeed:
        EndLine(text);
        return LineEnd::kEnter;
      case kBackspace:
      case kDelete:
      case kCtrlS:
        Erase(count_ - 1, echo);
        break;
      case kEsc:
      case kCtrlA:
        Erase(0, echo);
        break;
      case kCtrlD:
        RecallOne(echo);
        break;
      case kCtrlF:
        while (RecallOne(echo)) {
        }
        break;
      default:
        break;  // other control characters are ignored
    }
  }
}

}  // namespace hj::lineedit
