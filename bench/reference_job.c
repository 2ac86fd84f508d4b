/* pixtrel_reference_job: the standard job written by hand on the codec libraries, with no
 * framework, as the yardstick for pixtrel-batch.
 *
 * Each photo is decoded once (libjpeg-turbo: float IDCT, fancy upsampling, block smoothing;
 * libpng for PNG) into 8-bit RGB, and made into three outputs, each a white canvas with the photo
 * drawn by nearest-pixel sampling (the source pixel under each canvas pixel's centre):
 *   800 x 600, aspect ratio kept, centred    -> DIR/<base>__800X600_KeepAspectRatio.jpg
 *   1920 x 1080, stretched                   -> DIR/<base>__1920X1080.png
 *   the photo's own size                     -> DIR/<base>__-1X-1.jpg
 * JPEG: baseline, quality 90, 4:2:0, float DCT, standard Huffman tables. PNG: 8-bit RGB, Sub
 * filter on every row, zlib level 7 / window 15 / memory level 8, IDAT chunks of 65535 bytes.
 * These are the names and bytes pixtrel-batch writes for the same photos with the standard
 * resize list (SavePath=DIR), so the two outputs can be compared with cmp.
 *
 * Usage: pixtrel_reference_job [-j N] [-v] DIR PHOTO...
 *   -j N  N worker processes (default 1); each takes the next photo not yet taken.
 *   -v    print each worker's CPU time per stage on standard error.
 *
 * Only what the job needs: 8-bit or 16-bit RGB, grey or palette PNGs without transparency or gAMA,
 * and JPEGs without an EXIF orientation. Anything else is an error. Memory is what a lean
 * hand-written program takes: each photo is decoded into one buffer of 3 bytes a pixel, reused and
 * fitted to each photo; the same-size output is encoded straight from it (its canvas would be an
 * exact copy); the two small canvases share one buffer. Existing output files are never
 * overwritten (the job fails instead). */

#define _GNU_SOURCE
#include <errno.h>
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

enum { kStageDecode, kStageDraw, kStagePng, kStageJpeg, kStageCount };
static const char* const kStageNames[kStageCount] = {"decode", "draw", "png encode", "jpeg encode"};
static double g_stage_seconds[kStageCount];

static double CpuSeconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static void Die(const char* what, const char* detail) {
  fprintf(stderr, "pixtrel_reference_job: %s: %s\n", what, detail);
  exit(1);
}

/* Grow-only buffers, kept for the whole process. */
typedef struct {
  unsigned char* data;
  size_t capacity;
} Buffer;

static unsigned char* Reserve(Buffer* b, size_t size) {
  if (size > b->capacity) {
    free(b->data);
    b->data = malloc(size);
    if (b->data == NULL) Die("out of memory", "");
    b->capacity = size;
  }
  return b->data;
}

/* Resized to exactly `size`, so that a small photo after a large one does not keep the large one's
 * memory while its decoder takes its own (the coefficients of a progressive JPEG). */
static unsigned char* Fit(Buffer* b, size_t size) {
  if (size != b->capacity) {
    unsigned char* data = realloc(b->data, size);
    if (data == NULL) Die("out of memory", "");
    b->data = data;
    b->capacity = size;
  }
  return b->data;
}

typedef struct {
  unsigned char* pixels; /* RGB, rows packed */
  int width, height;
} Image;

/* ---- decoding ---------------------------------------------------------------------------- */

static void JpegErrorExit(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  Die((const char*)cinfo->client_data, message);
}

