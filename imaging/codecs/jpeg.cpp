#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/metadata_blocks.h"
#include "imaging/colour.h"
#include "imaging/metadata.h"
#include "imaging/pixel_budget.h"

namespace pixtrel::imaging {

namespace {

// libjpeg's own working memory (the coefficient buffers of progressive and multi-scan files)
// gets the same budget as the largest bitmap we make: kMaxPixels at 4 bytes. A progressive
// colour file near that size keeps 3-6 bytes of coefficients per pixel, so this refuses only
// the few pictures that would need more than 2 GiB in all; a hostile header cannot ask for more.
constexpr long kJpegMemoryBudget = static_cast<long>(kMaxPixels * 4);

// Each progressive scan makes another pass over all coefficients. Real encoders write a dozen or
// so scans; a file with thousands of tiny scans would keep us busy for minutes.
constexpr int kMaxScans = 500;

// Grey photos are shown through a 236-level grey palette with Floyd-Steinberg dithering.
constexpr int kGreyLevels = 236;

// The data goes to the library a window at a time. Valid data never runs longer than a marker
// segment (65535 bytes at most) or the coded blocks of one scan without a 0xFF byte; beyond that
// the library is skipping junk in search of a marker, and junk that long (the zeros of a sparse
// file's hole of gigabytes, say) is taken for the end of the data rather than read through.
constexpr std::size_t kWindow = std::size_t{1} << 20;
constexpr std::size_t kMaxSegmentGap = std::size_t{1} << 17;
// The coded bits of one block: its DC and 63 AC values, each a code of at most 16 bits and up to
// 15 more, are under 256 bytes; twice that leaves room for arithmetic coding.
constexpr std::size_t kMaxCodedBlock = 512;

// Rows offered to jpeg_read_scanlines at once; it fills as many as it has ready.
constexpr int kRowsPerCall = 16;

enum class Output { kColour, kCmyk, kGrey };

// Everything the library's callbacks and the guarded steps touch. The steps below are left by
// longjmp when libjpeg reports an error, so they keep no locals with destructors; this object
// lives in DecodeJpeg, above the setjmp, and releases the decompressor when it goes.
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  jpeg_source_mgr source{};
  char message[JMSG_LENGTH_MAX] = {};
  bool supplied_eoi = false;   // the data ended and the source made up the final EOI marker
  bool premature_end = false;  // ... and the picture still needed data after that
  bool too_many_scans = false;
  bool multiple_scans = false;  // every coefficient is kept until the last scan

  Bytes data;
  std::size_t window_begin = 0;  // the data the library has now: [window_begin, window_end)
  std::size_t window_end = 0;
  std::size_t since_marker = 0;              // bytes of the data read after its last 0xFF
  std::size_t longest_gap = kMaxSegmentGap;  // the most bytes the data may hold without a 0xFF
  Output output = Output::kColour;
  Bitmap* bitmap = nullptr;
  std::uint8_t* scratch = nullptr;      // one row of CMYK samples or grey palette indices
  const InkConversion* inks = nullptr;  // the inks' way to RGB by the file's profile, if any
  unsigned scale_eighths = 8;           // decode at scale_eighths / 8 of the image size

