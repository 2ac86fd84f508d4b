// Whole runs from the two lists through the Resize button: files on disk, coloured log lines that
// read on any palette and reach a screen reader with their outcome, "Done!" with the counts in
// words and Open Folder, the conversion error after it, Stop by button and by Escape, and closing
// the window during a run.

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "shell/fit_image.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell/run_controller.h"
#include "shell/translations.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

// Drives the real main window through resize runs in temporary folders and compares what is left
// behind: files, log lines, button states and the notices that DialogScript records in place of a
// user. A run test fills both lists, puts a QSignalSpy on RunFinished, starts the run and lets the
// event loop turn until the signal comes. The spy has to exist before the start, and the checks
// made between start and wait see the window in mid-run. The helpers read the log back as text and
// colour, measure contrast, write source photos and build a run long enough to interrupt. The URL
// handler and the application palette are process-wide, so the tests that change them put them
// back through scope guards.
Q_DECLARE_METATYPE(pixtrel::shell::RunSummary)

using pixtrel::engine::ResizeEntry;
using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;
using pixtrel::testing::SizedEntry;

namespace {

// One non-empty line of the log, reduced to what the tests compare.
struct LogLine {
  QString text;  // after "]:"
  QColor color;
};

// Walks the log document block by block, one block for each line, and takes the colour from the
// first fragment, so a line counts as having the colour it starts with. Empty blocks are skipped,
// which makes the size of the result the number of real lines.
QList<LogLine> LogLines(const QTextEdit* edit) {
  QList<LogLine> lines;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.isEmpty()) continue;
    // The first "]:" ends the prefix, and mid(colon + 2) steps over both characters: "[x]:a.bmp"
    // gives "a.bmp". A line without it is kept whole, so stray text still shows up in the counts.
    const int colon = text.indexOf("]:");
    lines.append({colon < 0 ? text : text.mid(colon + 2),
                  block.begin().fragment().charFormat().foreground().color()});
  }
  return lines;
}

// The contrast of two colours as the web's accessibility guidelines define it, worked out here
// from their formula rather than taken from the program.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance, from 0 for black to 1 for white. The channels have to be made linear
  // before they are weighted, because stored values are gamma-encoded.
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter and the result
  // is at least 1. Black on white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A palette of one background for windows and text fields, with text that reads on it.
QPalette Palette(const QColor& background) {
  // The constructor derives the remaining roles from this one colour; the loops below then fix the
  // four roles that matter here, for the active, inactive and disabled groups alike.
  QPalette palette(background);
  // Takes whichever of black and white contrasts more. For the grey 0x77 black wins narrowly, with
  // about 4.69 against 4.48.
  const QColor text = Contrast(background, Qt::black) > Contrast(background, Qt::white)
                          ? QColor(Qt::black)
                          : QColor(Qt::white);
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
    palette.setColor(role, background);
  }
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
    palette.setColor(role, text);
  }
  return palette;
}

// Writes a plain red image, with the file format chosen from the suffix of the path, and returns
// the path for use in a photo row. A failed write ends the whole program through qFatal, since a
// run without its source photo would prove nothing.
QString WritePhoto(const QString& path, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

// Width and height are passed as text, which lets a test put a value such as "abc" in a row. The
// format is a suffix with its dot.
ResizeEntry Entry(const QString& width, const QString& height, const QString& save_path,
                  const char* format) {
  return SizedEntry(width.toStdString(), height.toStdString())
      .SavePath(save_path.toStdString())
      .Format(format);
}

// Takes the place of the desktop for file URLs, so that a test can see what would have been
// opened. QDesktopServices calls the slot by its name, so Open has to remain a slot of a Q_OBJECT
// class and keep its QUrl parameter.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

// Subfolders are left out, so a test can count the files in a folder that also holds directories.
QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// One photo and many entries writing into `out`: a run that is still going when the test acts.
constexpr int kLongRunEntries = 400;
// One photo with 400 entries makes 400 pairs. The photo lies in `dir` and not in `out`, so the
// files in `out` are results only. The entries are identical, and the tests expect one file per
// written pair, so outputs of the same size and format must not overwrite each other.
void FillLongRun(TFrmMain& window, const QTemporaryDir& dir, const QString& out) {
  const QString photo = WritePhoto(dir.filePath("p.bmp"), {64, 48});
  window.AppendPhotoRow({"p.bmp", photo.toStdString()});
  for (int i = 0; i < kLongRunEntries; ++i) {
    window.AppendResizeRow(Entry("64", "48", out, ".bmp"));
  }
}

}  // namespace

