#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "shell/result_preview.h"

namespace pixtrel::shell {

// Where a result and the photo it is compared with go in a view of `view` pixels: both at one
// scale, the result's canvas and the photo's box on it fitted together into the view and centred,
// so that switching between them moves nothing that both show.
struct ResultPlaces {
  QRect result;  // the canvas
  QRect photo;   // the photo's box (past the canvas where the result crops it)
};
ResultPlaces PlaceResult(QSize view, QSize canvas, QRect photo_box);

// Shows the file a pair would write, or with comparing on the photo at the same scale; a line of
// text in their place, or nothing. A view larger than the picture shows its pixels enlarged as
// they are, a smaller one shows it reduced smoothly.
class ResultView : public QWidget {
 public:
  explicit ResultView(QWidget* parent = nullptr);

  void SetResult(ResultPreview result);
  const ResultPreview& Result() const { return result_; }
  void Clear();
  void SetComparing(bool comparing);
  bool Comparing() const { return comparing_; }
  // Shows `text` in place of the picture, which is kept: an empty text shows it again, as does
  // SetResult.
  void SetPlaceholder(QString text);
  const QString& Placeholder() const { return placeholder_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ResultPreview result_;
  bool comparing_ = false;
  QString placeholder_;
  // The picture shown at the size last painted, so that a repaint does not scale it again.
  QImage scaled_;
  bool scaled_photo_ = false;
};

}  // namespace pixtrel::shell
