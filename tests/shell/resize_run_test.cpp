// Whole runs from the two lists through the Resize button: files on disk, coloured log lines,
// "Done!", the conversion error after it, Stop, and closing the window during a run.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include "shell/fit_image.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

using pixtrel::engine::ResizeEntry;
using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;
using pixtrel::testing::SizedEntry;

namespace {

struct LogLine {
  QString text;  // after "]:"
  QColor color;
};

QList<LogLine> LogLines(const QTextEdit* edit) {
  QList<LogLine> lines;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.isEmpty()) continue;
    const int colon = text.indexOf("]:");
    lines.append({colon < 0 ? text : text.mid(colon + 2),
                  block.begin().fragment().charFormat().foreground().color()});
  }
  return lines;
}

QString WritePhoto(const QString& path, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

ResizeEntry Entry(const QString& width, const QString& height, const QString& save_path,
                  const char* format) {
  return SizedEntry(width.toStdString(), height.toStdString())
      .SavePath(save_path.toStdString())
      .Format(format);
}

QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// One photo and many entries writing into `out`: a run that is still going when the test acts.
constexpr int kLongRunEntries = 400;
void FillLongRun(TFrmMain& window, const QTemporaryDir& dir, const QString& out) {
  const QString photo = WritePhoto(dir.filePath("p.bmp"), {64, 48});
  window.AppendPhotoRow({"p.bmp", photo.toStdString()});
  for (int i = 0; i < kLongRunEntries; ++i) {
    window.AppendResizeRow(Entry("64", "48", out, ".bmp"));
  }
}

}  // namespace

class ResizeRunTest : public QObject {
  Q_OBJECT

 private slots:
  void RunWritesFilesAndLogsThem() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    window.show();
    const QString photo = WritePhoto(dir.filePath("red.bmp"), {40, 30});
    window.AppendPhotoRow({"red.bmp", photo.toStdString()});
    window.AppendPhotoRow({"gone.bmp", dir.filePath("gone.bmp").toStdString()});
    window.AppendResizeRow(Entry("20", "10", out, ".bmp"));
    window.AppendResizeRow(Entry("16", "16", out, ".png"));
    window.AppendResizeRow(Entry("8", "8", out, ".xyz"));
    window.RichEdit1->setPlainText("typed by the user");
    QSignalSpy finished(&window, &TFrmMain::RunFinished);

    QTest::mouseClick(window.Button3, Qt::LeftButton);
    QCOMPARE(window.Button3->text(), "Stop");
    QVERIFY(!window.btn1->isEnabled());
    QVERIFY(!window.btn7->isEnabled());
    QVERIFY(!window.ToolButton6->isEnabled());
    QVERIFY(window.ToolButton8->isEnabled());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QVERIFY(finished.wait(30000));

    QCOMPARE(script.Texts(), QStringList{"Done!"});
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kInformation);
    QCOMPARE(window.Button3->text(), "Resize");
    QVERIFY(window.btn1->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(window.StatusPanel0->text(), "6 / 6");

    const QList<LogLine> lines = LogLines(window.RichEdit1);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].color, QColor(Qt::blue));
    QCOMPARE(lines[1].color, QColor(Qt::blue));
    QCOMPARE(lines[2].color, QColor(Qt::red));
    QCOMPARE(FilesIn(out).size(), 2);
    QCOMPARE(QImage(lines[0].text).size(), QSize(20, 10));
    QCOMPARE(QImage(lines[1].text).size(), QSize(16, 16));
    QVERIFY(lines[0].text.endsWith(".bmp"));
    QVERIFY(lines[1].text.endsWith(".png"));
    QCOMPARE(window.PhotoRows().size(), 2u);
    QCOMPARE(window.ResizeRows().size(), 3u);
  }

  void ConversionErrorComesAfterDone() {
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    const QString photo = WritePhoto(dir.filePath("p.bmp"), {12, 12});
    window.AppendPhotoRow({"p.bmp", photo.toStdString()});
    window.AppendPhotoRow({"p.bmp", photo.toStdString()});
    window.AppendResizeRow(Entry("6", "6", dir.path(), ".bmp"));
    window.AppendResizeRow(Entry("6", "abc", dir.path(), ".bmp"));
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(script.Texts(), (QStringList{"Done!", "'abc' is not a valid integer value."}));
    QCOMPARE(script.messages[1].icon, pixtrel::ui::MessageIcon::kError);
    QCOMPARE(LogLines(window.RichEdit1).size(), 1);
    QCOMPARE(FilesIn(dir.path()).size(), 2);  // the photo and the one pair before the bad row
    QCOMPARE(window.Button3->text(), "Resize");
  }

  void StopEndsTheRunAfterThePairInProgress() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    FillLongRun(window, dir, out);
    QSignalSpy finished(&window, &TFrmMain::RunFinished);

    window.Button3->click();
    window.Button3->click();
    QVERIFY(!window.Button3->isEnabled());
    QVERIFY(finished.wait(60000));

    QCOMPARE(script.Texts(), QStringList{"Done!"});
    const int written = static_cast<int>(LogLines(window.RichEdit1).size());
    QVERIFY2(written < kLongRunEntries, qPrintable(QString::number(written)));
    QCOMPARE(FilesIn(out).size(), written);
    QCOMPARE(window.Button3->text(), "Resize");
    QVERIFY(window.Button3->isEnabled());
    QVERIFY(window.btn7->isEnabled());
  }

  void ClosingDuringARunAsksThenStopsAfterThePairInProgress() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    window.show();
    FillLongRun(window, dir, out);
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();

    // No: the run goes on and the window stays.
    QVERIFY(!window.close());
    QCOMPARE(script.questions_asked.size(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(window.Running());

    // Yes: the window closes once the pair in progress has ended, without "Done!".
    script.yes_answer = true;
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(finished.wait(60000));
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Running());
    QCOMPARE(script.questions_asked.size(), 2);
    QVERIFY(script.messages.isEmpty());
    const int written = static_cast<int>(LogLines(window.RichEdit1).size());
    QVERIFY2(written < kLongRunEntries, qPrintable(QString::number(written)));
    QCOMPARE(FilesIn(out).size(), written);

    // Without a run, closing asks nothing.
    window.show();
    QVERIFY(window.close());
    QCOMPARE(script.questions_asked.size(), 2);
  }

  // Not a check: draws the window after a run of the example lists for the README
  // (scripts/screenshot.sh sets the two variables).
  void Screenshot() {
    const QString target = qEnvironmentVariable("PIXTREL_SCREENSHOT");
    const QString lists = qEnvironmentVariable("PIXTREL_SCREENSHOT_LISTS");
    if (target.isEmpty() || lists.isEmpty()) QSKIP("makes the README picture when asked to");
    DialogScript script;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    script.open_answer = {lists + "/PhotoList.ini"};
    window.ToolButton2->click();
    script.open_answer = {lists + "/ResizeList.ini"};
    window.ToolButton6->click();
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(script.Texts(), QStringList{"Done!"});
    const QRect first = window.lv1->visualRect(window.lv1->model()->index(0, 0));
    QTest::mouseClick(window.lv1->viewport(), Qt::LeftButton, {}, first.center());
    // The preview loads on a thread of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Image1->Image().isNull(), 10000);
    QVERIFY(window.grab().save(target));
  }
};

PIXTREL_QTEST_MAIN(ResizeRunTest)
#include "resize_run_test.moc"
