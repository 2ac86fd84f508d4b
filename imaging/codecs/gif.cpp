#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodeGif(Bytes) { throw ImageError("GIF photos are not supported yet"); }

}  // namespace pixtrel::imaging
