#include "engine/resize_photo.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "engine/entries.h"
#include "engine/output.h"
#include "engine/paths.h"
#include "imaging/load_picture.h"

namespace pixtrel::engine {

using imaging::Bitmap;
using imaging::Rect;

Rect PlacementRect(int canvas_width, int canvas_height, int photo_width, int photo_height,
                   bool keep_aspect, bool same_size) {
  const Rect whole{0, 0, canvas_width, canvas_height};
  if (!keep_aspect || same_size || canvas_height <= 0 || photo_height <= 0 || photo_width <= 0) {
    return whole;
  }
  const long double d = static_cast<long double>(canvas_width) / canvas_height -
                        static_cast<long double>(photo_width) / photo_height;
  if (d > 0.001L) {
    const int box = static_cast<int>(
        std::llround(static_cast<long double>(canvas_height) * photo_width / photo_height));
    const int left = canvas_width / 2 - box / 2;
    return {left, 0, left + box, canvas_height};
  }
  if (d < -0.001L) {
    const int box = static_cast<int>(
        std::llround(static_cast<long double>(canvas_width) * photo_height / photo_width));
    const int top = canvas_height / 2 - box / 2;
    return {0, top, canvas_width, top + box};
  }
  return whole;
}

std::string OutputStem(const std::string& photo_path, int width, int height, bool keep_aspect,
                       bool save_to_original, const std::string& save_path) {
  const std::string size = std::to_string(width) + "X" + std::to_string(height);
  std::string stem = save_to_original
                         ? ExtractFileDir(photo_path) + ExtractBaseName(photo_path) + "-" + size
                         : save_path + kPathSeparator + ExtractBaseName(photo_path) + "__" + size;
  if (keep_aspect) stem += "_KeepAspectRatio";
  return stem;
}

namespace {

// Makes every missing level of the save path; false when that fails or the path is empty.
bool MakeSaveDirectory(const std::string& save_path) {
  if (save_path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(save_path, ec);
  if (ec) return false;
  return std::filesystem::is_directory(save_path, ec);
}

void ResizeLoadedPhoto(ActivityLog& log, const imaging::Picture& picture,
                       const std::string& photo_path, int width, int height, bool same_size,
                       bool keep_aspect, bool save_to_original, const std::string& save_path,
                       const std::string& same_format, const std::string& file_format) {
  const int canvas_width = same_size ? picture.Width() : width;
  const int canvas_height = same_size ? picture.Height() : height;
  imaging::CheckPictureSize(canvas_width, canvas_height, "canvas");
  Bitmap canvas(canvas_width, canvas_height);
  picture.Draw(canvas, PlacementRect(canvas_width, canvas_height, picture.Width(),
                                     picture.Height(), keep_aspect, same_size));

  if (!save_to_original && !MakeSaveDirectory(save_path)) {
    AddLog(log, " Save path '" + save_path + "' is not valid!", kRed);
    return;
  }
  WriteOutput(log, canvas,
              OutputStem(photo_path, width, height, keep_aspect, save_to_original, save_path),
              photo_path, same_format, file_format);
}

}  // namespace

void ResizePhoto(ActivityLog& log, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format) {
  std::unique_ptr<imaging::Picture> picture;
  try {
    picture = imaging::LoadPicture(photo_path);
  } catch (const std::bad_alloc&) {
    AddLog(log, "Cannot read photo '" + photo_path + "': out of memory", kRed);
    return;
  } catch (const std::exception& e) {
    AddLog(log, "Cannot read photo '" + photo_path + "': " + e.what(), kRed);
    return;
  }
  try {
    ResizeLoadedPhoto(log, *picture, photo_path, width, height, IsFlagSet(same_size),
                      IsFlagSet(keep_aspect), IsFlagSet(save_to_original), save_path, same_format,
                      file_format);
  } catch (const std::bad_alloc&) {
    AddLog(log, "Cannot resize '" + photo_path + "': out of memory", kRed);
  } catch (const std::exception& e) {
    AddLog(log, "Cannot resize '" + photo_path + "': " + e.what(), kRed);
  }
}

}  // namespace pixtrel::engine
