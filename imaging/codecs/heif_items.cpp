/*
 * Walks the ISO boxes of a HEIF file into an index of its items, picks the item to show, checks it
 * and, where needed, patches a copy of the file so that libheif will show it. The HeifFile
 * constructor drives this: it reads the items, falls back to a still built from an image
 * sequence's first AV1 frame, then compares the sizes the coded streams state with the container's
 * before it keeps the index. Overlay and Transforms answer later from that index, and give nothing
 * when no image was found. The index holds positions and views rather than copies, so the bytes
 * passed to the constructor must outlive the HeifFile.
 */
#include "imaging/codecs/heif_items.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/codecs/iso_boxes.h"

namespace pixtrel::imaging {

namespace {

using iso::Box;
using iso::Children;
using iso::Find;
using iso::FourCc;

// Derived images nest this deep at most here; libheif's own limit is lower.
constexpr int kMaxDerivationDepth = 32;

// ReadLocations tests offset and length against the file one by one; their sum, and the size of
// idat, are tested in ItemData.
struct Extent {
  std::size_t offset = 0;  // in the file, or in the idat box's body
  std::size_t length = 0;  // 0: to the end
};

// in_idat decides whether the extents' offsets count from the start of the file or from idat's
// body. Without extents, ItemData gives no bytes.
struct Location {
  bool in_idat = false;
  std::vector<Extent> extents;
};

// What the meta box says, keyed by item id. The positions and boxes in it are offsets into the
// data it was read from, so they hold for that data or for a copy with the same layout. The
// indexes in properties start at 0 and were checked against property_boxes when they were stored.
struct Items {
  std::vector<std::uint32_t> order;                               // as iinf lists them
  std::map<std::uint32_t, std::uint32_t> types;                   // item id -> item type
  std::map<std::uint32_t, std::size_t> flags_at;                  // the last byte of infe's flags
  std::set<std::uint32_t> thumbnails;                             // thmb: the thumbnails
  std::map<std::uint32_t, std::vector<std::uint32_t>> derived;    // dimg: id -> sources
  std::map<std::uint32_t, std::vector<std::uint32_t>> auxiliary;  // auxl: id -> the images
  std::map<std::uint32_t, Location> locations;                    // iloc
  std::map<std::uint32_t, std::vector<std::size_t>> properties;   // ipma: id -> ipco child
  std::vector<Box> property_boxes;                                // ipco's children
  Bytes idat;
  std::uint32_t primary = 0;
  bool has_primary = false;
  std::size_t primary_at = 0;  // where pitm holds the id, on 2 or 4 bytes
  unsigned primary_size = 0;
  // The lowest bit of infe's flags marks a hidden item. An item without an infe entry counts as
  // visible.
  bool Hidden(const ByteReader& r, std::uint32_t id) const {
    const auto at = flags_at.find(id);
    return at != flags_at.end() && (r.U8(at->second) & 1) != 0;
  }
};

// An unsigned field of `size` bytes (0, 4 or 8) at `at`; 8-byte values past 32 bits saturate.
std::uint64_t Field(const ByteReader& r, std::size_t at, unsigned size) {
  if (size == 4) return r.U32(at);
  if (size == 8) return std::uint64_t{r.U32(at)} << 32 | r.U32(at + 4);
  if (size == 2) return r.U16(at);
  // A field of width 0 is absent from the box, and its value counts as 0.
  return 0;
}

// Walks the item entries in order and stops at the first that does not fit the box; entries read
// before it stay in items. The field widths come from half-bytes in the header: 0x44 0x00 means
// 4-byte offsets, 4-byte lengths and no base offset.
void ReadLocations(const ByteReader& r, const Box& iloc, Items& items) {
  std::size_t at = iloc.body;
  // With the box known to end inside the file, the later tests against iloc.end also keep the
  // reads inside the data.
  if (!r.Fits(at, 8) || iloc.end > r.Size()) return;
  const unsigned version = r.U8(at);
  const unsigned offset_size = r.U8(at + 4) >> 4, length_size = r.U8(at + 4) & 15;
  const unsigned base_size = r.U8(at + 5) >> 4;
  // The low half-byte is an index width from version 1 on; in version 0 it is reserved and must
  // not widen the extents.
  const unsigned index_size = version >= 1 ? r.U8(at + 5) & 15 : 0;
  for (const unsigned size : {offset_size, length_size, base_size, index_size}) {
    if (size != 0 && size != 4 && size != 8) return;
  }
  const bool wide = version >= 2;
  const std::uint32_t count = wide ? r.U32(at + 6) : r.U16(at + 6);
  at += wide ? 10 : 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The fixed part of an entry: id, construction method, data reference, base offset and extent
    // count. In version 1 without a base offset that is 2 + 2 + 2 + 0 + 2 = 8 bytes.
    const std::size_t head = (wide ? 4 : 2) + (version >= 1 ? 2 : 0) + 2 + base_size + 2;
    if (at + head > iloc.end) return;
    const std::uint32_t id = wide ? r.U32(at) : r.U16(at);
    at += wide ? 4 : 2;
    Location location;
    unsigned method = 0;
    if (version >= 1) {
      method = r.U16(at) & 15;
      location.in_idat = method == 1;
      at += 2;
    }
    at += 2;  // data reference
    const std::uint64_t base = Field(r, at, base_size);
    at += base_size;
    unsigned extents = r.U16(at);
    at += 2;
    const std::size_t each = index_size + offset_size + length_size;
    if (each == 0) extents = std::min(extents, 1u);  // all of them the same: the whole file
    // Dividing the room left avoids a product of two numbers from the file: with 100 bytes left
    // and 8 per extent, 13 extents are refused. The head test above keeps `at` within the box, so
    // the subtraction cannot wrap.
    if (each != 0 && extents > (iloc.end - at) / each) return;
    for (unsigned e = 0; e < extents; ++e, at += each) {
      const std::uint64_t offset = base + Field(r, at + index_size, offset_size);
      const std::uint64_t length = Field(r, at + index_size + offset_size, length_size);
      if (offset > r.Size() || length > r.Size()) continue;  // outside the file: libheif reports
      location.extents.push_back(
          {static_cast<std::size_t>(offset), static_cast<std::size_t>(length)});
    }
    // Methods 0 (file) and 1 (idat) are recorded. An item built from other items' data gets no
    // location, so ItemData gives nothing for it. A repeated id takes its last entry.
    if (method <= 1) items.locations[id] = std::move(location);
  }
}

// ipco holds the properties once, and ipma says which items use them. Several ipma boxes add to
// the same lists, and the order within an item is kept because Transforms depends on it.
void ReadProperties(const ByteReader& r, const Box& iprp, Items& items) {
  const std::vector<Box> boxes = Children(r, iprp.body, iprp.end);
  const Box* ipco = Find(boxes, FourCc("ipco"));
  if (ipco == nullptr) return;
  items.property_boxes = Children(r, ipco->body, ipco->end);
  for (const Box& ipma : boxes) {
    if (ipma.type != FourCc("ipma") || !r.Fits(ipma.body, 8)) continue;
    const unsigned version = r.U8(ipma.body);
    // Flag bit 0 selects 2-byte associations instead of 1-byte ones.
    const bool wide_index = (r.U8(ipma.body + 3) & 1) != 0;
    const std::uint32_t count = r.U32(ipma.body + 4);
    std::size_t at = ipma.body + 8;
    // The count comes from the file and may be in the billions; the test on ipma.end is what
    // bounds the loop.
    for (std::uint32_t i = 0; i < count && at < ipma.end; ++i) {
      const std::uint32_t id = version >= 1 ? r.U32(at) : r.U16(at);
      at += version >= 1 ? 4 : 2;
      const unsigned associations = r.U8(at++);
      for (unsigned a = 0; a < associations && at < ipma.end; ++a) {
        // The top bit marks a property as essential and is not part of the index: the single byte
        // 0x83 is property 3, stored below as 2.
        const unsigned index = wide_index ? r.U16(at) & 0x7FFF : r.U8(at) & 0x7F;
        at += wide_index ? 2 : 1;
        // Index 0 means "no property". Dropping it and indexes past the end lets later code use
        // property_boxes[index] without a test.
        if (index >= 1 && index <= items.property_boxes.size()) {
          items.properties[id].push_back(index - 1);
        }
      }
    }
  }
}

// Builds the index from the meta box, whose children start after 4 bytes of version and flags. A
// missing child box leaves its part of Items empty instead of failing, so the callers decide what
// can be done without it.
Items ReadItems(const ByteReader& r, const Box& meta) {
  Items items;
  const std::vector<Box> boxes = Children(r, meta.body + 4, meta.end);
  if (const Box* pitm = Find(boxes, FourCc("pitm")); pitm != nullptr && r.Fits(pitm->body, 6)) {
    // The place and width of the id are kept as well as its value, so that the constructor can
    // write another id over it without moving any byte of the file.
    items.primary_size = r.U8(pitm->body) == 0 ? 2 : 4;
    items.primary_at = pitm->body + 4;
    items.primary = items.primary_size == 2 ? r.U16(items.primary_at) : r.U32(items.primary_at);
    items.has_primary = true;
  }
  if (const Box* iinf = Find(boxes, FourCc("iinf")); iinf != nullptr) {
    // Skips version and flags (4 bytes) and the entry count, 2 bytes in version 0 and 4 in later
    // ones. The count is not used: the entries are walked to the end of the box.
    const std::size_t first = iinf->body + (r.U8(iinf->body) == 0 ? 6 : 8);
    for (const Box& infe : Children(r, first, iinf->end)) {
      const unsigned version = r.U8(infe.body);
      // Entries below version 2 carry no four-character item type, which the rest of this code
      // goes by.
      if (infe.type != FourCc("infe") || version < 2 || !r.Fits(infe.body, 16)) continue;
      const bool wide = version >= 3;
      const std::uint32_t id = wide ? r.U32(infe.body + 4) : r.U16(infe.body + 4);
      // A repeated id keeps its first place in the order but takes the type and flags of its last
      // entry.
      if (items.types.count(id) == 0) items.order.push_back(id);
      // The type follows the id and a 2-byte protection index: 4 + 2 + 2 = 8, or 4 + 4 + 2 = 10
      // with a 4-byte id.
      items.types[id] = r.U32(infe.body + (wide ? 10 : 8));
      items.flags_at[id] = infe.body + 3;
    }
  }
  if (const Box* iloc = Find(boxes, FourCc("iloc")); iloc != nullptr)
    ReadLocations(r, *iloc, items);
  if (const Box* idat = Find(boxes, FourCc("idat")); idat != nullptr) {
    items.idat = r.Sub(idat->body, idat->end - idat->body);
  }
  if (const Box* iprp = Find(boxes, FourCc("iprp")); iprp != nullptr)
    ReadProperties(r, *iprp, items);
  if (const Box* iref = Find(boxes, FourCc("iref")); iref != nullptr) {
    // The version of iref sets the id width for the references inside it, which have no version of
    // their own.
    const std::size_t id_size = r.U8(iref->body) == 0 ? 2 : 4;
    const auto id_at = [&](std::size_t at) { return id_size == 2 ? r.U16(at) : r.U32(at); };
    for (const Box& ref : Children(r, iref->body + 4, iref->end)) {
      const bool derived = ref.type == FourCc("dimg");
      if (!r.Fits(ref.body, id_size + 2)) continue;
      const std::uint32_t from = id_at(ref.body);
      // A thmb reference points from the thumbnail to its full image, so `from` is the thumbnail.
      if (ref.type == FourCc("thmb")) items.thumbnails.insert(from);
      if (!derived && ref.type != FourCc("auxl")) continue;
      const unsigned count = r.U16(ref.body + id_size);
      // Further reference boxes from the same item append to its list. For an overlay the order
      // matters, as its offsets are matched to these sources by position.
      std::vector<std::uint32_t>& sources = derived ? items.derived[from] : items.auxiliary[from];
      for (unsigned i = 0; i < count; ++i) {
        const std::size_t at = ref.body + id_size + 2 + i * id_size;
        // The count is the file's claim; where the box ends early, the ids read so far are kept.
        if (at + id_size > ref.end) break;
        sources.push_back(id_at(at));
      }
    }
  }
  return items;
}

// Two coded types, HEVC and AV1, and three derived ones, the grid, the overlay and the identity.
// The constructor refuses to show an item of another type, and CheckSources refuses it as a
// source.
bool IsImageType(std::uint32_t type) {
  for (const std::uint32_t image :
       {FourCc("hvc1"), FourCc("av01"), FourCc("grid"), FourCc("iovl"), FourCc("iden")}) {
    if (type == image) return true;
  }
  return false;
}

// Goes depth first through the dimg references, with `path` holding the items from the shown one
// down to this one. Meeting an id that is already on the path means a loop: with 1 made from 2 and
// 2 from 1, the second insert of 1 fails and the file is refused. The depth limit keeps long
// chains from exhausting the stack.
void CheckSources(const Items& items, std::uint32_t id, std::set<std::uint32_t>& path) {
  if (path.size() > kMaxDerivationDepth || !path.insert(id).second) {
    throw ImageError("HEIF file cannot be decoded: its derived images refer to each other");
  }
  const auto sources = items.derived.find(id);
  if (sources != items.derived.end()) {
    for (const std::uint32_t source : sources->second) {
      // A source that iinf does not list is refused like one of the wrong type.
      const auto type = items.types.find(source);
      if (type == items.types.end() || !IsImageType(type->second)) {
        throw ImageError("HEIF file cannot be decoded: a derived image refers to item " +
                         std::to_string(source) + ", which is not an image");
      }
      CheckSources(items, source, path);
    }
  }
  // Leaving the path here lets two branches share a source, such as a grid that repeats a tile,
  // without being taken for a loop.
  path.erase(id);
}

// Two character arrays cannot be added, so the messages put their own text in parentheses to make
// it a std::string first.
const char kCannotDecode[] = "HEIF file cannot be decoded: ";
const char kNotSupported[] = "HEIF file not supported: ";

// The bytes of item `id`: a view into the file when it is stored in one piece, else its pieces
// joined in `joined`. Empty when the item has no location or lies outside the file; throws when its
// pieces add up to more than the file (or idat) holds.
Bytes ItemData(const ByteReader& r, const Items& items, std::uint32_t id,
               std::vector<std::uint8_t>& joined) {
  const auto location = items.locations.find(id);
  if (location == items.locations.end()) return {};
  const Bytes source = location->second.in_idat ? items.idat : r.Data();
  std::vector<Bytes> pieces;
  for (const Extent& extent : location->second.extents) {
    if (extent.offset > source.size()) return {};
    const std::size_t left = source.size() - extent.offset;
    // An extent that runs past its source empties the whole item, since a partial one would put
    // later pieces at the wrong place.
    if (extent.length > left) return {};
    pieces.push_back(source.subspan(extent.offset, extent.length == 0 ? left : extent.length));
  }
  // One piece needs no copy. With several, the result is a view of `joined`, so the caller must
  // keep that vector alive and unchanged while it reads the bytes.
  if (pieces.size() == 1) return pieces.front();
  std::size_t total = 0;
  // total stays at or below source.size(), so the subtraction cannot wrap. With a source of 100
  // bytes, pieces of 60 and 50 throw at the second, as 50 is more than the 40 left.
  for (const Bytes piece : pieces) {
    // Pieces that repeat the same bytes can make an item of gigabytes out of a small file.
    if (piece.size() > source.size() - total) {
      throw ImageError(kCannotDecode +
                       ("item " + std::to_string(id) + " is made of more bytes than hold it"));
    }
    total += piece.size();
  }
  joined.clear();
  for (const Bytes piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// Bits of a parameter set, most significant first; reads past the end give zeros and set Over.
class BitReader {
 public:
  explicit BitReader(Bytes data) : data_(data) {}
  // A count above 64 pushes the first bits out of the value but still moves on by that many, which
  // is how long fields are skipped. A count of 0 gives 0.
  std::uint64_t Read(int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | Bit();
    return value;
  }
  unsigned Bit() {
    if (at_ >= data_.size() * 8) {
      over_ = true;
      return 0;
    }
    // Bit 10 is in byte 1, shifted down by 7 - 2 = 5.
    const unsigned bit = data_[at_ / 8] >> (7 - at_ % 8) & 1;
    ++at_;
    return bit;
  }
  // Exp-Golomb: HEVC's ue(v) and AV1's uvlc(), which are the same code.
  std::uint64_t Golomb() {
    // Counts the zeros before the first 1, then reads that many more bits. 00101 has two zeros, so
    // its value is (4 - 1) + 1 = 4; a single 1 is 0.
    int zeros = 0;
    while (Bit() == 0) {
      // Bit gives 0 past the end, so the loop needs its own stop. A run of 32 zeros is treated
      // like the end of the data, and the size readers then report no size.
      if (over_ || ++zeros >= 32) {
        over_ = true;
        return 0;
      }
    }
    return (std::uint64_t{1} << zeros) - 1 + Read(zeros);
  }
  // Once set it stays set, so a parser can read a whole header and ask once at the end.
  bool Over() const { return over_; }

 private:
  Bytes data_;
  std::size_t at_ = 0;
  bool over_ = false;
};

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The picture size of an HEVC sequence parameter set (NAL unit type 33, with its 2-byte header).
std::optional<Size> HevcSpsSize(Bytes nal) {
  // The type is the six bits below the top one: a first byte of 0x42 gives 33. Other units give no
  // size, so callers can pass in whatever units they find.
  if (nal.size() < 3 || (nal[0] >> 1 & 0x3F) != 33) return std::nullopt;
  std::vector<std::uint8_t> rbsp;  // without the emulation prevention bytes
  rbsp.reserve(nal.size());
  int zeros = 0;
  for (std::size_t i = 2; i < nal.size(); ++i) {
    // An encoder puts a 3 after two zero bytes so that the data cannot look like a start code: 00
    // 00 03 01 stands for 00 00 01. Left in, it would shift the fields after it by 8 bits.
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(nal[i]);
  }
  BitReader bits(rbsp);
  bits.Read(4);  // video parameter set
  // Three bits give 0 to 7, which keeps the loops below within the arrays of 8.
  const int sub_layers = static_cast<int>(bits.Read(3));
  bits.Read(1);
  bits.Read(96);  // general profile, tier and level
  bool profile[8] = {}, level[8] = {};
  for (int i = 0; i < sub_layers; ++i) {
    profile[i] = bits.Bit() != 0;
    level[i] = bits.Bit() != 0;
  }
  // When there are sub-layers, their pairs of flags are padded to eight: two sub-layers leave 2 *
  // 6 = 12 bits to skip.
  if (sub_layers > 0) bits.Read(2 * (8 - sub_layers));
  // A sub-layer has 88 bits of profile and 8 of level, present as its flags say.
  for (int i = 0; i < sub_layers; ++i) bits.Read((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  bits.Golomb();                         // its own id
  if (bits.Golomb() == 3) bits.Read(1);  // 4:4:4 with or without separate planes
  // This is the size before the cropping window that may follow, and so the one a decoder
  // allocates.
  const std::uint64_t width = bits.Golomb();
  const std::uint64_t height = bits.Golomb();
  if (bits.Over()) return std::nullopt;
  return Size{width, height};
}

// The largest frame of an AV1 sequence header OBU's payload.
std::optional<Size> Av1SequenceSize(Bytes payload) {
  // Only the frame size is wanted, but the fields before it are optional and packed by bits, so
  // each one present must be consumed or the size is read from the wrong place.
  BitReader bits(payload);
  bits.Read(4);  // profile, still picture
  if (bits.Bit() != 0) {
    bits.Read(5);  // the reduced header's level
  } else {
    bool decoder_model = false;
    int buffer_delay_bits = 0;
    if (bits.Bit() != 0) {  // timing info
      bits.Read(64);
      // The length of a picture in ticks follows when the pictures are evenly spaced.
      if (bits.Bit() != 0) bits.Golomb();
      decoder_model = bits.Bit() != 0;
      if (decoder_model) {
        // Stored less one; the operating points below use it as the width of their delay fields.
        buffer_delay_bits = static_cast<int>(bits.Read(5)) + 1;
        bits.Read(32 + 5 + 5);
      }
    }
    const bool display_delay = bits.Bit() != 0;
    const int operating_points = static_cast<int>(bits.Read(5)) + 1;
    for (int i = 0; i < operating_points; ++i) {
      bits.Read(12);
      // Levels above 7 are followed by a tier bit.
      if (bits.Read(5) > 7) bits.Read(1);
      // Two delays of buffer_delay_bits each and one flag.
      if (decoder_model && bits.Bit() != 0) bits.Read(2 * buffer_delay_bits + 1);
      if (display_delay && bits.Bit() != 0) bits.Read(4);
    }
  }
  // The header states how many bits the sides take, then the sides, all less one: a 9 means 10
  // bits, and 639 in those bits means 640.
  const int width_bits = static_cast<int>(bits.Read(4)) + 1;
  const int height_bits = static_cast<int>(bits.Read(4)) + 1;
  const std::uint64_t width = bits.Read(width_bits) + 1;
  const std::uint64_t height = bits.Read(height_bits) + 1;
  if (bits.Over()) return std::nullopt;
  return Size{width, height};
}

// Calls `sequence_header` with the payload of every AV1 sequence header OBU in `data`.
template <typename Visit>
void ForEachAv1SequenceHeader(Bytes data, Visit sequence_header) {
  // Each turn moves past at least the header byte, so the loop ends on any input.
  std::size_t at = 0;
  while (at < data.size()) {
    const unsigned header = data[at];
    // Bit 2 of the header announces a second header byte.
    at += (header & 4) != 0 ? 2 : 1;
    // Without a size field the OBU runs to the end of the data. The min keeps the subtraction from
    // wrapping when the second header byte is cut off.
    std::uint64_t size = data.size() - std::min(at, data.size());
    if ((header & 2) != 0) {
      size = 0;
      for (int i = 0; i < 8; ++i, ++at) {
        if (at >= data.size()) return;
        // LEB128: seven bits per byte, lowest first, with the top bit set while more follow. 0x96
        // 0x01 is 22 + 128 = 150. At most 8 bytes are read, so the shift stays below 64.
        size |= std::uint64_t{data[at] & 0x7Fu} << (7 * i);
        if ((data[at] & 0x80) == 0) {
          ++at;
          break;
        }
      }
    }
    if (at > data.size()) return;
    // A size past the end is cut to what is there, so the header of a truncated OBU is still
    // looked at.
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - at));
    if ((header >> 3 & 15) == 1) sequence_header(data.subspan(at, length));
    at += length;
  }
}

// Block coding can round a side up, so a coded side may pass the stated one by what
// LongestCodedSide allows.
bool FarLarger(std::uint64_t coded, std::uint64_t stated) {
  return coded > static_cast<std::uint64_t>(LongestCodedSide(stated));
}

// `exact`: the coded size is the picture's own, never rounded up to blocks (an AV1 sequence
// header's largest frame). libheif 1.15 takes an AV1 picture at its coded size and copies an
// alpha plane coded at the stated size into it row by row, reading past that plane.
void CheckCodedSize(Size coded, const std::optional<Size>& stated, std::uint32_t id, bool exact) {
  const std::string size = std::to_string(coded.width) + " x " + std::to_string(coded.height);
  // Same test as width * height > kMaxPixels, without a product that could overflow; the zero
  // tests guard the division.
  if (coded.width > 0 && coded.height > 0 &&
      (coded.width > static_cast<std::uint64_t>(kMaxPixels) / coded.height)) {
    throw ImageError(kCannotDecode + ("item " + std::to_string(id) + " codes a " + size +
                                      " picture, larger than the limit"),
                     ImageErrorKind::kTooLarge);
  }
  const auto larger = [exact](std::uint64_t coded_side, std::uint64_t stated_side) {
    return exact ? coded_side > stated_side : FarLarger(coded_side, stated_side);
  };
  // One side being too large is enough to refuse. An item without a stated size has just the pixel
  // limit above to meet.
  if (stated && (larger(coded.width, stated->width) || larger(coded.height, stated->height))) {
    throw ImageError(kCannotDecode +
                     ("item " + std::to_string(id) + " codes a " + size + " picture but states " +
                      std::to_string(stated->width) + " x " + std::to_string(stated->height)));
  }
}

// The sizes that decoding item `id` of `type` allocates by: a grid's or overlay's canvas, the
// pictures of the HEVC or AV1 parameter sets in its properties and in its data.
std::vector<Size> CodedSizes(const ByteReader& r, const Items& items, std::uint32_t id,
                             std::uint32_t type) {
  // One item can state several sizes, in its properties and again in its data. They are collected
  // without choosing between them, since a decoder may act on any, and CheckUsedItems tests each
  // one.
  std::vector<Size> sizes;
  std::vector<std::uint8_t> joined;
  const Bytes data = ItemData(r, items, id, joined);
  const ByteReader item(data, ByteReader::Order::kBigEndian);
  if (type == FourCc("grid") || type == FourCc("iovl")) {
    // Where the canvas size starts: after version, flags, rows and columns in a grid (4 bytes),
    // after version, flags and four 16-bit fill values in an overlay (10 bytes).
    const std::size_t at = type == FourCc("grid") ? 4 : 2 + 8;
    const bool wide = (item.U8(1) & 1) != 0;
    if (item.Fits(at, wide ? 8 : 4)) {
      sizes.push_back(wide ? Size{item.U32(at), item.U32(at + 4)}
                           : Size{item.U16(at), item.U16(at + 2)});
    }
    return sizes;
  }
  const auto properties = items.properties.find(id);
  // The width of the length in front of each NAL unit in the item's data. hvcC replaces this
  // default below, so the properties must be read before the data.
  unsigned length_size = 4;
  if (properties != items.properties.end()) {
    for (const std::size_t index : properties->second) {
      const Box& box = items.property_boxes[index];
      if (box.type == FourCc("hvcC") && type == FourCc("hvc1") && r.Fits(box.body, 23)) {
        // Stored less one in the low two bits: 3 means 4-byte lengths.
        length_size = (r.U8(box.body + 21) & 3) + 1;
        const unsigned arrays = r.U8(box.body + 22);
        std::size_t at = box.body + 23;
        for (unsigned a = 0; a < arrays && at + 3 <= box.end; ++a) {
          const unsigned count = r.U16(at + 1);
          // Past the array's type byte and 2-byte count. The type is not used, as HevcSpsSize
          // looks at the type in each unit's own header.
          at += 3;
          for (unsigned n = 0; n < count && at + 2 <= box.end; ++n) {
            const std::size_t length = r.U16(at);
            if (length > box.end - at - 2) break;
            if (auto size = HevcSpsSize(r.Sub(at + 2, length))) sizes.push_back(*size);
            at += 2 + length;
          }
        }
      } else if (box.type == FourCc("av1C") && type == FourCc("av01") && box.end > box.body + 4) {
        // The OBUs start after 4 bytes of decoder configuration.
        ForEachAv1SequenceHeader(r.Sub(box.body + 4, box.end - box.body - 4), [&](Bytes obu) {
          if (auto size = Av1SequenceSize(obu)) sizes.push_back(*size);
        });
      }
    }
  }
  if (type == FourCc("hvc1")) {
    for (std::size_t at = 0; item.Fits(at, length_size);) {
      const std::uint64_t length = length_size == 4   ? item.U32(at)
                                   : length_size == 2 ? item.U16(at)
                                   : length_size == 1
                                       ? item.U8(at)
                                       : (std::uint32_t{item.U16(at)} << 8 | item.U8(at + 2));
      at += length_size;
      // Fits has shown that the length field is inside the data, so the subtraction cannot wrap. A
      // unit that claims more than is left ends the walk, with the sizes found so far kept.
      if (length > data.size() - at) break;
      if (auto size = HevcSpsSize(item.Sub(at, static_cast<std::size_t>(length))))
        sizes.push_back(*size);
      at += static_cast<std::size_t>(length);
    }
  } else if (type == FourCc("av01")) {
    ForEachAv1SequenceHeader(data, [&](Bytes obu) {
      if (auto size = Av1SequenceSize(obu)) sizes.push_back(*size);
    });
  }
  return sizes;
}

// Whether item `id` has an auxC property naming it an alpha plane.
bool IsAlpha(const ByteReader& r, const Items& items, std::uint32_t id) {
  const auto properties = items.properties.find(id);
  if (properties == items.properties.end()) return false;
  for (const std::size_t index : properties->second) {
    const Box& box = items.property_boxes[index];
    if (box.type != FourCc("auxC") || box.end < box.body + 4) continue;
    const Bytes urn = r.Sub(box.body + 4, box.end - box.body - 4);
    // The name ends at its first zero byte, and what follows is ignored; without a zero it runs to
    // the end of the box. Other auxiliary images, such as depth maps, have other names and do not
    // match.
    const std::string text(urn.begin(), std::find(urn.begin(), urn.end(), 0));
    for (const std::string_view alpha :
         {"urn:mpeg:mpegB:cicp:systems:auxiliary:alpha", "urn:mpeg:hevc:2015:auxid:1"}) {
      if (text == alpha) return true;
    }
  }
  return false;
}

// The first complete ispe property counts: version and flags, then width and height of 4 bytes
// each. Without one the item states no size.
std::optional<Size> StatedSize(const ByteReader& r, const Items& items, std::uint32_t id) {
  const auto properties = items.properties.find(id);
  if (properties == items.properties.end()) return std::nullopt;
  for (const std::size_t index : properties->second) {
    const Box& box = items.property_boxes[index];
    if (box.type == FourCc("ispe") && r.Fits(box.body, 12) && box.end >= box.body + 12) {
      return Size{r.U32(box.body + 4), r.U32(box.body + 8)};
    }
  }
  return std::nullopt;
}

// The image shown when the primary-item pointer names no item: the only top-level image, or the
// first of several. 0 when there is none.
std::uint32_t StandIn(const ByteReader& r, const Items& items) {
  // Candidates are tried in iinf's order, leaving out hidden items such as a grid's tiles,
  // thumbnails and auxiliary images. The ids in order were entered in types as well, so at() finds
  // them.
  for (const std::uint32_t id : items.order) {
    if (IsImageType(items.types.at(id)) && !items.Hidden(r, id) &&
        items.thumbnails.count(id) == 0 && items.auxiliary.count(id) == 0) {
      return id;
    }
  }
  return 0;
}

// `id` and every item its decode reads: the items it is derived from, and the alpha of each.
void CollectUsed(const ByteReader& r, const Items& items, std::uint32_t id,
                 std::set<std::uint32_t>& used) {
  // Inserting before descending means that an item reached twice is expanded once.
  if (!used.insert(id).second) return;
  if (const auto sources = items.derived.find(id); sources != items.derived.end()) {
    for (const std::uint32_t source : sources->second) CollectUsed(r, items, source, used);
  }
  // auxiliary is keyed by the auxiliary image, so finding those that belong to `id` takes a scan
  // of the whole map.
  for (const auto& [alpha, images] : items.auxiliary) {
    if (std::find(images.begin(), images.end(), id) != images.end() && IsAlpha(r, items, alpha)) {
      used.insert(alpha);
    }
  }
}

// Checks what showing this item will decode, and leaves unrelated items alone, so a broken one
// elsewhere does not refuse the file. CheckSources must come first: it bounds the nesting that
// CollectUsed then recurses through. The coded sizes are kept per item because the alpha
// comparison at the end needs both sides.
void CheckUsedItems(const ByteReader& r, const Items& items, std::uint32_t shown) {
  std::set<std::uint32_t> path;
  CheckSources(items, shown, path);
  std::set<std::uint32_t> used;
  CollectUsed(r, items, shown, used);
  std::map<std::uint32_t, std::vector<Size>> coded_sizes;
  for (const std::uint32_t id : used) {
    const auto type = items.types.find(id);
    if (type == items.types.end() || !IsImageType(type->second)) continue;
    const std::optional<Size> stated = StatedSize(r, items, id);
    std::vector<Size>& coded = coded_sizes[id];
    coded = CodedSizes(r, items, id, type->second);
    // AV1 sizes are held to the stated size exactly; HEVC ones, and the canvases of derived
    // images, get the allowance for rounding.
    for (const Size& size : coded) CheckCodedSize(size, stated, id, type->second == FourCc("av01"));
  }
  // libheif copies an alpha image into its image row by row at the image's size.
  for (const auto& [alpha, images] : items.auxiliary) {
    if (used.count(alpha) == 0 || !IsAlpha(r, items, alpha)) continue;
    for (const std::uint32_t image : images) {
      // Every size the alpha codes is held against every size of its image: an alpha of 64 x 64
      // for an image of 128 x 64 is refused, a larger alpha passes. An item with no known sizes
      // gives nothing to compare.
      for (const Size& a : coded_sizes[alpha]) {
        for (const Size& i : coded_sizes[image]) {
          if (a.width < i.width || a.height < i.height) {
            throw ImageError(kCannotDecode +
                             ("its alpha item " + std::to_string(alpha) +
                              " is coded smaller than image " + std::to_string(image)));
          }
        }
      }
    }
  }
}

// Overlay inputs nested in overlays, each of which libheif must hand out.
void CollectOverlayInputs(const Items& items, std::uint32_t id, std::set<std::uint32_t>& inputs) {
  // An item that is no overlay ends the descent.
  const auto type = items.types.find(id);
  if (type == items.types.end() || type->second != FourCc("iovl")) return;
  const auto sources = items.derived.find(id);
  if (sources == items.derived.end()) return;
  for (const std::uint32_t source : sources->second) {
    // `inputs` doubles as the record of visited items, so a shared input is followed once.
    if (inputs.insert(source).second) CollectOverlayInputs(items, source, inputs);
  }
}

// ---------------------------------------------------------------------------------------------
// Image sequences: tracks in a moov box.

struct Track {
  std::uint32_t id = 0;
  std::uint32_t handler = 0;
  std::vector<std::uint32_t> auxiliary_of;  // tref auxl
  Box entry;                                // the sample entry
  Bytes sample;                             // the first sample
  // Set last by ReadTrack; until then entry and sample may be empty.
  bool ok = false;
};

// A box's children below a path of box types; empty when one is missing.
std::vector<Box> Below(const ByteReader& r, const Box& box,
                       std::initializer_list<std::uint32_t> path) {
  // A missing step gives an empty list, in which later lookups find nothing, so ReadTrack needs no
  // test per level. An empty path gives the box's own children.
  std::vector<Box> boxes = Children(r, box.body, box.end);
  for (const std::uint32_t type : path) {
    const Box* child = Find(boxes, type);
    if (child == nullptr) return {};
    boxes = Children(r, child->body, child->end);
  }
  return boxes;
}

// Follows the track's tables just far enough to find its first sample. Whatever is missing or lies
// outside the file returns the track early with ok false, and StillOfFirstFrame passes over it.
Track ReadTrack(const ByteReader& r, const Box& trak) {
  Track track;
  const std::vector<Box> boxes = Children(r, trak.body, trak.end);
  const Box* tkhd = Find(boxes, FourCc("tkhd"));
  if (tkhd == nullptr) return track;
  // The id follows version, flags and two times: 4 + 4 + 4 = 12, or 4 + 8 + 8 = 20 in version 1,
  // where the times are 64-bit.
  track.id = r.U32(tkhd->body + (r.U8(tkhd->body) == 1 ? 20 : 12));
  for (const Box& reference : Below(r, trak, {FourCc("tref")})) {
    if (reference.type != FourCc("auxl")) continue;
    for (std::size_t at = reference.body; at + 4 <= reference.end; at += 4) {
      track.auxiliary_of.push_back(r.U32(at));
    }
  }
  const std::vector<Box> mdia = Below(r, trak, {FourCc("mdia")});
  if (const Box* hdlr = Find(mdia, FourCc("hdlr")); hdlr != nullptr) {
    track.handler = r.U32(hdlr->body + 8);
  }
  const std::vector<Box> stbl = Below(r, trak, {FourCc("mdia"), FourCc("minf"), FourCc("stbl")});
  const Box* stsd = Find(stbl, FourCc("stsd"));
  const Box* stsz = Find(stbl, FourCc("stsz"));
  const Box* stco = Find(stbl, FourCc("stco"));
  const Box* co64 = Find(stbl, FourCc("co64"));
  if (stsd == nullptr || stsz == nullptr || (stco == nullptr && co64 == nullptr)) return track;
  // The entries start after version, flags and a 4-byte count.
  const std::vector<Box> entries = Children(r, stsd->body + 8, stsd->end);
  if (entries.empty() || r.U32(stsd->body + 4) == 0) return track;
  track.entry = entries.front();
  // The first sample is the first of the first chunk.
  std::uint64_t size = r.U32(stsz->body + 4);
  // A size of 0 in the header means that the samples differ and a table follows: the sample count
  // at 8, the first sample's size at 12.
  if (size == 0 && r.U32(stsz->body + 8) != 0) size = r.U32(stsz->body + 12);
  std::uint64_t offset = 0;
  // co64 holds 64-bit chunk offsets and is used when both tables are present.
  if (co64 != nullptr) {
    if (r.U32(co64->body + 4) == 0) return track;
    offset = std::uint64_t{r.U32(co64->body + 8)} << 32 | r.U32(co64->body + 12);
  } else {
    if (r.U32(stco->body + 4) == 0) return track;
    offset = r.U32(stco->body + 8);
  }
  // Comparing size with what is left after offset avoids offset + size, which could wrap for a
  // 64-bit offset.
  if (size == 0 || offset > r.Size() || size > r.Size() - offset) return track;
  track.sample = r.Sub(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
  track.ok = true;
  return track;
}

// Writes the lowest `bytes` bytes of value, highest first: 0x4400 on 2 bytes gives 44 00. Higher
// bytes are dropped, so the value must fit.
void PutBig(ByteBuffer& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Joins parts into a box whose size field counts its own header: 8 bytes of size and type, plus 4
// of version and flags unless these are -1. The version is the top byte, so 2 << 24 is version 2
// without flags. An ispe with 8 bytes of body comes to 20.
ByteBuffer IsoBox(const char* type, std::initializer_list<Bytes> parts,
                  int version_and_flags = -1) {
  std::size_t size = version_and_flags >= 0 ? 12 : 8;
  for (const Bytes part : parts) size += part.size();
  ByteBuffer out;
  out.reserve(size);
  PutBig(out, size, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
  if (version_and_flags >= 0) PutBig(out, static_cast<std::uint32_t>(version_and_flags), 4);
  for (const Bytes part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The boxes of an av01 sample entry after its 78 bytes of visual sample entry.
constexpr std::size_t kVisualSampleEntrySize = 78;

}  // namespace

// Builds a small AVIF file, ftyp and meta, around the first sample of the colour track and of its
// alpha track if it has one. The samples go into an idat box inside meta, so no offset depends on
// where meta ends. Gives an empty buffer when there is no moov box or no usable AV1 picture track.
ByteBuffer StillOfFirstFrame(Bytes data) {
  const ByteReader r(data, ByteReader::Order::kBigEndian);
  const std::vector<Box> top = Children(r, 0, data.size());
  const Box* moov = Find(top, FourCc("moov"));
  if (moov == nullptr) return {};
  std::vector<Track> tracks;
  for (const Box& trak : Children(r, moov->body, moov->end)) {
    if (trak.type == FourCc("trak")) tracks.push_back(ReadTrack(r, trak));
  }
  const auto is_av1 = [](const Track& t) { return t.ok && t.entry.type == FourCc("av01"); };
  const auto colour = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) {
    return is_av1(t) && (t.handler == FourCc("pict") || t.handler == FourCc("vide"));
  });
  if (colour == tracks.end()) return {};
  // An alpha track counts when its own reference names the colour track's id, so one that belongs
  // to another track is not picked up.
  const auto alpha = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) {
    return is_av1(t) && t.handler == FourCc("auxv") &&
           std::find(t.auxiliary_of.begin(), t.auxiliary_of.end(), colour->id) !=
               t.auxiliary_of.end();
  });
  const bool with_alpha = alpha != tracks.end();

  // Per item: ispe, the av1C and colour boxes of its sample entry, and for the alpha its auxC.
  ByteBuffer ipco, ipma, iloc, idat, infes;
  // Runs on across both items, because ipma numbers the properties by their place in the shared
  // ipco, from 1. If the colour item has properties 1 to 3, the alpha's start at 4.
  std::size_t property_count = 0;
  const auto add_item = [&](std::uint32_t id, const Track& track, bool is_alpha) {
    const Box& entry = track.entry;
    // The sample entry holds 16-bit sides at 24 and 26, and ispe wants 32 bits, hence the two
    // leading zeros: 07 80 becomes 00 00 07 80, which is 1920.
    const std::uint8_t ispe[8] = {0, 0, r.U8(entry.body + 24), r.U8(entry.body + 25),
                                  0, 0, r.U8(entry.body + 26), r.U8(entry.body + 27)};
    std::vector<ByteBuffer> properties = {IsoBox("ispe", {ispe}, 0)};
    if (entry.end >= entry.body + kVisualSampleEntrySize) {
      for (const Box& child : Children(r, entry.body + kVisualSampleEntrySize, entry.end)) {
        if (child.type == FourCc("av1C") || (!is_alpha && child.type == FourCc("colr"))) {
          // Steps back over the 8 bytes of size and type to copy the box whole, header included.
          const Bytes whole = r.Sub(child.body - 8, child.end - child.body + 8);
          properties.emplace_back(whole.begin(), whole.end());
        }
      }
    }
    if (is_alpha) {
      static constexpr char kAlpha[] = "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
      // sizeof counts the terminating zero, which the string in auxC must end with.
      properties.push_back(
          IsoBox("auxC", {Bytes(reinterpret_cast<const std::uint8_t*>(kAlpha), sizeof kAlpha)}, 0));
    }
    PutBig(ipma, id, 2), PutBig(ipma, properties.size(), 1);
    for (const ByteBuffer& property : properties) {
      ipco.insert(ipco.end(), property.begin(), property.end());
      PutBig(ipma, ++property_count, 2);
    }
    // Construction method 1: the data is in idat.
    PutBig(iloc, id, 2), PutBig(iloc, 1, 2), PutBig(iloc, 0, 2), PutBig(iloc, 1, 2);
    // The offset is the size of idat before this sample is added, so this line must stay ahead of
    // the insert below.
    PutBig(iloc, idat.size(), 4), PutBig(iloc, track.sample.size(), 4);
    idat.insert(idat.end(), track.sample.begin(), track.sample.end());
    // Id, protection index, type and an empty name. The id's high byte is fixed at 0, which is
    // enough for the ids 1 and 2 used here.
    const std::uint8_t infe[] = {0, static_cast<std::uint8_t>(id), 0, 0, 'a', 'v', '0', '1', 0};
    const ByteBuffer box = IsoBox("infe", {infe}, 2 << 24);
    infes.insert(infes.end(), box.begin(), box.end());
  };
  // The pitm and auxl boxes below name these ids: 1 is the primary image, 2 its alpha.
  add_item(1, *colour, false);
  if (with_alpha) add_item(2, *alpha, true);
  const std::uint32_t items = with_alpha ? 2 : 1;

  ByteBuffer iloc_head, iinf_head, ipma_head, pitm, auxl;
  // Offsets and lengths of 4 bytes, no base offset and no index, matching what add_item wrote for
  // each extent.
  PutBig(iloc_head, 0x4400, 2), PutBig(iloc_head, items, 2);
  PutBig(iinf_head, items, 2);
  PutBig(ipma_head, items, 4);
  PutBig(pitm, 1, 2);
  // From item 2, one reference, to item 1.
  PutBig(auxl, 2, 2), PutBig(auxl, 1, 2), PutBig(auxl, 1, 2);
  static constexpr std::uint8_t kHandler[] = {0, 0, 0, 0, 'p', 'i', 'c', 't', 0, 0, 0,
                                              0, 0, 0, 0, 0,   0,   0,   0,   0, 0};
  static constexpr std::uint8_t kBrands[] = {'a', 'v', 'i', 'f', 0,   0,   0,   0,
                                             'a', 'v', 'i', 'f', 'm', 'i', 'f', '1'};
  // Without alpha this is an empty buffer, which adds no bytes to meta.
  const ByteBuffer iref = with_alpha ? IsoBox("iref", {IsoBox("auxl", {auxl})}, 0) : ByteBuffer();
  // iloc is version 1 because version 0 has no construction method and could not point into idat.
  // ipma sets flag 1 for the 2-byte indexes that add_item writes.
  const ByteBuffer meta =
      IsoBox("meta",
             {IsoBox("hdlr", {kHandler}, 0), IsoBox("pitm", {pitm}, 0),
              IsoBox("iinf", {iinf_head, infes}, 0), iref,
              IsoBox("iprp", {IsoBox("ipco", {ipco}), IsoBox("ipma", {ipma_head, ipma}, 1)}),
              IsoBox("iloc", {iloc_head, iloc}, 1 << 24), IsoBox("idat", {idat})},
             0);
  ByteBuffer still = IsoBox("ftyp", {kBrands});
  still.insert(still.end(), meta.begin(), meta.end());
  return still;
}

// `data` is what the positions in `items` refer to, either the caller's bytes or the still in
// rewritten_; the two must be replaced together.
struct HeifItemIndex {
  Bytes data;
  Items items;
};

// When neither the items nor a first frame give an image, this returns with shown_ 0 and no index,
// and does not throw. It throws ImageError when the image found is of an unsupported type or fails
// the checks.
HeifFile::HeifFile(Bytes data, Source source) : data_(data) {
  auto index = std::make_unique<HeifItemIndex>();
  index->data = data;
  // Fills the index from index->data and returns the id to show, or 0 for none. A primary id that
  // is listed is taken as it is, even when hidden or no image; StandIn is asked when the id is not
  // listed.
  const auto read = [&index] {
    const ByteReader r(index->data, ByteReader::Order::kBigEndian);
    const std::vector<Box> top = Children(r, 0, index->data.size());
    const Box* meta = Find(top, FourCc("meta"));
    index->items = meta != nullptr ? ReadItems(r, *meta) : Items{};
    const Items& items = index->items;
    if (!items.has_primary) return std::uint32_t{0};
    return items.types.count(items.primary) != 0 ? items.primary : StandIn(r, items);
  };
  shown_ = source == Source::kItems ? read() : 0;
  if (shown_ == 0) {
    rewritten_ = StillOfFirstFrame(data);
    if (rewritten_.empty()) return;
    // The index must look at the new bytes before they are read, since the positions it had belong
    // to the other file.
    index->data = rewritten_;
    shown_ = read();
    first_frame_ = true;
  }
  const ByteReader r(index->data, ByteReader::Order::kBigEndian);
  const Items& items = index->items;
  if (shown_ != 0 && !IsImageType(items.types.at(shown_))) {
    // Images coded in ways libheif 1.15 does not know (JPEG, AVC, uncompressed, tone-mapped), or
    // an item that is no image at all.
    const std::uint32_t type = items.types.at(shown_);
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
      // Bytes that do not print as ASCII become '?', so the message stays readable whatever the
      // type holds.
      const char c = static_cast<char>(type >> shift);
      name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    throw ImageError(kNotSupported + ("its image is an item of type '" + name + "'"),
                     ImageErrorKind::kUnsupported);
  }
  if (shown_ != 0) CheckUsedItems(r, items, shown_);

  std::set<std::uint32_t> unhide;
  if (shown_ != 0) CollectOverlayInputs(items, shown_, unhide);
  // An id above 0xFFFF does not fit a 2-byte primary field, so the pointer is then left alone.
  const bool repoint =
      shown_ != 0 && shown_ != items.primary && (items.primary_size == 4 || shown_ <= 0xFFFF);
  if (shown_ != 0 && items.Hidden(r, shown_)) unhide.insert(shown_);
  // Most of the cost here is copying the file, so it is skipped when no flag or pointer has to
  // change.
  const bool any_hidden = std::any_of(unhide.begin(), unhide.end(),
                                      [&](std::uint32_t id) { return items.Hidden(r, id); });
  if (repoint || any_hidden) {
    // The copy has the layout of the original, so primary_at and flags_at point at the same fields
    // in it.
    if (rewritten_.empty()) rewritten_.assign(data.begin(), data.end());  // else the still
    if (repoint) {
      // Highest byte first: id 0x0102 in a 2-byte field is written as 01, then 02.
      for (unsigned i = 0; i < items.primary_size; ++i) {
        rewritten_[items.primary_at + i] =
            static_cast<std::uint8_t>(shown_ >> (8 * (items.primary_size - 1 - i)));
      }
    }
    for (const std::uint32_t id : unhide) {
      // Clears the hidden bit and keeps the other flags. Hidden was true, so flags_at has the id
      // and at() does not throw.
      if (items.Hidden(r, id)) rewritten_[items.flags_at.at(id)] &= 0xFE;
    }
  }
  index_ = std::move(index);
}

// These are defined here rather than in the header because destroying the index needs the full
// HeifItemIndex type.
HeifFile::~HeifFile() = default;
HeifFile::HeifFile(HeifFile&&) noexcept = default;
HeifFile& HeifFile::operator=(HeifFile&&) noexcept = default;

// Gives the patched or rebuilt bytes if there are any, else the ones passed in. The view of
// rewritten_ is good as long as this object keeps that buffer.
Bytes HeifFile::Data() const { return rewritten_.empty() ? data_ : Bytes(rewritten_); }

std::unique_ptr<HeifOverlay> HeifFile::Overlay(std::uint32_t id) const {
  if (!index_) return nullptr;
  const Items& items = index_->items;
  const auto type = items.types.find(id);
  if (type == items.types.end() || type->second != FourCc("iovl")) return nullptr;
  const ByteReader r(index_->data, ByteReader::Order::kBigEndian);
  std::vector<std::uint8_t> joined;
  const ByteReader overlay(ItemData(r, items, id, joined), ByteReader::Order::kBigEndian);
  const auto sources = items.derived.find(id);
  // The order of these references is the order of the offsets in the overlay's data, so inputs[i]
  // goes with the i-th pair.
  const std::vector<std::uint32_t> inputs =
      sources == items.derived.end() ? std::vector<std::uint32_t>() : sources->second;
  // Flag bit 0 selects 4-byte canvas sides and offsets instead of 2-byte ones.
  const std::size_t field = (overlay.U8(1) & 1) != 0 ? 4 : 2;
  const auto value = [&](std::size_t at) { return field == 4 ? overlay.U32(at) : overlay.U16(at); };
  const auto signed_value = [&](std::size_t at) {
    // Offsets are signed because an input may start left of or above the canvas.
    return field == 4 ? overlay.I32(at) : std::int32_t{overlay.I16(at)};
  };
  // Version and flags, four 16-bit fill values, then the canvas sides: 14 with 2-byte fields, 18
  // with 4-byte ones.
  const std::size_t layers_at = 2 + 8 + 2 * field;
  // Refuses an unknown version and data too short for a pair of offsets per input, so the loop
  // below stays inside the item.
  if (overlay.Size() < 1 || overlay.U8(0) != 0 ||
      !overlay.FitsArray(layers_at, inputs.size(), 2 * field)) {
    throw ImageError(kCannotDecode +
                     ("its overlay item " + std::to_string(id) + " does not place its inputs"));
  }
  auto result = std::make_unique<HeifOverlay>();
  for (int c = 0; c < 4; ++c) result->fill[c] = overlay.U16(2 + 2 * static_cast<std::size_t>(c));
  result->width = value(10);
  result->height = value(10 + field);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // With 2-byte fields, the second input's pair is at 14 + 4 = 18.
    const std::size_t at = layers_at + 2 * field * i;
    result->layers.push_back({inputs[i], signed_value(at), signed_value(at + field)});
  }
  return result;
}

// Lists the item's own rotations, mirrors and crops in the order ipma gives them. That order must
// be kept when they are applied, since a rotation followed by a mirror differs from the reverse.
// An unknown item, or one without such properties, gives an empty list.
std::vector<HeifTransform> HeifFile::Transforms(std::uint32_t id) const {
  std::vector<HeifTransform> transforms;
  if (!index_) return transforms;
  const Items& items = index_->items;
  const auto properties = items.properties.find(id);
  if (properties == items.properties.end()) return transforms;
  const ByteReader r(index_->data, ByteReader::Order::kBigEndian);
  for (const std::size_t index : properties->second) {
    const Box& box = items.property_boxes[index];
    if (box.type == FourCc("irot") && box.end > box.body) {
      // The low two bits count quarter turns, anticlockwise in the HEIF standard; the rest are
      // reserved.
      transforms.push_back({HeifTransform::Kind::kRotation, r.U8(box.body) & 3});
    } else if (box.type == FourCc("imir") && box.end > box.body) {
      transforms.push_back({HeifTransform::Kind::kMirror, r.U8(box.body) & 1});
    } else if (box.type == FourCc("clap") && box.end >= box.body + 32) {
      // Four fractions, each a numerator and then a denominator: width, height, horizontal offset,
      // vertical offset.
      HeifTransform crop{HeifTransform::Kind::kCleanAperture};
      for (int i = 0; i < 8; ++i) {
        const std::size_t at = box.body + 4 * static_cast<std::size_t>(i);
        // Sizes and denominators are unsigned, the offsets' numerators signed.
        crop.aperture[i] = i == 4 || i == 6 ? std::int64_t{r.I32(at)} : std::int64_t{r.U32(at)};
        // Odd places are the denominators. A zero is refused here so that users of the crop can
        // divide by them.
        if (i % 2 == 1 && crop.aperture[i] == 0) {
          throw ImageError(kCannotDecode + ("item " + std::to_string(id) +
                                            " crops by a fraction with a zero denominator"));
        }
      }
      transforms.push_back(crop);
    }
  }
  return transforms;
}

}  // namespace pixtrel::imaging
