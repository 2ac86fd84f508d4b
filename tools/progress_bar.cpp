/*
 * Keeps a one-line progress display on standard error by rewriting the same terminal row. Update
 * stores the newest progress and draws at a limited rate; Erase and Redraw bracket other output,
 * so a message can take the row and the bar can return below it. The drawing state shared by these
 * calls decides whether a row is there to clear and when the next draw is due.
 */
#include "tools/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tools/console.h"

namespace pixtrel::tools {

namespace {

// Counts terminal columns as UTF-8 characters (wide characters are rare in file names).
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::size_t TerminalWidth() {
  struct winsize size {};
  // The query fails when standard error is not a terminal; 80 columns are assumed then.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string FormatDuration(std::chrono::seconds duration) {
  const long long total = duration.count();
  char buffer[32];
  if (total >= 3600) {
    // 3725 seconds gives "1:02:05".
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

std::string KeepTail(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  if (columns <= 3) return std::string(columns, '.');
  std::size_t start = text.size();
  // Walks back byte by byte but counts only lead bytes, so the cut never splits a UTF-8 character.
  // With 10 columns, 7 characters follow the dots.
  for (std::size_t kept = 0; start > 0 && kept < columns - 3;) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++kept;
  }
  std::string tail = "...";
  tail.append(text, start);
  return tail;
}

void ProgressBar::Update(const engine::RunProgress& progress) {
  if (!enabled_) return;
  progress_ = progress;
  have_progress_ = true;
  // Drawing every pair of a fast run would cost more than the run itself.
  const auto now = Clock::now();
  // The first draw, the one after Erase and the final pair skip the 100 ms limit.
  if (shown_ && progress.done != progress.total &&
      now - last_draw_ < std::chrono::milliseconds(100)) {
    return;
  }
  Draw();
}

void ProgressBar::Erase() {
  if (!enabled_ || !shown_) return;
  std::fputs("\r\033[K", stderr);
  shown_ = false;
}

void ProgressBar::Redraw() {
  if (enabled_ && have_progress_) Draw();
}

void ProgressBar::Draw() {
  const auto now = Clock::now();
  last_draw_ = now;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
  std::string left = "--:--";
  // Without a finished pair there is no rate to project from. 10 of 40 pairs in 20 seconds gives 2
  // seconds each, so "1:00" left.
  if (progress_.done > 0 && progress_.total >= progress_.done) {
    const double per_pair =
        std::chrono::duration<double>(now - start_).count() / static_cast<double>(progress_.done);
    left = FormatDuration(std::chrono::seconds(static_cast<long long>(
        per_pair * static_cast<double>(progress_.total - progress_.done) + 0.5)));
  }
  const std::string counts = std::to_string(progress_.done) + "/" + std::to_string(progress_.total);
  constexpr std::size_t kBarWidth = 20;
  const std::size_t filled =
      progress_.total == 0
          ? kBarWidth
          : kBarWidth * std::min(progress_.done, progress_.total) / progress_.total;
  std::string line = counts;
  line.append(" [").append(filled, '#').append(kBarWidth - filled, '-').append("] ");
  line.append(FormatDuration(elapsed)).append(" elapsed, ").append(left).append(" left");
  const std::size_t width = TerminalWidth();
  // The last column stays free: writing into it makes some terminals wrap.
  if (Columns(line) + 3 < width) {
    line.append("  ").append(KeepTail(Shown(progress_.photo_path), width - Columns(line) - 3));
  }
  if (Columns(line) >= width) line = counts;
  // Clearing to the end of the row removes what a longer previous line left behind.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  shown_ = true;
}

}  // namespace pixtrel::tools
