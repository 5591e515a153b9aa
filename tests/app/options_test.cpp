// The command line and the files it names, through the whole program: the options and their
// errors, the transcript beside the files, and what each way of ending a run leaves on disk.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

// The answers to the dialogue in order: two variables, the start point 5, 5 and the step 2. This
// run ends by itself after 37 blocks and 74 evaluations, numbers that many tests below check, so a
// change here must be carried through to them.
const std::string kShortRun = "2\n5\n5\n2\n";
// The same dialogue with a start point and a step that make the search long enough for a signal or
// a closed pipe to arrive while it is still running.
const std::string kLongRun = "2\n53\n83\n13.1899\n";

// What a finished run left behind; the exit code stays -1 until a real one is stored.
struct ProgramRun {
  std::string output;
  std::string errors;  // standard error
  int exitCode = -1;
};

// Runs `binary` with `args` in `folder` (through a shell that sets the umask and sends standard
// error to a file), `input` piped in; the shell is started by `runner` (a command and its
// arguments) when one is given.
ProgramRun RunProgramIn(const std::string& binary, const std::vector<std::string>& runner,
                        const TempDir& folder, const std::vector<std::string>& args,
                        const std::string& input, const std::string& umask = "022") {
  // The file lies in the run's own folder, so it has to be gone before a test lists that folder
  // with Names.
  const std::string errors = folder.File("stderr.txt");
  std::vector<std::string> command = runner;
  // The words after the script become $0 and $@, so the binary's path and each argument reach the
  // program unsplit and unquoted, even an empty one or one with spaces. Only the umask is pasted
  // into the script's text, so it must be a plain octal number. With no runner, /bin/sh itself is
  // command[0].
  command.insert(
      command.end(),
      {"/bin/sh", "-c", "cd \"$HJ_DIR\" && umask " + umask + " && exec \"$0\" \"$@\" 2>\"$HJ_ERR\"",
       binary});
  command.insert(command.end(), args.begin(), args.end());
  const PipedRun piped = RunPiped(command[0], {command.begin() + 1, command.end()}, input,
                                  {"HJ_DIR=" + folder.path(), "HJ_ERR=" + errors});
  // The errors are read before the file is removed on the next line; the other order would lose
  // them.
  ProgramRun run{piped.output, ReadFile(errors), piped.exitCode};
  unlink(errors.c_str());
  return run;
}

// The usual way to run the program under test: no runner in front, and umask 022 unless a test is
// about permissions.
ProgramRun RunIn(const TempDir& folder, const std::vector<std::string>& args,
                 const std::string& input, const std::string& umask = "022") {
  return RunProgramIn(HJ_BINARY, {}, folder, args, input, umask);
}

// The names in a folder, the dot files (temporaries) included.
std::set<std::string> Names(const TempDir& folder) {
  std::set<std::string> names;
  // A folder that cannot be opened gives an empty set, the same as an empty folder. The set also
  // sorts the names, since readdir returns them in no fixed order.
  DIR* dir = opendir(folder.path().c_str());
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  if (dir != nullptr) closedir(dir);
  return names;
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so the text is in the
  // file before the next call. A failure to open or write is not reported.
  std::ofstream(path, std::ios::binary) << text;
}

// A table read back: every row whole (ending in LF, all its fields), numbered 1, 2, ...
struct Table {
  // Stays false for a missing or empty file and for one cut off inside a line; the header and the
  // row count are then left empty as well.
  bool whole = false;
  std::string header;
  size_t rows = 0;
};

// Checks form only, not values. A table with a header and no rows counts as whole, which is why
// tests of interrupted runs also ask for more than zero rows.
Table ReadTable(const std::string& path, int variables) {
  const std::string text = ReadFile(path);
  Table table;
  if (text.empty() || text.back() != '\n') return table;
  const std::vector<std::string> lines = SplitLines(text);
  table.header = lines[0];
  table.whole = true;
  for (size_t i = 1; i < lines.size(); ++i) {
    // A row has seven fixed fields and one for each variable, so one comma fewer than that: with 2
    // variables there are 9 fields and 8 commas, which is 6 + 2. A comma inside a field would
    // break the count.
    const auto commas = std::count(lines[i].begin(), lines[i].end(), ',');
    if (commas != 6 + variables || lines[i].rfind(std::to_string(i) + ",", 0) != 0) {
      table.whole = false;
    }
  }
  table.rows = lines.size() - 1;
  return table;
}

// ---- The command line ----

