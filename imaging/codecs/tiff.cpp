#include <libdeflate.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "imaging/byte_reader.h"
#include "imaging/codecs/exif.h"
#include "imaging/codecs/metadata_blocks.h"
#include "imaging/codecs/released_by.h"
#include "imaging/codecs/tiff.h"
#include "imaging/metadata.h"
#include "imaging/process_limits.h"

// The first directory of a TIFF file through libtiff's RGBA interface, turned upright by its
// Orientation tag; and the writer, through libtiff too.
//
// libtiff hands back 8-bit RGBA with the alpha associated (colour premultiplied): it premultiplies
// unassociated RGB alpha itself, but passes the grey of 8-bit grey + unassociated alpha through
// unchanged, so that one case is premultiplied here. The result is Alpha::kPremultiplied when any
// pixel is not opaque, otherwise Alpha::kNone.
//
// All of libtiff's messages go to handlers owned by the one decode (no process-wide handler is
// touched), so decodes on several threads do not mix their messages.

namespace pixtrel::imaging {

namespace {

// The largest single buffer libtiff may allocate for us: a strip or tile of a picture at the pixel
// limit with 4 bytes a pixel. Only hostile or unusual files (a whole 16-bit RGBA picture in one
// strip at the limit) need more, and they get an error instead of gigabytes.
constexpr tmsize_t kMaxLibtiffAlloc = static_cast<tmsize_t>(kMaxPixels) * 4;

// libtiff decodes a strip or tile whole, into a buffer of its full size, and zeroes that buffer
// when the decode fails: one Deflate strip of a 16384 x 16384 picture is 768 MiB, from a file of a
// few hundred bytes. A strip or tile above this size must therefore hold enough stored bytes to
// decode to its size at its compression's largest expansion.
constexpr std::uint64_t kMinCheckedStrile = std::uint64_t{16} << 20;

// The most bytes one stored byte decodes to. Deflate: 1032 (two bits for a match of 258 bytes);
// LZW: a code of at least 9 bits for a string of at most 4096 bytes; PackBits: two bytes for a run
// of 128. The others (JPEG, CCITT, LZMA, ZSTD, ...) get a generous bound of their own. 0 for
// old-style JPEG, whose data may lie outside its strips (JPEGInterchangeFormat): not checked.
std::uint64_t MaxExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_OJPEG:
      return 0;
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return 1032;
    case COMPRESSION_LZW:
      return 4096;
    default:
      return 1 << 16;
  }
}

struct MemoryFile {
  Bytes data;
  std::uint64_t pos = 0;
  // libtiff reports many recoverable oddities as errors before the one that stops it; the last
  // message is the one that explains a failure.
  std::string last_error;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size <= 0 || file->pos >= file->data.size()) return 0;
  const std::uint64_t n =
      std::min<std::uint64_t>(file->data.size() - file->pos, static_cast<std::uint64_t>(size));
  std::memcpy(buffer, file->data.data() + file->pos, static_cast<std::size_t>(n));
  file->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (whence == SEEK_SET) {
    file->pos = offset;
    return file->pos;
  }
  if (whence != SEEK_CUR && whence != SEEK_END) return static_cast<toff_t>(-1);
  // Relative seeks carry a signed distance in the unsigned offset.
  const std::uint64_t base = whence == SEEK_CUR ? file->pos : file->data.size();
  const auto distance = static_cast<std::int64_t>(offset);
  if (distance < 0 && static_cast<std::uint64_t>(-(distance + 1)) >= base) {
    return static_cast<toff_t>(-1);
  }
  file->pos = base + static_cast<std::uint64_t>(distance);
  return file->pos;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }

