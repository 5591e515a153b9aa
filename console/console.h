// The text console: the program's only channel to the user.
//
// Output goes to standard output: on a terminal it is driven with control sequences (screen mode),
// to a file or a pipe it is plain text that reads like the screen would (transcript mode). Input
// comes from standard input a line at a time through a DOS-style line editor, from a terminal in
// raw mode or byte by byte from a pipe or file.
//
// A Ctrl-C (SIGINT) is the Ctrl-Break of the console: it is recorded and acted on at the next line
// end written, key read or key wait, or at the latest at Close. Acting on it discards the waiting
// keystrokes, writes "^C" and a line end, restores the terminal and ends the process with 255.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hj::console {

// Takes the console: output mode, character set, raw mode on a terminal, signal handling.
void Init();
// Flushes the output, acts on a pending Ctrl-Break and gives the terminal back as it was found.
void Close();

void ClearScreen();
// Column first, both 1-based; a position off the screen leaves the cursor where it is.
void SetCursor(int column, int row);
// Writes UTF-8 text at the cursor, in the output's character set.
void WriteText(std::string_view text);
void WriteLineEnd();
// Whole lines, each ended by '\n': the same as WriteText and WriteLineEnd for each line. The
// caller vouches that `text` holds exactly `lines` line ends, no other control character, and no
// line of more than `widest` characters; lines that end before the last column are then copied
// to a transcript in one go.
void WriteLines(std::string_view text, size_t lines, size_t widest);
// Lines put together in place by a writer of many (the search's trace), in the output's
// character set: ReserveLines reserves `capacity` bytes (at most kMaxReservedBytes) at the end of
// the output and gives where they start, and CommitLines writes the first `length` bytes put
// there as WriteLines writes its text, with the same promises. Nothing else is written in
// between. Labels for such lines come from OutputLabel.
constexpr size_t kMaxReservedBytes = 4096;
char* ReserveLines(size_t capacity);
void CommitLines(size_t length, size_t lines, size_t widest);
// A UTF-8 label in the output's character set, for lines put together in place; nullopt when a
// character of it does not convert to exactly one character.
std::optional<std::string> OutputLabel(std::string_view utf8);

// Waits until a line is ended with Enter and gives its characters followed by "\r\n".
// Returns false at the end of the input.
bool ReadLine(std::string& line);
// Blocks, using no CPU, until a key or further input is waiting, the input has ended, or a
// Ctrl-Break. On a terminal the key is taken, so that it does not reach the shell.
void WaitForKey();

// UTF-8 text in the locale's character set, for texts written beside the console (standard
// error, --help); usable before Init.
std::string ToLocaleText(std::string_view utf8);

// Why the console ends the process itself: a Ctrl-Break acted on, an output that cannot be
// written (its reader gone), or SIGTERM or SIGHUP.
enum class EndCause { kInterrupted, kOutputFailed, kTerminated };
// Called once when the console ends the process itself, after the terminal is given back and
// just before the exit. For kTerminated it runs in the signal handler and may do only
// async-signal-safe work; otherwise it runs with SIGINT, SIGTERM and SIGHUP held back.
using EndHook = void (*)(EndCause cause);
void SetEndHook(EndHook hook);
// Installs the console's signal handlers now, before Init (which installs them otherwise): from
// here on SIGTERM and SIGHUP end the process by the end hook with 255, and a Ctrl-C is acted on
// at the console's first line end.
void CatchSignals();
// True while a Ctrl-C is recorded and not yet acted on.
bool BreakPending();

}  // namespace hj::console