TEST(CommandLine, HelpNamesTheOptionsAndTheExitCodes) {
  TempDir folder;
  const ProgramRun run = RunIn(folder, {"--help"}, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  // The last two words are the exit codes 1 and 2 with blanks around them, so a digit inside other
  // text, such as a version, does not satisfy the check.
  for (const char* word : {"--html", "--svg", "--csv", "--help", "--version", "  1 ", "  2 "}) {
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
  }
  // Usage, not the dialogue, and the terminal untouched: no title, no control sequence.
  EXPECT_EQ(run.output.find("Введите"), std::string::npos);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_TRUE(Names(folder).empty());
}

TEST(CommandLine, VersionFirstLineIsTheNameAndTheVersion) {
  TempDir folder;
  const ProgramRun run = RunIn(folder, {"--version"}, "");
  EXPECT_EQ(run.exitCode, 0);
  // regex_match must cover the whole line, so nothing may stand before the name. The call at(0)
  // throws on empty output, which fails the test and does not read past the end.
  EXPECT_TRUE(
      std::regex_match(SplitLines(run.output).at(0), std::regex("hjsearch [0-9]+\\.[0-9]+.*")))
      << run.output;
  // An abbreviation as getopt_long gives it.
  EXPECT_EQ(RunIn(folder, {"--vers"}, "").output, run.output);
}

TEST(CommandLine, HelpOrVersionFirstWinsOverWhatFollows) {
  TempDir folder;
  // Arguments are taken from left to right: a help option seen first ends the run with 0 before
  // the unknown option is looked at, and an unknown option seen first ends it with 2.
  EXPECT_EQ(RunIn(folder, {"--help", "--bogus"}, "").exitCode, 0);
  EXPECT_EQ(RunIn(folder, {"--bogus", "--help"}, "").exitCode, 2);
}

TEST(CommandLine, HelpThatCannotBeWrittenEndsWithOne) {
  for (const char* option : {"--help", "--version"}) {
    // Every write to /dev/full fails with "no space left on device", so the text of the option
    // cannot be delivered and the exit code has to say so, with one line on standard error.
    const PipedRun run = RunPipedWithErrors(
        "/bin/sh", {"-c", std::string("exec \"$0\" ") + option + " >/dev/full", HJ_BINARY}, "");
    EXPECT_EQ(run.exitCode, 1) << option;
    EXPECT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
  }
}

TEST(CommandLine, FileOfTheTranscriptIsAUsageError) {
  TempDir folder;
  WriteFile(folder.File("run.txt"), "");
  // The exit code of the pipeline's program is shown on standard error after its own errors.
  for (const char* command :
       {"\"$0\" --csv /dev/stdout > run.txt", "\"$0\" --svg=run.txt >> run.txt",
        "{ \"$0\" --html /dev/stdout; echo \"exit $?\" >&2; } | cat"}) {
    SCOPED_TRACE(command);
    const PipedRun run = RunPipedWithErrors(
        "/bin/sh",
        {"-c", std::string("cd \"$HJ_DIR\" && { ") + command + "; echo \"exit $?\" >&2; }",
         HJ_BINARY},
        kShortRun, {"HJ_DIR=" + folder.path()});
    EXPECT_NE(run.errors.find("hjsearch --help\".\nexit 2\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
  // The refusal comes before anything is written: run.txt is still the only name and still empty,
  // with neither a table nor a transcript in it.
  EXPECT_EQ(Names(folder), std::set<std::string>{"run.txt"});
  EXPECT_EQ(ReadFile(folder.File("run.txt")), "");
  // A device may take both.
  EXPECT_EQ(RunPipedWithErrors(
                "/bin/sh", {"-c", "exec \"$0\" --csv /dev/null > /dev/null", HJ_BINARY}, kShortRun)
                .exitCode,
            0);
}

// The same texts in ru_RU.UTF-8 and ru_RU.KOI8-R, the system's error text included (in Russian
// where the system has it, in English in both otherwise).
TEST(CommandLine, TextsAreInTheLocalesCharacterSet) {
  // Holds the two locales built for this test; LOCPATH makes the C library look for them here, so
  // the system needs no Russian locale installed, only localedef to build them.
  TempDir dir;
  for (const char* charset : {"UTF-8", "KOI8-R"}) {
    if (!MakeRussianLocale(dir.File(std::string("ru_RU.") + charset), charset)) {
      GTEST_SKIP() << "no localedef";
    }
  }
  const std::vector<std::string> russian = {"LOCPATH=" + dir.path(), "LC_ALL=ru_RU.UTF-8"};
  const std::vector<std::string> koi8 = {"LOCPATH=" + dir.path(), "LC_ALL=ru_RU.KOI8-R"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"--bogus"}, {"--csv", "no/such/x"}}) {
    SCOPED_TRACE(args[0]);
    const PipedRun utf8 = RunPipedWithErrors(HJ_BINARY, args, "", russian);
    const PipedRun converted = RunPipedWithErrors(HJ_BINARY, args, "", koi8);
    EXPECT_EQ(converted.exitCode, utf8.exitCode);
    // Guards the two comparisons below: if the texts held only ASCII, the conversion would change
    // nothing and they would pass without testing it.
    EXPECT_NE(utf8.output + utf8.errors, ToCharset(utf8.output + utf8.errors, "KOI8-R"));
    // Compared as hex because KOI8-R bytes are not valid UTF-8 and would be unreadable in a
    // failure message.
    EXPECT_EQ(Hex(converted.output), Hex(ToCharset(utf8.output, "KOI8-R")));
    EXPECT_EQ(Hex(converted.errors), Hex(ToCharset(utf8.errors, "KOI8-R")));
  }
}

// One command line that must be refused. GoogleTest finds PrintTo by argument-dependent lookup and
// so shows the case's name in place of the raw bytes of the struct.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string mentions;  // a word the error line must hold
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, OneLineAndAPointerToHelpExitTwoBeforeAnyDialogue) {
  const UsageCase& c = GetParam();
  TempDir folder;
  // The folder offers each way for two names to mean one file: a symbolic link and a hard link to
  // existing.csv, a dangling link to new.html, which does not exist yet, and a folder sub, so that
  // "./sub/../same" is a path the system can resolve.
  WriteFile(folder.File("existing.csv"), "old");
  ASSERT_EQ(symlink("existing.csv", folder.File("link.svg").c_str()), 0);
  ASSERT_EQ(link(folder.File("existing.csv").c_str(), folder.File("hard.html").c_str()), 0);
  ASSERT_EQ(symlink("new.html", folder.File("dangling.csv").c_str()), 0);
  mkdir(folder.File("sub").c_str(), 0755);
  const std::set<std::string> before = Names(folder);
  // A full set of answers is piped in, so a command line accepted by mistake would run to its end
  // and show itself through its output and its files.
  const ProgramRun run = RunIn(folder, c.args, kShortRun);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, "");
  const std::vector<std::string> lines = SplitLines(run.errors);
  ASSERT_EQ(lines.size(), 2u) << run.errors;
  EXPECT_EQ(lines[0].rfind("hjsearch: ", 0), 0u);
  EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("hjsearch --help"), std::string::npos);
  // A refused command line neither creates a file nor touches one, even when the options before
  // the faulty one were good.
  EXPECT_EQ(Names(folder), before);
  EXPECT_EQ(ReadFile(folder.File("existing.csv")), "old");
}

// Where two options name one file, the word expected is the later option, the one that repeats it:
// for "--html same --svg same" that is "--svg". The closing quote in "--bogus" proves that the
// value after "=" is not shown as part of the name. "--h" is ambiguous because it begins both
// --html and --help. /dev/zero stands for devices other than /dev/null, which alone may be named
// more than once.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    testing::Values(
        UsageCase{"UnknownLongOption", {"--bogus"}, "\"--bogus\""},
        UsageCase{"UnknownWithValue", {"--bogus=1"}, "\"--bogus\""},
        UsageCase{"UnknownShortOption", {"-x"}, "\"-x\""},
        UsageCase{"Operand", {"run.html"}, "\"run.html\""},
        UsageCase{"OperandAfterOptions", {"--csv", "a.csv", "extra"}, "\"extra\""},
        UsageCase{"MissingFileName", {"--html"}, "\"--html\""},
        UsageCase{"EmptyFileName", {"--csv="}, "\"--csv\""},
        UsageCase{"ValueForHelp", {"--help=yes"}, "\"--help\""},
        UsageCase{"Ambiguous", {"--h"}, "\"--h\""},
        UsageCase{"SameOptionTwice", {"--csv", "a.csv", "--csv", "b.csv"}, "\"--csv\""},
        UsageCase{"SameNewFile", {"--html", "same", "--svg", "same"}, "\"--svg\""},
        UsageCase{"SameFileOtherSpelling", {"--html", "./sub/../same", "--csv=same"}, "\"--csv\""},
        UsageCase{
            "SameExistingFile", {"--csv", "existing.csv", "--svg", "./existing.csv"}, "\"--svg\""},
        UsageCase{"SymbolicLinkToTheSameFile",
                  {"--csv", "existing.csv", "--svg", "link.svg"},
                  "\"--svg\""},
        UsageCase{"HardLinkToTheSameFile",
                  {"--csv", "existing.csv", "--html", "hard.html"},
                  "\"--html\""},
        UsageCase{"DanglingLinkToTheSameNewFile",
                  {"--html", "new.html", "--csv", "dangling.csv"},
                  "\"--csv\""},
        UsageCase{"OtherDeviceTwice", {"--html", "/dev/zero", "--svg", "/dev/zero"}, "\"--svg\""}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// The tests of several files at once name --html among them, which a build without the page
