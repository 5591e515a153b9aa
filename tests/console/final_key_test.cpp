// The key that ends the final wait on a terminal is the program's: nothing of it reaches the
// shell, an escape sequence included, whether it was typed during the wait or before it began.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kCountPrompt = "Введите число переменных:";
const std::string kReport = "Количество вычислений функции равно";

struct FinalKeyCase {
  const char* name;
  std::vector<std::string> pieces;  // written one after the other, 10 ms apart
  bool typedAhead;                  // with the last line, before the search has run
};

void PrintTo(const FinalKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class FinalKey : public testing::TestWithParam<FinalKeyCase> {};

TEST_P(FinalKey, IsTakenWholeAndNothingIsLeftForTheShell) {
  const FinalKeyCase& c = GetParam();
  PtySession run(HJ_BINARY, {}, {"TERM=xterm"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput(kCountPrompt));
  ASSERT_TRUE(run.TypeLine("1"));
  ASSERT_TRUE(run.TypeLine("4"));
  if (c.typedAhead) {
    run.Send("1\r");
  } else {
    ASSERT_TRUE(run.TypeLine("1"));
    ASSERT_TRUE(run.WaitForOutput(kReport));
  }
  for (const auto& piece : c.pieces) {
    run.Send(piece);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(Hex(run.PendingInput()), "");
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
  const std::string& output = run.Output();
  EXPECT_EQ(output.substr(output.rfind(kReport)), kReport + " 28\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalKey,
    testing::Values(FinalKeyCase{"PlainKey", {"q"}, false},
                    FinalKeyCase{"UpArrow", {"\x1b[A"}, false},
                    FinalKeyCase{"FunctionKeyWithParameters", {"\x1b[15;2~"}, false},
                    FinalKeyCase{"UpArrowInTwoPieces", {"\x1b", "[A"}, false},
                    FinalKeyCase{"LoneEsc", {"\x1b"}, false},
                    FinalKeyCase{"Utf8Character", {"Ж"}, false},
                    FinalKeyCase{"SeveralKeys", {"ab\x1b[B\r"}, false},
                    FinalKeyCase{"UpArrowTypedAhead", {"\x1b[A"}, true},
                    FinalKeyCase{"LineTypedAhead", {"echo leaked\r"}, true}),
    [](const testing::TestParamInfo<FinalKeyCase>& info) { return info.param.name; });

// In an interactive shell an Up arrow that reached the prompt would bring back the last command.
TEST(FinalKeyAtAShell, UpArrowDoesNotRecallTheLastCommand) {
  HJ_SKIP_WITHOUT_TMUX();
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  TmuxSession pane("env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText("$"));
  pane.Keys({"-l", "echo marker"});
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForText("marker"));
  pane.Keys({"-l", ShellQuote(HJ_BINARY)});
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForText(kCountPrompt));
  for (const char* line : {"1", "4", "1"}) {
    pane.Keys({line, "Enter"});
  }
  ASSERT_TRUE(pane.WaitForText(kReport));
  pane.Keys({"Up"});
  // The shell's prompt comes back with an empty line.
  auto lastRow = [&] {
    const auto screen = pane.Screen();
    for (size_t i = screen.size(); i-- > 0;) {
      if (!TrimRight(screen[i]).empty()) return TrimRight(screen[i]);
    }
    return std::string();
  };
  ASSERT_TRUE(WaitUntil([&] { return lastRow().rfind("$", 0) == 0; })) << lastRow();
  std::this_thread::sleep_for(200ms);  // time for a leaked key to reach the shell's line
  EXPECT_EQ(lastRow(), "$");
}

}  // namespace
}  // namespace hj::test
