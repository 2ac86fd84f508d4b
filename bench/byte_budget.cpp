// pixtrel_byte_budget: how many encodes the byte budget's search takes. Each photo is drawn to fit
// a BOX x BOX square (smooth, as an entry of Mode=Fit would) and written by every lossy format of
// the table under each budget, from the entry's default quality down; prints one line per photo,
// format and budget (the quality found, the encodes, the size), then the median and the largest
// number of encodes of each format and of all. Exits 1 if a file that fits is over its budget, or
// if the quality found is not the highest that fits (checked by encoding the quality above it).
//
// With --curve, prints instead each photo's file size at every quality in steps of STEP, as a
// share of its size at the default quality: the shape the search predicts from.
//
// Usage: pixtrel_byte_budget [--box=BOX] [--budgets=100K,200K,...] [--formats=jpeg,webp,...]
//                            [--curve[=STEP]] PHOTO...

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "imaging/quality_search.h"

namespace {

using namespace pixtrel::imaging;

int Fail(const std::string& why) {
  std::fprintf(stderr, "pixtrel_byte_budget: %s\n", why.c_str());
  return 2;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

std::uint64_t ParseBytes(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  const std::string unit = end;
  const double scale = unit == "K" ? 1000.0 : unit == "M" ? 1000.0 * 1000.0 : 1.0;
  return static_cast<std::uint64_t>(value * scale);
}

int Median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

Bitmap Fitted(const std::string& path, int box) {
  const std::unique_ptr<Picture> picture = LoadPicture(path);
  const double scale =
      std::min(1.0, std::min(double(box) / picture->Width(), double(box) / picture->Height()));
  const int width = std::max(1, static_cast<int>(picture->Width() * scale + 0.5));
  const int height = std::max(1, static_cast<int>(picture->Height() * scale + 0.5));
  return DrawOnBackground(*picture, width, height, {0, 0, width, height}, 0xFFFFFF,
                          Sampling::kSmooth);
}

}  // namespace

int main(int argc, char** argv) {
  int box = 1600;
  int curve_step = 0;
  bool trace = false;
  std::vector<std::string> budgets = {"50K", "100K", "200K", "500K"};
  std::vector<std::string> names;
  std::vector<std::string> photos;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--box=", 0) == 0) {
      box = std::atoi(arg.c_str() + 6);
    } else if (arg.rfind("--budgets=", 0) == 0) {
      budgets = Split(arg.substr(10));
    } else if (arg.rfind("--formats=", 0) == 0) {
      names = Split(arg.substr(10));
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "--curve") {
      curve_step = 5;
    } else if (arg.rfind("--curve=", 0) == 0) {
      curve_step = std::atoi(arg.c_str() + 8);
    } else if (arg.rfind("--", 0) != 0) {
      photos.push_back(arg);
    } else {
      return Fail("unknown option " + arg);
    }
  }
  if (photos.empty() || box < 16) return Fail("usage: see the top of bench/byte_budget.cpp");

  std::vector<const Format*> formats;
  for (const Format& format : Formats()) {
    if (format.encode == nullptr || !format.Takes(EncodeSetting::kQuality)) continue;
    if (!names.empty() && std::find(names.begin(), names.end(), format.name) == names.end()) {
      continue;
    }
    formats.push_back(&format);
  }

  std::map<std::string, std::vector<int>> encodes;
  bool wrong = false;
  try {
    for (const std::string& photo : photos) {
      const Bitmap canvas = Fitted(photo, box);
      const std::string name = photo.substr(photo.find_last_of('/') + 1);
      for (const Format* format : formats) {
        const auto size_at = [&](int quality) {
          EncodeSettings settings;
          settings.quality = quality;
          ByteBuffer bytes = format->encode(canvas, settings);
          if (trace) std::printf("  tried %d: %zu\n", quality, bytes.size());
          return bytes;
        };
        if (curve_step > 0) {
          const double reference = static_cast<double>(size_at(kDefaultEncodeQuality).size());
          std::printf("%s %s %dx%d", name.c_str(), std::string(format->name).c_str(),
                      canvas.Width(), canvas.Height());
          for (int q = 100; q >= 1; q -= curve_step) {
            std::printf(" %d:%.4f", q, static_cast<double>(size_at(q).size()) / reference);
          }
          std::printf("\n");
          std::fflush(stdout);
          continue;
        }
        for (const std::string& budget : budgets) {
          const std::uint64_t max_bytes = ParseBytes(budget);
          const BudgetedEncoding found = EncodeWithinBudget(
              size_at, max_bytes, 10, kDefaultEncodeQuality, format->quality_size_curve);
          std::string check = "";
          if (found.fits && found.bytes.size() > max_bytes) check = " OVER THE BUDGET";
          if (found.fits && found.quality < kDefaultEncodeQuality &&
              size_at(found.quality + 1).size() <= max_bytes) {
            check = " NOT THE HIGHEST";
          }
          wrong = wrong || !check.empty();
          encodes[std::string(format->name)].push_back(found.encodes);
          encodes["all"].push_back(found.encodes);
          std::printf("%-24s %-5s %5s quality %3d encodes %2d bytes %8zu%s%s\n", name.c_str(),
                      std::string(format->name).c_str(), budget.c_str(), found.quality,
                      found.encodes, found.bytes.size(), found.fits ? "" : " (lowest, over)",
                      check.c_str());
          std::fflush(stdout);
        }
      }
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (curve_step > 0) return 0;
  std::printf("\nencodes per file, %zu photos in a %d-pixel box, budgets", photos.size(), box);
  for (const std::string& budget : budgets) std::printf(" %s", budget.c_str());
  std::printf("\n");
  for (const auto& [format, counts] : encodes) {
    std::printf("%-5s files %3zu median %d max %d\n", format.c_str(), counts.size(), Median(counts),
                *std::max_element(counts.begin(), counts.end()));
  }
  return wrong ? 1 : 0;
}