// refuses before anything else.
#define HJ_SKIP_WITHOUT_PAGE()                                                     \
  do {                                                                             \
    if (!HJ_PAGE_BUILT) GTEST_SKIP() << "a build without the page refuses --html"; \
  } while (false)

// A build without the page's engine refuses --html, in one line that names the package it
// needs, after every other check of the command line; a build with it writes the page.
TEST(CommandLine, HtmlNeedsABuildWithThePage) {
  TempDir folder;
  const ProgramRun run = RunIn(folder, {"--html", "run.html"}, kShortRun);
  // Set by the build, so only one half of this test runs in any one build.
  if (HJ_PAGE_BUILT) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Names(folder).count("run.html"));
    return;
  }
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, "");
  const std::vector<std::string> lines = SplitLines(run.errors);
  ASSERT_EQ(lines.size(), 2u) << run.errors;
  EXPECT_NE(lines[0].find("\"--html\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("emscripten"), std::string::npos) << lines[0];
  EXPECT_TRUE(Names(folder).empty());
  // The unknown option is the one reported although --html stands first, which shows that the
  // check for the page comes after the others.
  const ProgramRun other = RunIn(folder, {"--html", "run.html", "--bogus"}, kShortRun);
  EXPECT_NE(other.errors.find("\"--bogus\""), std::string::npos) << other.errors;
}

// ---- The files beside the run ----

struct FileSet {
  // A set of options and the exact names that must be in the folder afterwards, so a missing file
  // and an extra one both fail.
  const char* name;
  std::vector<std::string> args;
  std::set<std::string> files;
  friend void PrintTo(const FileSet& c, std::ostream* os) { *os << c.name; }
};

class FileOptions : public testing::TestWithParam<FileSet> {};

TEST_P(FileOptions, TranscriptIsUnchangedAndTheFilesAreComplete) {
  const FileSet& c = GetParam();
  if (!HJ_PAGE_BUILT && c.files.count("run.html")) {
    GTEST_SKIP() << "a build without the page refuses --html";
  }
  TempDir folder;
  // The run without options gives the transcript to compare with. It shares the folder safely
  // because it writes no file of its own; one left by it would break the check of the names below.
  const ProgramRun plain = RunIn(folder, {}, kShortRun);
  ASSERT_EQ(plain.exitCode, 0);
  const ProgramRun run = RunIn(folder, c.args, kShortRun);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, plain.output);
  EXPECT_EQ(Names(folder), c.files);  // and no temporary left
  if (c.files.count("run.csv") != 0) {
    const Table table = ReadTable(folder.File("run.csv"), 2);
    EXPECT_TRUE(table.whole);
    // Nine columns for two variables: the coordinates come last, so a different number of
    // variables changes only the end of the header.
    EXPECT_EQ(table.header, "block,kind,coordinate,outcome,step,evaluations,value,x1,x2");
    EXPECT_EQ(table.rows, 37u);  // 1 start, 24 probes, 2 pattern moves, 1 return, 9 reductions
  }
  for (const char* name : {"run.html", "run.svg"}) {
    if (c.files.count(name) != 0) {
      EXPECT_FALSE(ReadFile(folder.File(name)).empty()) << name;
    }
  }
}

// "--ht" and "--cs" are long enough to be unique, unlike "--h". In the last case --csv takes the
// first "--" as its value, so the file is really named "--", and the second "--" ends the options.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOptions,
    testing::Values(
        FileSet{"Html", {"--html", "run.html"}, {"run.html"}},
        FileSet{"Svg", {"--svg", "run.svg"}, {"run.svg"}},
        FileSet{"Csv", {"--csv", "run.csv"}, {"run.csv"}},
        FileSet{"HtmlAndSvg", {"--html", "run.html", "--svg", "run.svg"}, {"run.html", "run.svg"}},
        FileSet{"HtmlAndCsv", {"--html=run.html", "--csv=run.csv"}, {"run.html", "run.csv"}},
        FileSet{"SvgAndCsv", {"--svg", "run.svg", "--csv", "run.csv"}, {"run.svg", "run.csv"}},
        FileSet{"All",
                {"--csv", "run.csv", "--svg", "run.svg", "--html", "run.html"},
                {"run.html", "run.svg", "run.csv"}},
        FileSet{"Abbreviated", {"--ht", "run.html", "--cs=run.csv"}, {"run.html", "run.csv"}},
        FileSet{"AfterDoubleDash", {"--csv", "--", "--"}, {"--"}}),
    [](const testing::TestParamInfo<FileSet>& info) { return info.param.name; });