// The file already sits in memory, so libtiff may read strips straight from it. It never writes
// to a mapping opened for reading (it maps files read-only itself).
int MapProc(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<MemoryFile*>(handle);
  *base = const_cast<std::uint8_t*>(file->data.data());
  *size = file->data.size();
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<MemoryFile*>(user_data)->last_error = text;
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using OptionsDeleter = ReleasedBy<TIFFOpenOptionsFree>;
using TiffCloser = ReleasedBy<TIFFClose>;

using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// libtiff on the file in memory, its messages going to `file`, no single allocation above
// `max_alloc`; null when libtiff cannot read the file's header and first directory. `mode` adds
// libtiff's open flags to "r".
TiffPtr OpenTiff(MemoryFile& file, tmsize_t max_alloc, const char* mode = "r") {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), max_alloc);
  // The handle keeps its own copy of the options.
  return TiffPtr(TIFFClientOpenExt("TIFF photo", mode, &file, ReadProc, WriteProc, SeekProc,
                                   CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
}

[[noreturn]] void ThrowTiffError(const MemoryFile& file, const char* fallback) {
  // libtiff tells an allocation refused by kMaxLibtiffAlloc by its message alone.
  const bool limit = file.last_error.find("limit") != std::string::npos;
  throw ImageError(std::string("TIFF file cannot be decoded: ") +
                       (file.last_error.empty() ? fallback : file.last_error.c_str()),
                   limit ? ImageErrorKind::kTooLarge : ImageErrorKind::kCorrupt);
}

// Refuses a strip or tile above kMinCheckedStrile bytes whose stored bytes cannot decode to it.
void CheckStrilesAgainstData(TIFF* tif, std::uint32_t height) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t expansion = MaxExpansion(compression);
  if (expansion == 0) return;
  const bool tiled = TIFFIsTiled(tif) != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint32_t rows_per_strip = height;
  if (!tiled) TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, height);
  const std::uint32_t strips_per_plane = (height - 1) / rows_per_strip + 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t size = 0;
    if (tiled) {
      size = TIFFTileSize64(tif);
    } else {
      // The last strip of a plane holds only the rows that are left.
      const std::uint32_t first_row = i % strips_per_plane * rows_per_strip;
      size = TIFFVStripSize64(tif, std::min(rows_per_strip, height - first_row));
    }
    if (size <= kMinCheckedStrile) continue;
    const std::uint64_t stored = TIFFGetStrileByteCount(tif, i);
    if (stored < size / expansion) {
      throw ImageError(std::string("TIFF file cannot be decoded: ") + (tiled ? "tile " : "strip ") +
                       std::to_string(i) + " of " + std::to_string(stored) +
                       " bytes cannot hold its " + std::to_string(size) + " bytes of pixels");
    }
  }
}

}  // namespace

RasterImage DecodeTiff(Bytes data) {
  MemoryFile file{data, 0, {}};
  const TiffPtr tif = OpenTiff(file, kMaxLibtiffAlloc);
  if (!tif) ThrowTiffError(file, "not a TIFF file");

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    ThrowTiffError(file, "the image has no size");
  }
  CheckPictureSize(width, height, "TIFF image");

  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), reason)) {
    throw ImageError(std::string("TIFF image cannot be converted to colour: ") + reason,
                     ImageErrorKind::kUnsupported);
  }

  CheckStrilesAgainstData(tif.get(), height);

  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) {
    orientation = ORIENTATION_TOPLEFT;
  }

  // Asking for the file's own orientation gives the rows and columns as stored: libtiff's own
  // turning only flips, it cannot transpose orientations 5-8, so all turning is done below.
  // libtiff writes every pixel or fails, so the bitmap needs no white first; its memory is then
  // taken as the strips decode, not before a file that ends early is found out.
  RasterImage result{Bitmap(static_cast<int>(width), static_cast<int>(height), Fill::kNone),
                     Alpha::kNone};
  Bitmap& pixels = result.pixels;
  auto* raster = reinterpret_cast<std::uint32_t*>(pixels.Data());
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster, orientation, 1)) {
    ThrowTiffError(file, "the pixel data is damaged");
  }

  std::uint16_t photometric = 0;
  std::uint16_t samples = 1;
  std::uint16_t bits = 1;
  std::uint16_t extra_count = 0;
  std::uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
  const bool straight_grey =
      (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
      samples == 2 && bits == 8 && extra_count >= 1 && extra_types != nullptr &&
      extra_types[0] == EXTRASAMPLE_UNASSALPHA;

  // libtiff's packed pixels are R, G, B, A in memory; ours are B, G, R, A.
  bool any_translucent = false;
  std::uint8_t* p = pixels.Data();
  const std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    std::swap(p[0], p[2]);
    const unsigned a = p[3];
    if (a == 255) continue;
    any_translucent = true;
    if (straight_grey) {
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
    }
  }
  if (any_translucent) result.alpha = Alpha::kPremultiplied;

  pixels = OrientUpright(std::move(pixels), orientation);
  return result;
}

