#include "shell/preview_loader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "imaging/load_picture.h"

namespace pixtrel::shell {

QImage ImageOfBitmap(imaging::Bitmap bitmap) {
  auto* kept = new imaging::Bitmap(std::move(bitmap));
  // The image keeps the bitmap's memory instead of copying it, which matters for large photos.
  return QImage(
      kept->Data(), kept->Width(), kept->Height(), static_cast<qsizetype>(kept->Stride()),
      QImage::Format_RGB32, [](void* pixels) { delete static_cast<imaging::Bitmap*>(pixels); },
      kept);
}

QImage LoadPreview(const std::string& path) {
  bool reduce = false;
  QImage image = ImageOfBitmap([&] {
    const std::unique_ptr<imaging::Picture> picture = imaging::LoadPicture(path);
    int width = picture->Width();
    int height = picture->Height();
    if (width > kPreviewSide || height > kPreviewSide) {
      if (!picture->Scalable()) {
        reduce = true;
      } else {
        // A metafile of a large frame is played at the size shown, never at its own first.
        const double scale = std::min(static_cast<double>(kPreviewSide) / width,
                                      static_cast<double>(kPreviewSide) / height);
        width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kPreviewSide);
        height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kPreviewSide);
      }
    }
    return imaging::DrawOnWhite(*picture, width, height, {0, 0, width, height});
  }());
  // A photo larger than any screen is reduced here, on the loader's thread, so that the window's
  // own scaling of it stays quick.
  if (!reduce) return image;
  return image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace pixtrel::shell
