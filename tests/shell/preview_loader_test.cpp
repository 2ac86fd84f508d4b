// The preview's loader thread: only the newest request reaches the window, requests overtaken
// before they start are never loaded, and a load error arrives as an error.

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/pixel_budget.h"
#include "shell/preview_loader.h"
#include "shell_test_support.h"
#include "tests/support/emf_file.h"

using pixtrel::shell::PreviewLoader;

namespace {

// A load that waits on the test for the path "slow", and records every path it was given.
class ScriptedLoad {
 public:
  QImage operator()(const std::string& path) {
    std::unique_lock lock(mutex_);
    loaded_.push_back(path);
    if (path == "slow") released_.wait(lock, [this] { return go_; });
    if (path == "bad") throw std::runtime_error("cannot read bad");
    return QImage(static_cast<int>(path.size()), 1, QImage::Format_RGB32);
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    go_ = true;
    released_.notify_all();
  }
  std::vector<std::string> Loaded() {
    const std::lock_guard lock(mutex_);
    return loaded_;
  }
  bool StartedSlow() {
    const std::lock_guard lock(mutex_);
    return !loaded_.empty() && loaded_.back() == "slow";
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool go_ = false;
  std::vector<std::string> loaded_;
};

}  // namespace

class PreviewLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void NewestRequestWinsAndOvertakenOnesAreNeverLoaded() {
    ScriptedLoad load;
    QList<int> shown;
    int failed = 0;
    PreviewLoader loader([&](const std::string& path) { return load(path); },
                         [&](QImage image) { shown.append(image.width()); },
                         [&](std::exception_ptr) { ++failed; });
    loader.Request("slow");
    QTRY_VERIFY(load.StartedSlow());
    loader.Request("ab");
    loader.Request("abc");
    QVERIFY(loader.Busy());
    load.Release();
    QTRY_COMPARE(shown, QList<int>{3});
    QVERIFY(!loader.Busy());
    QCOMPARE(load.Loaded(), (std::vector<std::string>{"slow", "abc"}));
    QCOMPARE(failed, 0);
  }

  void CancelDropsTheLoadInProgress() {
    ScriptedLoad load;
    int delivered = 0;
    {
      PreviewLoader loader([&](const std::string& path) { return load(path); },
                           [&](QImage) { ++delivered; }, [&](std::exception_ptr) { ++delivered; });
      loader.Request("slow");
      QTRY_VERIFY(load.StartedSlow());
      loader.Cancel();
      QVERIFY(!loader.Busy());
      load.Release();
      QTest::qWait(50);
      QCOMPARE(delivered, 0);
      // Destroyed with a load possibly still queued: nothing is delivered afterwards.
      loader.Request("slow");
    }
    QTest::qWait(20);
    QCOMPARE(delivered, 0);
  }

  // A metafile whose frame is far larger than any screen (12000 x 16800 pixels, 806 MB drawn) is
  // played at the size of the preview: no drawing of its own size is made first. The bitmaps the
  // load makes are counted by a budget.
  void LargeMetafileIsPlayedAtThePreviewSize() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("large.emf").toStdString();
    std::vector<pixtrel::testing::ByteVec> records = pixtrel::testing::SolidBrush(0xFF0000);
    records.push_back(pixtrel::testing::EmfRecord(43, {3000, 4200, 9000, 12600}));
    const pixtrel::testing::ByteVec emf = pixtrel::testing::Emf(records, 8, 12000, 16800);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(emf.data()), static_cast<std::streamsize>(emf.size()));

    pixtrel::imaging::PixelBudget budget(std::uint64_t{1} << 40);
    QImage image;
    {
      const pixtrel::imaging::PixelBudget::Scope scope(budget, 0);
      image = pixtrel::shell::LoadPreview(path);
    }
    QCOMPARE(image.size(), QSize(2926, 4096));
    QCOMPARE(budget.Peak(), std::uint64_t{2926} * 4096 * 4);
    QCOMPARE(image.pixel(1463, 2048), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(100, 100), qRgb(255, 255, 255));
  }

  void LoadErrorArrivesAsTheError() {
    ScriptedLoad load;
    QString message;
    PreviewLoader loader([&](const std::string& path) { return load(path); }, [](QImage) {},
                         [&](std::exception_ptr error) {
                           try {
                             std::rethrow_exception(error);
                           } catch (const std::exception& e) {
                             message = e.what();
                           }
                         });
    loader.Request("bad");
    QTRY_COMPARE(message, QString("cannot read bad"));
  }
};

PIXTREL_QTEST_MAIN(PreviewLoaderTest)
#include "preview_loader_test.moc"
