// The result preview: the file a pair would write, made as the run makes it (the same bytes as the
// run's file, where the photo is reduced on loading for the whole list too), what stops a pair in
// the log's words, the photo and the result placed at one scale, and the window's view of it.

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output.h"
#include "engine/run_batch.h"
#include "imaging/bitmap.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell/result_preview.h"
#include "shell/result_view.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

using pixtrel::engine::Resampling;
using pixtrel::engine::ResizeEntry;
using pixtrel::engine::ResizeOptions;
using pixtrel::engine::SizeMode;
using pixtrel::shell::MakeResultPreview;
using pixtrel::shell::ResultPreview;
using pixtrel::testing::SizedEntry;

namespace {

// A photo with detail in both directions, so that a reduced decode shows in the bytes.
QString WriteJpeg(const QString& path, int width, int height) {
  pixtrel::imaging::Bitmap photo(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint32_t>((x * 7 + y * 13 + (x * y) % 31) & 0xFF);
      photo.SetArgb(x, y, 0xFF000000u | (v << 16) | ((255 - v) << 8) | ((x ^ y) & 0xFF));
    }
  }
  pixtrel::engine::ByteBuffer bytes;
  if (!pixtrel::engine::EncodeForExtension(photo, ".jpg", {}, bytes)) qFatal("no JPEG encoder");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size())) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

ResizeEntry Smooth(const char* width, const char* height, SizeMode mode, const QString& out,
                   const char* format) {
  ResizeOptions options;
  options.resampling = Resampling::kSmooth;
  options.mode = mode;
  return SizedEntry(width, height).SavePath(out.toStdString()).Format(format).Options(options);
}

// The files a run of one photo writes, by entry.
class WrittenFiles : public pixtrel::engine::RunReport {
 public:
  void PairFinished(const pixtrel::engine::PairOutcome& outcome) override {
    if (outcome.status == pixtrel::engine::PairStatus::kWritten) {
      paths[outcome.entry_index] = QString::fromStdString(outcome.output_path);
    }
  }
  QMap<std::size_t, QString> paths;
};

}  // namespace

class ResultPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  // Each entry's preview has the bytes of the file a run of the whole list writes for it: the small
  // entry's photo is decoded at the size the large one needs, as the run decodes it, not at the
  // smaller size the small one alone would take.
  void ResultIsTheFileTheRunWrites() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const std::string photo = WriteJpeg(dir.filePath("photo.jpg"), 400, 300).toStdString();
    const std::vector<ResizeEntry> entries = {
        Smooth("50", "50", SizeMode::kFit, out, ".jpg"),
        Smooth("180", "180", SizeMode::kFit, out, ".png"),
        SizedEntry("30", "20").SavePath(out.toStdString()).Format(".bmp"),
    };
    WrittenFiles written;
    pixtrel::engine::RunBatch({{"photo.jpg", photo}}, entries, written);
    QCOMPARE(written.paths.size(), 3);
    for (std::size_t e = 0; e < entries.size(); ++e) {
      const ResultPreview result = MakeResultPreview(photo, entries, e);
      QCOMPARE(result.problem, QString());
      QFile file(written.paths[e]);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(result.bytes, file.size());
      const QImage file_image(written.paths[e]);
      QCOMPARE(result.size, file_image.size());
      QCOMPARE(result.image.size(), file_image.size());
      if (e != 0) {  // the lossless files, pixel by pixel as Qt's own decoders read them
        QCOMPARE(result.image.convertToFormat(QImage::Format_RGB32),
                 file_image.convertToFormat(QImage::Format_RGB32));
      }
    }
    // The small entry alone would decode the photo smaller and write other bytes.
    const std::vector<ResizeEntry> alone = {entries[0]};
    QVERIFY(MakeResultPreview(photo, alone, 0).bytes != MakeResultPreview(photo, entries, 0).bytes);
  }

  void PairsThatWriteNothingSayWhy_data() {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("problem");
    QTest::newRow("size text not a number") << "photo.jpg"
                                            << "12a"
                                            << ".png"
                                            << "'12a' is not a valid integer value";
    QTest::newRow("format nothing writes") << "photo.jpg"
                                           << "20"
                                           << ".xyz"
                                           << "Unsupport File Format: .xyz";
    QTest::newRow("photo unreadable") << "photo.txt"
                                      << "20"
                                      << ".png"
                                      << "Cannot read photo: Unknown picture file extension (.txt)";
  }

  void PairsThatWriteNothingSayWhy() {
    QFETCH(QString, photo);
    QFETCH(QString, width);
    QFETCH(QString, format);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    WriteJpeg(dir.filePath("photo.jpg"), 40, 30);
    QFile(dir.filePath("photo.jpg")).copy(dir.filePath("photo.txt"));
    const std::vector<ResizeEntry> entries = {
        SizedEntry(width.toStdString(), "20").SavePath("/out").Format(format.toStdString())};
    const ResultPreview result = MakeResultPreview(dir.filePath(photo).toStdString(), entries, 0);
    QCOMPARE(result.problem, problem);
    QVERIFY(result.image.isNull());
  }

  // Filled into a square, the photo's box reaches past the canvas on both sides; the result and the
  // photo are placed at one scale, centred together, the canvas inside the box.
  void FillComparesWithTheWholePhotoAtOneScale() {
    QTemporaryDir dir;
    const std::string photo = WriteJpeg(dir.filePath("photo.jpg"), 80, 40).toStdString();
    const std::vector<ResizeEntry> entries = {Smooth("20", "20", SizeMode::kFill, "/out", ".png")};
    const ResultPreview result = MakeResultPreview(photo, entries, 0);
    QCOMPARE(result.size, QSize(20, 20));
    QCOMPARE(result.photo_box, QRect(-10, 0, 40, 20));
    QCOMPARE(result.photo.size(), QSize(40, 20));

    const pixtrel::shell::ResultPlaces places =
        pixtrel::shell::PlaceResult(QSize(200, 200), result.size, result.photo_box);
    QCOMPARE(places.photo, QRect(0, 50, 200, 100));
    QCOMPARE(places.result, QRect(50, 50, 100, 100));
  }

  // A file larger than the view is shown reduced, its size still the file's.
  void LargeResultIsKeptAtTheViewsSize() {
    QTemporaryDir dir;
    const std::string photo = WriteJpeg(dir.filePath("photo.jpg"), 2100, 30).toStdString();
    const std::vector<ResizeEntry> entries = {
        SizedEntry("-1", "-1").SameSize().SavePath("/out").Format(".jpg")};
    const ResultPreview result = MakeResultPreview(photo, entries, 0);
    QCOMPARE(result.size, QSize(2100, 30));
    QCOMPARE(result.image.width(), pixtrel::shell::kPreviewResultSide);
    QCOMPARE(result.photo.width(), pixtrel::shell::kPreviewResultSide);
    QCOMPARE(result.photo_box, QRect(0, 0, 2100, 30));
  }

  // The window: the result column stays out of the way until there is a photo previewed and a
  // resize list; then the selected size's result shows with its sizes, Compare shows the photo in
  // its place, and a size that writes nothing says why.
  void WindowShowsTheSelectedSizesResult() {
    pixtrel::testing::DialogScript script;
    QTemporaryDir dir;
    const QString photo = WriteJpeg(dir.filePath("photo.jpg"), 64, 48);
    pixtrel::shell::TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AppendPhotoRow({"photo.jpg", photo.toStdString()});
    window.lv1->selectRow(0);
    QSignalSpy results(&window, &pixtrel::shell::TFrmMain::ResultFinished);
    window.lv1Click();
    QVERIFY(window.ResultImage->isHidden());

    window.AppendResizeRow(SizedEntry("32", "24").SavePath("/out").Format(".png"));
    window.AppendResizeRow(SizedEntry("8", "8").SavePath("/out").Format(".xyz"));
    QVERIFY(!window.ResultImage->isHidden());
    QCOMPARE(window.ResultImage->Placeholder(), "Select a size to see its result");
    window.lv2->selectRow(0);
    QVERIFY(results.wait());
    QCOMPARE(window.ResultImage->Result().size, QSize(32, 24));
    QVERIFY(window.ResultFacts->text().startsWith("Result: 32 × 24 pixels, "));
    QVERIFY(window.ResultFacts->text().contains(
        QString("(%1 bytes)").arg(QLocale().toString(window.ResultImage->Result().bytes))));
    window.CompareButton->click();
    QVERIFY(window.ResultImage->Comparing());
    window.CompareButton->click();
    QVERIFY(!window.ResultImage->Comparing());

    window.lv2->selectRow(1);
    QVERIFY(results.wait());
    QCOMPARE(window.ResultFacts->text(), "No file: Unsupport File Format: .xyz");
    QVERIFY(script.messages.isEmpty());
  }
};

PIXTREL_QTEST_MAIN(ResultPreviewTest)
#include "result_preview_test.moc"
