// Prints what the table of formats gives the files made at build time and the scripts:
//   pixtrel_format_table          one line per format, its name (the fuzz target fuzz_<name>) and
//                                 then its extensions, separated by blanks (scripts/run-fuzz.sh)
//   pixtrel_format_table NAME     the text named NAME of the list below
//   pixtrel_format_table --cmake FILE
//                                 every text of the list as set(NAME "text") lines into FILE, for
//                                 the manual pages and the shell completion (packaging/)

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/formats.h"

namespace {

using pixtrel::imaging::Format;
using pixtrel::imaging::Formats;
using pixtrel::imaging::OutputFormats;
using pixtrel::imaging::SentenceList;
using pixtrel::imaging::Written;
using pixtrel::imaging::WrittenFormatNames;

enum class Which { kRead, kWritten };

// The formats read in the table's order, or the written ones in the order of the output formats,
// each with the extensions it is read or written under.
std::vector<std::pair<const Format*, std::span<const std::string_view>>> Listed(Which which) {
  std::vector<std::pair<const Format*, std::span<const std::string_view>>> out;
  if (which == Which::kWritten) {
    for (const Format* format : OutputFormats())
      out.emplace_back(format, format->OutputExtensions());
  } else {
    for (const Format& format : Formats()) out.emplace_back(&format, format.extensions);
  }
  return out;
}

// Each extension of the formats `which` gives, after `prefix`.
std::vector<std::string> Extensions(Which which, const char* prefix) {
  std::vector<std::string> out;
  for (const auto& [format, extensions] : Listed(which)) {
    for (const std::string_view extension : extensions)
      out.push_back(prefix + std::string(extension));
  }
  return out;
}

// "JPEG (.jpg, .jpeg)" for each format `which` gives.
std::vector<std::string> NamesWithExtensions(Which which) {
  std::vector<std::string> out;
  for (const auto& [format, extensions] : Listed(which)) {
    std::string text(format->display_name);
    text += " (";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
      text += (i == 0 ? "." : ", .") + std::string(extensions[i]);
    }
    out.push_back(text + ")");
  }
  return out;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

struct Text {
  const char* name;
  std::function<std::string()> make;
};

const Text kTexts[] = {
    // "PNG (.png), JPEG (.jpg, .jpeg), ... and JPEG XL (.jxl)"
    {"PIXTREL_FORMATS_READ", [] { return SentenceList(NamesWithExtensions(Which::kRead)); }},
    // "PNG (.png), ... or AVIF (.avif)"
    {"PIXTREL_FORMATS_WRITTEN",
     [] { return SentenceList(NamesWithExtensions(Which::kWritten), "or"); }},
    // "PNG, JPEG, BMP, ..., AVIF image sequence and JPEG XL"
    {"PIXTREL_NAMES_READ",
     [] {
       std::vector<std::string> names;
       for (const Format& format : Formats()) names.emplace_back(format.display_name);
       return SentenceList(names);
     }},
    // "PNG, JPEG, BMP, ICO, WebP or AVIF"
    {"PIXTREL_NAMES_WRITTEN", [] { return WrittenFormatNames(Written::kAll, "or"); }},
    {"PIXTREL_NAMES_TAKING_QUALITY", [] { return WrittenFormatNames(Written::kTakingQuality); }},
    {"PIXTREL_NAMES_KEEPING_METADATA",
     [] { return WrittenFormatNames(Written::kKeepingMetadata); }},
    {"PIXTREL_NAMES_KEEPING_NO_METADATA",
     [] { return WrittenFormatNames(Written::kKeepingNoMetadata); }},
    // "png, jpg, ... or avif"
    {"PIXTREL_EXTENSIONS_WRITTEN",
     [] { return SentenceList(Extensions(Which::kWritten, ""), "or"); }},
    // ".png, .jpg, ... or .avif"
    {"PIXTREL_DOTTED_EXTENSIONS_WRITTEN",
     [] { return SentenceList(Extensions(Which::kWritten, "."), "or"); }},
    // "png jpg ... avif": the words the completion offers after --format
    {"PIXTREL_EXTENSION_WORDS_WRITTEN",
     [] { return Joined(Extensions(Which::kWritten, ""), " "); }},
    // "png|jpg|...|jxl": the photo extensions the completion hands to _filedir
    {"PIXTREL_EXTENSION_PATTERN_READ", [] { return Joined(Extensions(Which::kRead, ""), "|"); }},
};

// A CMake string holding `text`: quotes, backslashes, "$" and ";" escaped.
std::string CMakeString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == ';') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    for (const Format& format : Formats()) {
      std::string line(format.name);
      for (const std::string_view extension : format.extensions) line.append(" ").append(extension);
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--cmake") == 0) {
    std::ofstream out(argv[2]);
    for (const Text& text : kTexts)
      out << "set(" << text.name << ' ' << CMakeString(text.make()) << ")\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "pixtrel_format_table: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 2) {
    for (const Text& text : kTexts) {
      if (std::strcmp(argv[1], text.name) == 0) {
        std::printf("%s\n", text.make().c_str());
        return 0;
      }
    }
  }
  std::fprintf(stderr, "usage: pixtrel_format_table [NAME | --cmake FILE]\n");
  return 2;
}
