#include "imaging/codecs/raw.h"

#include <libraw/libraw.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "imaging/codecs/exif.h"
#include "imaging/codecs/iso_boxes.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/metadata_blocks.h"
#include "imaging/pixel_budget.h"

// Camera raws through LibRaw (its thread-safe build): one LibRaw object per call, reading the
// file's bytes in memory (open_buffer), with LibRaw's messages to standard error turned off and
// its data errors taken as the file's fault.

namespace pixtrel::imaging {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// LibRaw's largest buffer holds the raw data: two bytes a sensor pixel, eight for the few
// decoders that unpack four colours a pixel. Its memory limit (it refuses a raw buffer above it)
// is that of a picture of kMaxPixels at eight bytes a pixel.
constexpr unsigned kLibRawMemoryMiB =
    static_cast<unsigned>(std::max<std::uint64_t>(1, kMaxPixels * 8 / kMiB));

// EXIF orientation of each LibRaw flip (flip bit 4 swaps rows and columns, 2 turns the rows
// upside down, 1 mirrors them; LibRaw reads orientation o as flip "50132467"[o]).
constexpr int kOrientationOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};

int OrientationOfFlip(int flip) { return kOrientationOfFlip[flip & 7]; }

// What LibRaw reports through its data callback: the first place where its data was damaged.
struct DataTrouble {
  bool damaged = false;
  int offset = 0;
};

void NoteDataError(void* context, const char*, const int offset) {
  auto* trouble = static_cast<DataTrouble*>(context);
  if (offset >= 0 && !trouble->damaged) {
    trouble->damaged = true;
    trouble->offset = offset;
  }
}

// LibRaw 0.20 reads a TIFF directory entry of a colour filter pattern (CFAPattern, or Kodak's tag
// 0xFD09) of 36 colours as the 6 x 6 pattern of an X-Trans sensor, and unless the directory gave
// that size (CFARepeatPatternDim 6 x 6, the entry just before) it goes on to read far outside its
// own memory and crashes the process, whatever the file's extension. Raws nest TIFF directories
// in boxes, maker notes and sub-files, so the entry is looked for where LibRaw reads one: at the
// 2-byte reads (an entry's tag), in either byte order, as the tag, a type below 256 and the count
// 36. Looking only where LibRaw reads costs only the pages it reads.
bool EntryLibRawMisreads(Bytes data, std::size_t at) {
  if (at + 8 > data.size()) return false;
  const std::uint8_t* p = data.data() + at;
  const bool little = ((p[0] == 0x8E && p[1] == 0x82) || (p[0] == 0x09 && p[1] == 0xFD)) &&
                      p[3] == 0 && p[4] == 36 && p[5] == 0 && p[6] == 0 && p[7] == 0;
  const bool big = ((p[0] == 0x82 && p[1] == 0x8E) || (p[0] == 0xFD && p[1] == 0x09)) &&
                   p[2] == 0 && p[4] == 0 && p[5] == 0 && p[6] == 0 && p[7] == 36;
  if (!little && !big) return false;
  constexpr std::uint8_t kDimLe[] = {0x8D, 0x82, 3, 0, 2, 0, 0, 0, 6, 0, 6, 0};
  constexpr std::uint8_t kDimBe[] = {0x82, 0x8D, 0, 3, 0, 0, 0, 2, 0, 6, 0, 6};
  const bool kodak = p[0] == 0xFD || p[1] == 0xFD;
  return kodak || at < 12 || std::memcmp(p - 12, little ? kDimLe : kDimBe, sizeof kDimLe) != 0;
}

// The file's bytes as LibRaw reads them, stopping it (by the exception its own streams throw for a
// damaged file) before it reads an entry it would misread.
class WatchedStream : public LibRaw_buffer_datastream {
 public:
  explicit WatchedStream(Bytes data)
      : LibRaw_buffer_datastream(const_cast<std::uint8_t*>(data.data()), data.size()),
        data_(data) {}