TEST(Files, ExistingFileIsReplacedAndKeepsItsPermissions) {
  TempDir folder;
  WriteFile(folder.File("run.csv"), "old");
  // 0640 differs from the 0644 that a new file gets under umask 022, so the check at the end fails
  // if the mode comes from the umask and not from the file replaced.
  chmod(folder.File("run.csv").c_str(), 0640);
  ASSERT_EQ(RunIn(folder, {"--csv", "run.csv"}, kShortRun).exitCode, 0);
  EXPECT_EQ(ReadTable(folder.File("run.csv"), 2).rows, 37u);
  struct stat st {};
  ASSERT_EQ(stat(folder.File("run.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, NewFileGetsTheUmasksPermissions) {
  TempDir folder;
  // A new file starts from 0666 and loses the bits of the umask: 0666 without 027 is 0640. Under
  // the default umask it would be 0644.
  ASSERT_EQ(RunIn(folder, {"--svg", "run.svg"}, kShortRun, "027").exitCode, 0);
  struct stat st {};
  ASSERT_EQ(stat(folder.File("run.svg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A table of links: what the command line names, the links made first, and the file the run
// writes (empty: the run ends 1 before the dialogue and makes nothing).
struct LinkCase {
  // The links are made in the order listed and may point at each other, since symlink does not
  // need its target to exist.
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name, text of the link
  std::string option;
  std::string written;
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class SymbolicLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(SymbolicLinks, AreFollowedToTheFileTheyNameAndStay) {
  const LinkCase& c = GetParam();
  TempDir folder;
  mkdir(folder.File("data").c_str(), 0755);
  WriteFile(folder.File("data/old.csv"), "old");
  for (const auto& [name, text] : c.links) {
    // The temporary folder's path is not known when the table of cases is built, so a text
    // beginning with "ABS/" stands for a path in it: "ABS/data/new.csv" becomes the folder's full
    // path followed by data/new.csv. Other texts go into the link as they are.
    const std::string absolute = "ABS/";
    const std::string linkText =
        text.rfind(absolute, 0) == 0 ? folder.File(text.substr(absolute.size())) : text;
    ASSERT_EQ(symlink(linkText.c_str(), folder.File(name).c_str()), 0) << name;
  }
  const std::set<std::string> before = Names(folder);
  const ProgramRun run = RunIn(folder, {"--csv", c.option}, kShortRun);
  // lstat looks at the link itself, where stat would follow it. A rename over the name given on
  // the command line would put a regular file in the link's place, and this is where it would
  // show.
  for (const auto& link : c.links) {
    struct stat st {};
    ASSERT_EQ(lstat(folder.File(link.first).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " is no longer a link";
  }
  // A target that cannot be resolved is told in one line that quotes the name from the command
  // line, not the text of a link on the way to it.
  if (c.written.empty()) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
    EXPECT_NE(run.errors.find("\"" + c.option + "\""), std::string::npos) << run.errors;
    EXPECT_EQ(Names(folder), before);
    return;
  }
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadTable(folder.File(c.written), 2).rows, 37u);
  // Names does not look into subfolders, so a new file in data adds nothing here, while
  // "missing.csv" or "made.csv" adds one name. Two new names would mean that a temporary file was
  // left.
  std::set<std::string> made = Names(folder);
  for (const std::string& name : before) made.erase(name);
  EXPECT_LE(made.size(), 1u);  // the written file when it is new, and nothing else
}

// The text of a relative link counts from the folder the link is in: data/link.csv pointing to
// "../made.csv" means made.csv beside data, and data/b.csv pointing to "old.csv" means
// data/old.csv. The last four cases have no file at their end: two loops, a folder that does not
// exist, and a path that goes through a regular file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolicLinks,
    testing::Values(
        LinkCase{"ToAnExistingFile", {{"run.csv", "data/old.csv"}}, "run.csv", "data/old.csv"},
        LinkCase{"Dangling", {{"run.csv", "missing.csv"}}, "run.csv", "missing.csv"},
        LinkCase{"DanglingAcrossFolders", {{"run.csv", "data/new.csv"}}, "run.csv", "data/new.csv"},
        LinkCase{"DanglingAbsolute", {{"run.csv", "ABS/data/new.csv"}}, "run.csv", "data/new.csv"},
        LinkCase{"RelativeToTheLinksFolder",
                 {{"data/link.csv", "../made.csv"}},
                 "data/link.csv",
                 "made.csv"},
        LinkCase{"ChainToANewFile",
                 {{"a.csv", "b.csv"}, {"b.csv", "data/c.csv"}},
                 "a.csv",
                 "data/c.csv"},
        LinkCase{"ChainToAnExistingFile",
                 {{"a.csv", "data/b.csv"}, {"data/b.csv", "old.csv"}},
                 "a.csv",
                 "data/old.csv"},
        LinkCase{"Loop", {{"a.csv", "b.csv"}, {"b.csv", "a.csv"}}, "a.csv", ""},
        LinkCase{"ToItself", {{"a.csv", "a.csv"}}, "a.csv", ""},
        LinkCase{"DanglingIntoAMissingFolder", {{"a.csv", "no/such/run.csv"}}, "a.csv", ""},
        LinkCase{"ThroughAFile", {{"a.csv", "data/old.csv/run.csv"}}, "a.csv", ""}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST(Files, DevNullMayTakeEveryOption) {
  TempDir folder;
  const ProgramRun plain = RunIn(folder, {}, kShortRun);
  const ProgramRun run =
      RunIn(folder, {"--html", "/dev/null", "--svg", "/dev/null", "--csv", "/dev/null"}, kShortRun);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, plain.output);
  // Replacing by rename would turn /dev/null into a regular file when the tests run as root, so it
  // must still be a character device after the run.
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(Files, ReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir folder;
  WriteFile(folder.File("run.csv"), "old");
  // The owner and group differ from those of the root user running the test, so a new file put in
  // the old one's place keeps them only if the program sets them itself.
  ASSERT_EQ(chown(folder.File("run.csv").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(folder.File("run.csv").c_str(), 0640), 0);
  ASSERT_EQ(RunIn(folder, {"--csv", "run.csv"}, kShortRun).exitCode, 0);
  struct stat st {};
  ASSERT_EQ(stat(folder.File("run.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadTable(folder.File("run.csv"), 2).rows, 37u);
}

TEST(Files, TheDataReachesTheDiskBeforeTheFileIsNamed) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDir folder;
  const std::string trace = folder.File("trace.txt");
  // strace runs without -f, so its lines begin with the call's name and not with a process number,
  // which the searches for text at position 0 below rely on.
  const PipedRun run = RunPipedWithErrors(
      "/bin/sh",
      {"-c",
       "cd \"$HJ_DIR\" && exec strace -e trace=fsync,linkat,rename,renameat,renameat2 -o "
       "trace.txt \"$0\" --csv run.csv --html run.html",
       HJ_BINARY},
      kShortRun, {"HJ_DIR=" + folder.path()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // For each file: its fsync, then the link to its temporary name (unless the file system made
  // it named), then the rename over the target.
  const std::vector<std::string> calls = SplitLines(ReadFile(trace));
  // The closing parenthesis makes the name the last argument of the call, so a rename away from
  // the target does not match, only one onto it.
  for (const std::string target : {"\"run.csv\")", "\"run.html\")"}) {
    SCOPED_TRACE(target);
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.rfind("rename", 0) == 0 && call.find(target) != std::string::npos &&
             call.find("= 0") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << ReadFile(trace);
    auto before = renamed;
    ASSERT_NE(before, calls.begin());
    // A file opened without a name is given one by linking its /proc/self/fd entry. When that call
    // stands just before the rename it is stepped over, so that the line compared next is the
    // fsync. The asserts keep the iterator from moving before the first line of the trace.
    if ((--before)->rfind("linkat(AT_FDCWD, \"/proc/self/fd/", 0) == 0) {
      ASSERT_NE(before, calls.begin());
      --before;
    }
    EXPECT_EQ(before->rfind("fsync(", 0), 0u) << *before;
    EXPECT_NE(before->find("= 0"), std::string::npos) << *before;
  }
}

// ---- A FIFO as a target ----

const std::string kMediumRun = "2\n53\n83\n1.18999\n";  // 72,020 blocks: a 3 MB table

// Runs a shell script in the folder, with the binary as $0 and the input piped in.
PipedRun RunScript(const TempDir& folder, const std::string& script, const std::string& input) {
  // 99 is none of the codes expected from the program, so a failed cd cannot pass for a result of
  // the run.
  return RunPipedWithErrors("/bin/sh", {"-c", "cd \"$HJ_DIR\" || exit 99\n" + script, HJ_BINARY},
                            input, {"HJ_DIR=" + folder.path()}, 60s);
}

TEST(Fifo, AReaderThatComesLateGetsTheTable) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.File("p").c_str(), 0600), 0);
  // The reader opens the FIFO half a second after the program starts, so the program has to wait
  // for it. The shell keeps the program's code, then waits for cat, so got.csv is complete before
  // it is read.
  const PipedRun run = RunScript(folder,
                                 "{ sleep 0.5; cat p > got.csv; } & \"$0\" --csv p > /dev/null; "
                                 "code=$?; wait; exit $code",
                                 kShortRun);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadTable(folder.File("got.csv"), 2).rows, 37u);
}

TEST(Fifo, NoReaderIsAnErrorBeforeTheDialogue) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.File("p").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // The page is named before the FIFO, so it has already been accepted when the FIFO fails; the
  // check of the names at the end shows that nothing is left of it.
  const PipedRun run = RunScript(folder, "exec \"$0\" --html run.html --csv p", kShortRun);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  ASSERT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
  EXPECT_NE(run.errors.find("\"p\""), std::string::npos);
  EXPECT_GE(waited, 2s);  // the reader was waited for
  EXPECT_EQ(Names(folder), std::set<std::string>{"p"});
}

TEST(Fifo, SigtermInTheSearchGivesTheReaderWholeRows) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.File("p").c_str(), 0600), 0);
  // A shell without job control gives a background command /dev/null as its input, so the piped
  // answers are kept on descriptor 3 and handed to the program from there. The loop waits at most
  // 3000 times 10 ms, about 30 seconds, for the first rows. The reader is waited for last, so that
  // it has taken everything before the table is read.
  const PipedRun run = RunScript(folder,
                                 "exec 3<&0\ncat p > got.csv & reader=$!\n"
                                 "\"$0\" --csv p <&3 > /dev/null & run=$!\n"
                                 // Once the reader has rows, the search runs.
                                 "i=0; while [ ! -s got.csv ] && [ $i -lt 3000 ]; do\n"
                                 "  sleep 0.01; i=$((i + 1)); done\n"
                                 "kill -TERM $run; wait $run; code=$?\n"
                                 "wait $reader; exit $code",
                                 kLongRun);
  EXPECT_EQ(run.exitCode, 255) << run.errors;
  // The signal may come in the middle of a row, but what the reader has got must still end with a
  // complete one.
  const Table table = ReadTable(folder.File("got.csv"), 2);
  EXPECT_TRUE(table.whole);
  EXPECT_GT(table.rows, 0u);
}

TEST(Fifo, CtrlCWhileTheReaderIsAwaitedEndsTheRunAtOnce) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.File("p").c_str(), 0600), 0);
  // The shell replaces itself with the program through exec, so the process number that gets the
  // signal is the program's own.
  PipeSession run("/bin/sh", {"-c", "cd \"$HJ_DIR\" && exec \"$0\" --csv p", HJ_BINARY},
                  {"HJ_DIR=" + folder.path()});
  run.Send(kShortRun);
  const auto start = std::chrono::steady_clock::now();
  usleep(300 * 1000);  // well within the wait for a reader
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.Wait(), 255);
  // The clock starts before the 300 ms pause, so the limit covers both. It lies below the 2
  // seconds that the test without a reader measures, so a run that sat out its wait before ending
  // would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1800ms);
  EXPECT_EQ(run.Output(), "^C\n");
  EXPECT_EQ(Names(folder), std::set<std::string>{"p"});
}

TEST(Fifo, AReaderThatLeavesIsAWriteErrorToldAtTheEnd) {
  TempDir folder;
  ASSERT_EQ(mkfifo(folder.File("p").c_str(), 0600), 0);
  // The table is far larger than a pipe holds, so the program is still writing when head leaves
  // after 100 bytes, and its writes then fail with EPIPE. The short run's table could fit in the
  // pipe and the error might not occur.
  const PipedRun run = RunScript(
      folder, "head -c 100 p > /dev/null & \"$0\" --csv p --svg run.svg; code=$?; wait; exit $code",
      kMediumRun);
  EXPECT_EQ(run.exitCode, 1);
  // The run went on to its report, and the other file is complete.
  EXPECT_NE(run.output.find("Количество вычислений функции равно"), std::string::npos);
  EXPECT_NE(ReadFile(folder.File("run.svg")).find("</svg>"), std::string::npos);
  ASSERT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
  EXPECT_NE(run.errors.find("\"p\""), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(std::strerror(EPIPE)), std::string::npos) << run.errors;
}

// A command line that is well formed but names a file that cannot be made; such a run ends with 1,
// where a usage error ends with 2.
struct CreateCase {
  const char* name;
  std::vector<std::string> args;
  friend void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }
};

class FilesThatCannotBeCreated : public testing::TestWithParam<CreateCase> {};

TEST_P(FilesThatCannotBeCreated, OneLineOnStandardErrorAndExitOneBeforeTheDialogue) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  mkdir(folder.File("folder").c_str(), 0755);
  const ProgramRun run = RunIn(folder, GetParam().args, kShortRun);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
  EXPECT_EQ(run.errors.rfind("hjsearch: ", 0), 0u);
  // In the case of two files, run.csv could be created and only the page could not, so this also
  // proves that the first file is not left behind when the second fails.
  EXPECT_EQ(Names(folder), std::set<std::string>{"folder"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilesThatCannotBeCreated,
    testing::Values(CreateCase{"MissingFolder", {"--csv", "no/such/folder/run.csv"}},
                    CreateCase{"AFolder", {"--html", "folder"}},
                    CreateCase{"FolderThatTakesNoFiles", {"--svg", "/proc/hjsearch-run.svg"}},
                    CreateCase{"SecondOfTwo", {"--csv", "run.csv", "--html", "no/run.html"}}),
    [](const testing::TestParamInfo<CreateCase>& info) { return info.param.name; });

// Permissions do not bind root: run as root, the program runs as nobody (user and group 65534)
// through setpriv, from a copy in the folder, which nobody then owns with what it holds.
TEST(Files, ReadOnlyFolderOrFileCannotBeCreated) {
  TempDir folder;
  // The folder forbids new files inside it, while ro.csv further down is a read-only file in a
  // folder that does allow them. The two cases need separate checks, since replacing a file by
  // rename asks only for permission on the folder.
  mkdir(folder.File("ro").c_str(), 0555);
  WriteFile(folder.File("ro.csv"), "old");
  chmod(folder.File("ro.csv").c_str(), 0444);
  std::string binary = HJ_BINARY;
  std::vector<std::string> runner;
  if (geteuid() == 0) {
    const char* setpriv = "/usr/bin/setpriv";
    if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "run as root, and no setpriv to run as nobody";
    constexpr uid_t kNobody = 65534;
    // The copy is there because the build folder may lie where another user cannot go.
    binary = folder.File("hjsearch");
    WriteFile(binary, ReadFile(HJ_BINARY));
    chmod(binary.c_str(), 0755);
    chmod(folder.path().c_str(), 0755);
    // The folder itself must change owner too: the shell already runs as the other user when it
    // creates stderr.txt in it.
    for (const std::string& name : {folder.path(), folder.File("ro"), folder.File("ro.csv")}) {
      ASSERT_EQ(chown(name.c_str(), kNobody, kNobody), 0) << name;
    }
    runner = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The folder and the copy are reached where nobody may go.
    ASSERT_EQ(RunProgramIn(binary, runner, folder, {"--version"}, "").exitCode, 0);
  }
  EXPECT_EQ(RunProgramIn(binary, runner, folder, {"--csv", "ro/run.csv"}, kShortRun).exitCode, 1);
  // The folder is writable here, so a plain rename would succeed; the run must respect the mode of
  // the file itself and leave its text alone.
  EXPECT_EQ(RunProgramIn(binary, runner, folder, {"--csv", "ro.csv"}, kShortRun).exitCode, 1);
  EXPECT_EQ(ReadFile(folder.File("ro.csv")), "old");
}

// ---- Runs that end before the search: no file, existing ones untouched ----

struct EarlyEnd {
  // Answers that stop the dialogue before the search starts, with the exit code they lead to.
  const char* name;
  std::string input;
  int exitCode;
  friend void PrintTo(const EarlyEnd& c, std::ostream* os) { *os << c.name; }
};

class EndsBeforeTheSearch : public testing::TestWithParam<EarlyEnd> {};

TEST_P(EndsBeforeTheSearch, LeaveNoFileAndExistingFilesAsTheyWere) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  // One option names a file that exists and two name new ones, so the test covers both halves of
  // the rule: old contents stay, and new names do not appear, not even empty.
  WriteFile(folder.File("old.csv"), "old table");
  const ProgramRun run = RunIn(
      folder, {"--csv", "old.csv", "--html", "new.html", "--svg", "new.svg"}, GetParam().input);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_EQ(Names(folder), std::set<std::string>{"old.csv"});
  EXPECT_EQ(ReadFile(folder.File("old.csv")), "old table");
}

// A number that is missing or unreadable ends the run with 106. A count of 11 is readable but
// above the limit of 10, and ends it with 201.
INSTANTIATE_TEST_SUITE_P(Cases, EndsBeforeTheSearch,
                         testing::Values(EarlyEnd{"NoInput", "", 106},
                                         EarlyEnd{"BadNumber", "2\n5\nfive\n", 106},
                                         EarlyEnd{"InputEndsBeforeTheStep", "2\n5\n5\n", 106},
                                         EarlyEnd{"CountOutOfRange", "11\n", 201}),
                         [](const testing::TestParamInfo<EarlyEnd>& info) {
                           return info.param.name;
                         });

TEST(EndsBeforeTheSearch, CtrlCInTheDialogueLeavesNoFile) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  WriteFile(folder.File("old.csv"), "old table");
  PipeSession run("/bin/sh",
                  {"-c", "cd \"$HJ_DIR\" && exec \"$0\" --csv old.csv --html new.html", HJ_BINARY},
                  {"HJ_DIR=" + folder.path()});
  // Only the count and the first of two coordinates are sent and the input stays open, so the
  // program is waiting inside the dialogue when the signal comes.
  run.Send("2\n5\n");
  ASSERT_TRUE(run.WaitForOutput("5\n"));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.Wait(), 255);
  EXPECT_EQ(Names(folder), std::set<std::string>{"old.csv"});
  EXPECT_EQ(ReadFile(folder.File("old.csv")), "old table");
}

