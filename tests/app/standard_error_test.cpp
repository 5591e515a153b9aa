// The lines on standard error through the whole program, in ru_RU in UTF-8, KOI8-R, CP1251 and
// CP866: the program's words converted, the system's error text as the system gives it in the
// locale (in Russian where the system has the translation), and the names, arguments and typed
// texts they echo with their control characters escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kShortRun = "2\n5\n5\n2\n";
const std::string kNotANumber = " не читается как число или выходит за допустимые пределы";
const std::string kMore = "\nПодробнее: \"hjsearch --help\".\n";

struct Locale {
  const char* name;
  const char* charset;
};
constexpr Locale kLocales[] = {{"ru_RU.UTF-8", "UTF-8"},
                               {"ru_RU.KOI8-R", "KOI8-R"},
                               {"ru_RU.CP1251", "CP1251"},
                               {"ru_RU.CP866", "CP866"}};

// A UTF-8 text in the locale's character set.
std::string In(const Locale& locale, const std::string& utf8) {
  return std::string(locale.charset) == "UTF-8" ? utf8 : ToCharset(utf8, locale.charset);
}

struct Ended {
  std::string output;
  std::string errors;
  int exitCode = -1;
};

// The locales built once for every test here: ru_RU in each character set of kLocales.
class StandardError : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempDir>();
    built_ = true;
    for (const Locale& locale : kLocales) {
      built_ = MakeRussianLocale(folder_->File(locale.name), locale.charset) && built_;
    }
  }
  static void TearDownTestSuite() { folder_.reset(); }
  void SetUp() override {
    if (!built_) GTEST_SKIP() << "localedef cannot build ru_RU in UTF-8, KOI8-R, CP1251 and CP866";
  }

  static std::vector<std::string> Environment(const std::string& lcAll,
                                              std::vector<std::string> more = {}) {
    more.push_back("LOCPATH=" + folder_->path());
    more.push_back("LC_ALL=" + lcAll);
    return more;
  }

  // Runs the program with `args` in a folder of its own, `input` from a file, standard output to
  // `output` (a file of the folder when empty) and standard error to a file.
  static Ended Run(const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& environment, const std::string& output = "",
                   const char* binary = HJ_BINARY) {
    TempDir dir;
    {
      const int fd = open(dir.File("input").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
      close(fd);
    }
    const std::string outPath = output.empty() ? dir.File("output") : output;
    const int in = open(dir.File("input").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(dir.File("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string folder = dir.path();
    const pid_t pid = Spawn(argv, ChildEnvironment(environment), {in, out, err}, [folder] {
      [[maybe_unused]] const int ignored = chdir(folder.c_str());
    });
    close(in);
    close(out);
    close(err);
    int status = 0;
    Ended ended;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
      ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (output.empty()) ended.output = ReadFile(outPath);
    ended.errors = ReadFile(dir.File("errors"));
    return ended;
  }

  // The system's text for an error number in a locale of the folder, as the C library gives it
  // there: in its language and character set. Asked in a child, which holds the locale (the C
  // library keeps the locale's path for good) and ends without the exit handlers.
  static std::string SystemText(int error, const char* localeName) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "(no pipe)";
    const std::string path = folder_->path();
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      unsetenv("LANGUAGE");
      setenv("LOCPATH", path.c_str(), 1);
      const locale_t locale = newlocale(LC_ALL_MASK, localeName, nullptr);
      const std::string text = locale != nullptr ? strerror_l(error, locale)
                                                 : "(no locale " + std::string(localeName) + ")";
      [[maybe_unused]] const ssize_t written = write(pipeFds[1], text.data(), text.size());
      _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(pipeFds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return text;
  }

  static inline std::unique_ptr<TempDir> folder_;
  static inline bool built_ = false;
};

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // UTF-8, given to the program in the locale's character set
  std::string input;
  bool outputFull;  // standard output on /dev/full
  int exitCode;
  std::string before;  // UTF-8: the line up to the system's text, or all of it
  int error = 0;       // the system's text follows for this error number, then `after`
  std::string after = "\n";
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class StandardErrorLines : public StandardError, public testing::WithParamInterface<ErrorCase> {};

// Each line is the same in both locales but for the character set: the words converted, the
// escapes as they are, and the system's text as the C library gives it in that locale, never
// converted again. No raw control character reaches standard error.
TEST_P(StandardErrorLines, AreRussianEscapedAndInTheLocalesCharacterSet) {
  const ErrorCase& c = GetParam();
  for (const Locale& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(In(locale, arg));
    const Ended run = Run(args, c.input, Environment(locale.name), c.outputFull ? "/dev/full" : "");
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::string expected = In(locale, c.before);
    if (c.error != 0) expected += SystemText(c.error, locale.name) + In(locale, c.after);
    EXPECT_EQ(Hex(run.errors), Hex(expected)) << run.errors;
    for (const char control : {'\a', '\x1b', '\t', '\r'}) {
      EXPECT_EQ(run.errors.find(control), std::string::npos) << "a raw control character";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardErrorLines,
    testing::Values(
        // The console's output writer says why the run ends; the exit code is that of an end
        // by a closed output.
        ErrorCase{"OutputFull",
                  {},
                  kShortRun,
                  true,
                  255,
                  "hjsearch: не удалось записать стандартный вывод: ",
                  ENOSPC},
        ErrorCase{"HelpToAFullOutput",
                  {"--help"},
                  "",
                  true,
                  255,
                  "hjsearch: не удалось записать стандартный вывод: ",
                  ENOSPC},
        ErrorCase{"VersionToAFullOutput",
                  {"--version"},
                  "",
                  true,
                  255,
                  "hjsearch: не удалось записать стандартный вывод: ",
                  ENOSPC},
        // A terminal's title sequence (ESC ] 2 ; ... BEL) in the name of a folder that is not
        // there; the Cyrillic letters of the name stay in the locale's character set.
        // A number with a decimal comma: the line says that the mark is a point.
        ErrorCase{"DecimalComma",
                  {},
                  "2\n5\n1,5\n",
                  false,
                  106,
                  "hjsearch: координата x2: \"1,5\"" + kNotANumber +
                      "; дробную часть отделяет точка, а не запятая\n"},
        ErrorCase{"NameWithTitleSequence",
                  {"--csv", "нет/\x1b]2;заголовок\a.csv"},
                  kShortRun,
                  false,
                  1,
                  "hjsearch: не удалось создать \"нет/\\e]2;заголовок\\a.csv\": ",
                  ENOENT},
        ErrorCase{"NameWithClearScreenAndBackslash",
                  {"--html", "нет/\x1b[2J\\x\x7f.html"},
                  kShortRun,
                  false,
                  1,
                  "hjsearch: не удалось создать \"нет/\\e[2J\\\\x\\177.html\": ",
                  ENOENT},
        // A table that cannot be written: the run goes on and says so at the end.
        ErrorCase{"TableNotWritten",
                  {"--csv", "/dev/full"},
                  kShortRun,
                  false,
                  1,
                  "hjsearch: не удалось записать \"/dev/full\": ",
                  ENOSPC},
        ErrorCase{"UnknownOptionWithClearScreen",
                  {"--x\x1b[2J"},
                  "",
                  false,
                  2,
                  "hjsearch: неизвестный параметр \"--x\\e[2J\"" + kMore},
        ErrorCase{"ExtraArgumentWithLineBreaks",
                  {"--csv", "t.csv", "a\a\tb\nc\rd\x01"},
                  "",
                  false,
                  2,
                  "hjsearch: лишний аргумент \"a\\a\\tb\\nc\\rd\\001\"" + kMore},
        ErrorCase{"ShortOptionWithEscape",
                  {"-\x1b"},
                  "",
                  false,
                  2,
                  "hjsearch: неизвестный параметр \"-\\e\"" + kMore}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The typed text of a 106 is kept in its bytes: in UTF-8 an invalid byte is escaped, in KOI8-R
// the same byte is a letter and stays.
TEST_F(StandardError, TypedTextEscapesWhatIsNoCharacterOfTheLocale) {
  const std::string typed =
      "\xff\xfe"
      "5";
  const struct {
    Locale locale;
    std::string shown;
  } cases[] = {{kLocales[0], "\\377\\3765"}, {kLocales[1], typed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name);
    const Ended run = Run({}, typed + "\n", Environment(c.locale.name));
    EXPECT_EQ(run.exitCode, 106);
    EXPECT_EQ(Hex(run.errors), Hex(In(c.locale, "hjsearch: число переменных: \"") + c.shown +
                                   In(c.locale, "\"" + kNotANumber + "\n")));
  }
}

// The reader takes at most 64 bytes of a coordinate's text: in UTF-8 a letter that the limit cuts
// is left out of the quote, in KOI8-R every letter is a byte and the quote holds 64 of them.
TEST_F(StandardError, TypedTextCutAtTheReadersLimitEndsWithAWholeLetter) {
  std::string letters;
  for (int i = 0; i < 70; ++i) letters += "Ж";
  const std::string typed = "1" + letters;
  const struct {
    Locale locale;
    std::string quoted;  // UTF-8
  } cases[] = {{kLocales[0], "1" + letters.substr(0, 62)},
               {kLocales[1], "1" + letters.substr(0, 126)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name);
    const Ended run = Run({}, "2\n" + In(c.locale, typed) + "\n", Environment(c.locale.name));
    EXPECT_EQ(run.exitCode, 106);
    EXPECT_EQ(Hex(run.errors), Hex(In(c.locale, "hjsearch: координата x1: \"" + c.quoted + "\"" +
                                                    kNotANumber + "\n")));
  }
}

// The system's error text comes in the language of LC_MESSAGES and the character set of
// LC_CTYPE, each taken from the environment on its own: Russian where the system has Russian
// messages, as any GNU tool gives it.
// A build without the page refuses --html before the run, in the locale's words and quoting,
// and writes nothing.
TEST_F(StandardError, HtmlInABuildWithoutThePageIsRefusedInTheLocalesCharacterSet) {
  for (const Locale& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    TempDir folder;
    const std::string page = folder.File("run.html");
    const Ended run =
        Run({"--html", page}, kShortRun, Environment(locale.name), "", HJ_BINARY_WITHOUT_PAGE);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Hex(run.errors),
              Hex(In(locale,
                     "hjsearch: \"--html\" недоступен: программа собрана без страницы "
                     "(нужен пакет Debian emscripten)" +
                         kMore)));
    EXPECT_NE(access(page.c_str(), F_OK), 0) << "the page was written";
  }
}

TEST_F(StandardError, SystemTextIsInTheLanguageOfTheMessagesLocale) {
  const std::string russian = SystemText(ENOENT, "ru_RU.UTF-8");
  if (russian == strerror(ENOENT) || russian.find("\xd0") == std::string::npos) {
    GTEST_SKIP() << "the system has no Russian messages for its error texts (the C library's "
                    "translations, such as Debian's libc-l10n, are not installed)";
  }
  const std::string english = SystemText(ENOENT, "C.UTF-8");
  const struct {
    const char* name;
    std::vector<std::string> environment;  // LC_ALL is empty: the categories stand alone
    Locale ctype;                          // the character set of the name and the line
    std::string reason;                    // UTF-8
  } cases[] = {
      {"all Russian in UTF-8", {"LANG=ru_RU.UTF-8"}, kLocales[0], russian},
      {"Russian messages in KOI8-R",
       {"LANG=C.UTF-8", "LC_CTYPE=ru_RU.KOI8-R", "LC_MESSAGES=ru_RU.UTF-8"},
       kLocales[1],
       russian},
      {"English messages in a Russian locale",
       {"LANG=ru_RU.UTF-8", "LC_MESSAGES=C.UTF-8"},
       kLocales[0],
       english},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended run =
        Run({"--svg", In(c.ctype, "нет/x.svg")}, kShortRun, Environment("", c.environment));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Hex(run.errors),
              Hex(In(c.ctype, "hjsearch: не удалось создать \"нет/x.svg\": " + c.reason + "\n")))
        << run.errors;
  }
}

}  // namespace
}  // namespace hj::test
