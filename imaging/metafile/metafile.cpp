#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

std::unique_ptr<Picture> DecodeWmf(Bytes) { throw ImageError("WMF photos are not supported yet"); }
std::unique_ptr<Picture> DecodeEmf(Bytes) { throw ImageError("EMF photos are not supported yet"); }

}  // namespace pixtrel::imaging