// ---- Runs ended in the search ----

TEST(EndsInTheSearch, RunErrorLeavesCompleteFilesForTheBlocksSoFar) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  // The start block is written, then the first probe's value overflows.
  const ProgramRun run =
      RunIn(folder, {"--csv", "run.csv", "--html", "run.html", "--svg", "run.svg"},
            "2\n-5E18\n5E18\n4E18\n");
  EXPECT_EQ(run.exitCode, 205);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"run.csv", "run.html", "run.svg"}));
  const Table table = ReadTable(folder.File("run.csv"), 2);
  EXPECT_TRUE(table.whole);
  EXPECT_EQ(table.rows, 1u);
  // The page and the picture say how the run ended.
  EXPECT_NE(ReadFile(folder.File("run.html")).find("205"), std::string::npos);
  EXPECT_NE(ReadFile(folder.File("run.svg")).find("205"), std::string::npos);
}

TEST(EndsAfterTheSearch, CtrlCInTheKeyWaitKeepsTheCompleteFiles) {
  TempDir folder;
  PipeSession run("/bin/sh",
                  {"-c", "cd \"$HJ_DIR\" && exec \"$0\" --csv run.csv --svg run.svg", HJ_BINARY},
                  {"HJ_DIR=" + folder.path()});
  run.Send(kShortRun);  // the input stays open: the run waits for a key
  // The last line of the report, so the search is over and the signal falls into the wait for a
  // key. The exit code is that of an interrupted run, yet the table has all 37 rows.
  ASSERT_TRUE(run.WaitForOutput("Количество вычислений функции равно 74\n"));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.Wait(), 255);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"run.csv", "run.svg"}));
  EXPECT_EQ(ReadTable(folder.File("run.csv"), 2).rows, 37u);
}

