// Reads a Windows metafile (with or without the placeable header) into drawing operations,
// checking every record against the file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/metafile/metafile_data.h"
#include "imaging/metafile/parse_util.h"

namespace pixtrel::imaging::metafile {

namespace {

// The function number in each record's header, which picks the case in Record. For the bitmap
// records the high byte also serves as a word count: 0x0940 means 9 parameter words when no bitmap
// follows, and DibBlit relies on that.
enum WmfFunction : std::uint16_t {
  kEof = 0x0000,
  kSetBkColor = 0x0201,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kScaleWindowExt = 0x0410,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kArc = 0x0817,
  kEllipse = 0x0418,
  kPie = 0x081A,
  kRectangle = 0x041B,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kSaveDc = 0x001E,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kBitBlt = 0x0922,
  kStretchBlt = 0x0B23,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kRestoreDc = 0x0127,
  kFillRegion = 0x0228,
  kFrameRegion = 0x0429,
  kInvertRegion = 0x012A,
  kPaintRegion = 0x012B,
  kSelectClipRegion = 0x012C,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kChord = 0x0830,
  kExtTextOut = 0x0A32,
  kSetDibToDev = 0x0D33,
  kPolyPolygon = 0x0538,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kDibCreatePatternBrush = 0x0142,
  kStretchDib = 0x0F43,
  kDeleteObject = 0x01F0,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateRegion = 0x06FF,
};

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
// Nine 16-bit words, the same size that Parse demands of the header's own length field.
constexpr std::size_t kHeaderSize = 18;
// The object table cannot outgrow 16-bit object indices.
constexpr std::size_t kMaxObjects = 65535;

// Walks the records once, in file order. Parse narrows record_ to one record and hands its
// function number to Record, which checks the length and appends an Op; bulky data goes to side
// arrays of mf_ (points, counts, texts, blits, objects) that the op refers to by index. The slot
// table and the window state are kept alongside, because object numbers and the picture's frame
// depend on what came earlier.
class WmfParser {
 public:
  explicit WmfParser(Bytes data) : file_(data) {}

  // Meant to run once per parser, because the result is moved out of mf_ at the end. Damage before
  // the first drawing record is an error, while a record that overruns the file after it just ends
  // the picture there.
  Metafile Parse() {
    std::size_t at = 0;
    bool placeable = file_.Fits(0, 4) && file_.U32(0) == kPlaceableKey;
    if (placeable) {
      if (!file_.Fits(0, kPlaceableSize)) Fail("WMF placeable header is cut off");
      at = kPlaceableSize;
    }
    if (!file_.Fits(at, kHeaderSize)) Fail("Not a WMF file: it is too short for a header");
    std::uint16_t type = file_.U16(at);
    std::uint16_t header_words = file_.U16(at + 2);
    // The header length is counted in words, so 9 stands for the 18 bytes checked above. Together
    // with the type it is the only signature a file without the placeable header has.
    if ((type != 1 && type != 2) || header_words != 9) {
      Fail("Not a WMF file: starts with 0x%02X 0x%02X", file_.U8(0), file_.U8(1));
    }
    // The header's object count gives the starting size of the table; AddObject may still grow it.
    slots_.assign(file_.U16(at + 10), false);
    at += kHeaderSize;

    for (record_number_ = 1; at < file_.Size(); ++record_number_) {
      if (!file_.Fits(at, 6)) {
        // Some writers pad the file after the end record or leave out the end record.
        break;
      }
      // Sizes are stored in 16-bit words. Doubling in 64 bits matters: 0x80000003 words would wrap
      // to 6 bytes in 32-bit arithmetic and pass both checks below.
      std::uint64_t size = std::uint64_t{file_.U32(at)} * 2;
      std::uint16_t function = file_.U16(at + 4);
      // Tested before the size, so an end record stops the loop whatever length it claims.
      if (function == kEof) break;
      // A record is at least its own 6-byte header. This also guarantees that the loop moves
      // forward, since a size of 0 would read the same record for ever.
      if (size < 6) {
        Fail("WMF record %zu (function 0x%04X) at byte %zu has an invalid size of %llu bytes",
             record_number_, function, at, static_cast<unsigned long long>(size));
      }
      if (!file_.Fits(at, size)) {
        // Files cut short (or with a damaged tail) keep what they drew before the damage.
        if (drawing_started_) break;
        Fail(
            "WMF record %zu (function 0x%04X) at byte %zu claims %llu bytes, past the end of the "
            "file",
            record_number_, function, at, static_cast<unsigned long long>(size));
      }
      // From here on offsets count from the record's start, header included, and bounds are those
      // of the record, so a bad count cannot read into the next one. The position and function are
      // stored for Bad's message.
      record_ = ByteReader(file_.Sub(at, size));
      record_at_ = at;
      function_ = function;
      Record(function);
      at += size;
    }

    // Taken after the loop because AddObject can have grown the table past the header's count.
    mf_.handle_count = static_cast<std::uint32_t>(slots_.size());
    if (placeable) SetPlaceableFrame();
    if (!frame_set_) SetStandardFrame();
    return std::move(mf_);
  }

