// pixtrel_job_stages: where the time of the standard job goes. Does the job's work for the photos
// given, on one thread, through the same engine functions a run uses (read the file, decode, make
// the white canvas, draw, encode, write under a free name), and reports for each stage the thread's
// CPU time, the wall time and the minor page faults.
//
// Usage: pixtrel_job_stages [--fresh] [--out=DIR] PHOTO...
//   --fresh    empty this thread's pixel block cache after every photo, so that every bitmap is
//              faulted in from fresh memory: the run as it would be without the cache
//   --out=DIR  write the outputs there (as the standard resize list does); without it nothing is
//              written and the write stage stays empty

#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/output.h"
#include "engine/paths.h"
#include "engine/resize_photo.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/load_picture.h"

namespace {

using namespace pixtrel;

enum Stage { kRead, kDecode, kCanvas, kDraw, kPng, kJpeg, kWrite, kStageCount };
const char* const kStageNames[kStageCount] = {"read file",  "decode",      "white canvas", "draw",
                                              "PNG encode", "JPEG encode", "write file"};

struct Sample {
  double cpu;
  double wall;
  long faults;
};

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Sample Now() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {Seconds(CLOCK_THREAD_CPUTIME_ID), Seconds(CLOCK_MONOTONIC), usage.ru_minflt};
}

Sample g_totals[kStageCount];

// Adds the time since `start` to the stage and returns the new start.
Sample Charge(Stage stage, const Sample& start) {
  const Sample now = Now();
  g_totals[stage].cpu += now.cpu - start.cpu;
  g_totals[stage].wall += now.wall - start.wall;
  g_totals[stage].faults += now.faults - start.faults;
  return now;
}

struct Entry {
  int width;
  int height;
  bool same_size;
  bool keep_aspect;
  const char* extension;
};

// The standard resize list.
constexpr Entry kEntries[] = {
    {800, 600, false, true, ".jpg"},
    {1920, 1080, false, false, ".png"},
    {-1, -1, true, false, ".jpg"},
};

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) {
      return false;
    }
  }
  return true;
}

void DoPhoto(const std::string& path, const std::string& out_dir, bool fresh) {
  Sample t = Now();
  const std::vector<std::uint8_t> bytes = imaging::ReadFileBytes(path);
  t = Charge(kRead, t);
  {
    const imaging::RasterImage image =
        EndsWith(path, ".png") ? imaging::DecodePng(bytes) : imaging::DecodeJpeg(bytes);
    t = Charge(kDecode, t);
    const int pw = image.pixels.Width();
    const int ph = image.pixels.Height();
    for (const Entry& entry : kEntries) {
      const int cw = entry.same_size ? pw : entry.width;
      const int ch = entry.same_size ? ph : entry.height;
      t = Now();
      imaging::Bitmap canvas(cw, ch);
      t = Charge(kCanvas, t);
      imaging::DrawRaster(
          image, canvas, engine::PlacementRect(cw, ch, pw, ph, entry.keep_aspect, entry.same_size));
      t = Charge(kDraw, t);
      const bool png = std::strcmp(entry.extension, ".png") == 0;
      const imaging::ByteBuffer encoded =
          png ? imaging::EncodePng(canvas) : imaging::EncodeJpeg(canvas);
      t = Charge(png ? kPng : kJpeg, t);
      if (!out_dir.empty()) {
        std::string name =
            engine::OutputStem(path, entry.width, entry.height, entry.keep_aspect, false, out_dir) +
            entry.extension;
        engine::SaveGraphicUnique(encoded, name);
        t = Charge(kWrite, t);
      }
    }
  }
  // The photo and its canvases are back in the cache here; --fresh throws them away.
  if (fresh) imaging::PixelStore::TrimThreadCache();
}

}  // namespace

int main(int argc, char** argv) {
  bool fresh = false;
  std::string out_dir;
  int first = 1;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    const std::string arg = argv[first];
    if (arg == "--fresh") {
      fresh = true;
    } else if (arg.rfind("--out=", 0) == 0) {
      out_dir = arg.substr(6);
    } else {
      std::fprintf(stderr, "Usage: pixtrel_job_stages [--fresh] [--out=DIR] PHOTO...\n");
      return 2;
    }
  }
  if (first == argc) {
    std::fprintf(stderr, "Usage: pixtrel_job_stages [--fresh] [--out=DIR] PHOTO...\n");
    return 2;
  }
  if (!out_dir.empty() && ::mkdir(out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pixtrel_job_stages: %s: %s\n", out_dir.c_str(), std::strerror(errno));
    return 1;
  }

  const Sample start = Now();
  for (int i = first; i < argc; ++i) {
    try {
      DoPhoto(argv[i], out_dir, fresh);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pixtrel_job_stages: %s: %s\n", argv[i], e.what());
      return 1;
    }
  }
  const Sample end = Now();
  const double cpu = end.cpu - start.cpu;

  std::printf("%d photos x %zu entries, pixel cache %s\n", argc - first, std::size(kEntries),
              fresh ? "emptied after every photo" : "on");
  std::printf("  %-13s %9s %6s %9s %13s\n", "stage", "CPU (s)", "CPU %", "wall (s)",
              "minor faults");
  for (int s = 0; s < kStageCount; ++s) {
    std::printf("  %-13s %9.3f %5.1f%% %9.3f %13ld\n", kStageNames[s], g_totals[s].cpu,
                100.0 * g_totals[s].cpu / cpu, g_totals[s].wall, g_totals[s].faults);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  %-13s %9.3f %6s %9.3f %13ld   peak %ld MiB\n", "total", cpu, "",
              end.wall - start.wall, end.faults - start.faults, usage.ru_maxrss / 1024);
  return 0;
}
