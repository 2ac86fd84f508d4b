// The photo list's thumbnails and sizes: what is read of a photo (decoded no larger than the
// thumbnail needs), and the loader that reads them on its own threads, the newest first, and
// keeps them while the program runs.

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "imaging/load_picture.h"
#include "imaging/picture.h"
#include "shell/thumbnail_loader.h"
#include "shell_test_support.h"

using pixtrel::shell::PhotoFacts;
using pixtrel::shell::ReadPhotoFacts;
using pixtrel::shell::ThumbnailLoader;

namespace {

// A photo of two halves, red on the left and blue on the right, written by Qt's own encoders.
QString WritePhoto(const QTemporaryDir& dir, const QString& name, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = size.width() / 2; x < size.width(); ++x) image.setPixelColor(x, y, Qt::blue);
  }
  const QString path = dir.filePath(name);
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

// Holds every read until Open(); counts and records the reads and the threads they ran on.
class Gate {
 public:
  PhotoFacts Read(const std::string& path, int side) {
    std::unique_lock lock(mutex_);
    started_.push_back(path);
    threads_.insert(std::this_thread::get_id());
    by_thread_[std::this_thread::get_id()].push_back(path);
    opened_.wait(lock, [this] { return open_; });
    PhotoFacts facts;
    facts.width = side;
    facts.height = static_cast<int>(started_.size());
    return facts;
  }
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::vector<std::string> Started() {
    const std::lock_guard lock(mutex_);
    return started_;
  }
  std::set<std::thread::id> Threads() {
    const std::lock_guard lock(mutex_);
    return threads_;
  }
  // The reads of each thread, in its order.
  std::map<std::thread::id, std::vector<std::string>> ByThread() {
    const std::lock_guard lock(mutex_);
    return by_thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::vector<std::string> started_;
  std::map<std::thread::id, std::vector<std::string>> by_thread_;
  std::set<std::thread::id> threads_;
};

}  // namespace

class ThumbnailLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  // A JPEG many times the thumbnail is decoded at an eighth of its size; its size stays its own.
  void AJpegDecodesAtAnEighth() {
    QTemporaryDir dir;
    const QString path = WritePhoto(dir, "big.jpg", {1024, 768});
    const auto picture =
        pixtrel::imaging::LoadPicture(path.toStdString(), pixtrel::shell::ThumbnailNeed(32));
    QCOMPARE(picture->Width(), 1024);
    QCOMPARE(picture->Height(), 768);
    const auto* raster = dynamic_cast<const pixtrel::imaging::RasterPicture*>(picture.get());
    QVERIFY(raster != nullptr);
    QCOMPARE(raster->Image().pixels.Width(), 128);
    QCOMPARE(raster->Image().pixels.Height(), 96);
  }

  void FactsOfAPhoto_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("photo");       // written as a picture; empty for `bytes` instead
    QTest::addColumn<QByteArray>("bytes");  // written as they are
    QTest::addColumn<QSize>("thumbnail");   // empty: none
    QTest::addColumn<QString>("problem");   // the start of it; empty: none
    QTest::newRow("a large JPEG fits the box")
        << "big.jpg" << QSize(1600, 1200) << QByteArray() << QSize(32, 24) << "";
    QTest::newRow("a tall PNG keeps its proportions")
        << "tall.png" << QSize(30, 300) << QByteArray() << QSize(3, 32) << "";
    QTest::newRow("a photo smaller than the box is not enlarged")
        << "small.bmp" << QSize(8, 6) << QByteArray() << QSize(8, 6) << "";
    QTest::newRow("a broken JPEG is a problem, its size still known")
        << "broken.jpg" << QSize() << QByteArray("\xff\xd8\xff\xe0 not a JPEG", 16) << QSize()
        << "";
    QTest::newRow("an unknown extension is the loader's message")
        << "notes.txt" << QSize() << QByteArray("text") << QSize()
        << "Unknown picture file extension (.txt)";
    QTest::newRow("no file at all")
        << "gone.png" << QSize() << QByteArray() << QSize() << "No such file";
  }

  void FactsOfAPhoto() {
    QFETCH(QString, name);
    QFETCH(QSize, photo);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, thumbnail);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QString path = dir.filePath(name);
    if (!photo.isEmpty()) {
      path = WritePhoto(dir, name, photo);
    } else if (!bytes.isEmpty()) {
      path = WriteBytes(dir, name, bytes);
    }
    const PhotoFacts facts = ReadPhotoFacts(path.toStdString(), 32);
    QCOMPARE(facts.bytes, QFileInfo(path).exists() ? QFileInfo(path).size() : -1);
    QCOMPARE(facts.thumbnail.isNull(), thumbnail.isEmpty());
    if (thumbnail.isEmpty()) {
      QVERIFY(!facts.problem.isEmpty());
      QVERIFY2(facts.problem.startsWith(problem), qPrintable(facts.problem));
      QCOMPARE(facts.width, 0);
      return;
    }
    QVERIFY2(facts.problem.isEmpty(), qPrintable(facts.problem));
    QCOMPARE(facts.thumbnail.size(), thumbnail);
    QCOMPARE(QSize(facts.width, facts.height), photo);
    // The photo as it is: red on the left, blue on the right.
    const QColor left = facts.thumbnail.pixelColor(0, thumbnail.height() / 2);
    const QColor right = facts.thumbnail.pixelColor(thumbnail.width() - 1, thumbnail.height() / 2);
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
  }

  // Reads run on the loader's threads, the window's event loop going on; a photo is read once and
  // then answered from memory.
  void ReadsOffTheUiThreadAndOnce() {
    Gate gate;
    ThumbnailLoader loader(
        32, 2.0, [&](const std::string& path, int side) { return gate.Read(path, side); });
    QSignalSpy ready(&loader, &ThumbnailLoader::Ready);
    QVERIFY(loader.Find("/in/a.jpg") == nullptr);
    QVERIFY(loader.Find("/in/a.jpg") == nullptr);  // asked once
    QVERIFY(loader.Busy());
    // The UI thread goes on while the read is held.
    QTRY_COMPARE(gate.Started().size(), std::size_t{1});
    bool ticked = false;
    QTimer::singleShot(0, this, [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    QVERIFY(ready.isEmpty());
    gate.Open();
    QVERIFY(ready.wait());
    QCOMPARE(ready.takeFirst().at(0).toString(), "/in/a.jpg");
    QVERIFY(!loader.Busy());
    QVERIFY(!gate.Threads().count(std::this_thread::get_id()));
    const PhotoFacts* facts = loader.Find("/in/a.jpg");
    QVERIFY(facts != nullptr);
    QCOMPARE(facts->width, 64);  // the side in device pixels
    QCOMPARE(gate.Started().size(), std::size_t{1});
  }

  // Rows scrolled into view last are read first; the oldest of too many requests are dropped and
  // asked for again when their rows are shown again.
  void NewestFirstAndOldestDropped() {
    Gate gate;
    ThumbnailLoader loader(
        32, 1.0, [&](const std::string& path, int side) { return gate.Read(path, side); });
    QSignalSpy ready(&loader, &ThumbnailLoader::Ready);
    loader.Find("/busy/0");
    loader.Find("/busy/1");
    // Both readers hold a photo; everything after waits.
    QTRY_COMPARE(gate.Started().size(), std::size_t{2});
    constexpr int kAsked = 300;
    for (int i = 0; i < kAsked; ++i) loader.Find(QString("/waiting/%1").arg(i));
    gate.Open();
    QTRY_VERIFY(!loader.Busy());
    const std::vector<std::string> started = gate.Started();
    QVERIFY(started.size() < std::size_t{2 + kAsked});
    QVERIFY(started.size() >= 2 + 200);
    // Each reader takes the newest request left, so its own reads after its first go from the
    // newest down; which reader enters the gate first is the scheduler's choice.
    QVERIFY(std::find(started.begin(), started.end(), "/waiting/299") != started.end());
    for (const auto& [thread, reads] : gate.ByThread()) {
      std::vector<int> numbers;
      for (std::size_t i = 1; i < reads.size(); ++i) {
        numbers.push_back(QString::fromStdString(reads[i]).section('/', -1).toInt());
      }
      QVERIFY(std::is_sorted(numbers.rbegin(), numbers.rend()));
    }
    QVERIFY(std::find(started.begin(), started.end(), "/waiting/0") == started.end());
    QCOMPARE(ready.count(), static_cast<int>(started.size()));
    // A dropped request is asked for again.
    QVERIFY(loader.Find("/waiting/0") == nullptr);
    QVERIFY(ready.wait());
    QVERIFY(loader.Find("/waiting/0") != nullptr);
  }
};

PIXTREL_QTEST_MAIN(ThumbnailLoaderTest)
#include "thumbnail_loader_test.moc"
