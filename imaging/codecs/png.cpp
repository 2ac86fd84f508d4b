#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodePng(Bytes) { throw ImageError("PNG photos are not supported yet"); }

}  // namespace pixtrel::imaging
