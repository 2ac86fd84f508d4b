// The command line of the window: --help and --version wherever they stand, usage errors, and the
// files it starts with landing in the photo list ("Open with" from a file manager).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/command_line.h"
#include "shell/main.h"
#include "shell_test_support.h"

using pixtrel::shell::CommandLine;
using pixtrel::shell::ParseCommandLine;
using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;

// QTest keeps the values of a column by their meta type, so the nested enum is declared as one
// before Parse_data makes a column of it.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // The arguments come without the program name. Help goes before version, version before a usage
  // error, and only a line with none of these starts the window. The files and the error are
  // checked whatever the action is.
  void Parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("error");
    using Action = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << Action::kStart << QStringList{} << "";
    QTest::newRow("files in order") << QStringList{"b.png", "/p/a.jpg"} << Action::kStart
                                    << QStringList{"b.png", "/p/a.jpg"} << "";
    // Parsing does not stop at the unknown option: --help behind it still decides the action,
    // while a.jpg and the error about --bogus stay in the result.
    QTest::newRow("help after files and an unknown option")
        << QStringList{"a.jpg", "--bogus", "--help"} << Action::kHelp << QStringList{"a.jpg"}
        << "unrecognized option '--bogus'";
    QTest::newRow("help wins over version")
        << QStringList{"--version", "--help"} << Action::kHelp << QStringList{} << "";
    QTest::newRow("version wins over an unknown option")
        << QStringList{"-x", "--version"} << Action::kVersion << QStringList{}
        << "unrecognized option '-x'";
    // With two unknown options the error keeps the first, so -x goes unmentioned.
    QTest::newRow("first unknown option named")
        << QStringList{"a.jpg", "--bogus", "-x"} << Action::kUsageError << QStringList{"a.jpg"}
        << "unrecognized option '--bogus'";
    QTest::newRow("option with a value is not ours")
        << QStringList{"--help=all"} << Action::kUsageError << QStringList{}
        << "unrecognized option '--help=all'";
    // The -- itself is not among the files, and behind it even --help is only a name, so the
    // action stays kStart.
    QTest::newRow("names after -- are files")
        << QStringList{"--", "--help", "-x.jpg"} << Action::kStart
        << QStringList{"--help", "-x.jpg"} << "";
    QTest::newRow("a lone dash is a name")
        << QStringList{"-"} << Action::kStart << QStringList{"-"} << "";
  }

  void Parse() {
    QFETCH(QStringList, arguments);
    const CommandLine line = ParseCommandLine(arguments);
    // QTEST fetches the expected column of the current data row by its name, so only the arguments
    // need a QFETCH.
    QTEST(line.action, "action");
    QTEST(line.files, "files");
    QTEST(line.error, "error");
  }

  void StartFilesDropTheProgramName() {
    QCOMPARE(pixtrel::shell::StartFiles({"/usr/bin/pixtrel", "a.jpg", "b.jpg"}),
             (QStringList{"a.jpg", "b.jpg"}));
    // One unknown option gives no list at all, not even a.jpg, although ParseCommandLine still
    // reports the files of such a line.
    QCOMPARE(pixtrel::shell::StartFiles({"/usr/bin/pixtrel", "a.jpg", "--bogus"}), std::nullopt);
  }

  // Files are appended after the rows already there, as absolute paths, in the order given; a
  // folder and a missing file are named in one message and nothing else is lost.
  void FilesAppendedFoldersAndMissingLeftOut() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"b.jpg", "a b.png", "notes.txt"}) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir("holiday"));
    // The temporary folder may be reached through a symbolic link. The expected paths are built
    // from the resolved one, so that they match what relative names become.
    const QString root = QDir(dir.path()).canonicalPath();
    // The working directory belongs to the whole process, so it is kept here and put back after
    // the call.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root));

    TFrmMain window;
    window.show();
    window.AppendPhotoRow({"kept.jpg", "/elsewhere/kept.jpg"});
    DialogScript script;
    // The names cover a relative file, a folder, an absolute path with a space, a missing file and
    // a path with "..", which must come out as root/notes.txt. The .txt file is added too: the
    // extension does not matter here.
    pixtrel::shell::AddStartFiles(
        window, {"b.jpg", "holiday", root + "/a b.png", "./missing.jpg", "holiday/../notes.txt"});
    // This comes before the checks because a failed QVERIFY or QCOMPARE returns at once and would
    // leave the later tests in the temporary folder.
    QDir::setCurrent(previous);

    const std::vector<pixtrel::engine::PhotoEntry> expected = {
        {"kept.jpg", "/elsewhere/kept.jpg"},
        {"b.jpg", (root + "/b.jpg").toStdString()},
        {"a b.png", (root + "/a b.png").toStdString()},
        {"notes.txt", (root + "/notes.txt").toStdString()},
    };
    QVERIFY(window.PhotoRows() == expected);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kInformation);
    QCOMPARE(script.messages[0].text, "Not added to the photo list:\n" + root +
                                          "/holiday: a folder (add the photos in it instead)\n" +
                                          root + "/missing.jpg: no such file");
  }

  void NoMessageWhenEveryFileIsAdded() {
    QTemporaryDir dir;
    QFile file(dir.filePath("one.bmp"));
    // Opening for writing creates the file. It stays empty, which is enough for a row, as the test
    // needs no readable picture.
    QVERIFY(file.open(QIODevice::WriteOnly));
    TFrmMain window;
    window.show();
    DialogScript script;
    pixtrel::shell::AddStartFiles(window, {dir.filePath("one.bmp")});
    QCOMPARE(window.PhotoRows().size(), std::size_t{1});
    QVERIFY(script.messages.isEmpty());
  }
};

PIXTREL_QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
