// Adding a large folder in the window: the time until every row is in the photo list, and the
// longest gap between two turns of the window's event loop meanwhile (what a user feels as the
// window not answering). Also the folder scan alone, and a few list commands on all the rows.
//
// Usage: pixtrel_add_folder_bench [FOLDER]
// Without FOLDER, a temporary folder of PIXTREL_BENCH_FILES (default 100000) empty .jpg files is
// made and removed afterwards. Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lists/folder_scan.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "window_bench_support.h"

namespace {

namespace fs = std::filesystem;
using pixtrel::testing::Ms;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pixtrel::testing::PrintMessages();

  fs::path folder;
  bool made = false;
  if (argc > 1) {
    folder = argv[1];
  } else {
    const char* count_text = std::getenv("PIXTREL_BENCH_FILES");
    const long count = count_text != nullptr ? std::atol(count_text) : 100000;
    folder = fs::temp_directory_path() / ("pixtrel-add-folder-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (long i = 0; i < count; ++i) {
      std::ofstream(folder / ("IMG_" + std::to_string(i) + ".jpg"));
    }
    made = true;
  }

  QElapsedTimer timer;
  timer.start();
  std::size_t scanned = 0;
  pixtrel::lists::ScanOptions options;
  options.on_photos = [&](std::vector<pixtrel::engine::PhotoEntry>&& rows) {
    scanned += rows.size();
  };
  pixtrel::lists::ScanFolder(folder.string(), options);
  std::printf("scan alone:          %9.1f ms  %zu photos\n", Ms(timer), scanned);

  pixtrel::shell::TFrmMain window;
  window.show();
  app.processEvents();

  pixtrel::testing::EventLoopGaps gaps([&] { return window.lv1->model()->rowCount(); });
  QObject::connect(&window, &pixtrel::shell::TFrmMain::AddFinished, &app, &QApplication::quit);
  timer.restart();
  gaps.Start();
  window.AddPhotoSources({{folder.string(), true}});
  app.exec();
  gaps.Stop();
  const double add_ms = Ms(timer);
  std::printf("add folder (window): %9.1f ms  %d rows, longest event loop gap %.1f ms\n", add_ms,
              window.lv1->model()->rowCount(), gaps.LongestMs());
  std::printf("longest gaps:       ");
  for (const auto& [ms, rows] : gaps.Longest(6)) std::printf(" %.1f ms (at %d rows)", ms, rows);
  std::printf(", %zu turns\n", gaps.Turns());

  timer.restart();
  const auto rows = window.PhotoRows();
  std::printf("PhotoRows():         %9.1f ms\n", Ms(timer));
  timer.restart();
  window.lv1->scrollToBottom();
  app.processEvents();
  std::printf("scroll to the end:   %9.1f ms\n", Ms(timer));
  timer.restart();
  window.lv1->selectAll();
  window.btn5->click();
  app.processEvents();
  std::printf("select all, Delete:  %9.1f ms  %d rows left\n", Ms(timer),
              window.lv1->model()->rowCount());

  if (made) fs::remove_all(folder);
  return rows.size() == scanned ? 0 : 1;
}
