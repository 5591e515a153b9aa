// The line editor's rules, apart from any terminal: how the bytes typed make keys, and what each
// key does to the line. The console drives it from a terminal or a pipe, the engine from the
// typed text of a page; both read the same bytes into the same lines.
//
// Keys from bytes (KeyReader):
//   a printable byte, or a UTF-8 sequence in UTF-8    a character
//   ESC [ p... f                                      a key sequence, ignored whole (CSI: at most
//                                                     29 parameter and intermediate bytes
//                                                     0x20-0x3F, a final byte 0x40-0x7E)
//   ESC [ [ x, ESC O x                                the same (x a final byte)
//   any other ESC                                     the Esc key; the bytes after it are keys
//   a byte below 32, DEL                              a control key (a TAB from a pipe is a blank)
//   C2 80 - C2 9F in UTF-8                            a C1 control character, ignored
// From a terminal the rest of a key sequence must come within a time (the bytes source's
// business); from a pipe it must be in the input. A pipe's line ends at LF, at CR LF or at a
// lone CR.
//
// What the keys do (LineEditor): one buffer of places for the whole run. Typing writes a character
// into the place at the cursor, once 126 are held no more; Backspace (BS or DEL) and Ctrl-S erase
// the last character, Esc and Ctrl-A the whole line (erasing only moves the cursor back); Ctrl-D
// brings back one character, Ctrl-F the rest, of what the buffer holds from the cursor's place on,
// up to a line end, a place never written, or the 126th place; Enter (CR or LF) ends the line and
// writes its line end into the two places after its last character. Other control keys are
// ignored.
#pragma once

#include <cstddef>
#include <string>

namespace hj::lineedit {

// The editor holds at most this many characters, and its buffer two more for CR LF.
constexpr int kMaxLineChars = 126;
constexpr int kLineBufferSlots = kMaxLineChars + 2;
// The longest key sequence taken apart; a longer one is not a key sequence.
constexpr size_t kMaxKeySequence = 32;

// The control keys the editor acts on.
constexpr unsigned char kCtrlA = 1;      // erase the line
constexpr unsigned char kCtrlD = 4;      // recall one character
constexpr unsigned char kCtrlF = 6;      // recall the rest of the old line
constexpr unsigned char kBackspace = 8;  // erase one character
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCtrlS = 19;    // erase one character
constexpr unsigned char kEsc = 27;      // erase the line
constexpr unsigned char kDelete = 127;  // Backspace as most terminals send it

// One character of the line buffer: its bytes as typed. An empty place is a line end (CR or LF)
// or a place never typed in.
struct TypedCharacter {
  unsigned char length = 0;
  unsigned char bytes[4] = {};
};

enum class KeyKind { kCharacter, kControl, kIgnored, kEnd };

struct Key {
  KeyKind kind = KeyKind::kEnd;
  TypedCharacter character;  // kCharacter
  unsigned char code = 0;    // kControl
};

// Where the keys' bytes come from.
class KeyBytes {
 public:
  // The byte `ahead` places after the next one (0: the next), or -1 when there is none: the input
  // has ended, or, when `timed`, the byte did not come in time for the rest of a key sequence.
  virtual int Peek(size_t ahead, bool timed) = 0;
  virtual void Consume(size_t count) = 0;

 protected:
  ~KeyBytes() = default;
};

// How the bytes are taken apart.
struct KeyRules {
  bool utf8 = true;   // a valid UTF-8 sequence is one character; else each byte is one
  bool piped = true;  // a pipe or a file: a TAB is a blank, and an LF right after a CR is its
                      // line end's
};

class KeyReader {
 public:
  KeyRules rules;
  // The next key; kEnd at the end of the input.
  Key Next(KeyBytes& bytes);

 private:
  Key ReadEscape(KeyBytes& bytes);
  size_t CharacterLength(KeyBytes& bytes, unsigned char first);
  bool skipLineFeed_ = false;  // a CR ended a line from a pipe
};

// The keys the editor reads.
class KeySource {
 public:
  virtual Key NextKey() = 0;

 protected:
  ~KeySource() = default;
};

// What the editor does to the line shown, for its echo. The places count from 0.
class LineEcho {
 public:
  // The character at `index` shown at the cursor, typed or brought back.
  virtual void Put(int index) = 0;
  // The characters at [from, to) blanked, the cursor left at `from`.
  virtual void Erase(int from, int to) = 0;

 protected:
  ~LineEcho() = default;
};

// An echo that shows nothing.
class NoEcho final : public LineEcho {
 public:
  void Put(int) override {}
  void Erase(int, int) override {}
};

// How a line read by the editor ended.
enum class LineEnd {
  kNone,      // the input ended before any key: no line
  kEnter,     // with Enter
  kInputEnd,  // with the end of the input, after at least one key
};

class LineEditor {
 public:
  // Reads keys until the line ends and gives its characters, without a line end, in `text`;
  // the line end is written into the buffer. `text` is left alone when there is no line.
  LineEnd Edit(KeySource& keys, LineEcho& echo, std::string& text);

  // The line being typed: its characters so far, and each of them.
  int Count() const { return count_; }
  const TypedCharacter& At(int index) const { return line_[index]; }

 private:
  void Type(const TypedCharacter& character, LineEcho& echo);
  bool RecallOne(LineEcho& echo);
  void Erase(int from, LineEcho& echo);
  void EndLine(std::string& text);

  TypedCharacter line_[kLineBufferSlots];
  int count_ = 0;
};

}  // namespace hj::lineedit
