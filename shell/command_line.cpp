/*
 * Turns the program's arguments into an early answer or a list of photos to open. One parser
 * serves two passes: AnswerInfoOptions acts only on help and version, before Qt has removed its
 * own options, and StartFiles then judges what Qt left. The paths it returns go to AddStartFiles,
 * which sorts them into sources and messages for the window.
 */
#include "shell/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "shell/main.h"
#include "shell/message_dialogs.h"

#ifndef PIXTREL_VERSION
// Used when the build defines no version; --version then prints "pixtrel (Pixtrel) unknown".
#define PIXTREL_VERSION "unknown"
#endif

namespace pixtrel::shell {

namespace {

constexpr const char* kProgram = "pixtrel";

void PrintHelp() {
  std::printf(
      "Usage: %1$s [OPTION]... [FILE]...\n"
      "Open the Pixtrel window with each photo FILE in its photo list.\n"
      "\n"
      "      --help     display this help and exit\n"
      "      --version  output version information and exit\n"
      "\n"
      "A FILE that is a folder adds every photo beneath it, as File > Add Folder\n"
      "does. A FILE that does not exist is left out, with a message in the window.\n"
      "The options of Qt, such as -platform, -style and -geometry, are taken as\n"
      "well.\n",
      kProgram);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool options_end = false;
  for (const QString& argument : arguments) {
    // A lone "-" counts as a file, and after "--" so does even "--help".
    if (options_end || argument == "-" || !argument.startsWith('-')) {
      line.files.append(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (line.error.isEmpty()) {
      // Keeps the first unknown option only, and goes on reading: in "-a -b --help" the help still
      // wins.
      line.error = "unrecognized option '" + argument + "'";
    }
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (!line.error.isEmpty()) {
    line.action = CommandLine::Action::kUsageError;
  }
  return line;
}

std::optional<int> AnswerInfoOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  switch (ParseCommandLine(arguments).action) {
    case CommandLine::Action::kHelp:
      PrintHelp();
      break;
    case CommandLine::Action::kVersion:
      std::printf("%s (Pixtrel) %s\n", kProgram, PIXTREL_VERSION);
      break;
    default:
      return std::nullopt;
  }
  // Output that cannot be flushed, as on a full disk, ends the program with status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<QStringList> StartFiles(const QStringList& application_arguments) {
  CommandLine line = ParseCommandLine(application_arguments.mid(1));
  if (line.action == CommandLine::Action::kUsageError) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 line.error.toLocal8Bit().constData(), kProgram);
    return std::nullopt;
  }
  // Returning a member of a local copies it unless it is moved explicitly.
  return std::move(line.files);
}

void AddStartFiles(TFrmMain& window, const QStringList& paths) {
  QStringList left_out;
  std::vector<PhotoAdder::Source> sources;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    // Taken from the working directory, with ".." folded by text: "../a.jpg" run in /in/b gives
    // "/in/a.jpg".
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists()) {
      left_out.append(QCoreApplication::translate("pixtrel::shell::StartFiles", "%1: no such file")
                          .arg(absolute));
    } else {
      sources.push_back({absolute.toStdString(), info.isDir()});
    }
  }
  // Called even without sources, so that the window can still tell which names were left out.
  window.AddPhotoSources(std::move(sources), std::move(left_out));
}

}  // namespace pixtrel::shell