// QtTest runs the private slots in order of declaration and calls a slot once for each row of its
// _data partner. In the run tests the temporary folder and the DialogScript are declared before
// the window, so they outlive it.
class ResizeRunTest : public QObject {
  Q_OBJECT

 private slots:
  // Two photos and three entries make six pairs. red.bmp gives two files and one problem, for the
  // suffix .xyz; gone.bmp does not exist and is counted once as a missing photo, not once for each
  // entry.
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
    // Text already in the log must not survive the start of a run: the three lines expected below
    // would otherwise be four.
    window.RichEdit1->setPlainText("typed by the user");
    QSignalSpy finished(&window, &TFrmMain::RunFinished);

    QTest::mouseClick(window.Button3, Qt::LeftButton);
    // The click has returned but the event loop has not turned since, so these checks see the run
    // in progress. A run that did all its work inside the click would fail here.
    QCOMPARE(window.Button3->text(), "Stop");
    QVERIFY(!window.btn1->isEnabled());
    QVERIFY(!window.btn7->isEnabled());
    QVERIFY(!window.ToolButton6->isEnabled());
    QVERIFY(window.ToolButton8->isEnabled());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    // wait() needs a signal that arrives after it is called, so the run has to finish through the
    // event loop.
    QVERIFY(finished.wait(30000));

