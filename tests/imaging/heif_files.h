#pragma once

// HEIF and AVIF files built item by item for the decoder's tests: coded pictures come from
// libheif's encoder (lossless, in RGB, so every sample is known), and the items, references and
// properties around them are laid out here as a test needs them, including in ways libheif never
// writes.

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixtrel::testing::heif {

using Buffer = std::vector<std::uint8_t>;

inline void Put(Buffer& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline Buffer Box(const char* type, const Buffer& payload) {
  Buffer out;
  out.reserve(8 + payload.size());
  Put(out, 8 + payload.size(), 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
inline Buffer FullBox(const char* type, int version, const Buffer& payload, int flags = 0) {
  Buffer body;
  Put(body, static_cast<std::uint32_t>(version) << 24 | static_cast<std::uint32_t>(flags), 4);
  body.insert(body.end(), payload.begin(), payload.end());
  return Box(type, body);
}
inline Buffer Cat(std::initializer_list<Buffer> parts) {
  Buffer out;
  for (const Buffer& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
inline Buffer Text(const char* text) { return Buffer(text, text + std::strlen(text)); }

struct Item {
  std::uint32_t id = 0;
  std::string type;                // "av01", "hvc1", "grid", "iovl", "Exif", ...
  Buffer data;                     // stored in the file's mdat
  std::vector<Buffer> properties;  // whole property boxes, in the order they are associated
  bool hidden = false;
};

struct Reference {
  std::string type;  // "dimg", "thmb", "auxl", ...
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
};

struct File {
  std::string brand = "avif";
  std::optional<std::uint32_t> primary;  // the pitm box, when set
  std::vector<Item> items;
  std::vector<Reference> references;
  Buffer more_boxes;  // top-level boxes between meta and mdat (a moov)

  Item* Find(std::uint32_t id) {
    for (Item& item : items) {
      if (item.id == id) return &item;
    }
    return nullptr;
  }
};

// ftyp, meta (hdlr, pitm, iinf, iref, iprp, iloc), the extra boxes, then mdat with every item's
// data.
inline Buffer Write(const File& file) {
  const Buffer ftyp =
      Box("ftyp",
          Cat({Text(file.brand.c_str()), Buffer(4), Text("mif1miaf"), Text(file.brand.c_str())}));
  Buffer infes;
  Buffer ipco;
  Buffer ipma;
  std::size_t property_count = 0;
  for (const Item& item : file.items) {
    Buffer infe;
    Put(infe, item.id, 2), Put(infe, 0, 2);
    infe = Cat({infe, Text(item.type.c_str()), Buffer{0}});
    if (item.type == "mime") infe = Cat({infe, Text("application/rdf+xml"), Buffer{0}});
    infes = Cat({infes, FullBox("infe", 2, infe, item.hidden ? 1 : 0)});
    Put(ipma, item.id, 2), Put(ipma, item.properties.size(), 1);
    for (const Buffer& property : item.properties) {
      ipco = Cat({ipco, property});
      Put(ipma, ++property_count, 2);  // 15-bit indices, flags 1
    }
  }
  Buffer ipma_head;
  Put(ipma_head, file.items.size(), 4);
  Buffer iinf;
  Put(iinf, file.items.size(), 2);
  Buffer iref;
  for (const Reference& reference : file.references) {
    Buffer body;
    Put(body, reference.from, 2), Put(body, reference.to.size(), 2);
    for (const std::uint32_t to : reference.to) Put(body, to, 2);
    iref = Cat({iref, Box(reference.type.c_str(), body)});
  }
  // The locations' size does not depend on their offsets: lay the meta box out once to learn where
  // mdat starts, then again with the offsets.
  const auto meta_with_data_at = [&](std::size_t data_at) {
    Buffer iloc;
    Put(iloc, 0x44, 1), Put(iloc, 0, 1), Put(iloc, file.items.size(), 2);
    std::size_t at = data_at;
    for (const Item& item : file.items) {
      Put(iloc, item.id, 2), Put(iloc, 0, 2), Put(iloc, 1, 2);
      Put(iloc, at, 4), Put(iloc, item.data.size(), 4);
      at += item.data.size();
    }
    Buffer pitm;
    if (file.primary) Put(pitm, *file.primary, 2);
    return FullBox(
        "meta", 0,
        Cat({FullBox("hdlr", 0, Cat({Buffer(4), Text("pict"), Buffer(13)})),
             file.primary ? FullBox("pitm", 0, pitm) : Buffer{},
             FullBox("iinf", 0, Cat({iinf, infes})),
             file.references.empty() ? Buffer{} : FullBox("iref", 0, iref),
             Box("iprp", Cat({Box("ipco", ipco), FullBox("ipma", 0, Cat({ipma_head, ipma}), 1)})),
             FullBox("iloc", 0, iloc)}));
  };
  const std::size_t meta_size = meta_with_data_at(0).size();
  const std::size_t data_at = ftyp.size() + meta_size + file.more_boxes.size() + 8;
  Buffer mdat;
  for (const Item& item : file.items) mdat = Cat({mdat, item.data});
  return Cat({ftyp, meta_with_data_at(data_at), file.more_boxes, Box("mdat", mdat)});
}

namespace internal {

inline std::uint64_t Read(const Buffer& b, std::size_t at, unsigned size) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = value << 8 | b.at(at + i);
  return value;
}

struct Span {
  std::string type;
  std::size_t begin = 0;  // the box's first byte
  std::size_t body = 0;
  std::size_t end = 0;
};

inline std::vector<Span> Children(const Buffer& b, std::size_t begin, std::size_t end) {
  std::vector<Span> boxes;
  for (std::size_t at = begin; at + 8 <= end;) {
    const std::size_t size = Read(b, at, 4);
    if (size < 8 || at + size > end) break;
    boxes.push_back({std::string(b.begin() + at + 4, b.begin() + at + 8), at, at + 8, at + size});
    at += size;
  }
  return boxes;
}

inline const Span& Child(const std::vector<Span>& boxes, const char* type) {
  for (const Span& box : boxes) {
    if (box.type == type) return box;
  }
  throw std::runtime_error(std::string("no ") + type + " box");
}

}  // namespace internal

// The items of a file as libheif's encoder writes it (iloc version 0 or 1 in the file, infe
// version 2, no idat).
inline File Read(const Buffer& bytes) {
  using namespace internal;
  File file;
  const std::vector<Span> top = Children(bytes, 0, bytes.size());
  const Span& ftyp = Child(top, "ftyp");
  file.brand.assign(bytes.begin() + ftyp.body, bytes.begin() + ftyp.body + 4);
  const Span& meta = Child(top, "meta");
  const std::vector<Span> boxes = Children(bytes, meta.body + 4, meta.end);
  file.primary = static_cast<std::uint32_t>(Read(bytes, Child(boxes, "pitm").body + 4, 2));
  const Span& iinf = Child(boxes, "iinf");
  for (const Span& infe : Children(bytes, iinf.body + 6, iinf.end)) {
    Item item;
    item.id = static_cast<std::uint32_t>(Read(bytes, infe.body + 4, 2));
    item.type.assign(bytes.begin() + infe.body + 8, bytes.begin() + infe.body + 12);
    item.hidden = (bytes[infe.body + 3] & 1) != 0;
    file.items.push_back(item);
  }
  const Span& iloc = Child(boxes, "iloc");
  const unsigned version = bytes[iloc.body];
  const unsigned offset_size = bytes[iloc.body + 4] >> 4, length_size = bytes[iloc.body + 4] & 15;
  const unsigned base_size = bytes[iloc.body + 5] >> 4;
  std::size_t at = iloc.body + 8;
  for (std::uint64_t n = Read(bytes, iloc.body + 6, 2); n > 0; --n) {
    Item* item = file.Find(static_cast<std::uint32_t>(Read(bytes, at, 2)));
    at += 2 + (version >= 1 ? 2 : 0) + 2;
    const std::uint64_t base = Read(bytes, at, base_size);
    at += base_size;
    std::uint64_t extents = Read(bytes, at, 2);
    at += 2;
    for (; extents > 0; --extents) {
      const std::uint64_t offset = base + Read(bytes, at, offset_size);
      const std::uint64_t length = Read(bytes, at + offset_size, length_size);
      at += offset_size + length_size;
      item->data.insert(item->data.end(), bytes.begin() + offset, bytes.begin() + offset + length);
    }
  }
  const std::vector<Span> iprp = Children(bytes, Child(boxes, "iprp").body, meta.end);
  const Span& ipco = Child(iprp, "ipco");
  const std::vector<Span> properties = Children(bytes, ipco.body, ipco.end);
  const Span& ipma = Child(iprp, "ipma");
  const bool wide = (bytes[ipma.body + 3] & 1) != 0;
  at = ipma.body + 8;
  for (std::uint64_t n = Read(bytes, ipma.body + 4, 4); n > 0; --n) {
    Item* item = file.Find(static_cast<std::uint32_t>(Read(bytes, at, 2)));
    const unsigned count = bytes[at + 2];
    at += 3;
    for (unsigned i = 0; i < count; ++i, at += wide ? 2 : 1) {
      const std::size_t index = (wide ? Read(bytes, at, 2) & 0x7FFF : bytes[at] & 0x7F) - 1;
      const Span& p = properties.at(index);
      item->properties.emplace_back(bytes.begin() + p.begin, bytes.begin() + p.end);
    }
  }
  for (const Span& iref : boxes) {
    if (iref.type != "iref") continue;
    for (const Span& ref : Children(bytes, iref.body + 4, iref.end)) {
      Reference reference{ref.type, static_cast<std::uint32_t>(Read(bytes, ref.body, 2)), {}};
      for (std::uint64_t n = Read(bytes, ref.body + 2, 2), i = 0; i < n; ++i) {
        reference.to.push_back(static_cast<std::uint32_t>(Read(bytes, ref.body + 4 + 2 * i, 2)));
      }
      file.references.push_back(reference);
    }
  }
  return file;
}

// The file libheif writes of `context`.
inline Buffer Written(heif_context* context) {
  Buffer bytes;
  heif_writer writer{1, [](heif_context*, const void* data, std::size_t size, void* out) {
                       auto* buffer = static_cast<Buffer*>(out);
                       const auto* p = static_cast<const std::uint8_t*>(data);
                       buffer->insert(buffer->end(), p, p + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  heif_context_write(context, &writer, &bytes);
  return bytes;
}

// The file of `image` with the code points `nclx`, encoded by `encoder` into `context`; all four
// are released.
inline Buffer EncodedAndReleased(heif_context* context, heif_encoder* encoder, heif_image* image,
                                 heif_color_profile_nclx* nclx) {
  heif_image_set_nclx_color_profile(image, nclx);
  heif_nclx_color_profile_free(nclx);
  heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  const Buffer bytes = Written(context);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return bytes;
}

// A colour of 8-bit samples as 0xAARRGGBB.
using Paint = std::function<std::uint32_t(int x, int y)>;

// One picture coded losslessly by libheif (AV1, or HEVC for "heic" and for samples deeper than 8
// bits, which libheif's AV1 encoder aborts on) with samples of `bits` bits:
// an 8-bit sample v is coded as v scaled to the depth with its top bits repeated below, so that
// its top 8 bits are v again. With `alpha`, the alpha of `paint` is coded as an alpha item.
inline File Encoded(int width, int height, const Paint& paint, int bits = 8, bool alpha = false,
                    const char* format = "avif") {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  const bool hevc = std::strcmp(format, "heic") == 0 || bits > 8;
  heif_context_get_encoder_for_format(context, hevc ? heif_compression_HEVC : heif_compression_AV1,
                                      &encoder);
  heif_encoder_set_lossless(encoder, 1);
  heif_encoder_set_parameter_string(encoder, "chroma", "444");
  if (!hevc) heif_encoder_set_parameter_integer(encoder, "speed", 9);
  const bool wide = bits > 8;
  const heif_chroma chroma =
      wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, chroma, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, bits);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = paint(x, y);
      const unsigned samples[4] = {argb >> 16 & 255, argb >> 8 & 255, argb & 255, argb >> 24};
      for (int c = 0; c < channels; ++c) {
        if (wide) {
          const unsigned v = samples[c] << (bits - 8) | samples[c] >> (16 - bits);
          std::uint8_t* out = plane + y * stride + 2 * (channels * x + c);
          out[0] = static_cast<std::uint8_t>(v), out[1] = static_cast<std::uint8_t>(v >> 8);
        } else {
          plane[y * stride + channels * x + c] = static_cast<std::uint8_t>(samples[c]);
        }
      }
    }
  }
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
  nclx->full_range_flag = 1;
  return Read(EncodedAndReleased(context, encoder, image, nclx));
}

// A lossy AVIF of `paint` (its alpha left aside) whose colours are stated by code points: the
// primaries and transfer given, BT.601's matrix.
inline Buffer CodePointsAvif(int width, int height, const Paint& paint, int primaries,
                             int transfer) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder);
  heif_encoder_set_parameter_integer(encoder, "speed", 9);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = paint(x, y);
      std::uint8_t* p = plane + y * stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(argb >> 16);
      p[1] = static_cast<std::uint8_t>(argb >> 8);
      p[2] = static_cast<std::uint8_t>(argb);
    }
  }
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(primaries));
  heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<std::uint16_t>(transfer));
  heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
  return EncodedAndReleased(context, encoder, image, nclx);
}