// A long run whose output is not read: it stops in a write mid-search, where the test ends it.
class LongRun {
 public:
  // The options are pasted into the script and split by the shell, so they must hold no name that
  // needs quoting. The exec makes the session's process number that of the program.
  LongRun(const TempDir& folder, const std::string& options)
      : session_("/bin/sh", {"-c", "cd \"$HJ_DIR\" && exec \"$0\" " + options, HJ_BINARY},
                 {"HJ_DIR=" + folder.path()}) {
    session_.Send(kLongRun);
    // With the input closed, a run that does reach its end cannot stay waiting for a key.
    session_.CloseInput();
  }
  // The test drives the run through this: it waits for output, closes it, signals the process or
  // collects the exit code.
  PipeSession& session() { return session_; }

 private:
  PipeSession session_;
};

TEST(EndsInTheSearch, TerminatingSignalsKeepWholeRowsAndDropThePageAndThePicture) {
  HJ_SKIP_WITHOUT_PAGE();
  // These two signals end the run more abruptly than Ctrl-C, tested further down: the table keeps
  // its rows so far, but the page and the picture are not written, so an old page stays and a new
  // picture does not appear.
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir folder;
    WriteFile(folder.File("run.html"), "old page");
    LongRun run(folder, "--csv run.csv --html run.html --svg run.svg");
    ASSERT_TRUE(run.session().WaitForOutput("Пробный шаг"));
    usleep(200 * 1000);  // well into the search, its output blocked in a full pipe
    kill(run.session().pid(), signal);
    EXPECT_EQ(run.session().Wait(), 255);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"run.csv", "run.html"}));
    EXPECT_EQ(ReadFile(folder.File("run.html")), "old page");
    const Table table = ReadTable(folder.File("run.csv"), 2);
    EXPECT_TRUE(table.whole);
    // The transcript has to fill a pipe before the program blocks, so well over a handful of
    // blocks are done by then; a small count would mean that rows were lost at the end.
    EXPECT_GT(table.rows, 100u);
  }
}