    QCOMPARE(script.Texts(), QStringList{"Done!"});
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kInformation);
    QCOMPARE(window.Button3->text(), "Resize");
    QVERIFY(window.btn1->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The pairs of the missing photo count as done, which is why the panel reaches 6 with only two
    // files written.
    QCOMPARE(window.StatusPanel0->text(), "6 / 6");
    // The outcome in words, beside the colours.
    const QString words = "2 files written, 1 problem, 1 photo not found";
    QCOMPARE(script.notices[0].details, words);
    QCOMPARE(window.StatusPanel1->text(), words);

    const QList<LogLine> lines = LogLines(window.RichEdit1);
    // Two files and one problem; the missing photo gets no line of its own and appears only in the
    // summary.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].color, QColor(Qt::blue));
    QCOMPARE(lines[1].color, QColor(Qt::blue));
    // Pure red is too light to read on white (4.0:1): a shade of it.
    QCOMPARE(lines[2].color.hue(), 0);
    QVERIFY(Contrast(lines[2].color, window.RichEdit1->palette().color(QPalette::Base)) >= 4.5);
    QCOMPARE(FilesIn(out).size(), 2);
    // What follows "]:" in a written line is the bare path of the file: QImage opens it as it
    // stands.
    QCOMPARE(QImage(lines[0].text).size(), QSize(20, 10));
    QCOMPARE(QImage(lines[1].text).size(), QSize(16, 16));
    QVERIFY(lines[0].text.endsWith(".bmp"));
    QVERIFY(lines[1].text.endsWith(".png"));
    // A run leaves both lists as they were, including the rows that failed.
    QCOMPARE(window.PhotoRows().size(), 2u);
    QCOMPARE(window.ResizeRows().size(), 3u);
  }

  void SummaryInWords_data() {
    // A column of a custom type needs the metatype declaration at the top of the file.
    QTest::addColumn<pixtrel::shell::RunSummary>("summary");
    QTest::addColumn<QString>("words");
    // `stopped` is derived from the counts, so a row cannot contradict itself: 14 of 40 is
    // stopped, 4 of 4 is not.
    const auto summary = [](std::size_t written, std::size_t problems, std::size_t missing,
                            std::size_t done, std::size_t total) {
      pixtrel::shell::RunSummary counts;
      counts.written = written;
      counts.problems = problems;
      counts.missing = missing;
      counts.done = done;
      counts.total = total;
      counts.stopped = done < total;
      return counts;
    };
    QTest::newRow("stopped with problems")
        << summary(32, 2, 0, 14, 40)
        << "32 files written, 2 problems, stopped after 14 of 40 pairs";
    QTest::newRow("all written") << summary(6, 0, 0, 6, 6) << "6 files written, no problems";
    QTest::newRow("one of each") << summary(1, 1, 1, 4, 4)
                                 << "1 file written, 1 problem, 1 photo not found";
    QTest::newRow("nothing written")
        << summary(0, 3, 2, 9, 9) << "0 files written, 3 problems, 2 photos not found";
    QTest::newRow("stopped before the first pair")
        << summary(0, 0, 0, 0, 2) << "0 files written, no problems, stopped after 0 of 2 pairs";
    // With 0 of 0 pairs `stopped` is false, so the empty list is recognised by its total and gets
    // a sentence of its own instead of "0 files written".
    QTest::newRow("an empty list")
        << summary(0, 0, 0, 0, 0)
        << "Nothing to resize: the photo list or the resize list is empty";
  }

  void SummaryInWords() {
    QFETCH(pixtrel::shell::RunSummary, summary);
    QFETCH(QString, words);
    QCOMPARE(pixtrel::shell::SummaryText(summary), words);
  }

  // "Done!" offers Open Folder when everything written went into one folder, and opens it.
  void DoneOpensTheOneFolderWritten() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const QString other = dir.filePath("other");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(other));
    DialogScript script;
    // Makes the script press the notice's extra button, where there is one.
    script.press_action = true;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    // Declared after the recorder and so run before it is destroyed, also when a failed check
    // returns early: the process-wide handler never points at a dead object.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    TFrmMain window;
    const QString photo = WritePhoto(dir.filePath("p.bmp"), {12, 12});
    window.AppendPhotoRow({"p.bmp", photo.toStdString()});
    window.AppendResizeRow(Entry("6", "6", out, ".bmp"));
    window.AppendResizeRow(Entry("8", "8", out, ".png"));
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(script.notices.size(), 1);
    QCOMPARE(script.notices[0].text, "Done!");
    QCOMPARE(script.notices[0].action, "Open Folder");
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(out)});

    // Files in two folders: no folder to open.
    window.AppendResizeRow(Entry("4", "4", other, ".bmp"));
    // The second run goes through all three rows again, so its summary says 3 files, two of them
    // in `out` and one in `other`.
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(script.notices.size(), 2);
    QCOMPARE(script.notices[1].action, "");
    QCOMPARE(script.notices[1].details, "3 files written, no problems");
    // Still the one URL from the first run.
    QCOMPARE(recorder.urls.size(), 1);
  }

  // Two photos and two rows make four pairs. A photo goes through all the rows before the next
  // photo starts: the first pair is written, the second meets "abc" and ends the run, hence "1 of
  // 4". Were the rows the outer loop, two files would exist by then. The bad value is not counted
  // as a problem; it is reported in a message of its own.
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
    QCOMPARE(script.notices[0].details, "1 file written, no problems, stopped after 1 of 4 pairs");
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
    // The same button now means Stop. No event is processed between the two clicks, so the stop is
    // requested very early in the run.
    window.Button3->click();
    // A requested stop disables the button until the run has ended, so it cannot be pressed twice.
    QVERIFY(!window.Button3->isEnabled());
    QVERIFY(finished.wait(60000));

    QCOMPARE(script.Texts(), QStringList{"Done!"});
    // How far the run gets depends on timing, so the expected texts are built from the log. No
    // entry here has a problem, so lines, files and finished pairs are the same number.
    const int written = static_cast<int>(LogLines(window.RichEdit1).size());
    QVERIFY2(written < kLongRunEntries, qPrintable(QString::number(written)));
    // A stop that comes after the first pair leaves one file, which the summary counts in the
    // singular.
    QCOMPARE(script.notices[0].details,
             QString("%1 %2 written, no problems, stopped after %1 of %3 pairs")
                 .arg(written)
                 .arg(written == 1 ? "file" : "files")
                 .arg(kLongRunEntries));
    QCOMPARE(FilesIn(out).size(), written);
    QCOMPARE(window.Button3->text(), "Resize");
    QVERIFY(window.Button3->isEnabled());
    QVERIFY(window.btn7->isEnabled());
  }

  // Escape stops a run; Ctrl+R and F5 start one but never stop it.
  void EscapeStopsTheRun() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogScript script;
    TFrmMain window;
    window.show();
    // Key sequences reach shortcuts only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    FillLongRun(window, dir, out);
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    QTest::keySequence(&window, QKeySequence("Ctrl+R"));
    QVERIFY(window.Running());
    QTest::keyClick(&window, Qt::Key_F5);
    QTest::keySequence(&window, QKeySequence("Ctrl+R"));
    // A stop would have disabled the button, so this shows that neither key asked for one.
    QVERIFY(window.Button3->isEnabled());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.Button3->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY(script.notices[0].details.contains("stopped after"));
    // The keys pressed during the run did not queue a second one either.
    QCOMPARE(finished.count(), 1);
  }

  // The log's blue and red read on the pane's background (at least 4.5:1) whatever the palette,
  // light or dark, and when the palette changes after the lines are there; they stay blue and red.
  void LogColoursReadOnAnyPalette_data() {
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("changed_to");
    QTest::newRow("light, then dark") << QColor(Qt::white) << QColor(0x2b, 0x2b, 0x2b);
    QTest::newRow("dark, then light") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xf5, 0xf5, 0xf5);
    // The hardest background: white reaches only about 4.48 on it, so no lighter shade can pass. A
    // darker one needs a luminance of at most 0.2345 / 4.5 - 0.05, about 0.002, and must still
    // have a blue or red hue.
    QTest::newRow("mid grey, then black") << QColor(0x77, 0x77, 0x77) << QColor(Qt::black);
  }

  void LogColoursReadOnAnyPalette() {
    QFETCH(QColor, background);
    QFETCH(QColor, changed_to);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Set before the window is built, so that the lines are first written under this palette.
    QApplication::setPalette(Palette(background));
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    window.show();
    const QString photo = WritePhoto(dir.filePath("p.bmp"), {8, 8});
    window.AppendPhotoRow({"p.bmp", photo.toStdString()});
    window.AppendResizeRow(Entry("4", "4", dir.path(), ".bmp"));
    window.AppendResizeRow(Entry("4", "4", dir.path(), ".xyz"));
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    // Run once for each palette. A failed check returns from the lambda only, but still marks the
    // test as failed.
    const auto check = [&] {
      const QColor base = window.RichEdit1->viewport()->palette().color(QPalette::Base);
      const QList<LogLine> lines = LogLines(window.RichEdit1);
      QCOMPARE(lines.size(), 2);
      // Hue 240 is blue and 0 is red; a shade may change in lightness, but a grey, whose hue is
      // -1, would fail.
      QCOMPARE(lines[0].color.hue(), 240);
      QCOMPARE(lines[1].color.hue(), 0);
      for (const LogLine& line : lines) {
        QVERIFY2(Contrast(line.color, base) >= 4.5,
                 qPrintable(line.color.name() + " on " + base.name()));
      }
    };
    check();
    QApplication::setPalette(Palette(changed_to));
    // The new palette may reach the viewport through events, so this turns the event loop until it
    // has arrived, and only then are the colours of the existing lines measured again.
    QTRY_COMPARE(window.RichEdit1->viewport()->palette().color(QPalette::Base), changed_to);
    check();
  }

  // Each line reaches a screen reader with its outcome in words, in the log's description.
  void LogLinesAreAnnouncedWithTheirOutcome_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("written") << ".bmp"
                             << "Written";
    QTest::newRow("problem") << ".xyz"
                             << "Problem";
  }

  void LogLinesAreAnnouncedWithTheirOutcome() {
    QFETCH(QString, format);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    const QString photo = WritePhoto(dir.filePath("p.bmp"), {8, 8});
    window.AppendPhotoRow({"p.bmp", photo.toStdString()});
    // One photo and one entry, so the log holds a single line and its whole text is the line to be
    // announced.
    window.AppendResizeRow(Entry("4", "4", dir.path(), qPrintable(format)));
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    const QString line = window.RichEdit1->toPlainText();
    QVERIFY(!line.isEmpty() && !line.contains('\n'));
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(window.RichEdit1);
    QVERIFY(log != nullptr);
    QCOMPARE(log->text(QAccessible::Name), "Activity log");
    // Only the end is compared, because the description has other text before the last line. The
    // announced line keeps its prefix, unlike the text from LogLines.
    QVERIFY2(log->text(QAccessible::Description).endsWith("\nLast line: " + outcome + ": " + line),
             qPrintable(log->text(QAccessible::Description)));
    // The mouse pointer on the line says it too.
    QTextCursor cursor(window.RichEdit1->document());
    // charFormat() describes the character before the cursor, so the cursor first steps over one
    // character of the line.
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().toolTip(), outcome);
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
    // Refused again although the answer is yes: the window may not go while a pair is being
    // written, so it closes itself later.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(finished.wait(60000));
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Running());
    QCOMPARE(script.questions_asked.size(), 2);
    QVERIFY(script.messages.isEmpty());
    const int written = static_cast<int>(LogLines(window.RichEdit1).size());
    QVERIFY2(written < kLongRunEntries, qPrintable(QString::number(written)));
    // The pair in progress was completed, not abandoned: the files on disk match the lines in the
    // log.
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
    // The window in another language, when one is asked for.
    const QString language = qEnvironmentVariable("PIXTREL_SCREENSHOT_LANGUAGE");
    // Translations are installed before the window exists, so that its texts are created in that
    // language.
    if (!language.isEmpty()) QCOMPARE(pixtrel::shell::InstallTranslations({language}), language);
    DialogScript script;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The answer for the file dialog has to be in place before the click that opens it.
    script.open_answer = {lists + "/PhotoList.ini"};
    window.ToolButton2->click();
    script.open_answer = {lists + "/ResizeList.ini"};
    window.ToolButton6->click();
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(script.Texts(), QStringList{TFrmMain::tr("Done!")});
    window.lv2->selectRow(0);
    // The spy is set before the click on the photo, so a result that comes quickly is not missed.
    QSignalSpy result(&window, &TFrmMain::ResultFinished);
    const QRect first = window.lv1->visualRect(window.lv1->model()->index(0, 0));
    QTest::mouseClick(window.lv1->viewport(), Qt::LeftButton, {}, first.center());
    // The preview and the result are made on threads of their own.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Image1->Image().isNull(), 10000);
    // The result may have arrived while the line above was turning the event loop. wait() would
    // not see that earlier signal, so the spy is asked first.
    QVERIFY(!result.isEmpty() || result.wait(10000));
    QVERIFY(window.grab().save(target));
  }
};

// The classes with Q_OBJECT are defined in this source file, so the generated moc code is included
// at its end, after their definitions.
PIXTREL_QTEST_MAIN(ResizeRunTest)
#include "resize_run_test.moc"
