#pragma once

// For the window benchmarks: the gaps between two turns of the event loop while something runs,
// which is what a user feels as the window not answering, and message boxes printed instead of
// shown.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "shell/message_dialogs.h"

namespace pixtrel::testing {

// Message boxes print their first 200 characters on standard output, so that a run is never
// held by a box nobody answers.
inline void PrintMessages() {
  ui::DialogHooks hooks;
  hooks.message = [](QWidget*, const QString& text, ui::MessageIcon) {
    std::printf("message: %s\n", qPrintable(text.left(200)));
  };
  ui::SetDialogHooks(hooks);
}

inline double Ms(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

class EventLoopGaps {
 public:
  // `where` labels each gap (the rows in a list, say) when it ends.
  explicit EventLoopGaps(std::function<int()> where = [] { return 0; }) : where_(std::move(where)) {
    tick_.setInterval(0);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      gaps_.emplace_back(Ms(gap_), where_());
      gap_.restart();
    });
  }

  void Start() {
    gaps_.clear();
    gap_.start();
    tick_.start();
  }
  void Stop() { tick_.stop(); }

  // The longest gaps first, each with its label.
  std::vector<std::pair<double, int>> Longest(std::size_t count) const {
    std::vector<std::pair<double, int>> sorted = gaps_;
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.resize(std::min(count, sorted.size()));
    return sorted;
  }
  double LongestMs() const { return gaps_.empty() ? 0 : Longest(1).front().first; }
  std::size_t Turns() const { return gaps_.size(); }

 private:
  std::function<int()> where_;
  QTimer tick_;
  QElapsedTimer gap_;
  std::vector<std::pair<double, int>> gaps_;
};

}  // namespace pixtrel::testing
