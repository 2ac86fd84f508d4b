// Prints what the table of entry options (engine/resize_options.h) and the command line's own
// options give the files made at build time:
//   pixtrel_option_table NAME          the text named NAME of the list below
//   pixtrel_option_table --cmake FILE  every text of the list as set(NAME "text") lines into FILE,
//                                      for the manual page and the shell completion (packaging/)

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/resize_options.h"
#include "tools/arguments.h"

namespace {

using pixtrel::engine::OptionKey;
using pixtrel::engine::OptionKeys;
using pixtrel::engine::OptionKind;
using pixtrel::engine::OptionSpelling;
using pixtrel::tools::ListedOption;
using pixtrel::tools::ListedOptions;

// Plain text as roff input: hyphens as minus signs (as options are spelt), backslashes escaped,
// a sentence a line, and no line taken for a request.
std::string Roff(const std::string& text) {
  std::string roff;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && i > 0 && text[i - 1] == '.') {
      roff += '\n';
      continue;
    }
    if (roff.empty() || roff.back() == '\n') {
      if (c == '.' || c == '\'') roff += "\\&";
    }
    if (c == '-') {
      roff += "\\-";
    } else if (c == '\\') {
      roff += "\\e";
    } else {
      roff += c;
    }
  }
  return roff;
}

// The head of a spelling's paragraph: ".B \-\-fit", ".BR \-q ", " \-\-quality =\fIN\fR".
std::string ManualHead(const OptionSpelling& s) {
  const std::string name = "\\-\\-" + Roff(s.name);
  std::string parts;
  if (s.short_name != 0) parts = std::string("\\-") + s.short_name + " \", \" ";
  parts += name;
  if (s.argument != nullptr) parts += std::string(" =\\fI") + s.argument + "\\fR";
  return (parts == name ? ".B " : ".BR ") + parts;
}

// The paragraphs of the entry options whose order is at least `from` and below `to`.
std::string ManualParagraphs(int from, int to) {
  std::string text;
  for (const OptionKey& option : OptionKeys()) {
    if (option.order < from || option.order >= to) continue;
    for (const OptionSpelling& s : option.spellings) {
      text += ".TP\n" + ManualHead(s) + "\n" + Roff(pixtrel::engine::OptionText(s.manual)) + "\n";
    }
  }
  return text;
}

// "1 to 100" for an integer, "from 16 to 256" for a list's.
std::string Range(const OptionKey& option) {
  std::string text = option.kind == OptionKind::kIntegerList ? "from " : "";
  text += std::to_string(option.min);
  text += " to ";
  text += std::to_string(option.max);
  return text;
}

// What an option's key takes in a list file, as roff, with `end` after its closing parenthesis.
std::string ManualValues(const OptionKey& option, const std::string& end) {
  switch (option.kind) {
    case OptionKind::kChoice:
    case OptionKind::kFlag: {
      std::string text = ".RB (";
      for (std::size_t i = 0; i < option.values.size(); ++i) {
        if (i > 0) text += i + 1 == option.values.size() ? " \" or \"" : " \", \"";
        text += std::string(" ") + option.values[i].text;
      }
      return text + " )" + end;
    }
    case OptionKind::kIntegerRange:
      return std::string("(") + Range(option) + ", default " + option.DefaultText() + ")" + end;
    case OptionKind::kColour:
      return ".RB ( #RRGGBB ,\ndefault\n.BR " + option.DefaultText() + " )" + end;
    case OptionKind::kIntegerList:
      return std::string("(whole numbers ") + Range(option) + ", separated by commas, default \"" +
             option.DefaultText() + "\")" + end;
  }
  return "";
}

// "Resampling (Nearest or Smooth), Mode (...) and Metadata (...)." as roff.
std::string ManualKeys() {
  const auto options = OptionKeys();
  std::string text;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string end = i + 1 == options.size() ? "." : i + 2 == options.size() ? "\nand" : ",";
    text += std::string(".B ") + options[i].key + "\n" + ManualValues(options[i], end) + "\n";
  }
  return text;
}

// "-q | --quality | ...": every option that takes the next word as its argument.
std::string TakingAnArgument() {
  std::string pattern;
  for (const ListedOption& o : ListedOptions()) {
    if (o.argument != required_argument) continue;
    if (!pattern.empty()) pattern += " | ";
    if (o.short_name != 0) pattern += std::string("-") + o.short_name + " | ";
    pattern += std::string("--") + o.name;
  }
  return pattern;
}