PhotoMetadata ReadTiffMetadata(Bytes data) {
  PhotoMetadata metadata;
  metadata.exif = ExifOfTiffFile(data);
  MemoryFile file{data, 0, {}};
  // Only the tags are wanted: "O" leaves the strip and tile tables unread, and no tag of a size
  // worth keeping needs more than twice the most we keep.
  const TiffPtr tif = OpenTiff(file, static_cast<tmsize_t>(2 * kMaxMetadataBytes), "rO");
  if (!tif) return metadata;
  const auto tag = [&](ttag_t tag) {
    std::uint32_t count = 0;
    const void* bytes = nullptr;
    if (!TIFFGetField(tif.get(), tag, &count, &bytes) || bytes == nullptr) return Bytes();
    return Bytes(static_cast<const std::uint8_t*>(bytes), count);
  };
  metadata.icc = KeptBlock(tag(TIFFTAG_ICCPROFILE));
  metadata.xmp = KeptText(tag(TIFFTAG_XMLPACKET));
  return metadata;
}

namespace {

// The file a TIFF is written to, in memory. It may start with bytes put there before libtiff
// opens it: libtiff writes its header over the first eight and appends everything else.
struct OutputFile {
  ByteBuffer bytes;
  std::uint64_t pos = 0;
  std::string last_error;
};

tmsize_t OutputRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<OutputFile*>(handle);
  if (size <= 0 || file->pos >= file->bytes.size()) return 0;
  const std::uint64_t n =
      std::min<std::uint64_t>(file->bytes.size() - file->pos, static_cast<std::uint64_t>(size));
  std::memcpy(buffer, file->bytes.data() + file->pos, static_cast<std::size_t>(n));
  file->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t OutputWrite(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<OutputFile*>(handle);
  if (size < 0) return -1;
  const auto n = static_cast<std::uint64_t>(size);
  // A classic TIFF addresses 4 GiB; libtiff stops before that, and this never grows past it.
  if (file->pos > (std::uint64_t{1} << 32) || n > (std::uint64_t{1} << 32) - file->pos) return -1;
  try {
    if (file->pos + n > file->bytes.size()) file->bytes.resize(file->pos + n);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(file->bytes.data() + file->pos, buffer, static_cast<std::size_t>(n));
  file->pos += n;
  return size;
}

toff_t OutputSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<OutputFile*>(handle);
  const std::uint64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? file->pos
                             : whence == SEEK_END ? file->bytes.size()
                                                  : std::uint64_t{1} << 63;
  if (base == std::uint64_t{1} << 63) return static_cast<toff_t>(-1);
  const auto distance = static_cast<std::int64_t>(offset);
  if (whence != SEEK_SET && distance < 0 && static_cast<std::uint64_t>(-(distance + 1)) >= base) {
    return static_cast<toff_t>(-1);
  }
  file->pos = whence == SEEK_SET ? offset : base + static_cast<std::uint64_t>(distance);
  return file->pos;
}

toff_t OutputSize(thandle_t handle) { return static_cast<OutputFile*>(handle)->bytes.size(); }

int NoMap(thandle_t, void**, toff_t*) { return 0; }

int OnWriteError(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<OutputFile*>(user_data)->last_error = text;
  return 1;
}

[[noreturn]] void ThrowWriteError(const OutputFile& file, const char* fallback) {
  throw ImageError(std::string("TIFF encoder failed: ") +
                       (file.last_error.empty() ? fallback : file.last_error.c_str()),
                   ImageErrorKind::kUnsupported);
}

constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::size_t kIfdEntrySize = 12;

// The byte order of a TIFF stream: its fields read and written in it, and its directories.
class TiffOrder {
 public:
  explicit TiffOrder(bool big_endian) : big_endian_(big_endian) {}