  JpegJob() = default;
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;
  ~JpegJob() { jpeg_destroy_decompress(&cinfo); }
};

JpegJob& JobOf(j_common_ptr cinfo) { return *static_cast<JpegJob*>(cinfo->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  JpegJob& job = JobOf(cinfo);
  (*cinfo->err->format_message)(cinfo, job.message);
  std::longjmp(job.jump, 1);
}

// Warnings (level -1) are corrupt-data notices after which the library goes on with what it has:
// extraneous bytes, a damaged restart interval. Those are shown as decoded, the way most viewers
// do. Running out of data is different (below). Trace messages are dropped.
void EmitMessage(j_common_ptr cinfo, int level) {
  JpegJob& job = JobOf(cinfo);
  if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER && job.supplied_eoi) {
    job.premature_end = true;
  }
}

// The source reads the file in memory and, when it runs out, supplies the EOI marker that ends
// every complete file. A file that lacks only that marker (some writers stop short of it) then
// decodes without complaint, while a file cut inside its image data makes the entropy decoder
// reach the made-up marker while it still needs bits, which it reports as JWRN_HIT_MARKER.
// (The library's own memory source cannot tell the two apart: it warns about the end of the data
// as soon as its read-ahead touches it, which happens for both.)
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  static const JOCTET kEoi[2] = {0xFF, JPEG_EOI};
  JpegJob& job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (!job.supplied_eoi) {
    const Bytes read = job.data.subspan(job.window_begin, job.window_end - job.window_begin);
    const auto last_marker = std::find(read.rbegin(), read.rend(), 0xFF);
    job.since_marker = last_marker == read.rend()
                           ? job.since_marker + read.size()
                           : static_cast<std::size_t>(last_marker - read.rbegin());
    if (job.window_end < job.data.size() && job.since_marker <= job.longest_gap) {
      job.window_begin = job.window_end;
      job.window_end += std::min(kWindow, job.data.size() - job.window_end);
      cinfo->src->next_input_byte = job.data.data() + job.window_begin;
      cinfo->src->bytes_in_buffer = job.window_end - job.window_begin;
      return TRUE;
    }
  }
  if (job.supplied_eoi) job.premature_end = true;  // asked again: still reading past the end
  job.supplied_eoi = true;
  cinfo->src->next_input_byte = kEoi;
  cinfo->src->bytes_in_buffer = sizeof kEoi;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (static_cast<std::size_t>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void ProgressMonitor(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    JobOf(cinfo).too_many_scans = true;
    ErrorExit(cinfo);
  }
  // A cut file is refused in the end anyway. Stopping as soon as its data runs out keeps the
  // library from decoding (and the memory from filling with) every missing row in flat grey: the
  // coefficients of a 16384 x 16384 progressive file are 768 MiB, from a file of 300 bytes.
  if (JobOf(cinfo).premature_end) ErrorExit(cinfo);
}

// Runs one step with libjpeg's errors caught; the only function here that calls setjmp.
bool Guarded(JpegJob& job, void (*step)(JpegJob&)) {
  if (setjmp(job.jump) != 0) return false;
  step(job);
  return true;
}

void ReadHeader(JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kJpegMemoryBudget;
  job.progress.progress_monitor = ProgressMonitor;
  cinfo.progress = &job.progress;
  job.source.init_source = InitSource;
  job.source.fill_input_buffer = FillInputBuffer;
  job.source.skip_input_data = SkipInputData;
  job.source.resync_to_restart = jpeg_resync_to_restart;
  job.source.term_source = TermSource;
  job.window_end = std::min(kWindow, job.data.size());
  job.source.next_input_byte = job.data.data();
  job.source.bytes_in_buffer = job.window_end;
  cinfo.src = &job.source;
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
}

void SetUpOutput(JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  cinfo.scale_num = job.scale_eighths;
  cinfo.scale_denom = 8;
  cinfo.dct_method = JDCT_FLOAT;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.do_block_smoothing = TRUE;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      job.output = Output::kGrey;
      cinfo.out_color_space = JCS_GRAYSCALE;
      cinfo.quantize_colors = TRUE;
      cinfo.desired_number_of_colors = kGreyLevels;
      cinfo.dither_mode = JDITHER_FS;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      // The library turns YCCK into CMYK; CMYK to RGB is ours (below).
      job.output = Output::kCmyk;
      cinfo.out_color_space = JCS_CMYK;
      break;
    default:
      // YCbCr and RGB files come out straight in the bitmap's blue-green-red-fourth-byte order
      // (fourth byte 0xFF), with the same samples as RGB output.
      job.output = Output::kColour;
      cinfo.out_color_space = JCS_EXT_BGRX;
      break;
  }
  jpeg_calc_output_dimensions(&cinfo);
  job.multiple_scans = jpeg_has_multiple_scans(&cinfo) != 0;
}

