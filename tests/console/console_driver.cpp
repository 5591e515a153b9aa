// A small program that drives the console on its own, for the console's tests.
//
// Each argument is one step, done in order:
//   title       the program's title screen: ClearScreen, the two title lines placed with
//               SetCursor(20, 2) and SetCursor(23, 3), and an empty line
//   clear       ClearScreen
//   at:C,R      SetCursor(C, R)
//   text:T      WriteText(T)
//   end         WriteLineEnd
//   line:T      WriteText(T), then WriteLineEnd
//   block:T     WriteLines(T): T's lines, each ended by a line feed, written at once, with their
//               count and the characters of the longest as the caller of WriteLines gives them
//   reserve:T   the same through ReserveLines and CommitLines, T converted with OutputLabel and
//               cut into parts of whole lines
//   read:N      ReadLine up to N times ("read" alone: until the end of the input); each line is
//   logged as
//               "LINE <hex bytes>", the end of the input as "EOF"
//   avail       logs "AVAIL 1" or "AVAIL 0" from KeyAvailable
//   wait        WaitForKey, then logs "WAITED"
//   lines:N     N trace-like lines of text
//   exit:N      Close and end with exit code N
//   interrupt   raise SIGINT, as a Ctrl-C at that moment
//   interrupt-at:P  raise SIGINT when the console first reaches its fault point P
//   kill-at:P,N     raise SIGKILL when the console reaches its fault point P the Nth time
// The log goes to the file named by HJ_CONSOLE_LOG (appended, unbuffered); it begins with
// "PID <pid>" and ends with "DONE" when the steps are done. After the steps: Close, exit 0.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_testing.h"
#include "faultpoint/fault_point.h"
#include "tests/support/harness.h"

namespace {

int LogFd = -1;
// The signal raised at a fault point, the point, and at which time it is reached.
struct SignalAtPlace {
  int signal = 0;
  std::string place;
  long at = 0;
};
SignalAtPlace SignalPlace;

void SignalAtThePlace(const char* place) {
  if (SignalPlace.place != place || --SignalPlace.at != 0) return;
  raise(SignalPlace.signal);
}

void Log(const std::string& text) {
  if (LogFd < 0) return;
  const std::string line = text + "\n";
  [[maybe_unused]] const ssize_t n = write(LogFd, line.data(), line.size());
}

bool Starts(std::string_view text, std::string_view prefix, std::string_view& rest) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  rest = text.substr(prefix.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace hj;
  using hj::test::Hex;
  if (const char* path = std::getenv("HJ_CONSOLE_LOG")) {
    LogFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  Log("PID " + std::to_string(getpid()));
  console::Init();
  for (int i = 1; i < argc; ++i) {
    const std::string_view step = argv[i];
    std::string_view rest;
    if (step == "title") {
      console::ClearScreen();
      console::SetCursor(20, 2);
      console::WriteText("Модифицированный метод Хука-Дживса");
      console::WriteLineEnd();
      console::SetCursor(23, 3);
      console::WriteText("( при наличии ограничений )");
      console::WriteLineEnd();
      console::WriteLineEnd();
    } else if (step == "clear") {
      console::ClearScreen();
    } else if (Starts(step, "at:", rest)) {
      int column = 0, row = 0;
      std::sscanf(std::string(rest).c_str(), "%d,%d", &column, &row);
      console::SetCursor(column, row);
    } else if (Starts(step, "text:", rest)) {
      console::WriteText(rest);
    } else if (step == "end") {
      console::WriteLineEnd();
    } else if (Starts(step, "line:", rest)) {
      console::WriteText(rest);
      console::WriteLineEnd();
    } else if (step == "read" || Starts(step, "read:", rest)) {
      const long limit = rest.empty() ? -1 : std::atol(std::string(rest).c_str());
      std::string line;
      for (long n = 0; limit < 0 || n < limit; ++n) {
        if (!console::ReadLine(line)) {
          Log("EOF");
          break;
        }
        Log("LINE " + Hex(line));
      }
    } else if (step == "avail") {
      Log(console::KeyAvailable() ? "AVAIL 1" : "AVAIL 0");
    } else if (step == "wait") {
      console::WaitForKey();
      Log("WAITED");
    } else if (Starts(step, "block:", rest) || Starts(step, "reserve:", rest)) {
      size_t lines = 0, widest = 0, chars = 0;
      for (const char c : rest) {
        if (c == '\n') {
          ++lines;
          widest = chars > widest ? chars : widest;
          chars = 0;
        } else {
          chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
      }
      if (step[0] == 'b') {
        console::WriteLines(rest, lines, widest);
      } else {
        const std::optional<std::string> converted = console::OutputLabel(rest);
        if (!converted) {
          Log("NOT CONVERTED");
          continue;
        }
        // In parts of whole lines, each at most as large as a reserve can be.
        std::string_view text = *converted;
        while (!text.empty()) {
          size_t length = 0, count = 0;
          for (size_t end; (end = text.find('\n', length)) < console::kMaxReservedBytes;) {
            length = end + 1;
            ++count;
          }
          if (length == 0) {
            Log("LINE TOO LONG");
            break;
          }
          char* reserved = console::ReserveLines(length);
          std::memcpy(reserved, text.data(), length);
          console::CommitLines(length, count, widest);
          text.remove_prefix(length);
        }
      }
    } else if (Starts(step, "lines:", rest)) {
      const long count = std::atol(std::string(rest).c_str());
      for (long n = 0; n < count; ++n) {
        console::WriteText("Исследующий поиск  ");
        console::WriteText("x(1)=");
        console::WriteText("3.000");
        console::WriteText("  f=");
        console::WriteText("44.000");
        console::WriteLineEnd();
      }
    } else if (step == "interrupt") {
      raise(SIGINT);
    } else if (Starts(step, "interrupt-at:", rest)) {
      SignalPlace = {SIGINT, std::string(rest), 1};
      fault::SetHook(SignalAtThePlace);
    } else if (Starts(step, "kill-at:", rest)) {
      const size_t comma = rest.rfind(',');
      SignalPlace = {SIGKILL, std::string(rest.substr(0, comma)),
                     std::atol(std::string(rest.substr(comma + 1)).c_str())};
      fault::SetHook(SignalAtThePlace);
    } else if (Starts(step, "exit:", rest)) {
      Log("DONE");
      console::Close();
      std::_Exit(std::atoi(std::string(rest).c_str()));
    } else {
      std::fprintf(stderr, "console_driver: unknown step %s\n", argv[i]);
      console::Close();
      return 2;
    }
  }
  Log("DONE");
  console::Close();
  return 0;
}
