// pixtrel_make_job_photos: writes the 16 photos of the standard job into a directory: 12 JPEG
// (quality 90, 4:2:0, four of them progressive, as cameras and photo editors write them) and
// 4 PNG (8-bit RGB), from 3 to 24 megapixels in 4:3, 3:2, 16:9 and portrait shapes.
//
// The pictures look like photographs to the codecs: a sky gradient over textured ground, soft
// lighting, a few dozen shapes with anti-aliased edges and their own texture, and sensor noise of
// a couple of levels. Flat colour would make deflate and the JPEG coder unrealistically fast, noise
// everywhere unrealistically slow. Every byte depends only on the photo's number and the scale, so
// two runs write the same files.
//
// Usage: pixtrel_make_job_photos [--scale=S] DIR
//   --scale=S  multiplies both sides of every photo by S (0 < S <= 1), for a smaller job under a
//              profiler; the names stay the same.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/bitmap.h"
#include "imaging/codecs/png.h"

namespace {

using pixtrel::imaging::Bitmap;
using pixtrel::imaging::ByteBuffer;

enum class Kind { kJpeg, kProgressiveJpeg, kPng };

struct PhotoSpec {
  const char* name;
  int width;
  int height;
  Kind kind;
};

// 186.5 megapixels in all. The sizes are mixed in list order, as in a folder from several
// cameras: growing sizes would be the worst case for reusing pixel memory, shrinking ones the best.
constexpr PhotoSpec kPhotos[] = {
    {"job01_4000x3000.jpg", 4000, 3000, Kind::kJpeg},             // 12.0 MP 4:3
    {"job02_2048x1536.jpg", 2048, 1536, Kind::kJpeg},             // 3.1 MP 4:3
    {"job03_5472x3648.jpg", 5472, 3648, Kind::kJpeg},             // 20.0 MP 3:2
    {"job04_3840x2160.png", 3840, 2160, Kind::kPng},              // 8.3 MP 16:9
    {"job05_4896x3264.jpg", 4896, 3264, Kind::kJpeg},             // 16.0 MP 3:2
    {"job06_2304x1536.jpg", 2304, 1536, Kind::kProgressiveJpeg},  // 3.5 MP 3:2
    {"job07_6000x4000.jpg", 6000, 4000, Kind::kJpeg},             // 24.0 MP 3:2
    {"job08_2448x3264.jpg", 2448, 3264, Kind::kJpeg},             // 8.0 MP 3:4
    {"job09_4608x2592.png", 4608, 2592, Kind::kPng},              // 11.9 MP 16:9
    {"job10_3456x2304.jpg", 3456, 2304, Kind::kProgressiveJpeg},  // 8.0 MP 3:2
    {"job11_3648x5472.png", 3648, 5472, Kind::kPng},              // 20.0 MP 2:3
    {"job12_3000x4000.jpg", 3000, 4000, Kind::kProgressiveJpeg},  // 12.0 MP 3:4
    {"job13_3264x2448.jpg", 3264, 2448, Kind::kJpeg},             // 8.0 MP 4:3
    {"job14_4608x3456.jpg", 4608, 3456, Kind::kProgressiveJpeg},  // 15.9 MP 4:3
    {"job15_2560x1440.png", 2560, 1440, Kind::kPng},              // 3.7 MP 16:9
    {"job16_4272x2848.jpg", 4272, 2848, Kind::kJpeg},             // 12.2 MP 3:2
};

// splitmix64: small, fast and the same on every platform (unlike the standard distributions).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24);
  }

 private:
  std::uint64_t state_;
};

struct Rgb {
  float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb RandomColour(Random& rng, float lo, float hi) {
  return {rng.Uniform(lo, hi), rng.Uniform(lo, hi), rng.Uniform(lo, hi)};
}

// Smooth random field: random values on a grid of `step` pixels, interpolated with smoothstep
// weights. Values lie in [-1, 1].
class ValueNoise {
 public:
  ValueNoise(Random& rng, int width, int height, float step) : step_(step) {
    cols_ = static_cast<int>(width / step) + 3;
    rows_ = static_cast<int>(height / step) + 3;
    grid_.resize(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_));
    for (float& v : grid_) v = rng.Uniform(-1.0f, 1.0f);
  }

