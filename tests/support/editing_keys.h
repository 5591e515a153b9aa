// The line editor's keys from a pipe and the lines they give (tests/data/editing-keys.txt), for
// the tests of the console, of the editor's rules, and of the engine against the program.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace hj::test {

struct EditCase {
  std::string name;
  std::string input;
  std::vector<std::string> lines;
};

inline void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

// A field of the file with its escapes undone: \n \r \t \b \e \\ and \xHH.
inline std::string Unescape(const std::string& field) {
  // Each escape's letter followed by the byte it stands for.
  static constexpr char kNamed[] = "n\nr\rt\tb\be\x1b";
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
    } else if (field[++i] == 'x') {
      text += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else if (const char* named = std::strchr(kNamed, field[i]); named && *named >= 'a') {
      text += named[1];
    } else {
      text += field[i];  // a backslash itself
    }
  }
  return text;
}

// The cases of the file at `path`; none when it cannot be read.
inline std::vector<EditCase> EditCases(const std::string& path) {
  std::vector<EditCase> cases;
  std::ifstream file(path, std::ios::binary);
  std::string row;
  while (std::getline(file, row)) {
    if (row.empty() || row[0] == '#') continue;
    const size_t first = row.find('\t');
    const size_t second = row.find('\t', first + 1);
    EditCase c{row.substr(0, first), Unescape(row.substr(first + 1, second - first - 1)), {}};
    const std::string lines = Unescape(row.substr(second + 1));
    for (size_t start = 0; start < lines.size();) {
      const size_t end = lines.find('\n', start);
      c.lines.push_back(lines.substr(start, end - start));
      start = end + 1;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace hj::test