  int read(void* to, std::size_t size, std::size_t count) override {
    if (size * count == 2 && EntryLibRawMisreads(data_, static_cast<std::size_t>(tell()))) {
      misread_ = true;
      throw LIBRAW_EXCEPTION_IO_CORRUPT;
    }
    return LibRaw_buffer_datastream::read(to, size, count);
  }

  bool StoppedAMisread() const { return misread_; }

 private:
  Bytes data_;
  bool misread_ = false;
};

// A raw opened by LibRaw and checked before anything large is allocated.
class OpenRaw {
 public:
  explicit OpenRaw(Bytes data)
      : raw_(std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                      LIBRAW_OPIONS_NO_DATAERR_CALLBACK)) {
    raw_->set_dataerror_handler(NoteDataError, &trouble_);
    libraw_output_params_t& params = raw_->imgdata.params;
    params.max_raw_memory_mb = kLibRawMemoryMiB;
    if (data.empty()) throw ImageError("Camera raw file is empty");
    // LibRaw reads the buffer and never writes it.
    stream_ = std::make_unique<WatchedStream>(data);
    int opened = LIBRAW_IO_ERROR;
    try {
      opened = raw_->open_datastream(stream_.get());
    } catch (LibRaw_exceptions) {
    }
    if (stream_->StoppedAMisread()) {
      throw ImageError(
          "Camera raw file is damaged: a colour filter pattern of 36 colours without its 6 x 6 "
          "size");
    }
    Check(opened);
    const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
    CheckPictureSize(sizes.raw_width, sizes.raw_height, "camera raw sensor");
    int colors = 0;
    int bits = 0;
    raw_->get_mem_image_format(&width_, &height_, &colors, &bits);
    CheckPictureSize(width_, height_, "camera raw image");
    const std::int64_t sensor = std::int64_t{sizes.raw_width} * sizes.raw_height;
    if (static_cast<std::int64_t>(data.size()) < sensor / kRawPixelsPerByte) {
      throw ImageError("Camera raw file of " + std::to_string(data.size()) +
                       " bytes is too small to hold its " + std::to_string(sizes.raw_width) +
                       " x " + std::to_string(sizes.raw_height) + " sensor pixels");
    }
  }

  LibRaw& Raw() { return *raw_; }
  // The developed picture's size, upright.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Throws ImageError (std::bad_alloc for a lack of memory) unless `code` is success and no data
  // was found damaged so far.
  void Check(int code) const {
    if (code == LIBRAW_UNSUFFICIENT_MEMORY) throw std::bad_alloc();
    if (code == LIBRAW_FILE_UNSUPPORTED) {
      throw ImageError(
          "Camera raw file not recognised: not a raw file, or one of a camera not "
          "supported");
    }
    if (code == LIBRAW_IO_ERROR) throw ImageError("Camera raw file ends before its data does");
    if (code == LIBRAW_DATA_ERROR) throw ImageError("Camera raw data is damaged or cut short");
    if (code == LIBRAW_TOO_BIG) throw ImageError("Camera raw data is larger than the limit");
    if (code != LIBRAW_SUCCESS) {
      throw ImageError(std::string("Camera raw file cannot be decoded: ") + libraw_strerror(code));
    }
    if (trouble_.damaged) {
      throw ImageError("Camera raw data is damaged (at byte " + std::to_string(trouble_.offset) +
                       ")");
    }
    if (raw_->error_count() > 0) throw ImageError("Camera raw data is damaged");
  }

  // What LibRaw allocates to develop the raw.
  std::uint64_t DevelopMemory() const {
    const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
    const bool one_sample = raw_->imgdata.idata.filters != 0 || raw_->imgdata.idata.colors == 1;
    const std::uint64_t sensor = std::uint64_t{sizes.raw_width} * sizes.raw_height;
    const std::uint64_t picture = std::uint64_t{sizes.iwidth} * sizes.iheight;
    constexpr std::uint64_t kTileBytes = 26 * LIBRAW_AHD_TILE * LIBRAW_AHD_TILE;
    return sensor * (one_sample ? 2 : 8) + picture * 8 + kTileBytes * OpenMpThreads();
  }

 private:
  // LibRaw's demosaicing runs in OpenMP threads: as many as OMP_NUM_THREADS says, else one for
  // each CPU the process may use.
  static std::uint64_t OpenMpThreads() {
    const char* set = std::getenv("OMP_NUM_THREADS");
    const long threads = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
    if (threads > 0) return static_cast<std::uint64_t>(threads);
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
    return static_cast<std::uint64_t>(std::max(1, CPU_COUNT(&cpus)));
  }

  // Before raw_, which reads through it until raw_ is gone.
  std::unique_ptr<WatchedStream> stream_;
  std::unique_ptr<LibRaw> raw_;
  DataTrouble trouble_;
  int width_ = 0;
  int height_ = 0;
};