// The first bytes of a file (all of it when it is shorter).
std::string FileStart(const std::string& path, size_t bytes) {
  // A missing file reads as empty text, since the read then fails with a count of 0. A file
  // shorter than asked sets the stream's fail bit as well, but gcount still gives the bytes that
  // were read.
  std::ifstream in(path, std::ios::binary);
  std::string text(bytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(bytes));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Waits until the file's first bytes hold `text`.
bool WaitForFileText(const std::string& path, const std::string& text,
                     std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Only the first 65,536 bytes are read on each turn, so the cost stays the same while the file
  // grows; a text further in would not be found. The file need not exist yet. The time limit is
  // checked after a look that failed, so at least one look is taken.
  while (FileStart(path, 1 << 16).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(1000);
  }
  return true;
}

TEST(EndsInTheSearch, TerminatedWhileTheTableRunsFreeItHoldsWholeRows) {
  // The transcript goes to a regular file, so the search and the table's rows run at full speed
  // when the signal comes; it comes only once the transcript shows the search has begun.
  for (const int delayMs : {0, 50, 150}) {
    SCOPED_TRACE(delayMs);
    // The transcript has a folder of its own, so that the check of the names sees only what the
    // program itself made.
    TempDir folder, transcriptFolder;
    const std::string transcript = transcriptFolder.File("out.txt");
    PipeSession run("/bin/sh",
                    {"-c", "cd \"$HJ_DIR\" && exec \"$0\" --csv run.csv > \"$HJ_OUT\"", HJ_BINARY},
                    {"HJ_DIR=" + folder.path(), "HJ_OUT=" + transcript});
    run.Send(kLongRun);
    run.CloseInput();
    ASSERT_TRUE(WaitForFileText(transcript, "Пробный шаг"));
    usleep(delayMs * 1000);
    kill(run.pid(), SIGTERM);
    const int exitCode = run.Wait(30s);
    // The run is not held back by a reader and may finish before the signal comes, so 0 is
    // accepted too; the table must be whole either way.
    EXPECT_TRUE(exitCode == 255 || exitCode == 0) << exitCode;
    EXPECT_EQ(Names(folder), std::set<std::string>{"run.csv"});
    const Table table = ReadTable(folder.File("run.csv"), 2);
    EXPECT_TRUE(table.whole);
    EXPECT_GT(table.rows, 0u);
  }
}

// The blocks a transcript shows: the lines that begin with a block's title.
size_t TranscriptBlocks(const std::string& transcript) {
  size_t blocks = 0;
  for (const std::string& line : SplitLines(transcript)) {
    // One title for each kind of row in the table. No title begins another, so a line is counted
    // at most once.
    for (const char* title : {"Начальное значение функции", "Пробный шаг  ", "Поиск по образцу  ",
                              "Замена базисной точки  ", "Уменьшить длину шага"}) {
      if (line.rfind(title, 0) == 0) ++blocks;
    }
  }
  return blocks;
}

// The blocks a page says its run ended after: its engine runs the search again up to them.
size_t PageBlocks(const std::string& page) {
  std::smatch match;
  // The pattern cannot pass a closing brace, so the number is taken from the ending's own object
  // and not from a later one: "ending":{"kind":"interrupted","blocks":412} gives 412. A page
  // without it gives 0, which cannot equal the row count that the caller has already found to be
  // above zero.
  if (!std::regex_search(page, match, std::regex("\"ending\":\\{[^}]*\"blocks\":([0-9]+)")))
    return 0;
  return std::stoul(match[1]);
}

TEST(EndsInTheSearch, CtrlCAndAClosedOutputLeaveCompleteFilesOfTheBlocksShown) {
  HJ_SKIP_WITHOUT_PAGE();
  for (const bool closeOutput : {false, true}) {
    SCOPED_TRACE(closeOutput ? "closed output" : "Ctrl-C");
    TempDir folder;
    LongRun run(folder, "--csv run.csv --html run.html --svg run.svg");
    ASSERT_TRUE(run.session().WaitForOutput("Пробный шаг"));
    // Both ways of ending must give the same exit code and all three files; they differ in how
    // exactly the transcript can be compared with the table.
    if (closeOutput) {
      run.session().CloseOutput();
    } else {
      kill(run.session().pid(), SIGINT);
    }
    EXPECT_EQ(run.session().Wait(30s), 255);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"run.csv", "run.html", "run.svg"}));
    const Table table = ReadTable(folder.File("run.csv"), 2);
    EXPECT_TRUE(table.whole);
    EXPECT_GT(table.rows, 0u);
    const std::string page = ReadFile(folder.File("run.html"));
    // The page holds a count of blocks where the table holds rows, so the two must agree, or the
    // page would show a different run from the one recorded.
    EXPECT_EQ(PageBlocks(page), table.rows);
    const std::string& transcript = run.session().Output();
    if (closeOutput) {
      // What the reader took before it went: the files hold those blocks and the ones the
      // console had in hand when its write failed.
      EXPECT_LE(TranscriptBlocks(transcript), table.rows);
    } else {
      // Every block up to the "^C", the last one whole.
      const size_t interrupt = transcript.find("^C\n");
      ASSERT_NE(interrupt, std::string::npos);
      EXPECT_EQ(TranscriptBlocks(transcript.substr(0, interrupt)), table.rows);
    }
    // The picture says how the run ended; the page's data names the ending, which its engine
    // words.
    const char* ending = closeOutput ? "вывод закрыт" : "Ctrl-C";
    const char* named = closeOutput ? "\"kind\":\"outputClosed\"" : "\"kind\":\"interrupted\"";
    EXPECT_NE(page.find(named), std::string::npos);
    EXPECT_NE(ReadFile(folder.File("run.svg")).find(ending), std::string::npos);
  }
}