// Adds the items of `picture` to `file` under new ids (after the largest there), with the
// references among them; returns the new id of its primary item.
inline std::uint32_t Add(File& file, const File& picture, bool hidden = false) {
  std::uint32_t next = 1;
  for (const Item& item : file.items) next = std::max(next, item.id + 1);
  std::map<std::uint32_t, std::uint32_t> ids;
  for (Item item : picture.items) {
    ids[item.id] = next;
    item.id = next++;
    item.hidden = hidden;
    file.items.push_back(item);
  }
  for (Reference reference : picture.references) {
    reference.from = ids.at(reference.from);
    for (std::uint32_t& to : reference.to) to = ids.at(to);
    file.references.push_back(reference);
  }
  return ids.at(*picture.primary);
}

namespace internal {

inline const Buffer* Property(const Item& item, const char* type) {
  for (const Buffer& property : item.properties) {
    if (std::equal(type, type + 4, property.begin() + 4)) return &property;
  }
  return nullptr;
}

// A track of one sample per frame, the samples at `offsets`.
inline Buffer Track(std::uint32_t id, const char* handler, const std::vector<const Item*>& frames,
                    const std::vector<std::size_t>& offsets, std::uint32_t auxiliary_of, int width,
                    int height) {
  Buffer tkhd(4 * 5 + 8 + 8 + 36);
  tkhd[11] = static_cast<std::uint8_t>(id);
  Put(tkhd, static_cast<std::uint32_t>(width) << 16, 4),
      Put(tkhd, static_cast<std::uint32_t>(height) << 16, 4);
  Buffer mdhd(16), hdlr(4);
  Put(mdhd, 0x55C40000, 4);  // language "und"
  mdhd[11] = 30;             // timescale
  hdlr = Cat({hdlr, Text(handler), Buffer(13)});
  Buffer entry(6);
  Put(entry, 1, 2), entry.resize(entry.size() + 16);
  Put(entry, static_cast<std::uint32_t>(width), 2),
      Put(entry, static_cast<std::uint32_t>(height), 2);
  Put(entry, 0x00480000, 4), Put(entry, 0x00480000, 4), Put(entry, 0, 4), Put(entry, 1, 2);
  entry.resize(entry.size() + 32);
  Put(entry, 0x18, 2), Put(entry, 0xFFFF, 2);
  for (const char* type : {"av1C", "colr"}) {
    if (const Buffer* property = Property(*frames.front(), type)) entry = Cat({entry, *property});
  }
  Buffer stsd, stts, stsc, stsz, stco;
  Put(stsd, 1, 4), stsd = Cat({stsd, Box("av01", entry)});
  Put(stts, 1, 4), Put(stts, frames.size(), 4), Put(stts, 1, 4);
  Put(stsc, 1, 4), Put(stsc, 1, 4), Put(stsc, 1, 4), Put(stsc, 1, 4);
  Put(stsz, 0, 4), Put(stsz, frames.size(), 4);
  Put(stco, frames.size(), 4);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Put(stsz, frames[i]->data.size(), 4), Put(stco, offsets[i], 4);
  }
  Buffer dref;
  Put(dref, 1, 4), dref = Cat({dref, FullBox("url ", 0, {}, 1)});
  Buffer vmhd(8), tref;
  if (auxiliary_of != 0) {
    Buffer auxl;
    Put(auxl, auxiliary_of, 4);
    tref = Box("tref", Box("auxl", auxl));
  }
  return Box(
      "trak",
      Cat({FullBox("tkhd", 0, tkhd, 3), tref,
           Box("mdia",
               Cat({FullBox("mdhd", 0, mdhd), FullBox("hdlr", 0, hdlr),
                    Box("minf",
                        Cat({FullBox("vmhd", 0, vmhd, 1), Box("dinf", FullBox("dref", 0, dref)),
                             Box("stbl", Cat({FullBox("stsd", 0, stsd), FullBox("stts", 0, stts),
                                              FullBox("stsc", 0, stsc), FullBox("stsz", 0, stsz),
                                              FullBox("stco", 0, stco)}))}))}))}));
}

}  // namespace internal

