#include "app/command_line.h"

#include <getopt.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/quoting.h"
#include "optim/test_problem.h"
#include "outfile/output_file.h"

#ifndef HJ_VERSION
#define HJ_VERSION "0"
#endif
#ifndef HJ_PAGE_BUILT
#define HJ_PAGE_BUILT 0
#endif

namespace hj {

std::string UsageText() {
  return std::string(
             "Использование: hjsearch [ПАРАМЕТР]...\n"
             "Ищет минимум ") +
         problem::kFunctionText + " при " + problem::kRegionText +
         "\n"
         "модифицированным методом Хука-Дживса и показывает каждый шаг поиска.\n"
         "Число переменных, начальная точка и длина шага вводятся в диалоге.\n"
         "\n"
         "  --html ФАЙЛ   записать страницу для браузера: поиск шаг за шагом\n"
         "                (только в сборке со страницей, с emscripten)\n"
         "  --svg ФАЙЛ    записать рисунок всего пути поиска (SVG)\n"
         "  --csv ФАЙЛ    записать таблицу всех шагов (CSV, UTF-8)\n"
         "  --ends СЕТКА  вместо диалога: поиск из каждой начальной точки сетки,\n"
         "                по строке CSV на точку на стандартный вывод; СЕТКА:\n"
         "                x1=ОТ:ДО:ЧИСЛО,x2=...,step=ОТ:ДО:ЧИСЛО или одно число\n"
         "  --part I/N    с --ends: только часть I из N (заголовок в части 1)\n"
         "  --help        показать эту справку и выйти\n"
         "  --version     показать версию и выйти\n"
         "\n"
         "Файлы пишутся под временным именем и получают своё имя, только когда готовы.\n"
         "\n"
         "Например: hjsearch --ends x1=0:9.8:50,x2=0:9.8:50,step=1 > ends.csv\n"
         "\n"
         "Коды выхода:\n"
         "  0    поиск закончен (с --ends: записаны все строки)\n"
         "  1    файл параметра не удалось создать или записать\n"
         "  2    ошибка в командной строке\n"
         "  106  неверное число или конец ввода\n"
         "  201  число переменных вне 1..10\n"
         "  205  переполнение при вычислениях\n"
         "  255  прервано (Ctrl-C, сигнал, закрытый вывод) или вывод не удалось записать\n";
}

namespace {

constexpr const char* kVersionText =
    "hjsearch " HJ_VERSION
    "\n"
    "Лицензия MIT: программу можно свободно изменять и распространять.\n"
    "Никаких гарантий не предоставляется.\n";

enum OptionCode { kHelp = 1, kVersion, kHtml, kSvg, kCsv, kEnds, kPart };

const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},       {"version", no_argument, nullptr, kVersion},
    {"html", required_argument, nullptr, kHtml}, {"svg", required_argument, nullptr, kSvg},
    {"csv", required_argument, nullptr, kCsv},   {"ends", required_argument, nullptr, kEnds},
    {"part", required_argument, nullptr, kPart}, {nullptr, 0, nullptr, 0},
};

// The lines on standard error are put together in the locale's character set: the program's
// own words converted from UTF-8, a name or an argument as it came (escaped, between quotes), and
// the system's text of an error number as strerror gives it, in that set already.
std::string Words(std::string_view utf8) {
  return console::ToLocaleText(utf8);
}

std::string Quoted(std::string_view text) {
  return console::QuoteForLocale(text);
}

// Writes a text to standard output and ends: 0, or 255 with a line on standard error when it
// could not be written, as a run whose output cannot be written ends.
ParseOutcome WriteOutAndEnd(const char* utf8) {
  const std::string text = Words(utf8);
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return {false, 0};
  }
  const std::string reason = std::strerror(errno);
  const std::string error =
      Words("hjsearch: не удалось записать стандартный вывод: ") + reason + "\n";
  std::fwrite(error.data(), 1, error.size(), stderr);
  return {false, 255};
}

// `message` in the locale's character set.
ParseOutcome UsageError(const std::string& message) {
  const std::string text =
      Words("hjsearch: ") + message + Words("\nПодробнее: \"hjsearch --help\".\n");
  std::fwrite(text.data(), 1, text.size(), stderr);
  return {false, 2};
}

// The option's long name for an argument as typed ("--ht=x" gives "--ht").
std::string_view OptionWord(const char* argument) {
  std::string_view word(argument);
  const size_t equals = word.find('=');
  return equals == std::string_view::npos ? word : word.substr(0, equals);
}

// How many long options the word (without "--") is a prefix of.
int Matches(std::string_view name) {
  int count = 0;
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (std::string_view(o->name).substr(0, name.size()) == name) {
      if (name.size() == std::strlen(o->name)) return 1;
      ++count;
    }
  }
  return count;
}

// The error for the argument getopt_long refused.
ParseOutcome RefusedArgument(const char* argument, bool missingValue) {
  const std::string word(OptionWord(argument));
  if (missingValue) {
    const std::string_view name = word.size() > 2 ? std::string_view(word).substr(2) : "";
    const bool grid = Matches(name) == 1 && std::string_view("ends").substr(0, name.size()) == name;
    const bool part = Matches(name) == 1 && std::string_view("part").substr(0, name.size()) == name;
    return UsageError(Words("параметру ") + Quoted(word) +
                      Words(grid   ? " нужна сетка (x1=...,step=...)"
                            : part ? " нужно I/N"
                                   : " нужно имя файла"));
  }
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
    const int matches = Matches(std::string_view(word).substr(2));
    if (matches > 1) return UsageError(Words("неоднозначный параметр ") + Quoted(word));
    if (matches == 1) {
      return UsageError(Words("параметр ") + Quoted(word) + Words(" не принимает значения"));
    }
  }
  return UsageError(Words("неизвестный параметр ") + Quoted(word));
}

