#pragma once

// The command line of `pixtrel`: --help and --version, and photo files to start with, so that a
// file manager's "Open with" fills the photo list.

#include <QString>
#include <QStringList>
#include <optional>

namespace pixtrel::shell {

class TFrmMain;

struct CommandLine {
  enum class Action { kStart, kHelp, kVersion, kUsageError };
  Action action = Action::kStart;
  QStringList files;  // in the order given
  QString error;      // for kUsageError: what was wrong, without the program's name
};

// Reads the arguments after the program's name. --help wins over --version, and both over an
// unknown option, wherever they stand; after "--" every argument is a file.
CommandLine ParseCommandLine(const QStringList& arguments);

// Answers --help and --version on standard output before the application object exists, so that
// they work without a display; Qt's own options are still among the arguments then and are not
// judged. Returns the exit status when the program ends here.
std::optional<int> AnswerInfoOptions(int argc, char** argv);

// The files to start with, from the application's arguments once Qt has taken its own options
// out; an unknown option is a usage error, told on standard error. Returns nothing then.
std::optional<QStringList> StartFiles(const QStringList& application_arguments);

// Appends each file to the photo list in the given order, as an absolute path. A folder or a name
// that does not exist is left out, and one message lists what was left out and why.
void AddStartFiles(TFrmMain& window, const QStringList& paths);

}  // namespace pixtrel::shell
