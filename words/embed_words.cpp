// Makes the catalogue's C++ source and the page's JSON from the translators' files, at build time:
//   hj_embed_words ru.po en.po catalogue.cpp words.json
// Each file holds one language, an entry a text: its msgid is the text's id ("block.title"), its
// msgstr the text, its "#:" references the source files that name it. A text a C++ file names
// goes into the C++ table, one the page's scripts or HTML name into the page's JSON. The files must
// hold the same ids, each once, each translated (no empty or fuzzy entry) and named somewhere, and
// each text the same {names} in both languages; else nothing is written and the first fault is
// told as "file:line: what".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Text {
  std::string text;
  int line = 0;
  bool program = false;  // a C++ file names it
  bool page = false;     // the page's scripts or HTML name it
};

struct Fault {
  std::string what;
};

[[noreturn]] void Refuse(const std::string& file, int line, const std::string& what) {
  throw Fault{file + ":" + std::to_string(line) + ": " + what};
}

// The text of a quoted PO string at the start of `rest` ("..." with \" \\ \n \t).
std::string Unquoted(const std::string& rest, const std::string& file, int line) {
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
    Refuse(file, line, "a string in double quotes was expected");
  }
  std::string out;
  for (size_t i = 1; i + 1 < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') Refuse(file, line, "a double quote inside a string is written \\\"");
    if (c == '\\') {
      if (i + 2 >= rest.size()) Refuse(file, line, "a backslash ends the string");
      c = rest[++i];
      if (c == 'n') {
        c = '\n';
      } else if (c == 't') {
        c = '\t';
      } else if (c != '"' && c != '\\') {
        Refuse(file, line, std::string("unknown escape \\") + c);
      }
    }
    out += c;
  }
  return out;
}

// The {names} of a text, each as often as it is there.
std::multiset<std::string> Names(const std::string& text, const std::string& file, int line) {
  std::multiset<std::string> names;
  size_t from = 0;
  while ((from = text.find_first_of("{}", from)) != std::string::npos) {
    if (text[from] == '}') Refuse(file, line, "a '}' without its '{'");
    const size_t close = text.find_first_of("{}", from + 1);
    if (close == std::string::npos || text[close] == '{') {
      Refuse(file, line, "a '{' without its '}'");
    }
    const std::string name = text.substr(from + 1, close - from - 1);
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789") != std::string::npos) {
      Refuse(file, line, "the value's name {" + name + "} is not of a-z, 0-9 and _");
    }
    names.insert(name);
    from = close + 1;
  }
  return names;
}

// The texts of one file by id.
std::map<std::string, Text> Read(const std::string& file) {
  std::ifstream in(file);
  if (!in) Refuse(file, 0, "cannot be read");
  std::map<std::string, Text> texts;
  std::string line, id, text, *filling = nullptr;
  int number = 0, entryLine = 0;
  bool fuzzy = false, haveId = false, haveText = false, program = false, page = false;
  const auto finish = [&] {
    if (!haveId) return;
    if (!haveText) Refuse(file, entryLine, "msgid \"" + id + "\" has no msgstr");
    if (!id.empty()) {
      if (fuzzy) Refuse(file, entryLine, "\"" + id + "\" is marked fuzzy");
      if (text.empty()) Refuse(file, entryLine, "\"" + id + "\" is not translated");
      if (!program && !page) Refuse(file, entryLine, "\"" + id + "\" is named by no source file");
      if (!texts.emplace(id, Text{text, entryLine, program, page}).second) {
        Refuse(file, entryLine, "\"" + id + "\" is there twice");
      }
    }
    id.clear();
    text.clear();
    fuzzy = haveId = haveText = program = page = false;
    filling = nullptr;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      finish();
    } else if (line[0] == '#') {
      if (haveText) finish();
      if (line.starts_with("#,") && line.find("fuzzy") != std::string::npos) fuzzy = true;
      if (line.starts_with("#:")) {
        std::istringstream references(line.substr(2));
        for (std::string path; references >> path;) {
          program = program || path.ends_with(".cpp") || path.ends_with(".h");
          page = page || path.ends_with(".js") || path.ends_with(".html");
        }
      }
    } else if (line.starts_with("msgid ")) {
      if (haveId) finish();
      id = Unquoted(line.substr(6), file, number);
      haveId = true;
      entryLine = number;
      filling = &id;
    } else if (line.starts_with("msgstr ")) {
      if (!haveId || haveText) Refuse(file, number, "msgstr without its msgid");
      text = Unquoted(line.substr(7), file, number);
      haveText = true;
      filling = &text;
    } else if (line[0] == '"' && filling) {
      *filling += Unquoted(line, file, number);
    } else {
      Refuse(file, number, "not a line of a PO file: " + line);
    }
  }
  finish();
  return texts;
}

// A C++ string literal of `text`.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// A JSON string of `text`, '<' and '>' and '&' escaped, so that no text ends the page's element.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

void Write(const std::string& file, const std::string& text) {
  const std::string scratch = file + ".new";
  {
    std::ofstream out(scratch, std::ios::binary);
    out << text;
    if (!out.flush()) Refuse(file, 0, "cannot be written");
  }
  if (std::rename(scratch.c_str(), file.c_str()) != 0) Refuse(file, 0, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: hj_embed_words ru.po en.po catalogue.cpp words.json\n";
    return 2;
  }
  try {
    const std::string ruFile = argv[1], enFile = argv[2];
    const std::map<std::string, Text> russian = Read(ruFile), english = Read(enFile);
    for (const auto& [id, text] : russian) {
      const auto other = english.find(id);
      if (other == english.end()) Refuse(enFile, 0, "\"" + id + "\" is missing");
      if (Names(text.text, ruFile, text.line) !=
          Names(other->second.text, enFile, other->second.line)) {
        Refuse(enFile, other->second.line, "\"" + id + "\" names other values than in " + ruFile);
      }
      if (text.program != other->second.program || text.page != other->second.page) {
        Refuse(enFile, other->second.line,
               "\"" + id + "\" is named by other files than in " + ruFile);
      }
    }
    for (const auto& [id, text] : english) {
      if (!russian.contains(id)) Refuse(ruFile, 0, "\"" + id + "\" is missing");
    }
    std::ostringstream source, json;
    source << "// Made by words/embed_words.cpp from words/ru.po and words/en.po: edit those.\n"
              "#include \"words/catalogue.h\"\n\n"
              "namespace hj::words::catalogue {\n"
              "namespace {\n\n"
              "constexpr Entry kAll[] = {\n";
    json << "{";
    for (const std::string_view language : {"ru", "en"}) {
      const auto& texts = language == "ru" ? russian : english;
      json << (language == "ru" ? "" : ",") << Json(std::string(language)) << ":{";
      bool first = true;
      for (const auto& [id, text] : texts) {
        if (!text.page) continue;
        json << (first ? "" : ",") << Json(id) << ":" << Json(text.text);
        first = false;
      }
      json << "}";
    }
    json << "}\n";
    for (const auto& [id, text] : russian) {
      if (!text.program) continue;
      source << "    {" << Literal(id) << ",\n     " << Literal(text.text) << ",\n     "
             << Literal(english.at(id).text) << "},\n";
    }
    source << "};\n\n}  // namespace\n\nconst std::span<const Entry> kEntries = kAll;\n\n"
              "}  // namespace hj::words::catalogue\n";
    Write(argv[3], source.str());
    Write(argv[4], json.str());
  } catch (const Fault& fault) {
    std::cerr << "hj_embed_words: " << fault.what << "\n";
    return 1;
  }
  return 0;
}