  // Fills out[0..width) with the field along row y.
  void Row(int y, int width, float* out) const {
    const float fy = static_cast<float>(y) / step_;
    const int gy = static_cast<int>(fy);
    const float ty = Smooth(fy - static_cast<float>(gy));
    const float* r0 = &grid_[static_cast<std::size_t>(gy) * static_cast<std::size_t>(cols_)];
    const float* r1 = r0 + cols_;
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x) / step_;
      const int gx = static_cast<int>(fx);
      const float tx = Smooth(fx - static_cast<float>(gx));
      const float top = r0[gx] + (r0[gx + 1] - r0[gx]) * tx;
      const float bottom = r1[gx] + (r1[gx + 1] - r1[gx]) * tx;
      out[x] = top + (bottom - top) * ty;
    }
  }

 private:
  static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
  float step_;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<float> grid_;
};

// An ellipse or a rectangle with a soft (anti-aliased) edge, a vertical colour gradient and its
// own amount of texture.
struct Shape {
  bool ellipse;
  float cx, cy, rx, ry;  // centre and half sides
  Rgb top, bottom;
  float texture;

  int FirstRow() const { return static_cast<int>(std::floor(cy - ry - 1)); }
  int EndRow() const { return static_cast<int>(std::ceil(cy + ry + 2)); }

  // Coverage of pixel (x, y) in [0, 1].
  float Coverage(float x, float y) const {
    const float dx = std::fabs(x + 0.5f - cx);
    const float dy = std::fabs(y + 0.5f - cy);
    float outside;  // roughly the distance in pixels outside the edge
    if (ellipse) {
      const float d = std::sqrt((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry));
      outside = (d - 1.0f) * std::min(rx, ry);
    } else {
      outside = std::max(dx - rx, dy - ry);
    }
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
  }
};

struct Scene {
  int width;
  int height;
  float horizon;  // row of the horizon
  Rgb sky_top, sky_horizon, ground_near, ground_far;
  std::vector<Shape> shapes;
};

Scene MakeScene(Random& rng, int width, int height) {
  Scene s{width, height, 0, {}, {}, {}, {}, {}};
  s.horizon = rng.Uniform(0.35f, 0.65f) * static_cast<float>(height);
  s.sky_top = {rng.Uniform(30, 90), rng.Uniform(70, 140), rng.Uniform(150, 230)};
  s.sky_horizon = {rng.Uniform(170, 240), rng.Uniform(180, 235), rng.Uniform(190, 250)};
  s.ground_far = RandomColour(rng, 60, 170);
  s.ground_near = RandomColour(rng, 20, 110);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float unit = std::min(w, h);
  // A few large shapes (buildings, trees, hills) and many small ones (leaves, stones, windows),
  // which give the edges a real scene has at full resolution.
  const int large = 18 + static_cast<int>(rng.Next() % 20);
  const int count = large + 400 + static_cast<int>(rng.Next() % 200);
  for (int i = 0; i < count; ++i) {
    Shape shape{};
    shape.ellipse = rng.Next() % 3 != 0;
    shape.cx = rng.Uniform(-0.05f, 1.05f) * w;
    shape.cy = rng.Uniform(0.15f, 1.05f) * h;
    shape.rx = (i < large ? rng.Uniform(0.02f, 0.22f) : rng.Uniform(0.002f, 0.02f)) * unit;
    shape.ry = shape.rx * rng.Uniform(0.4f, 2.5f);
    shape.top = RandomColour(rng, 20, 235);
    shape.bottom = Mix(shape.top, RandomColour(rng, 0, 120), rng.Uniform(0.2f, 0.7f));
    shape.texture = rng.Uniform(4, 45);
    s.shapes.push_back(shape);
  }
  // Far shapes first, so nearer (lower) ones cover them.
  std::stable_sort(s.shapes.begin(), s.shapes.end(),
                   [](const Shape& a, const Shape& b) { return a.cy + a.ry < b.cy + b.ry; });
  return s;
}