// The coefficient buffers libjpeg keeps for a file of several scans: every block of every
// component, in whole MCU rows and columns.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
  std::uint64_t blocks = 0;
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& c = cinfo.comp_info[ci];
    const auto RoundUp = [](std::uint64_t n, std::uint64_t m) {
      return m == 0 ? n : (n + m - 1) / m * m;
    };
    blocks += RoundUp(c.width_in_blocks, static_cast<std::uint64_t>(c.h_samp_factor)) *
              RoundUp(c.height_in_blocks, static_cast<std::uint64_t>(c.v_samp_factor));
  }
  return blocks * sizeof(JBLOCK);
}

// Naive CMYK to RGB without a colour profile: R = (1 - C)(1 - K) and so on. Files with an Adobe
// marker (Photoshop and everything that copies it, and every YCCK file) store the inks inverted,
// 255 meaning no ink, so there R = C * K / 255 on the stored values.
void CmykRowToBgrx(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* out) {
  for (int x = 0; x < width; ++x, cmyk += 4, out += 4) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    out[3] = 0xFF;
  }
}

void ReadPixels(JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    if (job.output == Output::kColour) {
      JSAMPROW rows[kRowsPerCall];
      const int count = std::min<int>(kRowsPerCall, static_cast<int>(cinfo.output_height) - y);
      for (int i = 0; i < count; ++i) rows[i] = job.bitmap->Row(y + i);
      jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count));
      continue;
    }
    JSAMPROW row = job.scratch;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) continue;
    std::uint8_t* out = job.bitmap->Row(y);
    if (job.output == Output::kCmyk && job.inks != nullptr) {
      job.inks->Row(job.scratch, width, out);
    } else if (job.output == Output::kCmyk) {
      CmykRowToBgrx(job.scratch, width, inverted, out);
    } else {
      const JSAMPLE* levels = cinfo.colormap[0];
      for (int x = 0; x < width; ++x, out += 4) {
        const std::uint8_t v = levels[job.scratch[x]];
        out[0] = out[1] = out[2] = v;
        out[3] = 0xFF;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
}

// The kind of fault libjpeg's message `code` tells of.
ImageErrorKind KindOf(int code) {
  switch (code) {
    case JERR_OUT_OF_MEMORY:
      return ImageErrorKind::kOutOfMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return ImageErrorKind::kTooLarge;
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_ARITH_NOTIMPL:
      return ImageErrorKind::kUnsupported;
    default:
      return ImageErrorKind::kCorrupt;
  }
}

[[noreturn]] void ThrowFailure(const JpegJob& job) {
  // Data that ends inside the headers shows up as a missing image or table; say what it is.
  if (job.supplied_eoi) throw ImageError("JPEG data is truncated");
  if (job.too_many_scans) {
    throw ImageError("JPEG file has more than " + std::to_string(kMaxScans) + " scans",
                     ImageErrorKind::kTooLarge);
  }
  // The library refuses sides above 65500 pixels while reading the header; a size beyond our own
  // limit gets the same message as every other picture.
  if (job.err.msg_code == JERR_IMAGE_TOO_BIG) {
    CheckPictureSize(job.cinfo.image_width, job.cinfo.image_height, "JPEG image");
  }
  if (job.err.msg_code == JERR_NO_BACKING_STORE) {
    throw ImageError("JPEG image needs more than " + std::to_string(kJpegMemoryBudget >> 20) +
                         " MiB of working memory",
                     ImageErrorKind::kTooLarge);
  }
  // The library's texts say "JPEG" where it matters ("Not a JPEG file: starts with 0x89 0x50");
  // the others ("Bogus marker length") get told what they are about.
  const std::string message = job.message;
  const ImageErrorKind kind = KindOf(job.err.msg_code);
  if (message.find("JPEG") != std::string::npos) throw ImageError(message, kind);
  throw ImageError("Cannot read JPEG file: " + message, kind);
}

}  // namespace

