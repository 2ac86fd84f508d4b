#pragma once

// What a photo becomes by an entry of the resize list, made as a run makes it and written nowhere.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/entries.h"

namespace pixtrel::shell {

struct ResultPreview {
  // The encoded file decoded again, on white: what the file will show (reduced smoothly to
  // kPreviewResultSide where it is larger). Null with a problem.
  QImage image;
  QSize size;         // the written picture's size in pixels
  qint64 bytes = 0;   // the file's size
  QString extension;  // the file's, as ".jpg"
  // The whole photo at the result's scale (reduced as `image` is), to compare the
  // result with; and the box it takes on the result's canvas, in the result's pixels (reaching
  // past the canvas where the result crops the photo).
  QImage photo;
  QRect photo_box;
  // Why the pair would write no file, in the words of the log; empty when it would write one.
  QString problem;
};

// The result and the photo to compare it with are kept at most this many pixels a side: more than
// a view beside the photo's preview shows of them, and little enough to be drawn on the screen at
// once, without holding the window, however large the file.
inline constexpr int kPreviewResultSide = 1024;

// The file the pair of the photo at `photo_path` and entries[index] would write, made as a run of
// `entries` makes it: the photo loaded once for all of them (so reduced on loading no more than for
// the largest), drawn, encoded with the entry's settings, then decoded as a viewer would. Nothing
// is written. Never throws: what stops the pair is told in `problem`. Any thread.
ResultPreview MakeResultPreview(const std::string& photo_path,
                                const std::vector<engine::ResizeEntry>& entries, std::size_t index);

}  // namespace pixtrel::shell