 private:
  // Takes the frame from the placeable header: a rectangle in logical units at byte 6 and the
  // units per inch at byte 14. A width of 2880 at 1440 units per inch is 2 inches, so 192 pixels
  // at 96 per inch. When it returns early, frame_set_ stays false and Parse calls SetStandardFrame
  // instead.
  void SetPlaceableFrame() {
    double left = file_.I16(6), top = file_.I16(8), right = file_.I16(10), bottom = file_.I16(12);
    double inch = file_.U16(14);
    // Swapped edges are put in order, so the initial window from this header has positive extents.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;  // fall back to the window records
    if (inch == 0) inch = 1440;
    mf_.initial_window = {left, top, right, bottom};
    mf_.width = std::max(1, static_cast<int>(std::lround((right - left) * 96 / inch)));
    mf_.height = std::max(1, static_cast<int>(std::lround((bottom - top) * 96 / inch)));
    frame_set_ = true;
  }

  // Without a placeable header nothing records the picture's size. The frame is the window set
  // up before the first drawing record (or the first window extent of the file), taken as pixels
  // at 96 per inch; a file that never sets a window gets the bounds of its points.
  void SetStandardFrame() {
    // Catches a file that set a window but held no drawing record, for which Emit never recorded
    // one.
    NoteWindow();
    if (!first_window_set_) first_window_ = PointsBounds();
    RectD& w = first_window_;
    mf_.initial_window = w;
    // Extents may be negative when an axis is flipped. The window keeps that sign, and only the
    // pixel size drops it.
    mf_.width = std::max(1, static_cast<int>(std::lround(std::fabs(w.right - w.left))));
    mf_.height = std::max(1, static_cast<int>(std::lround(std::fabs(w.bottom - w.top))));
    CheckPictureSize(mf_.width, mf_.height, "WMF picture");
  }

  // Bounds of the stored points and of the ops that carry a box in v[0] to v[3]. Bounds less than
  // one unit wide or high, such as those of a single level line, are replaced by a 100 by 100
  // square, as is an empty picture.
  RectD PointsBounds() const {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool any = false;
    // The first point sets all four limits, so the origin is not drawn into the bounds of a
    // picture that lies away from it.
    auto add = [&](double x, double y) {
      if (!any) {
        min_x = max_x = x;
        min_y = max_y = y;
        any = true;
      }
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    };
    for (const PointD& p : mf_.points) add(p.x, p.y);
    for (const Op& op : mf_.ops) {
      if (HasBox(op.code)) {
        add(op.v[0], op.v[1]);
        add(op.v[2], op.v[3]);
      }
    }
    if (!any || max_x - min_x < 1 || max_y - min_y < 1) return {0, 0, 100, 100};
    return {min_x, min_y, max_x, max_y};
  }

  // Fixes the first window once; later calls change nothing. Origin and extent are combined only
  // here, so the file may set them in either order. An origin of 10 with an extent of -200 gives
  // the edges 10 and -190.
  void NoteWindow() {
    if (!window_ext_set_ || first_window_set_) return;
    first_window_ = {window_org_.x, window_org_.y, window_org_.x + window_ext_.x,
                     window_org_.y + window_ext_.y};
    first_window_set_ = true;
  }