// Spreads rows of `samples` bytes a pixel (3: blue, green, red; 1: grey), packed at the start of
// each row of `bitmap`, over the bitmap's four bytes a pixel, opaque. Each row is walked from its
// end, where no packed byte not yet read is overwritten.
void SpreadPackedRows(Bitmap& bitmap, int samples) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.Row(y);
    for (int x = bitmap.Width() - 1; x >= 0; --x) {
      const std::uint8_t* in = row + static_cast<std::size_t>(x) * samples;
      const std::uint8_t b = in[0];
      const std::uint8_t g = samples == 3 ? in[1] : b;
      const std::uint8_t r = samples == 3 ? in[2] : b;
      std::uint8_t* out = row + static_cast<std::size_t>(x) * 4;
      out[0] = b;
      out[1] = g;
      out[2] = r;
      out[3] = 0xFF;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The embedded preview.

// The orientation (2-8) a JPEG's own EXIF records, or 1 for none.
int OwnOrientation(Bytes jpeg) {
  const PhotoMetadata metadata = ReadJpegMetadata(jpeg);
  const std::optional<ExifTree> tree = ReadExifTree(metadata.exif);
  if (!tree) return 1;
  const ExifEntry* entry = tree->Find(ExifTree::kIfd0, 0x0112);
  if (entry == nullptr || entry->type != 3) return 1;
  const std::uint32_t value = tree->Number(ExifTree::kIfd0, 0x0112).value_or(1);
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

bool Turned(int orientation) { return orientation >= 5 && orientation <= 8; }

// The preview's pixels, upright, and the size of the whole preview (larger than the pixels when
// decoded at a reduced scale); nothing when LibRaw has no preview it can hand out.
std::optional<ReducedImage> UprightPreview(LibRaw& raw, const PixelNeed& reduce, int width,
                                           int height) {
  if (raw.unpack_thumb() != LIBRAW_SUCCESS) return std::nullopt;
  const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
  if (thumb.thumb == nullptr) return std::nullopt;
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(thumb.thumb), thumb.tlength);
  const int flip_orientation = OrientationOfFlip(raw.imgdata.sizes.flip);
  if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
    const int own = OwnOrientation(bytes);
    // The JPEG decoder turns a JPEG by its own orientation; the raw's is for the rest.
    const int then = own != 1 ? 1 : flip_orientation;
    ReducedImage image;
    if (reduce) {
      const std::pair<int, int> box = reduce(width, height);
      const std::pair<int, int> in_jpeg = Turned(then) ? std::pair{box.second, box.first} : box;
      image = DecodeJpegReduced(bytes, [&](int, int) { return in_jpeg; });
    } else {
      RasterImage full = DecodeJpeg(bytes);
      image.width = full.pixels.Width();
      image.height = full.pixels.Height();
      image.image = std::move(full);
    }
    image.image.pixels = OrientUpright(std::move(image.image.pixels), then);
    if (Turned(then)) std::swap(image.width, image.height);
    return image;
  }
  if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3) {
    const std::uint64_t size = std::uint64_t{thumb.twidth} * thumb.theight * 3;
    if (thumb.twidth == 0 || thumb.theight == 0 || size > thumb.tlength) return std::nullopt;
    Bitmap pixels(thumb.twidth, thumb.theight, Fill::kNone);
    for (int y = 0; y < pixels.Height(); ++y) {
      const std::uint8_t* in = bytes.data() + static_cast<std::size_t>(y) * thumb.twidth * 3;
      std::uint8_t* out = pixels.Row(y);
      for (int x = 0; x < pixels.Width(); ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0xFF;
      }
    }
    pixels = OrientUpright(std::move(pixels), flip_orientation);
    ReducedImage image{RasterImage{std::move(pixels), Alpha::kNone}, 0, 0};
    image.width = image.image.pixels.Width();
    image.height = image.image.pixels.Height();
    return image;
  }
  return std::nullopt;
}

