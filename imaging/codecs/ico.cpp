#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodeIco(Bytes) { throw ImageError("ICO photos are not supported yet"); }

}  // namespace pixtrel::imaging
