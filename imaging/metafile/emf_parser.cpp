// Reads an enhanced metafile into drawing operations, checking every record against the file.

#include <cmath>
#include <cstdint>
#include <limits>

#include "imaging/byte_reader.h"
#include "imaging/metafile/metafile_data.h"
#include "imaging/metafile/parse_util.h"

namespace pixtrel::imaging::metafile {

namespace {

// Turns the bytes of an enhanced metafile into a Metafile: a list of operations plus side tables
// of points, counts, regions, blits, texts and objects that the operations refer to by index.
// Parse reads the header first, then walks the records by their sizes, pointing record_ at the
// current one and handing it to Record. Record picks a handler by type; the handler checks
// lengths, fills the side tables and appends an operation through Emit. A record whose lengths do
// not hold up ends the parse with an error, though Parse can get past a bad comment size or a
// cut-off tail.
enum EmrType : std::uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExtEx = 9,
  kSetWindowOrgEx = 10,
  kSetViewportExtEx = 11,
  kSetViewportOrgEx = 12,
  kEof = 14,
  kSetPixelV = 15,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveToEx = 27,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kScaleViewportExtEx = 31,
  kScaleWindowExtEx = 32,
  kSaveDc = 33,
  kRestoreDc = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kAngleArc = 41,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kLineTo = 54,
  kArcTo = 55,
  kPolyDraw = 56,
  kSetArcDirection = 57,
  kSetMiterLimit = 58,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kFillRgn = 71,
  kFrameRgn = 72,
  kInvertRgn = 73,
  kPaintRgn = 74,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchBlt = 77,
  kMaskBlt = 78,
  kSetDiBitsToDevice = 80,
  kStretchDiBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kPolyDraw16 = 92,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
  kSmallTextOut = 108,
  kAlphaBlend = 114,
  kTransparentBlt = 116,
  kComment = 70,
};
// The highest record type defined.
constexpr std::uint32_t kMaxType = 122;

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
// The header fields that ReadHeader uses end at byte 88, so a header of at least this size covers
// them.
constexpr std::size_t kMinHeaderSize = 88;

// Holds the state of one parse. Parse moves the finished Metafile out at its end, so an instance
// serves a single call, as in ParseEmf.
class EmfParser {
 public:
  explicit EmfParser(Bytes data) : file_(data) {}

  // Steps from record to record by adding each size to `at`. The header counts as record 0, so
  // numbering starts at 1 here. The walk stops at an end record, at the end of the file, or at a
  // cut-off record once something was drawn; a file without an end record is therefore accepted.
  Metafile Parse() {
    ReadHeader();
    std::size_t at = header_size_;
    for (record_number_ = 1; at < file_.Size(); ++record_number_) {
      // Type and size take 8 bytes. A leftover of 1 to 7 bytes is an error even after drawing has
      // started, unlike the cut-off record tolerated further down.
      if (!file_.Fits(at, 8)) {
        Fail("EMF record %zu at byte %zu is cut off by the end of the file", record_number_, at);
      }
      std::uint32_t type = file_.U32(at);
      std::uint32_t size = file_.U32(at + 4);
      // Just the record after a comment gets this look ahead, as a wrong comment size would put
      // `at` in the middle of the comment's data. When Resync finds nothing better it returns `at`
      // itself, and the checks below judge the record as it stands.
      if (previous_type_ == kComment && !ChainValid(at)) {
        // Some writers embed more data in a comment than its size admits; the records go on
        // a little further.
        std::size_t next = Resync(at);
        if (next != at) {
          at = next;
          type = file_.U32(at);
          size = file_.U32(at + 4);
        }
      }
      // A size below 8 could not even hold the type and size fields, and a size of 0 would leave
      // `at` in place and loop for ever.
      if (size < 8 || size % 4 != 0) {
        Fail("EMF record %zu (type %u) at byte %zu has an invalid size of %u bytes", record_number_,
             type, at, size);
      }
      if (!file_.Fits(at, size)) {
        // A file cut short keeps the drawing before the cut: a sound-looking record that runs
        // past the end after something was drawn ends the picture.
        if (drawing_started_ && type <= kMaxType) break;
        Fail("EMF record %zu (type %u) at byte %zu claims %u bytes, past the end of the file",
             record_number_, type, at, size);
      }
      // Handlers read through record_, so their offsets count from the record's start: type at 0,
      // size at 4, first field at 8. record_at_ and type_ have to be set before Record runs
      // because Bad puts them in its message.
      record_ = ByteReader(file_.Sub(at, size));
      record_at_ = at;
      type_ = type;
      if (type == kEof) break;
      if (type == kHeader)
        Fail("EMF record %zu at byte %zu is a second header", record_number_, at);
      Record(type);
      previous_type_ = type;
      at += size;
    }
    return std::move(mf_);
  }