std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

Bitmap Render(int number, int width, int height) {
  Random rng(0x5EED0000u + static_cast<std::uint64_t>(number));
  const Scene scene = MakeScene(rng, width, height);
  const float unit = static_cast<float>(std::min(width, height));
  const ValueNoise light(rng, width, height, unit / 5.0f);
  const ValueNoise texture(rng, width, height, std::max(4.0f, unit / 150.0f));
  const ValueNoise grain(rng, width, height, 1.7f);

  Bitmap bitmap(width, height);
  std::vector<float> r(width), g(width), b(width), amp(width);
  std::vector<float> light_row(width), texture_row(width), grain_row(width);
  for (int y = 0; y < height; ++y) {
    const float fy = static_cast<float>(y);
    Rgb base;
    float base_amp;
    if (fy < scene.horizon) {
      base = Mix(scene.sky_top, scene.sky_horizon, fy / scene.horizon);
      base_amp = 1.5f;
    } else {
      base = Mix(scene.ground_far, scene.ground_near,
                 (fy - scene.horizon) / (static_cast<float>(height) - scene.horizon));
      base_amp = 40.0f;
    }
    std::fill(r.begin(), r.end(), base.r);
    std::fill(g.begin(), g.end(), base.g);
    std::fill(b.begin(), b.end(), base.b);
    std::fill(amp.begin(), amp.end(), base_amp);

    for (const Shape& shape : scene.shapes) {
      if (y < shape.FirstRow() || y >= shape.EndRow()) continue;
      const float t = std::clamp((fy - (shape.cy - shape.ry)) / (2 * shape.ry), 0.0f, 1.0f);
      const Rgb c = Mix(shape.top, shape.bottom, t);
      const int x0 = std::max(0, static_cast<int>(shape.cx - shape.rx) - 1);
      const int x1 = std::min(width, static_cast<int>(shape.cx + shape.rx) + 2);
      for (int x = x0; x < x1; ++x) {
        const float a = shape.Coverage(static_cast<float>(x), fy);
        if (a <= 0) continue;
        r[x] += (c.r - r[x]) * a;
        g[x] += (c.g - g[x]) * a;
        b[x] += (c.b - b[x]) * a;
        amp[x] += (shape.texture - amp[x]) * a;
      }
    }

    light.Row(y, width, light_row.data());
    texture.Row(y, width, texture_row.data());
    grain.Row(y, width, grain_row.data());
    // Per-row noise source, so that the picture does not depend on the order rows are made in.
    Random noise(0xA5A5A5A5u * static_cast<std::uint64_t>(number + 1) +
                 static_cast<std::uint64_t>(y));
    std::uint8_t* out = bitmap.Row(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const float shade = 1.0f + 0.18f * light_row[x];
      const float detail = amp[x] * (0.6f * texture_row[x] + 0.8f * grain_row[x]);
      const std::uint64_t bits = noise.Next();
      // Sensor noise: luminance plus a little chroma, triangular, about 2 levels.
      const float luma =
          (static_cast<float>(bits & 0xFF) + static_cast<float>((bits >> 8) & 0xFF)) / 128.0f -
          2.0f;
      const float chroma_r = (static_cast<float>((bits >> 16) & 0xFF) - 127.5f) / 128.0f;
      const float chroma_b = (static_cast<float>((bits >> 24) & 0xFF) - 127.5f) / 128.0f;
      const float noise_level = 1.8f;
      out[2] = ToByte(r[x] * shade + detail + noise_level * (luma + chroma_r));
      out[1] = ToByte(g[x] * shade + detail * 0.9f + noise_level * luma);
      out[0] = ToByte(b[x] * shade + detail * 0.8f + noise_level * (luma + chroma_b));
      out[3] = 0xFF;
    }
  }
  return bitmap;
}

