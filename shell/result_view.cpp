/*
 * Fits a result and its comparison photo into the widget and paints one of them. The setters store
 * state and request a repaint; paintEvent then takes both places from PlaceResult, picks one by
 * the comparing flag and draws it from a cached scaled copy.
 */
#include "shell/result_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pixtrel::shell {

ResultPlaces PlaceResult(QSize view, QSize canvas, QRect photo_box) {
  const QRect canvas_rect(QPoint(0, 0), canvas);
  const QRect both = photo_box.isEmpty() ? canvas_rect : canvas_rect.united(photo_box);
  if (both.isEmpty() || view.isEmpty()) return {};
  const double scale = std::min(static_cast<double>(view.width()) / both.width(),
                                static_cast<double>(view.height()) / both.height());
  // The left edge is negative where the photo reaches past the canvas, so subtracting it moves the
  // canvas inwards. A 400 x 300 view, a 200 x 100 canvas and a 300 x 100 box at x = -50 give a
  // scale of 4/3: the photo starts at 0, the canvas at 67.
  const double left = (view.width() - both.width() * scale) / 2 - both.left() * scale;
  const double top = (view.height() - both.height() * scale) / 2 - both.top() * scale;
  const auto place = [&](const QRect& rect) {
    const int x0 = static_cast<int>(std::lround(left + rect.left() * scale));
    const int y0 = static_cast<int>(std::lround(top + rect.top() * scale));
    // Edges are rounded, not widths, so edges the two rectangles share land on the same pixel.
    // QRect::right() is left + width - 1, hence the sum.
    const int x1 = static_cast<int>(std::lround(left + (rect.left() + rect.width()) * scale));
    const int y1 = static_cast<int>(std::lround(top + (rect.top() + rect.height()) * scale));
    return QRect(QPoint(x0, y0), QSize(std::max(1, x1 - x0), std::max(1, y1 - y0)));
  };
  return {place(canvas_rect), photo_box.isEmpty() ? QRect() : place(photo_box)};
}

ResultView::ResultView(QWidget* parent) : QWidget(parent) {}

void ResultView::SetResult(ResultPreview result) {
  result_ = std::move(result);
  placeholder_.clear();
  // Without this, a new result of the same shown size would be painted with the old pixels.
  scaled_ = QImage();
  update();
}

void ResultView::Clear() { SetResult({}); }

void ResultView::SetComparing(bool comparing) {
  comparing_ = comparing;
  update();
}

void ResultView::SetPlaceholder(QString text) {
  placeholder_ = std::move(text);
  update();
}

void ResultView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!placeholder_.isEmpty() || !result_.problem.isEmpty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     placeholder_.isEmpty() ? result_.problem : placeholder_);
    return;
  }
  if (result_.image.isNull()) return;
  // Uses the written size, as photo_box is in those pixels while the image may be reduced.
  const ResultPlaces places = PlaceResult(size(), result_.size, result_.photo_box);
  const bool photo = comparing_ && !result_.photo.isNull();
  const QImage& image = photo ? result_.photo : result_.image;
  const QRect where = photo ? places.photo : places.result;
  if (where.isEmpty()) return;
  if (scaled_.size() != where.size() || scaled_photo_ != photo) {
    // Enlarged, the pixels stay as they are, so that what the file holds shows.
    const bool enlarged = where.width() > image.width();
    // Ignoring the ratio gives exactly the size tested above; a pixel's difference would cause
    // scaling on every repaint.
    scaled_ = image.scaled(where.size(), Qt::IgnoreAspectRatio,
                           enlarged ? Qt::FastTransformation : Qt::SmoothTransformation);
    scaled_photo_ = photo;
  }
  painter.drawImage(where.topLeft(), scaled_);
}

}  // namespace pixtrel::shell