// An image sequence of the coded pictures `frames` (as Encoded makes them, all of one size), one
// sample each: a moov box with a picture track, and an alpha track when the frames have alpha,
// then an mdat box of the samples, for a file in which these boxes start at byte `at`.
inline Buffer Sequence(const std::vector<File>& frames, std::size_t at, int width, int height) {
  std::vector<const Item*> colour, alpha;
  for (const File& frame : frames) {
    for (const Item& item : frame.items) {
      (item.id == *frame.primary ? colour : alpha).push_back(&item);
    }
  }
  const auto boxes = [&](std::size_t data_at) {
    std::vector<std::size_t> colour_at, alpha_at;
    Buffer mdat;
    for (const auto& [items, offsets] :
         {std::pair{&colour, &colour_at}, std::pair{&alpha, &alpha_at}}) {
      for (const Item* item : *items) {
        offsets->push_back(data_at + mdat.size());
        mdat = Cat({mdat, item->data});
      }
    }
    Buffer mvhd(96);
    mvhd[11] = 30, mvhd[17] = 1, mvhd[20] = 1, mvhd[95] = 3;
    Buffer moov = Cat({FullBox("mvhd", 0, mvhd),
                       internal::Track(1, "pict", colour, colour_at, 0, width, height)});
    if (!alpha.empty()) {
      moov = Cat({moov, internal::Track(2, "auxv", alpha, alpha_at, 1, width, height)});
    }
    return Cat({Box("moov", moov), Box("mdat", mdat)});
  };
  const std::size_t moov_size = boxes(0).size() - [&] {
    std::size_t data = 8;
    for (const Item* item : colour) data += item->data.size();
    for (const Item* item : alpha) data += item->data.size();
    return data;
  }();
  return boxes(at + moov_size + 8);
}

