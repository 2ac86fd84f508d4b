#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

RasterImage DecodeTiff(Bytes) { throw ImageError("TIFF photos are not supported yet"); }

}  // namespace pixtrel::imaging