 private:
  // Reads through file_, since record_ is not set until the walk begins. It leaves header_size_ as
  // the starting point of that walk, mf_.frame in device pixels, and the picture's size in pixels
  // at 96 to the inch.
  void ReadHeader() {
    if (!file_.Fits(0, 8) || file_.U32(0) != kHeader) Fail("Not an EMF file: no header record");
    std::uint32_t size = file_.U32(4);
    if (size < kMinHeaderSize || size % 4 != 0 || !file_.Fits(0, size)) {
      Fail("EMF header size %u is invalid for a file of %zu bytes", size, file_.Size());
    }
    if (file_.U32(40) != kSignature) Fail("Not an EMF file: the header has no EMF signature");
    header_size_ = size;
    std::uint32_t n_description = file_.U32(60);
    std::uint32_t off_description = file_.U32(64);
    // The description has two bytes a character and must end inside the header, not merely inside
    // the file. With 10 characters at byte 100 it ends at 120, so a header of 108 bytes is
    // refused. The sum is made in 64 bits so that a huge count cannot wrap round to a small one.
    if (n_description != 0 &&
        (off_description < kMinHeaderSize || !file_.FitsArray(off_description, n_description, 2) ||
         off_description + std::uint64_t{n_description} * 2 > size)) {
      Fail("EMF header's description (%u characters at byte %u) lies outside the header",
           n_description, off_description);
    }
    mf_.emf = true;
    // AddObject measures slots against this count, so it has to be known before the first record
    // is handled.
    mf_.handle_count = file_.U16(56);

    std::int32_t dev_w = file_.I32(72), dev_h = file_.I32(76);
    std::int32_t mm_w = file_.I32(80), mm_h = file_.I32(84);
    // Gives the resolution of the reference device: 1920 pixels over 480 mm is 4 pixels per mm. If
    // one of the four values is zero or negative, the resolution already in mf_ stays, and nothing
    // is divided by zero here.
    if (dev_w > 0 && dev_h > 0 && mm_w > 0 && mm_h > 0) {
      mf_.px_per_mm_x = static_cast<double>(dev_w) / mm_w;
      mf_.px_per_mm_y = static_cast<double>(dev_h) / mm_h;
    }
    RectD bounds{double(file_.I32(8)), double(file_.I32(12)), double(file_.I32(16)),
                 double(file_.I32(20))};
    RectD frame{double(file_.I32(24)), double(file_.I32(28)), double(file_.I32(32)),
                double(file_.I32(36))};
    double width_mm, height_mm;
    // The frame is preferred when it has a positive width and height. One 2540 units wide measures
    // 25.4 mm; at 4 pixels per mm it spans 101.6 device pixels in mf_.frame, while the picture's
    // own width comes out as 96 pixels.
    if (frame.right > frame.left && frame.bottom > frame.top) {
      // The frame is in hundredths of a millimetre; playback maps it onto the destination.
      mf_.frame = {frame.left / 100 * mf_.px_per_mm_x, frame.top / 100 * mf_.px_per_mm_y,
                   frame.right / 100 * mf_.px_per_mm_x, frame.bottom / 100 * mf_.px_per_mm_y};
      width_mm = (frame.right - frame.left) / 100;
      height_mm = (frame.bottom - frame.top) / 100;
    } else if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
      // The bounds are already in device pixels, so they serve as the frame unchanged and are
      // divided by the resolution to get millimetres.
      mf_.frame = bounds;
      width_mm = (bounds.right - bounds.left) / mf_.px_per_mm_x;
      height_mm = (bounds.bottom - bounds.top) / mf_.px_per_mm_y;
    } else {
      Fail("EMF header has an empty frame (%d, %d, %d, %d)", file_.I32(24), file_.I32(28),
           file_.I32(32), file_.I32(36));
    }
    double width = std::round(width_mm * 96 / 25.4);
    double height = std::round(height_mm * 96 / 25.4);
    // The limit is tested while the sizes are still doubles, because converting a double outside
    // the range of int is undefined.
    if (width > double(kMaxPixels) || height > double(kMaxPixels)) {
      FailTooLarge("EMF frame of %.0f x %.0f pixels is too large", width, height);
    }
    // A very thin frame can round to 0 pixels. Each side is kept at 1 or more, which playback
    // relies on when it divides by width times height.
    mf_.width = std::max(1, static_cast<int>(width));
    mf_.height = std::max(1, static_cast<int>(height));
    CheckPictureSize(mf_.width, mf_.height, "EMF picture");
  }

  // Relies on Parse having set the number, type and position of the current record. It does not
  // return, so code after a failed check can count on the check having held.
  [[noreturn]] void Bad(const char* what) const {
    Fail("EMF record %zu (type %u) at byte %zu: %s", record_number_, type_, record_at_, what);
  }
  // ByteReader answers a read past the end with zero, so without this check a short record would
  // pass for one with zero fields. The size is measured from the record's start and includes the 8
  // bytes of type and size.
  void Need(std::size_t size) const {
    if (record_.Size() < size) Bad("the record is too short");
  }