static void DecodeJpeg(const char* path, FILE* file, Buffer* store, Image* out) {
  struct jpeg_decompress_struct cinfo;
  struct jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  err.error_exit = JpegErrorExit;
  jpeg_create_decompress(&cinfo);
  cinfo.client_data = (void*)path;
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_FLOAT;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.do_block_smoothing = TRUE;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) Die(path, "not a colour JPEG");
  out->width = (int)cinfo.output_width;
  out->height = (int)cinfo.output_height;
  const size_t stride = (size_t)out->width * 3;
  out->pixels = Fit(store, stride * (size_t)out->height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    unsigned n = cinfo.output_height - cinfo.output_scanline;
    if (n > 16) n = 16;
    for (unsigned i = 0; i < n; ++i) rows[i] = out->pixels + stride * (cinfo.output_scanline + i);
    jpeg_read_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

static void PngError(png_structp png, png_const_charp message) {
  Die((const char*)png_get_error_ptr(png), message);
}

static void PngWarning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

static void DecodePng(const char* path, FILE* file, Buffer* store, Buffer* rows_store, Image* out) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, (png_voidp)path, PngError, PngWarning);
  if (png == NULL) Die(path, "out of memory");
  png_infop info = png_create_info_struct(png);
  if (info == NULL) Die(path, "out of memory");
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width, height;
  int depth, colour, interlace;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, NULL, NULL);
  if ((colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS) ||
      png_get_valid(png, info, PNG_INFO_gAMA)) {
    Die(path, "transparency and gamma are not part of the job");
  }
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * 3) Die(path, "unexpected PNG layout");
  out->width = (int)width;
  out->height = (int)height;
  const size_t stride = (size_t)width * 3;
  out->pixels = Fit(store, stride * height);
  png_bytep* rows = (png_bytep*)Reserve(rows_store, sizeof(png_bytep) * height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out->pixels + stride * y;
  png_read_image(png, rows);
  png_read_end(png, NULL);
  png_destroy_read_struct(&png, &info, NULL);
}

/* ---- drawing ----------------------------------------------------------------------------- */

typedef struct {
  int left, top, right, bottom;
} Rect;

/* The placement box: stretched, or the photo's aspect ratio kept and the box centred, with a
 * tolerance of 0.001 on the ratios and the box side rounded to the nearest pixel. */
static Rect Placement(int cw, int ch, int pw, int ph, int keep_aspect) {
  Rect whole = {0, 0, cw, ch};
  if (!keep_aspect) return whole;
  long double d = (long double)cw / ch - (long double)pw / ph;
  if (d > 0.001L) {
    int box = (int)llroundl((long double)ch * pw / ph);
    int left = cw / 2 - box / 2;
    Rect r = {left, 0, left + box, ch};
    return r;
  }
  if (d < -0.001L) {
    int box = (int)llroundl((long double)cw * ph / pw);
    int top = ch / 2 - box / 2;
    Rect r = {0, top, cw, top + box};
    return r;
  }
  return whole;
}

static inline int64_t SourceIndex(int64_t i, int64_t dst, int64_t src) {
  return ((2 * i + 1) * src) / (2 * dst);
}

/* Canvas cw x ch (RGB): white outside the box, the photo sampled inside it. */
static void Draw(const Image* photo, const Rect* box, Image* canvas, Buffer* columns_store) {
  const int cw = canvas->width, ch = canvas->height;
  const size_t stride = (size_t)cw * 3;
  const int bw = box->right - box->left, bh = box->bottom - box->top;
  for (int y = 0; y < ch; ++y) {
    unsigned char* row = canvas->pixels + stride * (size_t)y;
    if (y < box->top || y >= box->bottom) {
      memset(row, 0xFF, stride);
      continue;
    }
    memset(row, 0xFF, (size_t)box->left * 3);
    memset(row + (size_t)box->right * 3, 0xFF, (size_t)(cw - box->right) * 3);
  }
  const size_t src_stride = (size_t)photo->width * 3;
  const size_t row_bytes = (size_t)bw * 3;
  if (bw == photo->width && bh == photo->height) {
    for (int y = 0; y < bh; ++y) {
      memcpy(canvas->pixels + stride * (size_t)(box->top + y) + (size_t)box->left * 3,
             photo->pixels + src_stride * (size_t)y, row_bytes);
    }
    return;
  }
  uint32_t* columns = (uint32_t*)Reserve(columns_store, sizeof(uint32_t) * (size_t)bw);
  for (int x = 0; x < bw; ++x) columns[x] = (uint32_t)(SourceIndex(x, bw, photo->width) * 3);
  int64_t previous_sy = -1;
  unsigned char* previous = NULL;
  for (int y = 0; y < bh; ++y) {
    unsigned char* out = canvas->pixels + stride * (size_t)(box->top + y) + (size_t)box->left * 3;
    const int64_t sy = SourceIndex(y, bh, photo->height);
    if (sy == previous_sy) {
      memcpy(out, previous, row_bytes);
      continue;
    }
    const unsigned char* src = photo->pixels + src_stride * (size_t)sy;
    unsigned char* o = out;
    for (int x = 0; x < bw; ++x, o += 3) {
      const unsigned char* s = src + columns[x];
      o[0] = s[0];
      o[1] = s[1];
      o[2] = s[2];
    }
    previous_sy = sy;
    previous = out;
  }
}

