#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodeJpeg(Bytes) { throw ImageError("JPEG photos are not supported yet"); }

}  // namespace pixtrel::imaging