// A file of nothing but an image sequence, as `Sequence` lays it out.
inline Buffer SequenceFile(const std::vector<File>& frames, int width, int height) {
  const Buffer ftyp = Box("ftyp", Cat({Text("avis"), Buffer(4), Text("avismsf1miafavif")}));
  return Cat({ftyp, Sequence(frames, ftyp.size(), width, height)});
}

inline Paint Solid(std::uint32_t argb) {
  return [argb](int, int) { return argb; };
}

// The property boxes of the geometric transformations.
inline Buffer Irot(int quarter_turns_anticlockwise) {
  return Box("irot", Buffer{static_cast<std::uint8_t>(quarter_turns_anticlockwise & 3)});
}
inline Buffer Imir(int axis) {  // 0: top and bottom swap, 1: left and right swap
  return Box("imir", Buffer{static_cast<std::uint8_t>(axis & 1)});
}
// A clean aperture: width, height, horizontal and vertical offset, each a numerator and a
// denominator.
inline Buffer Clap(std::initializer_list<std::int32_t> fractions) {
  Buffer body;
  for (const std::int32_t v : fractions) Put(body, static_cast<std::uint32_t>(v), 4);
  return Box("clap", body);
}
inline Buffer Ispe(std::uint32_t width, std::uint32_t height) {
  Buffer body;
  Put(body, width, 4), Put(body, height, 4);
  return FullBox("ispe", 0, body);
}

}  // namespace pixtrel::testing::heif
