/*
 * Paints a picture or a line of text: the setters store it and schedule a repaint, and paintEvent
 * does the scaling.
 */
#include "shell/fit_image.h"

#include <QPainter>

namespace pixtrel::shell {

FitImage::FitImage(QWidget* parent) : QWidget(parent) {}

void FitImage::SetImage(QImage image) {
  image_ = std::move(image);
  placeholder_.clear();
  // paintEvent compares sizes only, so a new picture of equal size would otherwise show the old
  // one.
  scaled_ = QImage();
  update();
}

void FitImage::Clear() { SetImage(QImage()); }

void FitImage::SetPlaceholder(QString text) {
  placeholder_ = std::move(text);
  update();
}

void FitImage::paintEvent(QPaintEvent*) {
  if (!placeholder_.isEmpty()) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, placeholder_);
    return;
  }
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  // A 4000 x 3000 picture in a 400 x 400 widget becomes 400 x 300, drawn 50 pixels down.
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  if (fitted.isEmpty()) return;
  if (scaled_.size() != fitted) {
    scaled_ = image_.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  QPainter painter(this);
  painter.drawImage((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, scaled_);
}

}  // namespace pixtrel::shell