  [[noreturn]] void Bad(const char* what) const {
    Fail("WMF record %zu (function 0x%04X) at byte %zu: %s", record_number_, function_, record_at_,
         what);
  }
  // Checks that the record holds `params` 16-bit words after its 6-byte header. P and U take word
  // numbers, so Need(n) must come before a read of word n - 1.
  void Need(std::size_t params) const {
    if (record_.Size() < 6 + 2 * params) Bad("the record is too short");
  }
  // P reads a word as signed, for coordinates and sizes; U reads it as unsigned, for counts,
  // modes, flags and object slots.
  double P(std::size_t k) const { return record_.I16(6 + 2 * k); }
  std::uint16_t U(std::size_t k) const { return record_.U16(6 + 2 * k); }

  // The reference returned points into mf_.ops and is good only until the next Emit, so callers
  // fill it in at once.
  Op& Emit(OpCode code) {
    if (StartsDrawing(code)) {
      // Must come before the op is added: the window in force at the first drawing op is the one
      // that sizes the picture.
      NoteWindow();
      drawing_started_ = true;
    }
    mf_.ops.push_back(Op{});
    mf_.ops.back().code = code;
    return mf_.ops.back();
  }

  // Emits `code` with parameters read in reverse order (the records list the last argument first).
  Op& EmitReversed(OpCode code, int n) {
    Need(n);
    Op& op = Emit(code);
    // For a rectangle the words are bottom, right, top, left, so v becomes left, top, right,
    // bottom.
    for (int i = 0; i < n; ++i) op.v[i] = P(n - 1 - i);
    return op;
  }

  // Appends `count` x, y pairs found at byte `at` to the shared point array and makes `op` refer
  // to that stretch. The count is checked first, so a false one cannot make the array grow.
  void AddPoints(Op& op, std::size_t at, std::size_t count) {
    if (!record_.FitsArray(at, count, 4)) Bad("its point count runs past the record");
    op.first = static_cast<std::uint32_t>(mf_.points.size());
    op.count = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      mf_.points.push_back({double(record_.I16(at + 4 * i)), double(record_.I16(at + 4 * i + 2))});
    }
  }

  // The object takes the lowest free slot of the table, as playback does.
  void AddObject(GdiObject object) {
    // Select and delete records name objects by slot number alone. Any other choice here would
    // make later records refer to the wrong object.
    auto free = std::find(slots_.begin(), slots_.end(), false);
    std::size_t slot = free - slots_.begin();
    if (free == slots_.end()) {
      // Writers that under-count their objects are common; grow the table as far as indices go.
      if (slots_.size() >= kMaxObjects) return;
      // The new entry lands at index `slot`, which was the table's old size.
      slots_.push_back(false);
    }
    slots_[slot] = true;
    // Objects are only appended, never replaced, though slots are reused. The op ties the slot to
    // the object it holds from this point of the playback on.
    mf_.objects.push_back(std::move(object));
    Op& op = Emit(OpCode::kCreateObject);
    op.u = static_cast<std::uint32_t>(slot);
    op.index = static_cast<std::int32_t>(mf_.objects.size() - 1);
  }

  // Stands in for patterns that cannot be drawn. The three colour bytes are equal, so their order
  // does not matter.
  GdiObject GreyBrush() {
    GdiObject object;
    object.kind = GdiObject::Kind::kBrush;
    object.brush.color = 0x808080;
    return object;
  }

  // Reads both text records. The extended one has y, x, count, options, an optional rectangle, the
  // text, then optional advances; the plain one has count, text, y, x. The bytes are stored
  // undecoded because the character set belongs to the font selected at playback.
  void Text(bool extended) {
    TextRun run;
    std::size_t count, at;
    if (extended) {
      Need(4);
      run.reference = {P(1), P(0)};
      count = U(2);
      run.options = U(3);
      at = 14;
      constexpr std::uint32_t kEtoOpaque = 2, kEtoClipped = 4;
      // The rectangle is present only with one of these flags, and it moves the text from byte 14
      // to byte 22.
      if (run.options & (kEtoOpaque | kEtoClipped)) {
        Need(8);
        run.has_rect = true;
        run.rect = {P(4), P(5), P(6), P(7)};
        at = 22;
      }
      if (!record_.Fits(at, count)) Bad("its text runs past the record");
      // Text is padded to a whole word. Five characters at byte 14 end at 19, so the advances
      // start at 20.
      std::size_t dx_at = at + count + (count & 1);
      // Advances are taken only when there is one for each byte of the text. Otherwise dx stays
      // empty and the player uses the font's own advances.
      if (count != 0 && record_.FitsArray(dx_at, count, 2)) {
        for (std::size_t i = 0; i < count; ++i) run.dx.push_back(record_.I16(dx_at + 2 * i));
      }
    } else {
      Need(1);
      count = U(0);
      at = 8;
      // The reference point follows the padded text: with 5 characters, y is at byte 14 and x at
      // 16. Checking those 4 bytes also covers the text before them.
      std::size_t after = at + count + (count & 1);
      if (!record_.Fits(after, 4)) Bad("its text runs past the record");
      run.reference = {double(record_.I16(after + 2)), double(record_.I16(after))};
    }
    Bytes raw = record_.Sub(at, count);
    run.ansi = true;
    run.raw.assign(raw.begin(), raw.end());
    mf_.texts.push_back(std::move(run));
    Emit(OpCode::kText).index = static_cast<std::int32_t>(mf_.texts.size() - 1);
  }