// Whether a preview of pw x ph has the shape of a w x h picture: its sides' ratio within 1%.
bool SameShape(int pw, int ph, int w, int h) {
  const std::int64_t a = std::int64_t{pw} * h;
  const std::int64_t b = std::int64_t{ph} * w;
  return std::abs(a - b) * 100 <= std::max(a, b);
}

// ---------------------------------------------------------------------------------------------
// Metadata.

bool StartsWith(Bytes data, std::string_view prefix) {
  return data.size() >= prefix.size() &&
         std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

PhotoMetadata TiffRawMetadata(Bytes data) {
  PhotoMetadata metadata;
  metadata.exif = ExifOfRawFile(data);
  if (const std::optional<ExifTree> tree = ReadExifTree(data, true)) {
    if (const ExifEntry* xmp = tree->Find(ExifTree::kIfd0, 0x02BC)) {
      metadata.xmp = KeptText(xmp->value);
    }
  }
  return metadata;
}

}  // namespace

RasterImage DecodeRaw(Bytes data) {
  OpenRaw open(data);
  LibRaw& raw = open.Raw();
  libraw_output_params_t& params = raw.imgdata.params;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB primaries
  params.user_qual = 3;     // AHD
  params.output_bps = 8;
  // The sRGB transfer curve, which LibRaw builds from its power and toe slope; its default is
  // BT.709's, which viewers would show too light in the shadows.
  params.gamm[0] = 1 / 2.4;
  params.gamm[1] = 12.92;
  // The picture first: under a budget, work behind this photo waits until it has its pixels.
  Bitmap bitmap(open.Width(), open.Height(), Fill::kNone);
  // LibRaw's own memory: its raw buffer, its working picture of four 16-bit samples a pixel and
  // the demosaicing tiles of each of its threads.
  const MemoryCharge library_memory(open.DevelopMemory());
  open.Check(raw.unpack());
  open.Check(raw.dcraw_process());
  int width = 0;
  int height = 0;
  int colors = 0;
  int bits = 0;
  raw.get_mem_image_format(&width, &height, &colors, &bits);
  if (width != open.Width() || height != open.Height() || (colors != 1 && colors != 3) ||
      bits != 8) {
    throw ImageError("Camera raw developed to an unexpected picture (" + std::to_string(width) +
                     " x " + std::to_string(height) + ", " + std::to_string(colors) + " colours)");
  }
  // LibRaw writes packed rows, which are then spread in place over the bitmap's pixels.
  open.Check(raw.copy_mem_image(bitmap.Data(), static_cast<int>(bitmap.Stride()), 1));
  SpreadPackedRows(bitmap, colors);
  return {std::move(bitmap), Alpha::kNone};
}