// ---- On a terminal ----

// The screen's bytes of a run on a terminal, typing each input after its prompt.
std::string ScreenOfARun(const std::vector<std::string>& args, int& exitCode) {
  // Each answer is sent only after its prompt has appeared, and ends in a carriage return, as the
  // Enter key sends it. This keeps the order of prompts and echoes the same from run to run, which
  // a comparison byte by byte needs. The last answer is the key the finished run waits for.
  PtySession run(HJ_BINARY, args, {"TERM=xterm"});
  if (!run.started()) return {};
  for (const auto& [prompt, typed] : std::vector<std::pair<std::string, std::string>>{
           {"Введите число переменных:", "2\r"},
           {"Введите начальную точку x1,x2,...,xN", "5\r5\r"},
           {"Введите длину шага", "2\r"},
           {"Количество вычислений функции равно 74", " "}}) {
    // A prompt that does not come gives an empty screen and leaves the exit code as the caller set
    // it.
    if (!run.WaitForOutput(prompt)) return {};
    run.Send(typed);
  }
  exitCode = run.Wait();
  return run.Output();
}

TEST(OnATerminal, ScreenWithTheOptionsIsTheScreenWithout) {
  TempDir folder;
  int plainExit = -1, shownExit = -1;
  const std::string plain = ScreenOfARun({}, plainExit);
  const std::string shown =
      ScreenOfARun({"--csv", folder.File("run.csv"), "--svg", folder.File("run.svg")}, shownExit);
  // Two runs that both failed would give equal empty screens, so the comparison means something
  // only after this.
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plainExit, 0);
  EXPECT_EQ(shownExit, 0);
  EXPECT_EQ(Hex(shown), Hex(plain));
  EXPECT_EQ(ReadTable(folder.File("run.csv"), 2).rows, 37u);
  EXPECT_FALSE(ReadFile(folder.File("run.svg")).empty());
}

TEST(OnATerminal, CtrlCInTheSearchGivesTheTerminalBackAndLeavesCompleteFiles) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  PtySession run(HJ_BINARY, {"--csv", folder.File("run.csv"), "--html", folder.File("run.html")},
                 {"TERM=xterm"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("Введите число переменных:"));
  // All the answers are sent at once, since this test does not compare screens; the terminal holds
  // them until the program reads them.
  run.Send("2\r53\r83\r13.1899\r");
  ASSERT_TRUE(run.WaitForOutput("Пробный шаг"));
  // The byte that Ctrl-C sends on a terminal, typed like any other key and not delivered with
  // kill.
  run.Send("\x03");
  EXPECT_EQ(run.Wait(30s), 255);
  // The settings must be the ones from before the run, or the user's shell would be left with a
  // terminal that behaves differently.
  EXPECT_EQ(run.SttySettings(), run.SettingsBefore());
  EXPECT_EQ(Names(folder), (std::set<std::string>{"run.csv", "run.html"}));
  const Table table = ReadTable(folder.File("run.csv"), 2);
  EXPECT_TRUE(table.whole);
  EXPECT_GT(table.rows, 0u);
}

// ---- A file that fails while it is written ----

TEST(FailedWrites, RunGoesOnTheErrorIsToldAtTheEndAndTheRunEndsOne) {
  HJ_SKIP_WITHOUT_PAGE();
  TempDir folder;
  const ProgramRun plain = RunIn(folder, {}, kShortRun);
  // With this link the same failure is reached under an ordinary name. The message must hold
  // "/dev/full" in that case as well, so it tells the file the link leads to.
  ASSERT_EQ(symlink("/dev/full", folder.File("full.csv").c_str()), 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--csv", "/dev/full"},
                                               {"--csv", "full.csv", "--svg", "run.svg"},
                                               {"--html", "/dev/full"}}) {
    SCOPED_TRACE(args[1]);
    const ProgramRun run = RunIn(folder, args, kShortRun);
    EXPECT_EQ(run.exitCode, 1);
    // The write error does not cut the dialogue or the report short: the transcript is the same,
    // byte for byte, as that of a run without files.
    EXPECT_EQ(run.output, plain.output);
    ASSERT_EQ(SplitLines(run.errors).size(), 1u) << run.errors;
    EXPECT_NE(run.errors.find("/dev/full"), std::string::npos);
  }
  // The other file of the run is complete all the same.
  EXPECT_FALSE(ReadFile(folder.File("run.svg")).empty());
}

TEST(FailedWrites, AnErrorExitCodeStands) {
  TempDir folder;
  const ProgramRun run = RunIn(folder, {"--csv", "/dev/full"}, "2\n-5E18\n5E18\n4E18\n");
  // Two things go wrong here, the overflow in the search and the write to the full device. The
  // code of the first is kept and not replaced by the 1 of a failed write, but both are told.
  EXPECT_EQ(run.exitCode, 205);
  EXPECT_NE(run.errors.find("/dev/full"), std::string::npos);
  EXPECT_NE(run.output.find("Runtime error 205"), std::string::npos);
}

}  // namespace
}  // namespace hj::test