// The file a path names, for comparing two options: its links followed (a dangling one to the
// name it would create), then the same device and inode when it exists, else its folder resolved
// and its own name.
struct FileIdentity {
  bool exists = false;
  bool null = false;  // /dev/null, which any number of options may name
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;
};

FileIdentity IdentityOf(const std::string& given) {
  FileIdentity id;
  std::string path;
  int error = 0;
  // A link that cannot be followed is told when the file is checked.
  if (!FollowLinks(given, path, error)) path = given;
  struct stat st {
  }, null{};
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.null = S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
              st.st_rdev == null.st_rdev;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char buffer[PATH_MAX];
  id.resolved =
      (realpath(folder.c_str(), buffer) != nullptr ? std::string(buffer) : folder) + "/" + name;
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.null && b.null) return false;
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.resolved == b.resolved;
}

std::string WordsOf(std::string_view utf8) {
  return Words(utf8);
}

std::string QuotedOf(std::string_view typed) {
  return Quoted(typed);
}

// --ends and --part: the grid and the piece read, alone on the command line (but for each
// other).
template <typename Named>
ParseOutcome ParseEnds(CommandLine& line, const char* ends, const char* part, const Named& named) {
  if (!line.ends) return UsageError(Words("\"--part\" без \"--ends\""));
  for (const auto& n : named) {
    if (!n.path->empty()) {
      return UsageError(Words("\"--ends\" нельзя вместе с ") + Quoted(n.option));
    }
  }
  const grid::ErrorWords words{WordsOf, QuotedOf};
  std::string error;
  if (!line.endsGrid.Parse(ends, words, error)) return UsageError(error);
  if (part != nullptr && !grid::ParsePart(part, words, line.partIndex, line.partCount, error)) {
    return UsageError(error);
  }
  return {true, 0};
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, char** argv, CommandLine& line) {
  struct Named {
    const char* option;
    std::string* path;
  };
  const Named named[] = {
      {"--html", &line.htmlPath}, {"--svg", &line.svgPath}, {"--csv", &line.csvPath}};
  const char* ends = nullptr;
  const char* part = nullptr;
  opterr = 0;
  optind = 1;
  for (;;) {
    optopt = 0;
    const int code = getopt_long(argc, argv, ":", kOptions, nullptr);
    if (code == -1) break;
    // The argument refused: a short option by its letter, a long one as getopt_long stepped
    // over it last.
    const char letter[] = {'-', static_cast<char>(optopt), '\0'};
    const char* argument = optopt > ' ' && optopt < 127 ? letter : argv[optind - 1];
    switch (code) {
      case kHelp:
        return WriteOutAndEnd(UsageText().c_str());
      case kVersion:
        return WriteOutAndEnd(kVersionText);
      case kHtml:
      case kSvg:
      case kCsv: {
        const Named& n = named[code - kHtml];
        if (!n.path->empty())
          return UsageError(Words("параметр ") + Quoted(n.option) + Words(" указан дважды"));
        if (*optarg == '\0') return UsageError(Words("пустое имя файла у ") + Quoted(n.option));
        *n.path = optarg;
        break;
      }
      case kEnds:
        if (line.ends) return UsageError(Words("параметр \"--ends\" указан дважды"));
        line.ends = true;
        ends = optarg;
        break;
      case kPart: {
        if (part != nullptr) return UsageError(Words("параметр \"--part\" указан дважды"));
        part = optarg;
        break;
      }
      case ':':
        return RefusedArgument(argument, true);
      default:
        return RefusedArgument(argument, false);
    }
  }
  if (optind < argc) return UsageError(Words("лишний аргумент ") + Quoted(argv[optind]));
  if (line.ends || part != nullptr) return ParseEnds(line, ends, part, named);
  // A file that is also the transcript's (a regular file or a pipe) would be mixed into it or
  // replace it; a device such as /dev/null may be both.
  struct stat output {};
  const bool outputIsFile =
      fstat(STDOUT_FILENO, &output) == 0 && (S_ISREG(output.st_mode) || S_ISFIFO(output.st_mode));
  for (size_t i = 0; i < std::size(named); ++i) {
    if (outputIsFile && !named[i].path->empty()) {
      const FileIdentity id = IdentityOf(*named[i].path);
      if (id.exists && id.device == output.st_dev && id.inode == output.st_ino) {
        return UsageError(Quoted(named[i].option) + Words(" называет файл стандартного вывода"));
      }
    }
    for (size_t j = i + 1; j < std::size(named); ++j) {
      if (named[i].path->empty() || named[j].path->empty()) continue;
      if (SameFile(IdentityOf(*named[i].path), IdentityOf(*named[j].path))) {
        return UsageError(Quoted(named[i].option) + Words(" и ") + Quoted(named[j].option) +
                          Words(" называют один и тот же файл"));
      }
    }
  }
  // The page needs the engine, which a build without emscripten lacks.
  if (!HJ_PAGE_BUILT && !line.htmlPath.empty()) {
    return UsageError(Quoted("--html") +
                      Words(" недоступен: программа собрана без страницы (нужен пакет Debian "
                            "emscripten)"));
  }
  return {true, 0};
}

}  // namespace hj
