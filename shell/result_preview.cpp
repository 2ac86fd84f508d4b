#include "shell/result_preview.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <utility>

#include "engine/resize_photo.h"
#include "imaging/formats.h"
#include "imaging/picture.h"
#include "shell/preview_loader.h"

namespace pixtrel::shell {

namespace {

using Outcome = engine::PreparedPair::Outcome;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Tr(const char* text) {
  return QCoreApplication::translate("pixtrel::shell::ResultPreview", text);
}

// The log's words for a pair that writes nothing, without the photo's name the preview shows.
QString ProblemText(const engine::PreparedPair& pair) {
  switch (pair.outcome) {
    case Outcome::kEncoded:
      return {};
    case Outcome::kReadFailed:
      return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::ResultPreview", "Cannot read photo: %1"))
          .arg(Q(pair.reason));
    case Outcome::kResizeFailed:
      return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::ResultPreview", "Cannot resize: %1"))
          .arg(Q(pair.reason));
    case Outcome::kUnsupported:
      return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::ResultPreview", "Unsupport File Format: %1"))
          .arg(Q(pair.extension));
    case Outcome::kEncodeFailed:
      return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::ResultPreview", "Cannot write: %1"))
          .arg(Q(pair.reason));
  }
  return {};
}

// A picture of width x height as the preview keeps it: within kPreviewResultSide a side.
QSize Shown(int width, int height) {
  const double scale =
      std::min(1.0, static_cast<double>(kPreviewResultSide) / std::max({width, height, 1}));
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// The whole photo drawn smoothly at the size it has on the result's canvas, as Shown keeps it.
QImage ComparePhoto(const imaging::Picture& picture, const imaging::Rect& box) {
  const QSize shown = Shown(box.Width(), box.Height());
  const int width = shown.width();
  const int height = shown.height();
  const auto draw = [&](const imaging::Picture& source) {
    return ImageOfBitmap(imaging::DrawOnBackground(source, width, height, {0, 0, width, height},
                                                   0xFFFFFF, imaging::Sampling::kSmooth));
  };
  // A photo twice the size drawn or more is first reduced by whole factors to block means, to no
  // less than the size drawn (a picture to look at, not to write, needs no margin above it): the
  // filter then reads about the pixels it makes rather than the whole photo, which for a 12-MP
  // photo takes as long again as the result's own drawing.
  const auto* raster = dynamic_cast<const imaging::RasterPicture*>(&picture);
  if (raster != nullptr &&
      imaging::KeepsShrinkMargin(raster->Image().pixels.Width(), raster->Image().pixels.Height(),
                                 {width, height})) {
    const std::pair<int, int> need{(width + 1) / 2, (height + 1) / 2};
    return draw(imaging::BoxReduced(raster->Image(), need));
  }
  return draw(picture);
}

}  // namespace

ResultPreview MakeResultPreview(const std::string& photo_path,
                                const std::vector<engine::ResizeEntry>& entries,
                                std::size_t index) {
  ResultPreview result;
  try {
    std::vector<engine::ConvertedEntry> converted;
    converted.reserve(entries.size());
    for (const engine::ResizeEntry& entry : entries) {
      converted.push_back(engine::ConvertEntry(entry));
    }
    const engine::ConvertedEntry& entry = converted.at(index);
    if (entry.error) {
      result.problem = entry.error->what();
      return result;
    }
    const engine::LoadedPhoto photo = engine::LoadPhoto(photo_path, converted);
    // The photo to compare with is drawn on a thread of its own beside the result's drawing and
    // encoding, in sRGB where its profile was converted, as the screen shows it.
    struct Compared {
      engine::Placement place;
      QImage photo;
    };
    std::future<Compared> compared;
    if (photo.picture) {
      compared = std::async(std::launch::async, [&photo, &entry] {
        const imaging::Picture& drawn = photo.srgb ? *photo.srgb : *photo.picture;
        Compared done;
        done.place = engine::PlacePhoto(entry.settings, drawn.Width(), drawn.Height());
        done.photo = ComparePhoto(drawn, done.place.box);
        return done;
      });
    }
    const engine::PreparedPair pair = engine::PreparePair(photo, photo_path, entry.settings);
    result.problem = ProblemText(pair);
    if (!result.problem.isEmpty()) return result;
    result.extension = Q(pair.extension);
    result.bytes = static_cast<qint64>(pair.bytes.size());
    const imaging::Format* format =
        engine::OutputFormat(pair.extension, engine::IsFlagSet(entry.settings.same_format));
    // Decoded no larger than it is shown: a photo written at its own size is not decoded and kept
    // at twelve megapixels a second time for a view a few hundred pixels wide.
    const std::unique_ptr<imaging::Picture> written =
        format->decode_reduced != nullptr
            ? format->decode_reduced(
                  pair.bytes,
                  [](int width, int height) {
                    // A picture to look at needs no margin above its size.
                    const QSize shown = Shown(width, height);
                    return std::pair{(shown.width() + 1) / 2, (shown.height() + 1) / 2};
                  })
            : format->decode(pair.bytes);
    const int width = written->Width();
    const int height = written->Height();
    result.size = QSize(width, height);
    const QSize shown = Shown(width, height);
    const imaging::Rect all{0, 0, shown.width(), shown.height()};
    result.image =
        ImageOfBitmap(shown == result.size
                          ? imaging::DrawOnWhite(*written, width, height, all)
                          : imaging::DrawOnBackground(*written, shown.width(), shown.height(), all,
                                                      0xFFFFFF, imaging::Sampling::kSmooth));
    Compared compare = compared.get();
    const engine::Placement& place = compare.place;
    // An encoder that writes another size than the canvas's (an icon's) scales the box with it.
    const double sx = static_cast<double>(width) / std::max(1, place.width);
    const double sy = static_cast<double>(height) / std::max(1, place.height);
    const auto at = [](double value) { return static_cast<int>(std::lround(value)); };
    result.photo_box = QRect(QPoint(at(place.box.left * sx), at(place.box.top * sy)),
                             QPoint(at(place.box.right * sx) - 1, at(place.box.bottom * sy) - 1));
    result.photo = std::move(compare.photo);
  } catch (const std::exception& e) {
    result = ResultPreview{};
    result.problem = e.what();
  }
  return result;
}

}  // namespace pixtrel::shell