// The completion's cases for the argument of an entry option: a choice's values in lower case,
// nothing for the others (their values are the user's to type).
std::string EntryValueCases() {
  constexpr const char* kIndent = "            ";
  std::string cases;
  std::string free;
  for (const ListedOption& o : ListedOptions()) {
    if (o.spelling == nullptr || o.argument != required_argument) continue;
    std::string pattern = o.short_name != 0 ? std::string("-") + o.short_name + " | " : "";
    pattern += std::string("--") + o.name;
    if (o.option->kind != OptionKind::kChoice) {
      free += (free.empty() ? "" : " | ") + pattern;
      continue;
    }
    std::string words;
    for (const auto& value : o.option->values) {
      std::string word = value.text;
      for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      words += (words.empty() ? "" : " ") + word;
    }
    cases += kIndent + pattern + ")\n" + kIndent + "    COMPREPLY=($(compgen -W '" + words +
             "' -- \"$cur\"))\n" + kIndent + "    return\n" + kIndent + "    ;;\n";
  }
  if (!free.empty())
    cases += kIndent + free + ")\n" + kIndent + "    return\n" + kIndent + "    ;;\n";
  return cases;
}

// The words the completion offers for "-": "--jobs=" for an option with an argument, "--color"
// and "--color=" for one whose argument may be left out; in lines of at most 100 columns after
// the 37 that come before them in the completion.
std::string OptionWords() {
  std::vector<std::string> words;
  for (const ListedOption& o : ListedOptions()) {
    const std::string name = std::string("--") + o.name;
    if (o.argument != required_argument) words.push_back(name);
    if (o.argument != no_argument) words.push_back(name + "=");
  }
  std::string text;
  std::size_t column = 37;
  for (const std::string& word : words) {
    if (!text.empty() && column + 1 + word.size() > 100) {
      text += "\n            ";
      column = 12;
    } else if (!text.empty()) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text;
}

struct Text {
  std::string name;
  std::function<std::string()> make;
};

// The entry options' paragraphs go after the paragraph of pixtrel-batch's own entry option before
// them in order: PIXTREL_ENTRY_OPTIONS_AFTER_SIZE and so on.
std::vector<Text> Texts() {
  std::vector<Text> texts;
  std::vector<const ListedOption*> own;
  const std::vector<ListedOption> listed = ListedOptions();
  for (const ListedOption& o : listed) {
    if (o.spelling == nullptr && o.entry_order >= 0) own.push_back(&o);
  }
  for (std::size_t i = 0; i < own.size(); ++i) {
    std::string name = std::string("PIXTREL_ENTRY_OPTIONS_AFTER_") + own[i]->name;
    for (char& c : name) c = c == '-' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const int from = own[i]->entry_order;
    const int to = i + 1 < own.size() ? own[i + 1]->entry_order : 1 << 30;
    texts.push_back({name, [from, to] { return ManualParagraphs(from, to); }});
  }
  texts.push_back({"PIXTREL_OPTION_KEYS", ManualKeys});
  texts.push_back({"PIXTREL_COMPLETION_TAKING_AN_ARGUMENT", TakingAnArgument});
  texts.push_back({"PIXTREL_COMPLETION_ENTRY_VALUES", EntryValueCases});
  texts.push_back({"PIXTREL_COMPLETION_OPTION_WORDS", OptionWords});
  return texts;
}

// Every entry option stands after one of pixtrel-batch's own, or its paragraph would be lost.
bool EveryOptionHasAPlace() {
  int first = 1 << 30;
  for (const ListedOption& o : ListedOptions()) {
    if (o.spelling == nullptr && o.entry_order >= 0) first = std::min(first, o.entry_order);
  }
  for (const OptionKey& option : OptionKeys()) {
    if (option.order < first) {
      std::fprintf(stderr, "pixtrel_option_table: %s comes before every entry option\n",
                   option.key);
      return false;
    }
  }
  return true;
}

// A CMake string holding `text`: quotes, backslashes and "$" escaped. A ";" stays as it is: the
// escape would stay in the value, and a quoted ";" is kept in it.
std::string CMakeString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (!EveryOptionHasAPlace()) return 1;
  const std::vector<Text> texts = Texts();
  if (argc == 3 && std::strcmp(argv[1], "--cmake") == 0) {
    std::ofstream out(argv[2]);
    for (const Text& text : texts)
      out << "set(" << text.name << ' ' << CMakeString(text.make()) << ")\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "pixtrel_option_table: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 2) {
    for (const Text& text : texts) {
      if (text.name == argv[1]) {
        std::printf("%s\n", text.make().c_str());
        return 0;
      }
    }
  }
  std::fprintf(stderr, "usage: pixtrel_option_table [NAME | --cmake FILE]\n");
  return 2;
}
