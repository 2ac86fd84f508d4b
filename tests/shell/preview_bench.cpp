// Showing a large photo's preview in the window: how long the click holds the window, the longest
// gap between two turns of its event loop until the picture is shown, and the time until then.
//
// Usage: pixtrel_preview_bench [PHOTO]
// Without PHOTO, a temporary 10 000 x 10 000 JPEG (100 megapixels) is made and removed afterwards.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/main.h"
#include "shell/report_list_view.h"
#include "window_bench_support.h"

namespace {

namespace fs = std::filesystem;
using pixtrel::testing::Ms;

// A picture with detail everywhere, so that its JPEG is as costly to decode as a photo's.
void WriteLargePhoto(const fs::path& path) {
  QImage image(10000, 10000, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x * 7 ^ y, y * 3 ^ x, (x + y) * 5);
  }
  if (!image.save(QString::fromStdString(path.string()), "JPEG", 90)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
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
    photo = fs::temp_directory_path() / ("pixtrel-preview-" + std::to_string(::getpid()) + ".jpg");
    WriteLargePhoto(photo);
    made = true;
  }

  pixtrel::shell::TFrmMain window;
  window.show();
  window.AppendPhotoRow({photo.filename().string(), photo.string()});
  window.lv1->selectRow(0);
  app.processEvents();

  QSignalSpy shown(&window, &pixtrel::shell::TFrmMain::PreviewFinished);
  pixtrel::testing::EventLoopGaps gaps;
  QElapsedTimer timer;
  timer.start();
  gaps.Start();
  window.lv1Click();
  const double click_ms = Ms(timer);
  shown.wait(600000);
  gaps.Stop();
  std::printf("click returned after: %9.1f ms\n", click_ms);
  std::printf("preview shown after:  %9.1f ms, longest event loop gap %.1f ms, %zu turns\n",
              Ms(timer), gaps.LongestMs(), gaps.Turns());

  if (made) fs::remove(photo);
  return shown.count() == 1 ? 0 : 1;
}