namespace {

// The identifiers that start the payloads of the metadata segments.
constexpr std::uint8_t kExifIdBytes[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr Bytes kExifId(kExifIdBytes);
constexpr std::array<std::uint8_t, 12> kIccId = {'I', 'C', 'C', '_', 'P', 'R',
                                                 'O', 'F', 'I', 'L', 'E', 0};
// "http://ns.adobe.com/xap/1.0/" and its terminating zero.
constexpr std::uint8_t kXmpIdBytes[] = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.',
                                        'a', 'd', 'o', 'b', 'e', '.', 'c', 'o', 'm', '/',
                                        'x', 'a', 'p', '/', '1', '.', '0', '/', 0};
constexpr Bytes kXmpId(kXmpIdBytes);

// The markers without a length that may stand before the first scan, and the ones that end the
// walk.
constexpr int kStartOfImage = 0xD8;
constexpr int kStartOfScan = 0xDA;
constexpr int kTemporary = 0x01;

// A marker segment's length field counts itself, so 65533 bytes of payload at most.
constexpr std::size_t kMaxSegmentPayload = 65533;
// An ICC chunk numbers itself and the chunks in one byte each.
constexpr std::size_t kMaxIccChunks = 255;

// The start-of-frame markers of every coding process; the others of 0xC0-0xCF are tables.
bool IsStartOfFrame(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool StartsWith(Bytes data, Bytes prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// The smallest M of M / 8 (the library's DCT scaling) at which the upright size still keeps the
// margin above the pixels needed; 8 (full size) when none does. 5/8, 6/8 and 7/8 are left out:
// their inverse DCTs have no vector code in the library, and measured on 12- to 24-megapixel
// photos they decoded slower than the full size (6000 x 4000 to 1920 x 1080: 6/8 334 ms, 7/8
// 457 ms, 8/8 303 ms), a little less exact too.
unsigned ScaleEighths(int width, int height, const PixelNeed& need) {
  if (!need) return 8;
  const std::pair<int, int> needed = need(width, height);
  for (const unsigned m : {1u, 2u, 3u, 4u}) {
    // The library rounds a scaled side up.
    const std::int64_t w = (std::int64_t{width} * m + 7) / 8;
    const std::int64_t h = (std::int64_t{height} * m + 7) / 8;
    if (KeepsShrinkMargin(w, h, needed)) return m;
  }
  return 8;
}

}  // namespace

RasterImage DecodeJpeg(Bytes data) { return DecodeJpegReduced(data, nullptr).image; }

ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need) {
  return DecodeJpegReduced(data, need, {});
}

namespace {

// Where the walk over the segments before the first scan ended.
struct SegmentWalk {
  std::size_t end = 0;        // the offset of the marker it stopped at
  bool reached_scan = false;  // stopped at the start of the first scan
};

// Calls visit(marker, start, payload) for each well-formed segment with a length before the first
// scan (start being the offset of its 0xFF), skipping fill bytes and the markers without a
// length; stops at the first scan, the end of the image or anything that is not a segment.
template <typename Visit>
SegmentWalk WalkSegments(Bytes data, Visit visit) {
  SegmentWalk walk;
  if (data.size() < 4 || data[0] != 0xFF || data[1] != kStartOfImage) return walk;
  std::size_t pos = 2;
  while (data.size() - pos >= 4 && data[pos] == 0xFF) {
    const int marker = data[pos + 1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    if (marker == kStartOfScan) walk.reached_scan = true;
    if (marker == kStartOfScan || marker == JPEG_EOI) break;
    if (marker == kTemporary || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)) {
      pos += 2;
      continue;
    }
    const std::size_t length = std::size_t{data[pos + 2]} << 8 | data[pos + 3];
    if (length < 2 || length > data.size() - pos - 2) break;
    visit(marker, pos, data.subspan(pos + 4, length - 2));
    pos += 2 + length;
  }
  walk.end = pos;
  return walk;
}

}  // namespace

PhotoMetadata ReadJpegMetadata(Bytes data) {
  PhotoMetadata metadata;
  // The ICC chunks by their sequence numbers (1-255); all must be there once and agree on the
  // count.
  std::array<Bytes, kMaxIccChunks + 1> icc_chunks{};
  std::size_t icc_count = 0;
  bool icc_sound = true;
  int components = 0;  // of the frame, once its header is seen
  // The metadata sits in the segments before the first scan; the walk stops at anything that is
  // not a well-formed segment.
  WalkSegments(data, [&](int marker, std::size_t, Bytes payload) {
    if (IsStartOfFrame(marker) && payload.size() >= 6) components = payload[5];
    if (marker == JPEG_APP0 + 1 && metadata.exif.empty() && IsExif(payload)) {
      metadata.exif = KeptBlock(TiffOfExifBlock(payload));
    } else if (marker == JPEG_APP0 + 1 && metadata.xmp.empty() && StartsWith(payload, kXmpId)) {
      metadata.xmp = KeptText(payload.subspan(kXmpId.size()));
    } else if (marker == JPEG_APP0 + 2 && StartsWith(payload, kIccId)) {
      const std::size_t header = kIccId.size() + 2;
      const std::size_t sequence = payload.size() >= header ? payload[kIccId.size()] : 0;
      const std::size_t count = payload.size() >= header ? payload[kIccId.size() + 1] : 0;
      if (sequence == 0 || sequence > count || (icc_count != 0 && count != icc_count) ||
          !icc_chunks[sequence].empty() || payload.size() == header) {
        icc_sound = false;
        return;
      }
      icc_count = count;
      icc_chunks[sequence] = payload.subspan(header);
    }
  });
  std::size_t icc_size = 0;
  for (std::size_t i = 1; i <= icc_count && icc_sound; ++i) {
    icc_sound = !icc_chunks[i].empty();
    icc_size += icc_chunks[i].size();
  }
  if (icc_sound && icc_count != 0 && icc_size <= kMaxMetadataBytes) {
    metadata.icc.reserve(icc_size);
    for (std::size_t i = 1; i <= icc_count; ++i) {
      metadata.icc.insert(metadata.icc.end(), icc_chunks[i].begin(), icc_chunks[i].end());
    }
  }
  // The pixels of a CMYK or YCCK file are inks; a profile of any other colour space beside them
  // describes something else (and would be taken for the colours of the RGB they are decoded to).
  if (components == 4 && ProfileColourSpace(metadata.icc) != "CMYK") metadata.icc.clear();
  return metadata;
}

ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need, Bytes icc) {
  if (data.empty()) throw ImageError("JPEG file is empty");
  JpegJob job;
  job.data = data;
  job.cinfo.err = jpeg_std_error(&job.err);
  job.err.error_exit = ErrorExit;
  job.err.emit_message = EmitMessage;
  job.cinfo.client_data = &job;

  if (!Guarded(job, ReadHeader)) ThrowFailure(job);
  const jpeg_decompress_struct& cinfo = job.cinfo;
  // At full scale the output size is the image size.
  CheckPictureSize(cinfo.image_width, cinfo.image_height, "JPEG image");
  // From the first scan on, the coded blocks of a scan may run without a 0xFF byte too; a scan
  // codes at most every block of every component once.
  std::size_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    blocks += std::size_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
  }
  job.longest_gap = kMaxSegmentGap + kMaxCodedBlock * blocks;

  // The saved markers live until the decompression finishes, so the orientation is read now.
  // The first APP1 block that is EXIF counts (another APP1 may carry XMP).
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    const Bytes app1(m->data, m->data_length);
    if (m->marker != JPEG_APP0 + 1 || !IsExif(app1)) continue;
    orientation = ReadExifOrientation(app1);
    break;
  }
  // Orientations 5 to 8 turn the picture a quarter.
  const bool turned = orientation >= 5 && orientation <= 8;
  const int width = static_cast<int>(turned ? cinfo.image_height : cinfo.image_width);
  const int height = static_cast<int>(turned ? cinfo.image_width : cinfo.image_height);
  job.scale_eighths = ScaleEighths(width, height, need);
  if (!Guarded(job, SetUpOutput)) ThrowFailure(job);
  const MemoryCharge coefficients(job.multiple_scans ? CoefficientBytes(cinfo) : 0);
  std::unique_ptr<const InkConversion> inks;
  if (job.output == Output::kCmyk && !icc.empty()) {
    inks = InkConversion::For(icc, cinfo.saw_Adobe_marker != 0);
    job.inks = inks.get();
  }

  // Every row is written or the decode throws, so the memory needs no white first.
  Bitmap bitmap(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                Fill::kNone);
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(cinfo.output_width) *
                                    static_cast<std::size_t>(cinfo.output_components));
  job.bitmap = &bitmap;
  job.scratch = scratch.data();
  if (!Guarded(job, ReadPixels)) ThrowFailure(job);
  // A cut file would be finished in flat grey; better refused than shown wrong.
  if (job.premature_end) throw ImageError("JPEG data is truncated");

  return {RasterImage{OrientUpright(std::move(bitmap), orientation), Alpha::kNone}, width, height};
}

