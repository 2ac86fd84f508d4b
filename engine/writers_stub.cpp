/*
 * Gives the linker a definition of every encoder the header declares. Each throws
 * imaging::ImageError without looking at its argument, so callers get an exception, never an empty
 * buffer.
 */
#include "engine/writers.h"

namespace pixtrel::engine {

ByteBuffer EncodeBmp(const Bitmap&) { throw imaging::ImageError("BMP writer not ready"); }
ByteBuffer EncodePng(const Bitmap&) { throw imaging::ImageError("PNG writer not ready"); }
ByteBuffer EncodeJpeg(const Bitmap&) { throw imaging::ImageError("JPEG writer not ready"); }
IconImage BitmapToIcon(const Bitmap&) { throw imaging::ImageError("icon writer not ready"); }
ByteBuffer EncodeIco(const IconImage&) { throw imaging::ImageError("icon writer not ready"); }

}  // namespace pixtrel::engine