  // DIB blits: `params` words before the bitmap, which is absent when the record holds exactly
  // `no_bitmap_params` words of parameters.
  void DibBlit(bool stretch, bool has_usage) {
    std::size_t params = (record_.Size() - 6) / 2;
    // The high byte of the function number is the parameter count of the form without a bitmap.
    std::size_t no_bitmap = function_ >> 8;
    constexpr std::uint32_t kDibRgbColors = 0;
    // StretchDIB has no such form, so it always goes on to read a bitmap.
    if (!has_usage && params == no_bitmap) {
      // A pattern operation: rop, source position and size (unused), then the destination as
      // height, width, y, x in the last four words.
      Need(no_bitmap);
      // Counting from the end serves both lengths. With 9 words, x, y, width and height are words
      // 8, 7, 6 and 5; with 11 they are words 10, 9, 8 and 7.
      std::size_t n = no_bitmap;
      RectD dest{P(n - 1), P(n - 2), P(n - 1) + P(n - 3), P(n - 2) + P(n - 4)};
      AddBlit(dest, {}, record_.U32(6), -1);
      return;
    }
    // Words before the bitmap: 2 of raster operation and 6 of source position and destination, 2
    // more for a source size, and 1 more for the colour usage. The bitmap thus starts at byte 22,
    // 26 or 28.
    std::size_t fixed = has_usage ? 11 : (stretch ? 10 : 8);
    Need(fixed);
    std::uint32_t rop = record_.U32(6);
    // k is the word where the source fields begin, after the raster operation and, if present, the
    // usage word. Stepping over the source size lets the reads below serve all three layouts.
    std::size_t k = has_usage ? 3 : 2;
    double src_h = stretch ? P(k) : 0, src_w = stretch ? P(k + 1) : 0;
    if (stretch) k += 2;
    double src_y = P(k), src_x = P(k + 1);
    double dest_h = P(k + 2), dest_w = P(k + 3), dest_y = P(k + 4), dest_x = P(k + 5);
    // These records carry a single size, used for both source and destination, so nothing is
    // scaled.
    if (!stretch) {
      src_w = dest_w;
      src_h = dest_h;
    }
    std::uint32_t usage = has_usage ? U(2) : kDibRgbColors;
    int image = AddDib(mf_, record_.Sub(6 + 2 * fixed, record_.Size() - 6 - 2 * fixed), Bytes(),
                       usage, true);
    // A negative index means no image was added, and the record then draws nothing. Otherwise the
    // image's height is needed for the flip: in a bitmap 100 rows high, 30 rows from row 10 up
    // start at row 60 from the top.
    if (image < 0) return;
    // StretchDIB takes its source from the bitmap's bottom row up.
    if (has_usage) src_y = mf_.images[image].pixels.Height() - src_y - src_h;
    AddBlit({dest_x, dest_y, dest_x + dest_w, dest_y + dest_h},
            {src_x, src_y, src_x + src_w, src_y + src_h}, rop, image);
  }

  // Draws at the bitmap's own scale, with one width and height for source and destination. The
  // bitmap follows the 9 parameter words, at byte 24.
  void SetDibToDev() {
    Need(9);
    std::uint32_t usage = U(0);
    double src_y = P(3), src_x = P(4), h = P(5), w = P(6), y = P(7), x = P(8);
    int image = AddDib(mf_, record_.Sub(24, record_.Size() - 24), Bytes(), usage, true);
    if (image < 0) return;
    // Source rows count from the bottom here too: 20 rows from row 0 of a bitmap 50 high start at
    // row 30 from the top.
    src_y = mf_.images[image].pixels.Height() - src_y - h;
    AddBlit({x, y, x + w, y + h}, {src_x, src_y, src_x + w, src_y + h}, 0xCC0020, image);
  }