  ByteReader Reader(Bytes bytes) const {
    return ByteReader(
        bytes, big_endian_ ? ByteReader::Order::kBigEndian : ByteReader::Order::kLittleEndian);
  }
  void Put(ByteBuffer& out, std::uint32_t value, int bytes) const {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (big_endian_ ? bytes - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  std::uint16_t Tag(Bytes entry) const { return Reader(entry).U16(0); }

  // The entries of the directory at `offset` as stored, 12 bytes each; none when it does not fit.
  std::vector<Bytes> Entries(Bytes file, std::uint64_t offset) const {
    const ByteReader r = Reader(file);
    std::vector<Bytes> entries;
    if (!r.Fits(offset, 2)) return entries;
    const std::uint16_t count = r.U16(offset);
    if (!r.FitsArray(offset + 2, count, kIfdEntrySize)) return entries;
    for (std::uint16_t i = 0; i < count; ++i) {
      entries.push_back(r.Sub(offset + 2 + std::size_t{i} * kIfdEntrySize, kIfdEntrySize));
    }
    return entries;
  }

  // A directory of `entries`, sorted as given, and the offset of the next directory.
  ByteBuffer Directory(const std::vector<Bytes>& entries, std::uint32_t next) const {
    ByteBuffer out;
    out.reserve(2 + entries.size() * kIfdEntrySize + 4);
    Put(out, static_cast<std::uint32_t>(entries.size()), 2);
    for (const Bytes e : entries) out.insert(out.end(), e.begin(), e.end());
    Put(out, next, 4);
    return out;
  }

 private:
  bool big_endian_;
};

// The Exif directory's tags that describe compressed data only, which a TIFF may not hold:
// ComponentsConfiguration, CompressedBitsPerPixel, PixelXDimension and PixelYDimension.
bool OnlyForCompressedData(std::uint16_t tag) {
  return tag == 0x9101 || tag == 0x9102 || tag == 0xA002 || tag == 0xA003;
}

// Takes the entries OnlyForCompressedData names out of the directory at `offset` of `file`, in
// place: the others move up, the count goes down and the next-directory offset follows them.
void LeaveOutCompressedDataTags(ByteBuffer& file, const TiffOrder& order, std::uint64_t offset) {
  const std::vector<Bytes> entries = order.Entries(file, offset);
  const std::size_t next_at = offset + 2 + entries.size() * kIfdEntrySize;
  if (!order.Reader(file).Fits(next_at, 4)) return;
  std::vector<Bytes> kept;
  for (const Bytes e : entries) {
    if (!OnlyForCompressedData(order.Tag(e))) kept.push_back(e);
  }
  if (kept.size() == entries.size()) return;
  ByteBuffer directory = order.Directory(kept, order.Reader(file).U32(next_at));
  directory.resize(next_at + 4 - offset, 0);
  std::copy(directory.begin(), directory.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Joins the first directory of the EXIF block at the start of `file` (see EncodeTiff) to the one
// libtiff wrote: both name their values by offsets in the same file, so the entries are taken as
// they are stored, sorted by tag, libtiff's where both have a tag. The joined directory goes at
// the end and the header points to it; the two it was made of stay behind unused.
void JoinExifDirectory(ByteBuffer& file, Bytes exif) {
  const TiffOrder order(file[0] == 'M');
  std::vector<Bytes> entries = order.Entries(file, order.Reader(file).U32(4));
  for (const Bytes e : order.Entries(exif, order.Reader(exif).U32(4))) {
    if (order.Tag(e) == kExifDirectoryTag) {
      LeaveOutCompressedDataTags(file, order, order.Reader(e).U32(8));
    }
    if (std::none_of(entries.begin(), entries.end(),
                     [&](Bytes x) { return order.Tag(x) == order.Tag(e); })) {
      entries.push_back(e);
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [&](Bytes a, Bytes b) { return order.Tag(a) < order.Tag(b); });
  const ByteBuffer directory = order.Directory(entries, 0);
  if (file.size() % 2 != 0) file.push_back(0);
  ByteBuffer at;
  order.Put(at, static_cast<std::uint32_t>(file.size()), 4);
  std::copy(at.begin(), at.end(), file.begin() + 4);
  file.insert(file.end(), directory.begin(), directory.end());
}

using CompressorFree = ReleasedBy<libdeflate_free_compressor>;
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// One strip as libtiff's Deflate with the horizontal predictor stores it: rows [first, first +
// rows) as R, G, B (and A) samples, each sample less the same sample of the pixel to its left, the
// whole one zlib stream. libdeflate is what libtiff itself compresses whole strips with.
ByteBuffer CompressedStrip(libdeflate_compressor* compressor, const Bitmap& canvas, int first,
                           int rows, int samples) {
  const std::size_t row_bytes = static_cast<std::size_t>(canvas.Width()) * samples;
  ByteBuffer raw(row_bytes * rows);
  std::uint8_t* out = raw.data();
  for (int y = first; y < first + rows; ++y, out += row_bytes) {
    const std::uint8_t* in = canvas.Row(y);
    std::uint8_t* sample = out;
    for (int x = 0; x < canvas.Width(); ++x, in += 4, sample += samples) {
      sample[0] = in[2];
      sample[1] = in[1];
      sample[2] = in[0];
      if (samples == 4) sample[3] = in[3];
    }
    for (std::size_t i = row_bytes; i-- > static_cast<std::size_t>(samples);) {
      out[i] = static_cast<std::uint8_t>(out[i] - out[i - samples]);
    }
  }
  ByteBuffer compressed(libdeflate_zlib_compress_bound(compressor, raw.size()));
  const std::size_t size = libdeflate_zlib_compress(compressor, raw.data(), raw.size(),
                                                    compressed.data(), compressed.size());
  if (size == 0)
    throw ImageError("TIFF encoder: a strip could not be compressed", ImageErrorKind::kUnsupported);
  compressed.resize(size);
  return compressed;
}

// Below this many strips one thread compresses them all.
constexpr int kStripsWorthThreads = 4;

// The strips of the canvas, compressed on several threads when there are enough of them. Each is
// compressed on its own, so the bytes are the same however many threads there are.
std::vector<ByteBuffer> CompressedStrips(const Bitmap& canvas, int rows_per_strip, int samples) {
  const int count = (canvas.Height() + rows_per_strip - 1) / rows_per_strip;
  std::vector<ByteBuffer> strips(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    try {
      const Compressor compressor(libdeflate_alloc_compressor(kTiffDeflateLevel));
      if (!compressor)
        throw ImageError("TIFF encoder: out of memory", ImageErrorKind::kOutOfMemory);
      for (int i = next++; i < count; i = next++) {
        const int first = i * rows_per_strip;
        strips[static_cast<std::size_t>(i)] =
            CompressedStrip(compressor.get(), canvas, first,
                            std::min(rows_per_strip, canvas.Height() - first), samples);
      }
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  const unsigned helpers =
      count < kStripsWorthThreads
          ? 0
          : std::min<unsigned>(std::max(1u, UsableCpus()) - 1,
                               static_cast<unsigned>(count / kStripsWorthThreads));
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads do the same work
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  return strips;
}

}  // namespace

ByteBuffer EncodeTiff(const Bitmap& canvas, const PhotoMetadata* metadata) {
  if (canvas.Empty())
    throw ImageError("Cannot write an empty TIFF picture", ImageErrorKind::kUnsupported);
  const bool alpha = AnyTranslucent(canvas);
  const int samples = alpha ? 4 : 3;
  const int rows_per_strip = static_cast<int>(std::clamp<std::int64_t>(
      kTiffStripBytes / (std::int64_t{canvas.Width()} * samples), 1, canvas.Height()));
  OutputFile file;
  Bytes exif;
  if (metadata != nullptr && metadata->exif.size() > kTiffHeaderSize) {
    exif = TiffOfExifBlock(metadata->exif);
  }
  // The EXIF block comes first, where its offsets hold as they are; libtiff then writes the
  // picture after it in the block's byte order.
  file.bytes.assign(exif.begin(), exif.end());
  const char* mode = !exif.empty() && exif[0] == 'M' ? "wb" : "wl";
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) throw ImageError("TIFF encoder could not start", ImageErrorKind::kOutOfMemory);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnWriteError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
  {
    TiffPtr tif(TIFFClientOpenExt("TIFF output", mode, &file, OutputRead, OutputWrite, OutputSeek,
                                  CloseProc, OutputSize, NoMap, UnmapProc, options.get()));
    if (!tif) ThrowWriteError(file, "cannot start the file");
    TIFF* t = tif.get();
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    bool set = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(canvas.Width())) &&
               TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(canvas.Height())) &&
               TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) &&
               TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) &&
               TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
               TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
               TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
               TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rows_per_strip));
    if (alpha) set = set && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    const auto fits = [](std::size_t size) { return size != 0 && size <= UINT32_MAX; };
    if (metadata != nullptr && fits(metadata->icc.size())) {
      set = set &&
            TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(metadata->icc.size()),
                         metadata->icc.data());
    }
    if (metadata != nullptr && fits(metadata->xmp.size())) {
      set = set &&
            TIFFSetField(t, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(metadata->xmp.size()),
                         metadata->xmp.data());
    }
    if (!set) ThrowWriteError(file, "a tag was refused");
    const std::vector<ByteBuffer> strips = CompressedStrips(canvas, rows_per_strip, samples);
    for (std::size_t i = 0; i < strips.size(); ++i) {
      if (TIFFWriteRawStrip(t, static_cast<std::uint32_t>(i),
                            const_cast<std::uint8_t*>(strips[i].data()),
                            static_cast<tmsize_t>(strips[i].size())) < 0) {
        ThrowWriteError(file, "the pixels could not be written");
      }
    }
    if (!TIFFWriteDirectory(t)) ThrowWriteError(file, "the directory could not be written");
  }
  if (!exif.empty()) JoinExifDirectory(file.bytes, exif);
  return std::move(file.bytes);
}

}  // namespace pixtrel::imaging
