// The window's run journals: Undo Last Run asks first, counting the files, then removes those
// still as written and names the ones kept; Resume Last Run goes on with a stopped run to the
// files of one that was never stopped.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "shell/main.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;
using pixtrel::testing::SizedEntry;

namespace {

QString WritePhoto(const QString& path) {
  QImage image(QSize(64, 48), QImage::Format_RGB32);
  image.fill(QColor(30, 200, 30));
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

pixtrel::engine::ResizeEntry Into(const QString& out) {
  return SizedEntry("8", "6").SavePath(out.toStdString()).Format(".bmp");
}

// One photo, `entries` alike into `out`: each entry after the first takes a "(n)" name.
void Fill(TFrmMain& window, const QTemporaryDir& dir, const QString& out, int entries) {
  window.AppendPhotoRow({"p.bmp", WritePhoto(dir.filePath("p.bmp")).toStdString()});
  const pixtrel::engine::ResizeEntry entry = Into(out);
  for (int i = 0; i < entries; ++i) window.AppendResizeRow(entry);
}

}  // namespace

class RunJournalTest : public QObject {
  Q_OBJECT

 private slots:
  void UndoLastRunAsksThenKeepsWhatChangedSince() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    Fill(window, dir, out, 3);
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(FilesIn(out), (QStringList{"p__8X6(2).bmp", "p__8X6(3).bmp", "p__8X6.bmp"}));
    QFile edited(out + "/p__8X6(2).bmp");
    QVERIFY(edited.open(QIODevice::Append));
    edited.write("edited");
    edited.close();

    // No: nothing goes.
    window.UndoLastRun1->trigger();
    QCOMPARE(script.questions_asked.size(), 1);
    QVERIFY2(script.questions_asked[0].contains("the 3 files"),
             qPrintable(script.questions_asked[0]));
    QCOMPARE(FilesIn(out).size(), 3);

    script.yes_answer = true;
    window.UndoLastRun1->trigger();
    QCOMPARE(FilesIn(out), QStringList{"p__8X6(2).bmp"});
    QCOMPARE(script.notices.last().text, "2 files removed.");
    QVERIFY(script.notices.last().details.contains("p__8X6(2).bmp"));
    // Undone once: there is nothing more to take back.
    window.UndoLastRun1->trigger();
    QCOMPARE(script.questions_asked.size(), 2);
  }

  void ResumeLastRunGoesOnWithAStoppedRun() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    constexpr int kEntries = 200;
    Fill(window, dir, out, kEntries);
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    window.Button3->click();
    QVERIFY(finished.wait(60000));
    QVERIFY(FilesIn(out).size() < kEntries);

    window.ResumeLastRun1->trigger();
    QVERIFY(finished.wait(60000));
    QStringList expected{"p__8X6.bmp"};
    for (int n = 2; n <= kEntries; ++n) expected.append(QString("p__8X6(%1).bmp").arg(n));
    expected.sort();
    QCOMPARE(FilesIn(out), expected);
    QVERIFY2(!script.notices.last().details.contains("stopped"),
             qPrintable(script.notices.last().details));
  }
};

PIXTREL_QTEST_MAIN(RunJournalTest)
#include "run_journal_test.moc"