  // The reference points into mf_.ops and should be used before the next Emit, whose push_back can
  // move the operations. Handlers may still append to points, counts or regions while they hold
  // it, as those are separate tables.
  Op& Emit(OpCode code) {
    if (StartsDrawing(code)) drawing_started_ = true;
    mf_.ops.push_back(Op{});
    mf_.ops.back().code = code;
    return mf_.ops.back();
  }
  // Puts one unsigned 32-bit field into op.u. The length is checked before the operation is
  // appended.
  Op& EmitU(OpCode code, std::size_t at) {
    Need(at + 4);
    Op& op = Emit(code);
    op.u = record_.U32(at);
    return op;
  }
  // n signed 32-bit values at `at` into v.
  Op& EmitI(OpCode code, std::size_t at, int n) {
    // Four values at byte 8 need a record of 8 + 16 = 24 bytes. Callers in this class ask for at
    // most 8 values, so op.v must hold at least that many.
    Need(at + 4 * std::size_t(n));
    Op& op = Emit(code);
    for (int i = 0; i < n; ++i) op.v[i] = record_.I32(at + 4 * i);
    return op;
  }

  // Appends points to the table shared by the whole metafile and notes their range in the
  // operation. Small points are two 16-bit values, others two 32-bit ones. Three small points at
  // byte 28 take bytes 28 to 39, so the record must have 40 bytes; the check comes before the loop
  // so that a huge count cannot grow the table.
  void AddPoints(Op& op, std::size_t at, std::uint64_t count, bool small) {
    std::size_t element = small ? 4 : 8;
    if (!record_.FitsArray(at, count, element)) Bad("its point count runs past the record");
    op.first = static_cast<std::uint32_t>(mf_.points.size());
    op.count = static_cast<std::uint32_t>(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      std::size_t p = at + i * element;
      mf_.points.push_back(small ? PointD{double(record_.I16(p)), double(record_.I16(p + 2))}
                                 : PointD{double(record_.I32(p)), double(record_.I32(p + 4))});
    }
  }

  // The point count sits at 24 and the points at 28. The rectangle in bytes 8 to 23 is not used.
  void Poly(OpCode code, bool small) {
    Need(28);
    Op& op = Emit(code);
    AddPoints(op, 28, record_.U32(24), small);
  }