/* ---- encoding ---------------------------------------------------------------------------- */

static FILE* CreateOutput(const char* path) {
  FILE* f = fopen(path, "wbx");
  if (f == NULL) Die(path, strerror(errno));
  return f;
}

static void CloseOutput(const char* path, FILE* f) {
  if (ferror(f) || fclose(f) != 0) Die(path, "write error");
}

static void PutBe32(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

static void WriteChunk(FILE* f, const char* type, const unsigned char* data, uint32_t size) {
  unsigned char head[8], tail[4];
  PutBe32(head, size);
  memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  if (size != 0) crc = crc32(crc, data, size);
  PutBe32(tail, (uint32_t)crc);
  fwrite(head, 1, 8, f);
  if (size != 0) fwrite(data, 1, size, f);
  fwrite(tail, 1, 4, f);
}

enum { kIdatSize = 65535 };

static void EncodePng(const char* path, const Image* canvas, Buffer* filtered_store) {
  double t = CpuSeconds();
  FILE* f = CreateOutput(path);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  fwrite(kSignature, 1, 8, f);
  unsigned char ihdr[13];
  PutBe32(ihdr, (uint32_t)canvas->width);
  PutBe32(ihdr + 4, (uint32_t)canvas->height);
  ihdr[8] = 8;
  ihdr[9] = 2;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  WriteChunk(f, "IHDR", ihdr, 13);

  z_stream z;
  memset(&z, 0, sizeof z);
  if (deflateInit2(&z, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) Die(path, "deflateInit2");
  static unsigned char idat[kIdatSize];
  z.next_out = idat;
  z.avail_out = kIdatSize;
  const size_t stride = (size_t)canvas->width * 3;
  unsigned char* filtered = Reserve(filtered_store, stride + 1);
  for (int y = 0; y < canvas->height; ++y) {
    const unsigned char* row = canvas->pixels + stride * (size_t)y;
    filtered[0] = 1; /* Sub */
    filtered[1] = row[0];
    filtered[2] = row[1];
    filtered[3] = row[2];
    for (size_t i = 3; i < stride; ++i) filtered[i + 1] = (unsigned char)(row[i] - row[i - 3]);
    z.next_in = filtered;
    z.avail_in = (uInt)(stride + 1);
    const int last = y == canvas->height - 1;
    for (;;) {
      const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR || rc == Z_DATA_ERROR) Die(path, "deflate");
      if (z.avail_out == 0) {
        WriteChunk(f, "IDAT", idat, kIdatSize);
        z.next_out = idat;
        z.avail_out = kIdatSize;
        continue;
      }
      if (last ? rc == Z_STREAM_END : z.avail_in == 0) break;
    }
  }
  if (z.avail_out != kIdatSize) WriteChunk(f, "IDAT", idat, kIdatSize - z.avail_out);
  deflateEnd(&z);
  WriteChunk(f, "IEND", NULL, 0);
  CloseOutput(path, f);
  g_stage_seconds[kStagePng] += CpuSeconds() - t;
}

static void EncodeJpeg(const char* path, const Image* canvas) {
  double t = CpuSeconds();
  FILE* f = CreateOutput(path);
  struct jpeg_compress_struct cinfo;
  struct jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  err.error_exit = JpegErrorExit;
  jpeg_create_compress(&cinfo);
  cinfo.client_data = (void*)path;
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = (JDIMENSION)canvas->width;
  cinfo.image_height = (JDIMENSION)canvas->height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo); /* JFIF 1.01, YCbCr 4:2:0, standard Huffman tables */
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.dct_method = JDCT_FLOAT;
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = (size_t)canvas->width * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[16];
    unsigned n = cinfo.image_height - cinfo.next_scanline;
    if (n > 16) n = 16;
    for (unsigned i = 0; i < n; ++i) rows[i] = canvas->pixels + stride * (cinfo.next_scanline + i);
    jpeg_write_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  CloseOutput(path, f);
  g_stage_seconds[kStageJpeg] += CpuSeconds() - t;
}

/* ---- the job ----------------------------------------------------------------------------- */

typedef struct {
  int width, height; /* -1, -1 for the photo's own size */
  int keep_aspect;
  const char* extension;
} Entry;

static const Entry kEntries[] = {
    {800, 600, 1, ".jpg"},
    {1920, 1080, 0, ".png"},
    {-1, -1, 0, ".jpg"},
};

typedef struct {
  Buffer photo, canvas, rows, columns, filtered;
} Workspace;