  // An `image` of -1 marks a blit without a bitmap, whose source rectangle is left empty.
  void AddBlit(const RectD& dest, const RectD& src, std::uint32_t rop, int image) {
    mf_.blits.push_back({dest, src, rop, image});
    Emit(OpCode::kBlit).index = static_cast<std::int32_t>(mf_.blits.size() - 1);
  }

  // Word 5 is the number of scans and words 7 to 10 are the bounds; the scans start at byte 28.
  // Each is a count, a top, a bottom, that many x values, and the count again.
  void CreateRegion() {
    Need(11);
    GdiObject object;
    object.kind = GdiObject::Kind::kRegion;
    RectD bounds{P(7), P(8), P(9), P(10)};
    std::size_t scans = U(5);
    std::size_t at = 28;
    std::vector<RectD> rects;
    bool ok = true;
    for (std::size_t s = 0; s < scans && ok; ++s) {
      if (!record_.Fits(at, 6)) {
        ok = false;
        break;
      }
      std::size_t count = record_.U16(at);
      double top = record_.I16(at + 2), bottom = record_.I16(at + 4);
      // The count is of x values, which come in left and right pairs, so an odd one is malformed.
      // The extra element checked is the count repeated at the end of the scan.
      if (count % 2 != 0 || !record_.FitsArray(at + 6, count + 1, 2)) {
        ok = false;
        break;
      }
      // Each pair becomes one rectangle as high as the scan: x values 0, 10, 20, 30 give one from
      // 0 to 10 and one from 20 to 30.
      for (std::size_t i = 0; i < count; i += 2) {
        rects.push_back({double(record_.I16(at + 6 + 2 * i)), top,
                         double(record_.I16(at + 8 + 2 * i)), bottom});
      }
      at += 6 + 2 * count + 2;
    }
    // A region whose scans do not parse is taken as its bounding rectangle.
    if (ok && scans != 0) {
      object.region.rects = std::move(rects);
    } else {
      object.region.rects = {bounds};
    }
    // Reached even when the scans are malformed, so the region still takes its slot and later
    // objects keep their numbers.
    AddObject(std::move(object));
  }

