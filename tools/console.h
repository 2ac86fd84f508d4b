#pragma once

// What pixtrel-batch writes for a person on standard error and in its text log.

#include <string>
#include <string_view>

namespace pixtrel::tools {

inline constexpr const char* kProgram = "pixtrel-batch";

// A text for the log or standard error. File names (and the list values and messages that quote
// them) may hold a line break that would forge a log line, or an escape sequence that drives the
// terminal of whoever reads the log. A text of printable UTF-8 only comes back as it is; any other
// is written with the C escapes of `ls -b`: \a \b \t \n \v \f \r, "\\" for a backslash (so that
// an escaped text reads one way only), and three octal digits for every other byte of a control
// character or a byte that is not UTF-8 (\033 for escape, \302\233 for U+009B, \351 for a lone
// Latin-1 e-acute).
std::string Shown(std::string_view text);

// One line on standard error under the program's name. Every message goes through here: most name
// a file or quote a list value, which Shown() keeps from forging lines or driving the terminal.
void PrintProblem(const std::string& message);

// "skipping 'PATH': REASON" on standard error.
void WarnSkipping(const std::string& path, const std::string& reason);

}  // namespace pixtrel::tools
