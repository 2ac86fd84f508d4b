#pragma once

#include <QImage>
#include <QWidget>

namespace pixtrel::shell {

// Shows one picture centred and scaled to fit with its proportions kept, or nothing.
class FitImage : public QWidget {
 public:
  explicit FitImage(QWidget* parent = nullptr);

  void SetImage(QImage image);
  void Clear();
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  // The picture at the size last painted: large photos are scaled once, not on every repaint.
  QImage scaled_;
};

}  // namespace pixtrel::shell
