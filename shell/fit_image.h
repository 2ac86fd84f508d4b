#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace pixtrel::shell {

// Shows one picture centred and scaled to fit with its proportions kept, a line of text in its
// place, or nothing.
class FitImage : public QWidget {
 public:
  explicit FitImage(QWidget* parent = nullptr);

  void SetImage(QImage image);
  void Clear();
  const QImage& Image() const { return image_; }
  // Shows `text` instead of the picture, which is kept: an empty text shows it again, as does
  // SetImage.
  void SetPlaceholder(QString text);
  const QString& Placeholder() const { return placeholder_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QString placeholder_;
  // The picture at the size last painted: large photos are scaled once, not on every repaint.
  QImage scaled_;
};

}  // namespace pixtrel::shell