  // The layout is the polygon count at 24, the total point count at 28, one count per polygon from
  // 32, then the points of all polygons in a row. Two polygons of 3 and 4 points have a total of
  // 7, and their points start at 32 + 8 = 40.
  void PolyPoly(OpCode code, bool small) {
    Need(32);
    std::uint32_t polys = record_.U32(24);
    std::uint32_t total = record_.U32(28);
    if (!record_.FitsArray(32, polys, 4)) Bad("its polygon count runs past the record");
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < polys; ++i) sum += record_.U32(32 + 4 * std::size_t(i));
    // Whoever splits the points by the counts depends on this equality; a larger sum would lead
    // past this record's points. The sum is 64 bits wide, so counts that overflow 32 bits cannot
    // wrap round to a matching total.
    if (sum != total) Bad("its polygon point counts do not add up to its point count");
    Op& op = Emit(code);
    AddPoints(op, 32 + 4 * std::size_t(polys), total, small);
    op.first_count = static_cast<std::uint32_t>(mf_.counts.size());
    op.count_count = polys;
    for (std::uint32_t i = 0; i < polys; ++i)
      mf_.counts.push_back(record_.U32(32 + 4 * std::size_t(i)));
  }

  // Each point has a type byte, and these bytes follow the whole array of points. For 3 small
  // points the coordinates fill bytes 28 to 39 and the types 40 to 42. The types go into
  // mf_.counts, so for this operation first_count and count_count mark a range of type bytes, not
  // of polygon sizes.
  void PolyDraw(bool small) {
    Need(28);
    std::uint32_t count = record_.U32(24);
    std::size_t element = small ? 4 : 8;
    // The extra 1 is the type byte, so a single check covers both arrays.
    if (!record_.FitsArray(28, count, element + 1)) Bad("its point count runs past the record");
    Op& op = Emit(OpCode::kPolyDraw);
    AddPoints(op, 28, count, small);
    op.first_count = static_cast<std::uint32_t>(mf_.counts.size());
    op.count_count = count;
    for (std::uint32_t i = 0; i < count; ++i)
      mf_.counts.push_back(record_.U8(28 + count * element + i));
  }

  // A region's rectangles from RGNDATA of cb bytes at `at`.
  int AddRegion(std::size_t at, std::uint32_t cb) {
    // The result is an index into mf_.regions, or -1 when there is no region data. Callers treat
    // -1 differently: the clip record passes it on, while the fill, frame, invert and paint
    // records draw nothing.
    if (!record_.Fits(at, cb)) Bad("its region data runs past the record");
    if (cb == 0) return -1;
    if (cb < 32) Bad("its region data is too short");
    std::uint32_t header = record_.U32(at);
    std::uint32_t count = record_.U32(at + 8);
    // The rectangles start where the header says it ends, so its size must lie between 32 and cb.
    // This also keeps cb - header in the next check from going below zero.
    if (header < 32 || header > cb) Bad("its region header size is invalid");
    // Each rectangle takes 16 bytes. With cb = 64 and a header of 32 there is room for 2, and a
    // count of 3 is refused before memory is reserved for it.
    if (count > (cb - header) / 16) Bad("its region rectangle count runs past the region data");
    Region region;
    region.rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::size_t r = at + header + 16 * std::size_t(i);
      region.rects.push_back({double(record_.I32(r)), double(record_.I32(r + 4)),
                              double(record_.I32(r + 8)), double(record_.I32(r + 12))});
    }
    mf_.regions.push_back(std::move(region));
    return static_cast<int>(mf_.regions.size() - 1);
  }

  // The bitmap of a record from its offBmi/cbBmi/offBits/cbBits fields at `at`.
  int Dib(std::size_t at, std::uint32_t usage) {
    // Both offsets count from the start of the record. A negative result can mean that the record
    // carries no bitmap or that its bitmap could not be decoded; callers that need to tell these
    // apart look at the cbBmi field again.
    Need(at + 16);
    std::uint32_t off_bmi = record_.U32(at), cb_bmi = record_.U32(at + 4);
    std::uint32_t off_bits = record_.U32(at + 8), cb_bits = record_.U32(at + 12);
    if (cb_bmi == 0) return -1;
    if (!record_.Fits(off_bmi, cb_bmi) || !record_.Fits(off_bits, cb_bits)) {
      Bad("its bitmap lies outside the record");
    }
    return AddDib(mf_, record_.Sub(off_bmi, cb_bmi), record_.Sub(off_bits, cb_bits), usage);
  }

  // The blit is stored first, so that its index is that of the last entry when the operation is
  // emitted.
  void AddBlit(const RectD& dest, const RectD& src, std::uint32_t rop, int image) {
    mf_.blits.push_back({dest, src, rop, image});
    Emit(OpCode::kBlit).index = static_cast<std::int32_t>(mf_.blits.size() - 1);
  }

  // Handles the block transfers that share one layout up to byte 100. The stretching kinds add a
  // source width and height at 100 and 104; for the others the source is as large as the
  // destination.
  void BitBlt(bool stretch, bool alpha, bool transparent) {
    Need(stretch ? 108 : 100);
    double x = record_.I32(24), y = record_.I32(28);
    double cx = record_.I32(32), cy = record_.I32(36);
    // This field has three meanings: a raster operation for plain transfers, the blend settings
    // when alpha is set, and the key colour when transparent is set.
    std::uint32_t rop = record_.U32(40);
    double sx = record_.I32(44), sy = record_.I32(48);
    int image = Dib(84, record_.U32(80));
    double scx = stretch ? record_.I32(100) : cx;
    double scy = stretch ? record_.I32(104) : cy;
    // The effect is worked into the pixels of the decoded image here. The field has then done its
    // work as key or blend value, and is replaced by the raster operation that SetDiBitsToDevice
    // uses too.
    if (image >= 0 && (alpha || transparent)) {
      RasterImage& img = mf_.images[image];
      if (transparent) {
        MakeKeyTransparent(img, rop);
      } else {
        MakeAlphaBlended(img, rop);
      }
      rop = 0xCC0020;
    }
    // Byte 88 is the size of the bitmap header. If it is zero the record has no source at all, and
    // the blit goes ahead with image -1 and its raster operation.
    if (image < 0 && record_.U32(88) != 0) return;  // a bitmap that could not be decoded
    AddBlit({x, y, x + cx, y + cy}, {sx, sy, sx + scx, sy + scy}, rop, image);
  }

  // TransparentBlt: pixels of the key colour leave the destination alone.
  static void MakeKeyTransparent(RasterImage& img, ColorRef key) {
    for (int y = 0; y < img.pixels.Height(); ++y) {
      for (int x = 0; x < img.pixels.Width(); ++x) {
        std::uint8_t* p = img.pixels.Pixel(x, y);
        // The key has red in its lowest byte, while pixels are stored blue first. A key of
        // 0x0000FF thus matches p[2] = 255, p[1] = 0, p[0] = 0. The top byte of the key is
        // ignored.
        bool match =
            p[2] == (key & 0xFF) && p[1] == (key >> 8 & 0xFF) && p[0] == (key >> 16 & 0xFF);
        // The colours are cleared along with the alpha, because in premultiplied form a fully
        // transparent pixel has no colour left.
        if (match) p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
    img.alpha = Alpha::kPremultiplied;
  }

  // AlphaBlend with a constant alpha: the picture becomes premultiplied with it. Per-pixel alpha of
  // 32-bit bitmaps is not kept by the bitmap decoder, so those blend with the constant alone.
  static void MakeAlphaBlended(RasterImage& img, std::uint32_t blend) {
    // The constant alpha is the third byte of the blend settings. At 255 it would change nothing,
    // so the image is left as it was, including its alpha mode.
    std::uint32_t constant = blend >> 16 & 0xFF;
    if (constant == 255) return;
    for (int y = 0; y < img.pixels.Height(); ++y) {
      for (int x = 0; x < img.pixels.Width(); ++x) {
        std::uint8_t* p = img.pixels.Pixel(x, y);
        // Adding 127 before the division rounds to the nearest value: 200 at a constant of 128
        // gives (25600 + 127) / 255 = 100. The fourth byte is scaled like the colours, which is
        // what premultiplied pixels need.
        for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>((p[c] * constant + 127) / 255);
      }
    }
    img.alpha = Alpha::kPremultiplied;
  }

  // Unlike in BitBlt, the destination size comes last, at 72 and 76, after the source rectangle
  // and the bitmap fields.
  void StretchDiBits() {
    Need(80);
    double x = record_.I32(24), y = record_.I32(28);
    double sx = record_.I32(32), sy = record_.I32(36);
    double scx = record_.I32(40), scy = record_.I32(44);
    std::uint32_t usage = record_.U32(64);
    std::uint32_t rop = record_.U32(68);
    double cx = record_.I32(72), cy = record_.I32(76);
    int image = Dib(48, usage);
    // Byte 52 holds the size of the bitmap header. Non-zero means that a bitmap was given but not
    // decoded, so nothing is drawn; zero leaves a blit without a source.
    if (image < 0 && record_.U32(52) != 0) return;
    // Source rectangles count from the bitmap's bottom row up.
    if (image >= 0) sy = mf_.images[image].pixels.Height() - sy - scy;
    AddBlit({x, y, x + cx, y + cy}, {sx, sy, sx + scx, sy + scy}, rop, image);
  }

  // The record has no destination size, so the source size serves for both and the image is not
  // scaled. Without an image there is nothing to copy.
  void SetDiBitsToDevice() {
    Need(76);
    double x = record_.I32(24), y = record_.I32(28);
    double sx = record_.I32(32), sy = record_.I32(36);
    double scx = record_.I32(40), scy = record_.I32(44);
    int image = Dib(48, record_.U32(64));
    if (image < 0) return;
    // Turns a row counted from the bottom into one counted from the top. In an image 100 rows
    // high, 30 rows starting at 10 from the bottom start at 100 - 10 - 30 = 60 from the top.
    sy = mf_.images[image].pixels.Height() - sy - scy;
    AddBlit({x, y, x + scx, y + scy}, {sx, sy, sx + scx, sy + scy}, 0xCC0020, image);
  }

  // The text block starts at byte 36 and its fields are read relative to that, but the offsets of
  // the string and the spacing inside it count from the start of the record.
  void Text(bool wide) {
    Need(76);
    std::size_t ref = 36;
    std::uint32_t chars = record_.U32(ref + 8);
    std::uint32_t off_string = record_.U32(ref + 12);
    std::uint32_t options = record_.U32(ref + 16);
    std::uint32_t off_dx = record_.U32(ref + 36);
    std::size_t unit = wide ? 2 : 1;
    if (!record_.FitsArray(off_string, chars, unit)) Bad("its text runs past the record");
    constexpr std::uint32_t kEtoPdy = 0x2000;
    // With this option the spacing array holds a pair of values for each character, horizontal
    // then vertical. The check below has to cover both, though just the horizontal one is kept.
    std::size_t dx_per_char = options & kEtoPdy ? 2 : 1;
    bool has_dx = off_dx != 0 && chars != 0;
    if (has_dx && !record_.FitsArray(off_dx, std::uint64_t{chars} * dx_per_char, 4)) {
      Bad("its character spacing runs past the record");
    }
    TextRun run;
    run.reference = {double(record_.I32(ref)), double(record_.I32(ref + 4))};
    run.options = options;
    constexpr std::uint32_t kEtoOpaque = 2, kEtoClipped = 4;
    // The rectangle is read in either case, but it takes effect only if the options ask for
    // filling or clipping.
    run.has_rect = (options & (kEtoOpaque | kEtoClipped)) != 0;
    run.rect = {double(record_.I32(ref + 20)), double(record_.I32(ref + 24)),
                double(record_.I32(ref + 28)), double(record_.I32(ref + 32))};
    SetText(run, wide, off_string, chars);
    if (has_dx) {
      for (std::uint32_t i = 0; i < chars; ++i) {
        // The step skips the vertical values: with pairs, character 2 reads at off_dx + 4 * 2 * 2,
        // which is 16 bytes in.
        run.dx.push_back(record_.I32(off_dx + 4 * dx_per_char * i));
      }
    }
    AddText(std::move(run));
  }

  // A compact text record without a spacing array, so run.dx is left as constructed. Two option
  // bits describe the record's own layout, namely whether a rectangle is present and whether
  // characters take one byte; they are stripped from run.options as they say nothing about
  // drawing.
  void SmallTextOut() {
    Need(36);
    std::uint32_t chars = record_.U32(16);
    std::uint32_t options = record_.U32(20);
    constexpr std::uint32_t kNoRect = 0x100, kSmallChars = 0x200;
    std::size_t at = 36;
    TextRun run;
    run.reference = {double(record_.I32(8)), double(record_.I32(12))};
    run.options = options & ~(kNoRect | kSmallChars);
    // The rectangle is optional and moves the text: the characters start at 52 when it is there
    // and at 36 when it is not.
    if (!(options & kNoRect)) {
      Need(52);
      run.rect = {double(record_.I32(36)), double(record_.I32(40)), double(record_.I32(44)),
                  double(record_.I32(48))};
      // The mask 6 combines the filling and clipping bits, 2 and 4, that Text tests by name.
      run.has_rect = (options & 6) != 0;
      at = 52;
    }
    bool wide = !(options & kSmallChars);
    if (!record_.FitsArray(at, chars, wide ? 2 : 1)) Bad("its text runs past the record");
    SetText(run, wide, at, chars);
    AddText(std::move(run));
  }

  // Callers check the range first. One-byte text is kept as raw bytes, because its meaning depends
  // on a character set; that belongs to a font object, and the parser does not follow which font
  // is selected.
  void SetText(TextRun& run, bool wide, std::size_t at, std::size_t chars) {
    if (wide) {
      run.text = FromUtf16(record_, at, chars);
    } else {
      Bytes raw = record_.Sub(at, chars);
      run.ansi = true;
      run.raw.assign(raw.begin(), raw.end());
    }
  }

  void AddText(TextRun run) {
    mf_.texts.push_back(std::move(run));
    Emit(OpCode::kText).index = static_cast<std::int32_t>(mf_.texts.size() - 1);
  }

  // Appends the object and emits an operation that ties it to its slot. A slot may be filled again
  // later: the new object gets its own index, and the earlier one stays in the table for the
  // operations before it. A slot out of range drops the object without an error.
  void AddObject(std::uint32_t slot, GdiObject object) {
    // Slot 0 stands for the metafile itself; slots past the table are refused by playback too.
    if (slot == 0 || slot >= mf_.handle_count) return;
    mf_.objects.push_back(std::move(object));
    Op& op = Emit(OpCode::kCreateObject);
    op.u = slot;
    op.index = static_cast<std::int32_t>(mf_.objects.size() - 1);
  }

  // The width is stored as a point, and its second value, at 20, is not used.
  void CreatePen() {
    Need(28);
    GdiObject object;
    object.kind = GdiObject::Kind::kPen;
    object.pen.style = record_.U32(12);
    object.pen.width = record_.I32(16);
    object.pen.color = record_.U32(24);
    AddObject(record_.U32(8), std::move(object));
  }

  void ExtCreatePen() {
    Need(52);
    GdiObject object;
    object.kind = GdiObject::Kind::kPen;
    Pen& pen = object.pen;
    pen.style = record_.U32(28);
    // The field is unsigned, and a value too large for a signed 32-bit integer counts as a width
    // of 0.
    pen.width = record_.U32(32) > 0x7FFFFFFF ? 0 : record_.U32(32);
    std::uint32_t brush_style = record_.U32(36);
    pen.color = record_.U32(40);
    std::uint32_t entries = record_.U32(48);
    constexpr std::uint32_t kPsUserStyle = 7, kPsNull = 5, kBsNull = 1;
    // The low four bits of the style select the line pattern, and the entries matter just for the
    // user-defined one. They must all fit in the record, but no more than 16 are kept.
    if ((pen.style & 0xF) == kPsUserStyle) {
      if (!record_.FitsArray(52, entries, 4)) Bad("its style entries run past the record");
      for (std::uint32_t i = 0; i < entries && i < 16; ++i)
        pen.dashes.push_back(record_.U32(52 + 4 * i));
    }
    // A pen with a null brush draws nothing, so its line pattern becomes the null one while the
    // other style bits stay: 0x10207 turns into 0x10205.
    if (brush_style == kBsNull) pen.style = (pen.style & ~0xFu) | kPsNull;
    AddObject(record_.U32(8), std::move(object));
  }

  void CreateBrush() {
    Need(24);
    GdiObject object;
    object.kind = GdiObject::Kind::kBrush;
    object.brush.style = record_.U32(12);
    object.brush.color = record_.U32(16);
    object.brush.hatch = record_.U32(20);
    AddObject(record_.U32(8), std::move(object));
  }

  // The bitmap fields start at 16 and the colour usage is at 12. The grey is set even when the
  // bitmap decodes, but then the style points to the image.
  void CreatePatternBrush(bool mono) {
    Need(32);
    GdiObject object;
    object.kind = GdiObject::Kind::kBrush;
    constexpr std::uint32_t kBsDibPattern = 5, kBsSolid = 0;
    object.brush.image = Dib(16, record_.U32(12));
    // A pattern that cannot be decoded paints like a mid-grey brush.
    object.brush.style = object.brush.image >= 0 ? kBsDibPattern : kBsSolid;
    object.brush.color = 0x808080;
    object.brush.monochrome = mono;
    AddObject(record_.U32(8), std::move(object));
  }

  void CreateFont() {
    // The face name starts at 40 and has 32 two-byte units, so it ends at 40 + 64 = 104, the
    // length required here.
    Need(104);
    GdiObject object;
    object.kind = GdiObject::Kind::kFont;
    Font& font = object.font;
    font.height = record_.I32(12);
    font.width = record_.I32(16);
    font.escapement = record_.I32(20);
    font.weight = record_.I32(28);
    font.italic = record_.U8(32) != 0;
    font.underline = record_.U8(33) != 0;
    font.strike_out = record_.U8(34) != 0;
    font.charset = record_.U8(35);
    font.face = FaceFromUtf16(record_, 40, 32);
    AddObject(record_.U32(8), std::move(object));
  }

  // Maps record types to handlers. The 16-bit and 32-bit forms of a record yield the same
  // operation code, so playback sees no difference between them. Length checks are left to the
  // handlers and the Emit functions.
  void Record(std::uint32_t type) {
    switch (type) {
      case kPolyBezier:
        return Poly(OpCode::kPolyBezier, false);
      case kPolygon:
        return Poly(OpCode::kPolygon, false);
      case kPolyline:
        return Poly(OpCode::kPolyline, false);
      case kPolyBezierTo:
        return Poly(OpCode::kPolyBezierTo, false);
      case kPolylineTo:
        return Poly(OpCode::kPolylineTo, false);
      case kPolyBezier16:
        return Poly(OpCode::kPolyBezier, true);
      case kPolygon16:
        return Poly(OpCode::kPolygon, true);
      case kPolyline16:
        return Poly(OpCode::kPolyline, true);
      case kPolyBezierTo16:
        return Poly(OpCode::kPolyBezierTo, true);
      case kPolylineTo16:
        return Poly(OpCode::kPolylineTo, true);
      case kPolyPolyline:
        return PolyPoly(OpCode::kPolyPolyline, false);
      case kPolyPolygon:
        return PolyPoly(OpCode::kPolyPolygon, false);
      case kPolyPolyline16:
        return PolyPoly(OpCode::kPolyPolyline, true);
      case kPolyPolygon16:
        return PolyPoly(OpCode::kPolyPolygon, true);
      case kPolyDraw:
        return PolyDraw(false);
      case kPolyDraw16:
        return PolyDraw(true);
      case kSetWindowExtEx:
        EmitI(OpCode::kSetWindowExt, 8, 2);
        return;
      case kSetWindowOrgEx:
        EmitI(OpCode::kSetWindowOrg, 8, 2);
        return;
      case kSetViewportExtEx:
        EmitI(OpCode::kSetViewportExt, 8, 2);
        return;
      case kSetViewportOrgEx:
        EmitI(OpCode::kSetViewportOrg, 8, 2);
        return;
      case kScaleViewportExtEx:
        EmitI(OpCode::kScaleViewportExt, 8, 4);
        return;
      case kScaleWindowExtEx:
        EmitI(OpCode::kScaleWindowExt, 8, 4);
        return;
      case kSetPixelV:
        EmitI(OpCode::kSetPixel, 8, 2).u = record_.U32(16);
        return;
      case kSetMapMode:
        EmitU(OpCode::kSetMapMode, 8);
        return;
      case kSetBkMode:
        EmitU(OpCode::kSetBkMode, 8);
        return;
      case kSetPolyFillMode:
        EmitU(OpCode::kSetPolyFillMode, 8);
        return;
      case kSetRop2:
        EmitU(OpCode::kSetRop2, 8);
        return;
      case kSetTextAlign:
        EmitU(OpCode::kSetTextAlign, 8);
        return;
      case kSetTextColor:
        EmitU(OpCode::kSetTextColor, 8);
        return;
      case kSetBkColor:
        EmitU(OpCode::kSetBkColor, 8);
        return;
      case kSetArcDirection:
        EmitU(OpCode::kSetArcDirection, 8);
        return;
      case kMoveToEx:
        EmitI(OpCode::kMoveTo, 8, 2);
        return;
      case kLineTo:
        EmitI(OpCode::kLineTo, 8, 2);
        return;
      case kExcludeClipRect:
        EmitI(OpCode::kExcludeClipRect, 8, 4);
        return;
      case kIntersectClipRect:
        EmitI(OpCode::kIntersectClipRect, 8, 4);
        return;
      case kSaveDc:
        Emit(OpCode::kSaveDc);
        return;
      case kRestoreDc:
        EmitI(OpCode::kRestoreDc, 8, 1);
        return;
      case kSetWorldTransform:
      case kModifyWorldTransform: {
        // Six floats fill bytes 8 to 31. The modifying form has a mode at 32 as well, which is why
        // it needs 4 bytes more.
        Need(type == kSetWorldTransform ? 32 : 36);
        Op& op = Emit(type == kSetWorldTransform ? OpCode::kSetWorldTransform
                                                 : OpCode::kModifyWorldTransform);
        for (int i = 0; i < 6; ++i) op.v[i] = record_.F32(8 + 4 * i);
        if (type == kModifyWorldTransform) op.u = record_.U32(32);
        return;
      }
      case kSelectObject:
        EmitU(OpCode::kSelectObject, 8);
        return;
      case kDeleteObject:
        EmitU(OpCode::kDeleteObject, 8);
        return;
      case kCreatePen:
        return CreatePen();
      case kExtCreatePen:
        return ExtCreatePen();
      case kCreateBrushIndirect:
        return CreateBrush();
      case kCreateMonoBrush:
        return CreatePatternBrush(true);
      case kCreateDibPatternBrushPt:
        return CreatePatternBrush(false);
      case kExtCreateFontIndirectW:
        return CreateFont();
      // The fields are of mixed types, so EmitI does not fit: the centre is signed, the radius
      // unsigned, and the two angles are floats.
      case kAngleArc: {
        Need(28);
        Op& op = Emit(OpCode::kAngleArc);
        op.v[0] = record_.I32(8);
        op.v[1] = record_.I32(12);
        op.v[2] = record_.U32(16);
        op.v[3] = record_.F32(20);
        op.v[4] = record_.F32(24);
        return;
      }
      case kEllipse:
        EmitI(OpCode::kEllipse, 8, 4);
        return;
      case kRectangle:
        EmitI(OpCode::kRectangle, 8, 4);
        return;
      case kRoundRect:
        EmitI(OpCode::kRoundRect, 8, 6);
        return;
      case kArc:
        EmitI(OpCode::kArc, 8, 8);
        return;
      case kArcTo:
        EmitI(OpCode::kArcTo, 8, 8);
        return;
      case kChord:
        EmitI(OpCode::kChord, 8, 8);
        return;
      case kPie:
        EmitI(OpCode::kPie, 8, 8);
        return;
      case kSetMiterLimit:
        EmitU(OpCode::kSetMiterLimit, 8);
        return;
      case kBeginPath:
        Emit(OpCode::kBeginPath);
        return;
      case kEndPath:
        Emit(OpCode::kEndPath);
        return;
      case kCloseFigure:
        Emit(OpCode::kCloseFigure);
        return;
      case kFillPath:
        Emit(OpCode::kFillPath);
        return;
      case kStrokeAndFillPath:
        Emit(OpCode::kStrokeAndFillPath);
        return;
      case kStrokePath:
        Emit(OpCode::kStrokePath);
        return;
      case kAbortPath:
        Emit(OpCode::kAbortPath);
        return;
      case kSelectClipPath:
        EmitU(OpCode::kSelectClipPath, 8);
        return;
      case kExtSelectClipRgn: {
        Need(16);
        // The operation is emitted even without region data, with index -1, so that playback still
        // learns of the mode in op.u.
        int region = AddRegion(16, record_.U32(8));
        Op& op = Emit(OpCode::kSelectClipRegion);
        op.u = record_.U32(12);
        op.index = region;
        return;
      }
      case kFillRgn:
      case kFrameRgn: {
        // Framing has a width and height at 32 and 36, which moves its region data from 32 to 40.
        std::size_t data = type == kFillRgn ? 32 : 40;
        Need(data);
        int region = AddRegion(data, record_.U32(24));
        if (region < 0) return;
        Op& op = Emit(type == kFillRgn ? OpCode::kFillRegion : OpCode::kFrameRegion);
        op.index = region;
        op.u = record_.U32(28);
        if (type == kFrameRgn) {
          op.v[0] = record_.I32(32);
          op.v[1] = record_.I32(36);
        }
        return;
      }
      case kInvertRgn:
      case kPaintRgn: {
        Need(28);
        int region = AddRegion(28, record_.U32(24));
        if (region < 0) return;
        Emit(type == kPaintRgn ? OpCode::kPaintRegion : OpCode::kInvertRegion).index = region;
        return;
      }
      case kBitBlt:
        return BitBlt(false, false, false);
      case kMaskBlt:
        return BitBlt(false, false, false);
      case kStretchBlt:
        return BitBlt(true, false, false);
      case kAlphaBlend:
        return BitBlt(true, true, false);
      case kTransparentBlt:
        return BitBlt(true, false, true);
      case kStretchDiBits:
        return StretchDiBits();
      case kSetDiBitsToDevice:
        return SetDiBitsToDevice();
      case kExtTextOutA:
        return Text(false);
      case kExtTextOutW:
        return Text(true);
      case kSmallTextOut:
        return SmallTextOut();
      default:
        // Comments (EMF+ among them), palettes, colour management and everything else that
        // does not change the picture are skipped.
        return;
    }
  }

  // Whether the records from `at` on look sound: a few of them (or up to the end record) have
  // known types and sizes that fit.
  bool ChainValid(std::size_t at) const {
    // Three sound records in a row make a chance match inside comment data unlikely. An end record
    // settles the matter sooner, as no record need follow it. Type 1 is refused because a header
    // cannot occur again.
    for (int i = 0; i < 3; ++i) {
      if (!file_.Fits(at, 8)) return false;
      std::uint32_t type = file_.U32(at), size = file_.U32(at + 4);
      if (type < 2 || type > kMaxType || size < 8 || size % 4 != 0 || !file_.Fits(at, size)) {
        return false;
      }
      if (type == kEof) return true;
      at += size;
    }
    return true;
  }

  // Tries positions 4 to 4092 bytes further on, in steps of 4 because record sizes are multiples
  // of 4. Returning `at` means that nothing was found, and Parse tests for exactly that.
  std::size_t Resync(std::size_t at) const {
    constexpr std::size_t kSearch = 4096;
    for (std::size_t next = at + 4; next < at + kSearch && file_.Fits(next, 8); next += 4) {
      if (ChainValid(next)) return next;
    }
    return at;
  }

  ByteReader file_;
  // The current record; empty until Parse reaches the first one after the header.
  ByteReader record_{Bytes()};
  std::uint32_t previous_type_ = kHeader;
  // Set by Emit and not cleared again; it lets Parse accept a file that is cut off after some
  // drawing.
  bool drawing_started_ = false;
  std::size_t header_size_ = 0;
  std::size_t record_number_ = 0;
  std::size_t record_at_ = 0;
  std::uint32_t type_ = 0;
  Metafile mf_;
};

}  // namespace

Metafile ParseEmf(Bytes data) { return EmfParser(data).Parse(); }

}  // namespace pixtrel::imaging::metafile