// libjpeg compression into memory. The error manager longjmps back into CompressJpeg, whose frame
// holds nothing with a destructor; the caller owns the struct and the stream.
struct JpegWriter {
  JpegWriter() = default;
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;
  ~JpegWriter() {
    jpeg_destroy_compress(&cinfo);
    std::free(stream);
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  unsigned char* stream = nullptr;
  unsigned long stream_size = 0;
};

void OnJpegError(j_common_ptr cinfo) {
  auto* writer = static_cast<JpegWriter*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, writer->message);
  std::longjmp(writer->jump, 1);
}

bool CompressJpeg(JpegWriter& w, const Bitmap& bitmap, bool progressive) {
  w.cinfo.err = jpeg_std_error(&w.err);
  w.err.error_exit = OnJpegError;
  w.cinfo.client_data = &w;
  if (setjmp(w.jump) != 0) return false;
  jpeg_create_compress(&w.cinfo);
  jpeg_mem_dest(&w.cinfo, &w.stream, &w.stream_size);
  w.cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  w.cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  w.cinfo.input_components = 4;
  w.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&w.cinfo);  // YCbCr with 2 x 2 luma sampling: 4:2:0
  jpeg_set_quality(&w.cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&w.cinfo);
  jpeg_start_compress(&w.cinfo, TRUE);
  while (w.cinfo.next_scanline < w.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bitmap.Row(static_cast<int>(w.cinfo.next_scanline)));
    jpeg_write_scanlines(&w.cinfo, &row, 1);
  }
  jpeg_finish_compress(&w.cinfo);
  return true;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  // Written under a temporary name and renamed, so that an interrupted run leaves no short photo.
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

int Usage() {
  std::fprintf(stderr, "Usage: pixtrel_make_job_photos [--scale=S] DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--scale=", 0) == 0) {
      char* end = nullptr;
      scale = std::strtod(arg.c_str() + 8, &end);
      if (*end != '\0' || !(scale > 0 && scale <= 1)) return Usage();
    } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      return Usage();
    }
  }
  if (dir.empty()) return Usage();
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pixtrel_make_job_photos: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }

  double megapixels = 0;
  for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
    const PhotoSpec& shape = kPhotos[i];
    const int width = std::max(16, static_cast<int>(std::lround(shape.width * scale)));
    const int height = std::max(16, static_cast<int>(std::lround(shape.height * scale)));
    const Bitmap bitmap = Render(static_cast<int>(i) + 1, width, height);
    const std::string path = dir + "/" + shape.name;
    bool ok = false;
    std::size_t bytes = 0;
    if (shape.kind == Kind::kPng) {
      const ByteBuffer png = pixtrel::imaging::EncodePng(bitmap);
      bytes = png.size();
      ok = WriteFile(path, png.data(), png.size());
    } else {
      JpegWriter writer;
      if (!CompressJpeg(writer, bitmap, shape.kind == Kind::kProgressiveJpeg)) {
        std::fprintf(stderr, "pixtrel_make_job_photos: %s: %s\n", path.c_str(), writer.message);
        return 1;
      }
      bytes = writer.stream_size;
      ok = WriteFile(path, writer.stream, writer.stream_size);
    }
    if (!ok) {
      std::fprintf(stderr, "pixtrel_make_job_photos: cannot write %s: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    megapixels += width * static_cast<double>(height) / 1e6;
    std::printf("%s  %d x %d  %.1f MP  %zu bytes%s\n", path.c_str(), width, height,
                width * static_cast<double>(height) / 1e6, bytes,
                shape.kind == Kind::kProgressiveJpeg ? "  progressive" : "");
    std::fflush(stdout);
  }
  std::printf("%zu photos, %.1f MP in all\n", std::size(kPhotos), megapixels);
  return 0;
}