namespace {

// libjpeg's own ceiling on either side (JPEG_MAX_DIMENSION); checked up front so that such a canvas
// fails with a plain message before the encoder is started.
constexpr int kMaxJpegSide = 65500;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// A marker segment the encoder writes after the JFIF marker.
struct Segment {
  int marker = 0;
  ByteBuffer payload;  // at most kMaxSegmentPayload bytes
};

// Warnings go nowhere: the encoder's warnings do not change the stream it writes.
void IgnoreJpegMessage(j_common_ptr) {}

// The compressor and the file it writes into; both are released however the compression ends.
struct Compressor {
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  // Safe on a struct jpeg_create_compress never finished: it frees only what was allocated.
  ~Compressor() { jpeg_destroy_compress(&cinfo); }

  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  jpeg_destination_mgr destination{};
  ByteBuffer stream;
};

Compressor& CompressorOf(j_compress_ptr cinfo) {
  return *static_cast<Compressor*>(cinfo->client_data);
}

// The stream goes straight into the file's buffer, which grows (through ResizeOutput, so that its
// memory is charged) as libjpeg fills it. These run inside libjpeg's frames: nothing may throw
// through them, so a buffer that cannot grow is reported as libjpeg's own out-of-memory error.
constexpr std::size_t kFirstStreamBlock = std::size_t{64} << 10;

bool GrowStream(Compressor& c, std::size_t size) noexcept {
  try {
    ResizeOutput(c.stream, size);
    return true;
  } catch (...) {
    return false;
  }
}

void GiveStreamFrom(j_compress_ptr cinfo, std::size_t used) {
  Compressor& c = CompressorOf(cinfo);
  if (!GrowStream(c, std::max(kFirstStreamBlock, 2 * used))) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  c.destination.next_output_byte = c.stream.data() + used;
  c.destination.free_in_buffer = c.stream.size() - used;
}

void InitStream(j_compress_ptr cinfo) { GiveStreamFrom(cinfo, 0); }

// Called with the buffer full.
boolean EmptyStream(j_compress_ptr cinfo) {
  GiveStreamFrom(cinfo, CompressorOf(cinfo).stream.size());
  return TRUE;
}

void TermStream(j_compress_ptr cinfo) {
  Compressor& c = CompressorOf(cinfo);
  c.stream.resize(c.stream.size() - c.destination.free_in_buffer);
}

// Runs the whole compression. libjpeg reports errors by longjmp back into this frame, which holds
// nothing with a destructor; false means err.message says why.
bool Compress(Compressor& c, const Bitmap& canvas, int quality,
              const std::vector<Segment>& segments) {
  jpeg_compress_struct* cinfo = &c.cinfo;
  cinfo->err = jpeg_std_error(&c.err.pub);
  c.err.pub.error_exit = OnJpegError;
  c.err.pub.output_message = IgnoreJpegMessage;
  if (setjmp(c.err.jump) != 0) return false;

  jpeg_create_compress(cinfo);
  cinfo->client_data = &c;
  c.destination.init_destination = InitStream;
  c.destination.empty_output_buffer = EmptyStream;
  c.destination.term_destination = TermStream;
  cinfo->dest = &c.destination;
  cinfo->image_width = static_cast<JDIMENSION>(canvas.Width());
  cinfo->image_height = static_cast<JDIMENSION>(canvas.Height());
  // The canvas rows go in as they are; libjpeg's BGRX conversion yields the same YCbCr as RGB.
  cinfo->input_components = 4;
  cinfo->in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  cinfo->dct_method = JDCT_FLOAT;
  cinfo->optimize_coding = FALSE;
  cinfo->smoothing_factor = 0;
  cinfo->restart_interval = 0;
  cinfo->restart_in_rows = 0;
  cinfo->comp_info[0].h_samp_factor = 2;
  cinfo->comp_info[0].v_samp_factor = 2;
  for (int ci = 1; ci < 3; ++ci) {
    cinfo->comp_info[ci].h_samp_factor = 1;
    cinfo->comp_info[ci].v_samp_factor = 1;
  }
  cinfo->write_JFIF_header = TRUE;
  cinfo->JFIF_major_version = 1;
  cinfo->JFIF_minor_version = 1;
  cinfo->density_unit = 0;
  cinfo->X_density = 1;
  cinfo->Y_density = 1;
  cinfo->write_Adobe_marker = FALSE;

  jpeg_start_compress(cinfo, TRUE);
  for (const Segment& segment : segments) {
    jpeg_write_marker(cinfo, segment.marker, segment.payload.data(),
                      static_cast<unsigned>(segment.payload.size()));
  }
  while (cinfo->next_scanline < cinfo->image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(canvas.Row(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// The segments that carry `metadata`, in the order they are written.
std::vector<Segment> MetadataSegments(const PhotoMetadata* metadata) {
  std::vector<Segment> segments;
  if (metadata == nullptr) return segments;
  const auto add = [&](int marker, Bytes id, Bytes body) {
    if (id.size() + body.size() > kMaxSegmentPayload) return;
    Segment& segment = segments.emplace_back();
    segment.marker = marker;
    segment.payload.reserve(id.size() + body.size());
    segment.payload.insert(segment.payload.end(), id.begin(), id.end());
    segment.payload.insert(segment.payload.end(), body.begin(), body.end());
  };
  if (!metadata->exif.empty()) add(JPEG_APP0 + 1, kExifId, metadata->exif);
  const ByteBuffer& icc = metadata->icc;
  const std::size_t per_chunk = kMaxSegmentPayload - kIccId.size() - 2;
  const std::size_t chunks = (icc.size() + per_chunk - 1) / per_chunk;
  if (chunks <= kMaxIccChunks) {
    for (std::size_t i = 0; i < chunks; ++i) {
      const std::size_t at = i * per_chunk;
      std::array<std::uint8_t, kIccId.size() + 2> id{};
      std::copy(kIccId.begin(), kIccId.end(), id.begin());
      id[kIccId.size()] = static_cast<std::uint8_t>(i + 1);
      id[kIccId.size() + 1] = static_cast<std::uint8_t>(chunks);
      add(JPEG_APP0 + 2, id, Bytes(icc).subspan(at, std::min(per_chunk, icc.size() - at)));
    }
  }
  const auto* xmp = reinterpret_cast<const std::uint8_t*>(metadata->xmp.data());
  if (!metadata->xmp.empty()) add(JPEG_APP0 + 1, kXmpId, Bytes(xmp, metadata->xmp.size()));
  return segments;
}

}  // namespace

ByteBuffer EncodeJpeg(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  if (canvas.Empty()) return {};
  if (canvas.Width() > kMaxJpegSide || canvas.Height() > kMaxJpegSide) {
    throw ImageError("JPEG: a canvas of " + std::to_string(canvas.Width()) + " x " +
                         std::to_string(canvas.Height()) + " is too large (at most " +
                         std::to_string(kMaxJpegSide) + " pixels a side)",
                     ImageErrorKind::kTooLarge);
  }
  const std::vector<Segment> segments = MetadataSegments(metadata);
  Compressor c;
  if (!Compress(c, canvas, quality, segments)) {
    throw ImageError(std::string("JPEG: ") + c.err.message, c.err.pub.msg_code == JERR_OUT_OF_MEMORY
                                                                ? ImageErrorKind::kOutOfMemory
                                                                : ImageErrorKind::kUnsupported);
  }
  return std::move(c.stream);
}

namespace {

// The segments a JPEG keeps whatever its metadata: JFIF and its extension, and Adobe's, which
// says how the colours were transformed.
bool IsKeptAppSegment(int marker, Bytes payload) {
  constexpr std::uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  constexpr std::uint8_t kJfxx[] = {'J', 'F', 'X', 'X', 0};
  constexpr std::uint8_t kAdobe[] = {'A', 'd', 'o', 'b', 'e'};
  if (marker == JPEG_APP0) return StartsWith(payload, kJfif) || StartsWith(payload, kJfxx);
  return marker == JPEG_APP0 + 14 && StartsWith(payload, kAdobe);
}

}  // namespace

std::pair<int, int> JpegFrameSize(Bytes jpeg) {
  std::pair<int, int> size{0, 0};
  bool found = false;
  WalkSegments(jpeg, [&](int marker, std::size_t, Bytes payload) {
    if (found || !IsStartOfFrame(marker) || payload.size() < 5) return;
    found = true;
    size = {payload[3] << 8 | payload[4], payload[1] << 8 | payload[2]};
  });
  return size;
}

ByteBuffer JpegWithMetadata(Bytes jpeg, const PhotoMetadata* metadata) {
  ByteBuffer out = {0xFF, kStartOfImage};
  bool placed = false;
  const auto place = [&] {
    if (placed) return;
    placed = true;
    for (const Segment& segment : MetadataSegments(metadata)) {
      const std::size_t length = segment.payload.size() + 2;
      out.insert(out.end(),
                 {0xFF, static_cast<std::uint8_t>(segment.marker),
                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
      out.insert(out.end(), segment.payload.begin(), segment.payload.end());
    }
  };
  std::size_t copied_to = 2;
  const SegmentWalk walk = WalkSegments(jpeg, [&](int marker, std::size_t start, Bytes payload) {
    // What lies between segments (fill bytes, markers without a length) goes along as it was.
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(copied_to),
               jpeg.begin() + static_cast<std::ptrdiff_t>(start));
    const std::size_t end = start + 4 + payload.size();
    copied_to = end;
    const bool app = (marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15) || marker == JPEG_COM;
    if (app && !IsKeptAppSegment(marker, payload)) return;
    if (!app) place();
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(start),
               jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  });
  if (!walk.reached_scan) throw ImageError("Not a JPEG file: no scan follows its markers");
  place();
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(copied_to), jpeg.end());
  return out;
}

}  // namespace pixtrel::imaging
