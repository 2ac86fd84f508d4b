#pragma once

#include <string>

#include "engine/activity_log.h"
#include "imaging/picture.h"

namespace pixtrel::engine {

// Where a pw x ph photo goes on a W x H canvas: the whole canvas, unless keep_aspect is set and
// same_size is not, in which case the photo's aspect ratio is kept and the box is centred.
imaging::Rect PlacementRect(int canvas_width, int canvas_height, int photo_width,
                            int photo_height, bool keep_aspect, bool same_size);

// The output path without its extension, e.g. "/p/IMG_01-800X600" next to the photo or
// "/out/IMG_01__800X600_KeepAspectRatio" in a save path.
std::string OutputStem(const std::string& photo_path, int width, int height, bool keep_aspect,
                       bool save_to_original, const std::string& save_path);

// Makes one output file from one photo and one entry. Every failure of the pair ends in exactly one
// red log line (a photo row whose file is missing is the caller's business); nothing escapes.
void ResizePhoto(ActivityLog& log, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format);

}  // namespace pixtrel::engine