  // Turns the current record into ops. Each case checks the length before it reads parameters, and
  // multi-word parameters are mostly stored last argument first, hence the falling word numbers.
  void Record(std::uint16_t function) {
    switch (function) {
      case kSetBkColor:
        Need(2);
        Emit(OpCode::kSetBkColor).u = record_.U32(6);
        return;
      case kSetTextColor:
        Need(2);
        Emit(OpCode::kSetTextColor).u = record_.U32(6);
        return;
      case kSetBkMode:
        Need(1);
        Emit(OpCode::kSetBkMode).u = U(0);
        return;
      case kSetMapMode:
        Need(1);
        Emit(OpCode::kSetMapMode).u = U(0);
        return;
      case kSetRop2:
        Need(1);
        Emit(OpCode::kSetRop2).u = U(0);
        return;
      case kSetPolyFillMode:
        Need(1);
        Emit(OpCode::kSetPolyFillMode).u = U(0);
        return;
      case kSetTextAlign:
        Need(1);
        Emit(OpCode::kSetTextAlign).u = U(0);
        return;
      case kSetWindowOrg:
        EmitReversed(OpCode::kSetWindowOrg, 2);
        // EmitReversed has already checked that both words are there.
        window_org_ = {P(1), P(0)};
        return;
      case kSetWindowExt:
        EmitReversed(OpCode::kSetWindowExt, 2);
        // A zero extent cannot size a picture, and one set after drawing has begun does not count
        // towards the frame. The op is emitted either way, so playback still sees the change.
        if (P(0) != 0 && P(1) != 0 && !drawing_started_) {
          window_ext_ = {P(1), P(0)};
          window_ext_set_ = true;
        }
        return;
      case kOffsetWindowOrg:
        EmitReversed(OpCode::kOffsetWindowOrg, 2);
        return;
      case kScaleWindowExt:
        EmitReversed(OpCode::kScaleWindowExt, 4);
        return;
      case kLineTo:
        EmitReversed(OpCode::kLineTo, 2);
        return;
      case kMoveTo:
        EmitReversed(OpCode::kMoveTo, 2);
        return;
      case kExcludeClipRect:
        EmitReversed(OpCode::kExcludeClipRect, 4);
        return;
      case kIntersectClipRect:
        EmitReversed(OpCode::kIntersectClipRect, 4);
        return;
      case kArc:
        EmitReversed(OpCode::kArc, 8);
        return;
      case kPie:
        EmitReversed(OpCode::kPie, 8);
        return;
      case kChord:
        EmitReversed(OpCode::kChord, 8);
        return;
      case kEllipse:
        EmitReversed(OpCode::kEllipse, 4);
        return;
      case kRectangle:
        EmitReversed(OpCode::kRectangle, 4);
        return;
      case kRoundRect:
        EmitReversed(OpCode::kRoundRect, 6);
        return;
      case kPatBlt: {
        Need(6);
        double x = P(5), y = P(4), w = P(3), h = P(2);
        AddBlit({x, y, x + w, y + h}, {}, record_.U32(6), -1);
        return;
      }
      case kSaveDc:
        Emit(OpCode::kSaveDc);
        return;
      case kRestoreDc:
        Need(1);
        // Read as signed because a negative number counts back from the current state.
        Emit(OpCode::kRestoreDc).v[0] = P(0);
        return;
      case kSetPixel: {
        Need(4);
        Op& op = Emit(OpCode::kSetPixel);
        op.u = record_.U32(6);
        op.v[0] = P(3);
        op.v[1] = P(2);
        return;
      }
      case kTextOut:
        return Text(false);
      case kExtTextOut:
        return Text(true);
      case kPolygon:
      case kPolyline: {
        Need(1);
        Op& op = Emit(function == kPolygon ? OpCode::kPolygon : OpCode::kPolyline);
        AddPoints(op, 8, U(0));
        return;
      }
      case kPolyPolygon: {
        // Holds the number of polygons, then a point count for each, then all the points together.
        // Counts of 3 and 4 sit at bytes 8 to 11, and their 7 points start at byte 12.
        Need(1);
        std::size_t polys = U(0);
        if (!record_.FitsArray(8, polys, 2)) Bad("its polygon count runs past the record");
        std::size_t total = 0;
        for (std::size_t i = 0; i < polys; ++i) total += record_.U16(8 + 2 * i);
        Op& op = Emit(OpCode::kPolyPolygon);
        AddPoints(op, 8 + 2 * polys, total);
        // The op needs two ranges, one of points and one of counts, so that playback can split the
        // points into polygons again. Only those arrays grow here, which keeps `op` valid.
        op.first_count = static_cast<std::uint32_t>(mf_.counts.size());
        op.count_count = static_cast<std::uint32_t>(polys);
        for (std::size_t i = 0; i < polys; ++i) mf_.counts.push_back(record_.U16(8 + 2 * i));
        return;
      }
      case kFillRegion: {
        Need(2);
        Op& op = Emit(OpCode::kFillRegionObject);
        // u is the region's slot and v[0] the brush's; both are resolved against the object table
        // at playback.
        op.u = U(0);
        op.v[0] = U(1);
        return;
      }
      case kFrameRegion: {
        Need(4);
        Op& op = Emit(OpCode::kFrameRegionObject);
        op.u = U(0);
        op.v[0] = U(1);
        op.v[1] = P(3);
        op.v[2] = P(2);
        return;
      }
      case kInvertRegion:
        Need(1);
        Emit(OpCode::kInvertRegionObject).u = U(0);
        return;
      case kPaintRegion:
        Need(1);
        Emit(OpCode::kPaintRegionObject).u = U(0);
        return;
      case kSelectClipRegion:
        Need(1);
        Emit(OpCode::kSelectClipObject).u = U(0);
        return;
      case kSelectObject:
        Need(1);
        Emit(OpCode::kSelectObject).u = U(0);
        return;
      case kDeleteObject: {
        Need(1);
        std::size_t slot = U(0);
        // Frees the slot for the next object created. A number outside the table frees nothing.
        if (slot < slots_.size()) slots_[slot] = false;
        Emit(OpCode::kDeleteObject).u = static_cast<std::uint32_t>(slot);
        return;
      }
      case kBitBlt:
      case kStretchBlt: {
        // Only the form without a bitmap is drawn (as a pattern fill); device-dependent bitmaps
        // of the oldest writers are skipped.
        std::size_t params = (record_.Size() - 6) / 2;
        // Equality with the high byte, 9 or 11 words, means that DibBlit takes its branch without
        // a bitmap.
        if (params == std::size_t(function >> 8)) DibBlit(function == kStretchBlt, false);
        return;
      }
      case kDibBitBlt:
        return DibBlit(false, false);
      case kDibStretchBlt:
        return DibBlit(true, false);
      case kStretchDib:
        return DibBlit(true, true);
      case kSetDibToDev:
        return SetDibToDev();
      case kCreatePenIndirect: {
        Need(5);
        GdiObject object;
        object.kind = GdiObject::Kind::kPen;
        object.pen.style = U(0);
        // The width is stored as a point, of which only x is used. Its y fills word 2, so the
        // colour starts at byte 12.
        object.pen.width = P(1);
        object.pen.color = record_.U32(12);
        return AddObject(std::move(object));
      }
      case kCreateBrushIndirect: {
        Need(4);
        GdiObject object;
        object.kind = GdiObject::Kind::kBrush;
        object.brush.style = U(0);
        object.brush.color = record_.U32(8);
        object.brush.hatch = record_.Fits(12, 2) ? record_.U16(12) : 0;
        return AddObject(std::move(object));
      }
      case kCreateFontIndirect: {
        Need(9);
        GdiObject object;
        object.kind = GdiObject::Kind::kFont;
        Font& font = object.font;
        // The sign is kept because the player reads a negative height as the em size and a
        // positive one as the cell height.
        font.height = P(0);
        font.width = P(1);
        font.escapement = P(2);
        font.weight = static_cast<int>(P(4));
        font.italic = record_.U8(16) != 0;
        font.underline = record_.U8(17) != 0;
        font.strike_out = record_.U8(18) != 0;
        font.charset = record_.U8(19);
        font.face = FaceFromAnsi(record_, 24, 32, font.charset);
        return AddObject(std::move(object));
      }
      case kDibCreatePatternBrush: {
        Need(2);
        constexpr std::uint16_t kBsPattern = 3, kBsDibPattern = 5;
        // Starts as the grey brush and changes only if the bitmap can be read. Either way an
        // object is added, so the slot numbers of later objects hold.
        GdiObject object = GreyBrush();
        if (U(0) != kBsPattern) {
          int image = AddDib(mf_, record_.Sub(10, record_.Size() - 10), Bytes(), U(1), true);
          if (image >= 0) {
            object.brush.style = kBsDibPattern;
            object.brush.image = image;
          }
        }
        return AddObject(std::move(object));
      }
      case kCreatePatternBrush:
        // Device-dependent pattern bitmaps are drawn as a mid-grey brush.
        return AddObject(GreyBrush());
      case kCreatePalette:
        // Palettes are not drawn with, but each one takes a slot, so an empty object holds its
        // place.
        return AddObject(GdiObject{});
      case kCreateRegion:
        return CreateRegion();
      default:
        // Escapes, palettes and the rest that does not change the picture are skipped. Viewport
        // records are skipped too: playback owns the viewport, which is the destination.
        return;
    }
  }

  ByteReader file_;
  // The current record alone, header included.
  ByteReader record_{Bytes()};
  std::size_t record_number_ = 0;
  std::size_t record_at_ = 0;
  std::uint16_t function_ = 0;
  // True for a slot in use. It follows creations and deletions as playback will, to give each new
  // object its number.
  std::vector<bool> slots_;
  PointD window_org_;
  PointD window_ext_;
  bool window_ext_set_ = false;
  // Set by the first op that draws. It ends the search for the frame's window and lets a cut-off
  // file keep what it has.
  bool drawing_started_ = false;
  RectD first_window_;
  bool first_window_set_ = false;
  bool frame_set_ = false;
  Metafile mf_;
};

}  // namespace

// Uses a new parser for each call, since the state and the moved-out result cannot be used again.
Metafile ParseWmf(Bytes data) { return WmfParser(data).Parse(); }

}  // namespace pixtrel::imaging::metafile
