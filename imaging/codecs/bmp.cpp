#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodeBmp(Bytes) { throw ImageError("BMP photos are not supported yet"); }

}  // namespace pixtrel::imaging