static const char* BaseName(const char* path, size_t* length) {
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* dot = strrchr(name, '.');
  *length = dot ? (size_t)(dot - name) : strlen(name);
  return name;
}

static void DoPhoto(const char* dir, const char* path, Workspace* ws) {
  double t = CpuSeconds();
  FILE* file = fopen(path, "rb");
  if (file == NULL) Die(path, strerror(errno));
  unsigned char magic[4] = {0};
  if (fread(magic, 1, 4, file) != 4) Die(path, "too short");
  rewind(file);
  Image photo;
  if (magic[0] == 0x89 && magic[1] == 'P') {
    DecodePng(path, file, &ws->photo, &ws->rows, &photo);
  } else {
    DecodeJpeg(path, file, &ws->photo, &photo);
  }
  fclose(file);
  g_stage_seconds[kStageDecode] += CpuSeconds() - t;

  size_t base_length;
  const char* base = BaseName(path, &base_length);
  for (size_t e = 0; e < sizeof kEntries / sizeof kEntries[0]; ++e) {
    const Entry* entry = &kEntries[e];
    Image canvas = photo; /* the photo's own size: the canvas would be an exact copy */
    if (entry->width >= 0) {
      canvas.width = entry->width;
      canvas.height = entry->height;
      canvas.pixels = Reserve(&ws->canvas, (size_t)canvas.width * (size_t)canvas.height * 3);
      t = CpuSeconds();
      const Rect box =
          Placement(canvas.width, canvas.height, photo.width, photo.height, entry->keep_aspect);
      Draw(&photo, &box, &canvas, &ws->columns);
      g_stage_seconds[kStageDraw] += CpuSeconds() - t;
    }

    char out[4096];
    snprintf(out, sizeof out, "%s/%.*s__%dX%d%s%s", dir, (int)base_length, base, entry->width,
             entry->height, entry->keep_aspect ? "_KeepAspectRatio" : "", entry->extension);
    if (strcmp(entry->extension, ".png") == 0) {
      EncodePng(out, &canvas, &ws->filtered);
    } else {
      EncodeJpeg(out, &canvas);
    }
  }
}

static void Work(const char* dir, char** photos, int count, int* next, int worker, int verbose) {
  Workspace ws;
  memset(&ws, 0, sizeof ws);
  double start = CpuSeconds();
  for (;;) {
    const int i = __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
    if (i >= count) break;
    DoPhoto(dir, photos[i], &ws);
  }
  if (verbose) {
    double total = CpuSeconds() - start;
    fprintf(stderr, "worker %d: %.2f s CPU:", worker, total);
    for (int s = 0; s < kStageCount; ++s) {
      fprintf(stderr, " %s %.2f s (%.0f%%)%s", kStageNames[s], g_stage_seconds[s],
              100.0 * g_stage_seconds[s] / total, s + 1 < kStageCount ? "," : "\n");
    }
  }
}

int main(int argc, char** argv) {
  int jobs = 1, verbose = 0, opt;
  while ((opt = getopt(argc, argv, "j:v")) != -1) {
    if (opt == 'j') {
      jobs = atoi(optarg);
      if (jobs < 1) jobs = 1;
    } else if (opt == 'v') {
      verbose = 1;
    } else {
      fprintf(stderr, "Usage: pixtrel_reference_job [-j N] [-v] DIR PHOTO...\n");
      return 2;
    }
  }
  if (argc - optind < 2) {
    fprintf(stderr, "Usage: pixtrel_reference_job [-j N] [-v] DIR PHOTO...\n");
    return 2;
  }
  const char* dir = argv[optind];
  char** photos = argv + optind + 1;
  const int count = argc - optind - 1;
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) Die(dir, strerror(errno));

  /* The next photo to take, shared by the workers. */
  int* next = mmap(NULL, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (next == MAP_FAILED) Die("mmap", strerror(errno));
  *next = 0;
  if (jobs == 1) {
    Work(dir, photos, count, next, 0, verbose);
    return 0;
  }
  fflush(NULL);
  for (int j = 0; j < jobs; ++j) {
    const pid_t pid = fork();
    if (pid < 0) Die("fork", strerror(errno));
    if (pid == 0) {
      Work(dir, photos, count, next, j, verbose);
      fflush(NULL);
      _exit(0);
    }
  }
  int failed = 0, status;
  while (wait(&status) > 0) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
  }
  return failed;
}
