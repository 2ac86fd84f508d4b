// Prints the table of formats for scripts/run-fuzz.sh: one line per format, its name (the fuzz
// target fuzz_<name>) and then its extensions, separated by blanks.

#include <cstdio>
#include <string>

#include "imaging/formats.h"

int main() {
  for (const pixtrel::imaging::Format& format : pixtrel::imaging::Formats()) {
    std::string line(format.name);
    for (const std::string_view extension : format.extensions) line.append(" ").append(extension);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