std::unique_ptr<Picture> DecodeRawPreview(Bytes data, const PixelNeed& need,
                                          const PixelNeed& reduce) {
  OpenRaw open(data);
  LibRaw& raw = open.Raw();
  const int width = open.Width();
  const int height = open.Height();
  const std::pair<int, int> needed = need(width, height);
  const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
  // The preview's size as the raw's header states it, in either direction, tells most previews
  // too small without reading them.
  const int longer = std::max<int>(thumb.twidth, thumb.theight);
  const int shorter = std::min<int>(thumb.twidth, thumb.theight);
  if (raw.thumbOK(static_cast<INT64>(data.size())) == 0 ||
      (longer > 0 && (longer < std::max(needed.first, needed.second) ||
                      shorter < std::min(needed.first, needed.second)))) {
    return nullptr;
  }
  std::optional<ReducedImage> preview;
  try {
    preview = UprightPreview(raw, reduce, width, height);
  } catch (const ImageError&) {
    return nullptr;  // a damaged preview: the raw itself may still develop
  }
  if (!preview || preview->width < needed.first || preview->height < needed.second ||
      !SameShape(preview->width, preview->height, width, height)) {
    return nullptr;
  }
  return std::make_unique<RasterPicture>(std::move(preview->image), width, height);
}

PhotoMetadata ReadRawMetadata(Bytes data) {
  const ByteReader r(data, ByteReader::Order::kBigEndian);
  if (StartsWith(data, "II") || StartsWith(data, "MM")) return TiffRawMetadata(data);
  if (StartsWith(data, "FUJIFILMCCD-RAW")) {
    // The JPEG the camera made: its offset and length at 84 and 88.
    const Bytes jpeg = r.Sub(r.U32(84), r.U32(88));
    PhotoMetadata metadata = ReadJpegMetadata(jpeg);
    metadata.icc.clear();
    return metadata;
  }
  if (StartsWith(data, std::string_view("\0MRM", 4))) {
    // Blocks of a name and a length after the 8-byte header; "\0TTW" holds a TIFF stream.
    const std::size_t end = std::min<std::size_t>(data.size(), 8 + std::size_t{r.U32(4)});
    for (std::size_t at = 8; at + 8 <= end;) {
      const std::size_t length = r.U32(at + 4);
      if (length > end - at - 8) break;
      if (StartsWith(data.subspan(at), std::string_view("\0TTW", 4))) {
        return TiffRawMetadata(data.subspan(at + 8, length));
      }
      at += 8 + length;
    }
    return {};
  }
  // CR3: the ISO media file whose moov box holds Canon's uuid box, whose CMT1, CMT2 and CMT4
  // boxes are IFD0, the Exif directory and the GPS directory as TIFF streams.
  constexpr std::uint8_t kCanonUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                           0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
  const std::vector<iso::Box> top = iso::Children(r, 0, data.size());
  const iso::Box* ftyp = iso::Find(top, iso::FourCc("ftyp"));
  const iso::Box* moov = iso::Find(top, iso::FourCc("moov"));
  if (ftyp == nullptr || moov == nullptr || r.U32(ftyp->body) != iso::FourCc("crx ")) return {};
  for (const iso::Box& box : iso::Children(r, moov->body, moov->end)) {
    if (box.type != iso::FourCc("uuid") || box.end - box.body < 16 ||
        std::memcmp(data.data() + box.body, kCanonUuid, 16) != 0) {
      continue;
    }
    const std::vector<iso::Box> parts = iso::Children(r, box.body + 16, box.end);
    const auto part = [&](const char(&type)[5]) {
      const iso::Box* found = iso::Find(parts, iso::FourCc(type));
      return found != nullptr ? data.subspan(found->body, found->end - found->body) : Bytes();
    };
    PhotoMetadata metadata;
    metadata.exif = ExifOfDirectories(part("CMT1"), part("CMT2"), part("CMT4"));
    return metadata;
  }
  return {};
}

}  // namespace pixtrel::imaging
