// A click on a photo until the result preview of the selected size shows: the time, and the
// longest gap between two turns of the window's event loop meanwhile. The click also starts the
// photo's own preview, as it does for a user; each size is clicked ten times (the median and the
// slowest are printed), with the previews left to finish between two clicks.
//
// Usage: pixtrel_result_preview_bench [PHOTO]
// Without PHOTO, a temporary 4000 x 3000 JPEG (12 megapixels) with a photo's texture is made and
// removed afterwards. Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/entries.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "window_bench_support.h"

namespace {

namespace fs = std::filesystem;
using pixtrel::testing::Ms;

// A sky gradient over textured ground with sensor noise, so that its JPEG decodes as slowly as a
// camera's.
void WritePhoto(const fs::path& path) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  std::mt19937 noise(12);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int n = static_cast<int>(noise() % 9) - 4;
      const int texture = ((x / 7 + y / 5) % 11) * 6 + ((x * y) >> 9) % 17;
      const auto c = [n](int base) { return std::clamp(base + n, 0, 255); };
      row[x] = y < image.height() / 2
                   ? qRgb(c(90 + y / 20), c(140 + y / 30), c(220 - y / 40))
                   : qRgb(c(60 + texture), c(90 + texture / 2), c(40 + texture / 3));
    }
  }
  if (!image.save(QString::fromStdString(path.string()), "JPEG", 90)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

struct Size {
  const char* caption;
  pixtrel::engine::ResizeEntry entry;
};

pixtrel::engine::ResizeEntry Smooth(const char* width, const char* height, const char* format,
                                    bool same_size = false) {
  pixtrel::engine::ResizeEntry entry{width, height, same_size ? "Yes" : "No", "Yes", "No", "/tmp",
                                     "No",  format};
  entry.options.resampling = pixtrel::engine::Resampling::kSmooth;
  entry.options.mode = pixtrel::engine::SizeMode::kFit;
  return entry;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pixtrel::testing::PrintMessages();

  fs::path photo;
  bool made = false;
  if (argc > 1) {
    photo = argv[1];
  } else {
    photo = fs::temp_directory_path() / ("pixtrel-result-" + std::to_string(::getpid()) + ".jpg");
    WritePhoto(photo);
    made = true;
  }

  const Size sizes[] = {
      {"fit 1920, JPEG", Smooth("1920", "1920", ".jpg")},
      {"fit 320, WebP", Smooth("320", "320", ".webp")},
      {"same size, JPEG", Smooth("-1", "-1", ".jpg", true)},
  };
  int failed = 0;
  for (const Size& size : sizes) {
    pixtrel::shell::TFrmMain window;
    window.show();
    window.AppendPhotoRow({photo.filename().string(), photo.string()});
    window.AppendResizeRow(size.entry);
    window.lv2->selectRow(0);
    window.lv1->selectRow(0);
    app.processEvents();
    std::vector<double> times;
    std::vector<double> gaps_ms;
    for (int click = 0; click < 10; ++click) {
      QSignalSpy result(&window, &pixtrel::shell::TFrmMain::ResultFinished);
      QSignalSpy preview(&window, &pixtrel::shell::TFrmMain::PreviewFinished);
      pixtrel::testing::EventLoopGaps gaps;
      QElapsedTimer timer;
      timer.start();
      gaps.Start();
      window.lv1Click();
      if (!result.wait(600000)) ++failed;
      times.push_back(Ms(timer));
      gaps.Stop();
      gaps_ms.push_back(gaps.LongestMs());
      if (preview.isEmpty()) preview.wait(600000);
    }
    std::printf(
        "%-16s result shown after %7.1f ms (median), %7.1f ms (slowest); longest event "
        "loop gap %5.1f ms (median), %5.1f ms (slowest)\n",
        size.caption, Median(times), *std::max_element(times.begin(), times.end()), Median(gaps_ms),
        *std::max_element(gaps_ms.begin(), gaps_ms.end()));
  }

  if (made) fs::remove(photo);
  return failed == 0 ? 0 : 1;
}
