// Outputs written straight onto a camera card or USB stick: a FAT or exFAT file system made in an
// image file and mounted for the test (by the kernel, or through FUSE where the kernel has no such
// driver). Such a file system has no hard links and no unnamed files. Needs root, the mkfs tools
// and a way to mount; skipped with the reason where any is missing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// Runs `command` with the system directories on the path; true when it exits 0. Its output goes to
// `log`, for the skip reason.
bool Shell(const std::string& command, const fs::path& log) {
  const std::string line = "export PATH=\"$PATH:/usr/sbin:/sbin\"; { " + command + "; } >>'" +
                           log.string() + "' 2>&1 </dev/null";
  return std::system(line.c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
  return std::string("'").append(path.string()).append("'");
}

std::string LastLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last;
}

struct CardKind {
  const char* label;
  const char* mkfs;         // makes the file system in the image named after it
  const char* kernel_type;  // for mount -t
  const char* fuse_mount;   // mounts through FUSE, with %source (image or device) and %dir
  bool fuse_wants_device;   // the FUSE program takes a block device, not an image file
};

void PrintTo(const CardKind& c, std::ostream* os) { *os << c.label; }

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what)) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// A file system of `kind` in a 4 MiB image, mounted on <dir>/card for the object's life.
class MountedCard {
 public:
  MountedCard(const CardKind& kind, const fs::path& dir)
      : log_(dir / "mount.log"), mount_point_(dir / "card") {
    const fs::path image = dir / "card.img";
    fs::create_directories(mount_point_);
    {
      std::ofstream(image, std::ios::binary).close();
      fs::resize_file(image, std::uintmax_t{4} << 20);
    }
    if (!Shell(std::string(kind.mkfs) + " " + Quoted(image), log_)) {
      why_not_ = std::string(kind.mkfs) + " failed: " + LastLine(log_);
      return;
    }
    if (Shell(std::string("mount -o loop -t ") + kind.kernel_type + " " + Quoted(image) + " " +
                  Quoted(mount_point_),
              log_)) {
      mounted_ = true;
      return;
    }
    std::string source = Quoted(image);
    if (kind.fuse_wants_device) {
      const fs::path device_file = dir / "device";
      if (!Shell("losetup -f --show " + Quoted(image) + " >" + Quoted(device_file), log_)) {
        why_not_ = "no kernel driver, and no loop device for FUSE: " + LastLine(log_);
        return;
      }
      std::ifstream(device_file) >> device_;
      source = device_;
    }
    const std::string fuse =
        Replace(Replace(kind.fuse_mount, "%source", source), "%dir", Quoted(mount_point_));
    if (Shell(fuse, log_)) {
      mounted_ = true;
      return;
    }
    why_not_ =
        "cannot mount " + std::string(kind.label) + " by the kernel or FUSE: " + LastLine(log_);
  }

  ~MountedCard() {
    if (mounted_) {
      // A FUSE daemon lets go of the device a moment after the unmount returns.
      Shell("umount " + Quoted(mount_point_), log_);
    }
    for (int attempt = 0; !device_.empty() && attempt < 50; ++attempt) {
      if (Shell("losetup -d " + device_, log_)) break;
      ::usleep(100000);
    }
  }

  // Empty when the card is mounted, else why not.
  const std::string& WhyNot() const { return why_not_; }
  const fs::path& Path() const { return mount_point_; }

 private:
  fs::path log_;
  fs::path mount_point_;
  std::string device_;
  bool mounted_ = false;
  std::string why_not_;
};

class FatCardTest : public ::testing::TestWithParam<CardKind> {};

// The "(n)" search, the bytes and the never-overwritten rule hold on the card as on any disk; a
// file the card has no room for leaves nothing behind, and nothing temporary stays there.
TEST_P(FatCardTest, TakesFreeNamesWritesWholeFilesAndLeavesNothingElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system image needs root";
  TempDir dir;
  const MountedCard card(GetParam(), dir.Path());
  if (!card.WhyNot().empty()) GTEST_SKIP() << card.WhyNot();
  const std::string photo = dir / "photo.bmp";
  testing::WriteBytes(photo, imaging::EncodeBmp(testing::PatternBitmap(16, 16)));
  const std::vector<std::uint8_t> kept = {'k', 'e', 'p', 't'};
  fs::create_directories(card.Path() / "DCIM");
  testing::WriteBytes(card.Path() / "DCIM/photo__8X8.bmp", kept);

  const auto entries_into = [](const fs::path& out) {
    return std::vector<ResizeEntry>{
        SizedEntry("8", "8").SavePath(out.string()).Format(".bmp"),
        SizedEntry("8", "8").SavePath(out.string()).Format(".png"),
        // 7.8 MB: more than the card holds.
        SizedEntry("1400", "1400").SavePath(out.string()).Format(".bmp")};
  };
  const std::vector<PhotoEntry> photos = {{"p", photo}, {"p", photo}};
  RecordingLog reference;
  RunBatch(photos, entries_into(dir.Path() / "reference"), reference);
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    RecordingLog log;
    RunOptions options;
    options.jobs = jobs;
    RunBatch(photos, entries_into(card.Path() / "DCIM"), log, options);
    ASSERT_EQ(log.outcomes.size(), 6u);
    const std::vector<std::string> names = {"photo__8X8(2).bmp", "photo__8X8.png",
                                            "photo__8X8(3).bmp", "photo__8X8(2).png"};
    const std::vector<std::size_t> written = {0, 1, 3, 4};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const PairOutcome& o = log.outcomes[written[i]];
      ASSERT_EQ(o.status, PairStatus::kWritten) << o.reason;
      EXPECT_EQ(o.output_path, (card.Path() / "DCIM" / names[i]).string());
      // The same bytes as on an ordinary disk (where the first .bmp had its own name).
      const std::string on_disk = i == 0 || i == 2 ? "photo__8X8.bmp" : "photo__8X8.png";
      EXPECT_EQ(testing::ReadBytes(o.output_path),
                testing::ReadBytes(dir.Path() / "reference" / on_disk));
    }
    // The reason is the file system's: FUSE FAT says "Operation not permitted" when it is full.
    for (const std::size_t too_big : {2u, 5u}) {
      EXPECT_EQ(log.outcomes[too_big].status, PairStatus::kWriteFailed);
      EXPECT_FALSE(log.outcomes[too_big].reason.empty());
    }
    std::vector<std::string> expected = {"DCIM", "DCIM/photo__8X8.bmp"};
    for (const std::string& name : names) expected.push_back("DCIM/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::ListFiles(card.Path()), expected);
    EXPECT_EQ(testing::ReadBytes(card.Path() / "DCIM/photo__8X8.bmp"), kept);
    for (const std::string& name : names) fs::remove(card.Path() / "DCIM" / name);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, FatCardTest,
                         ::testing::Values(CardKind{"FAT", "mkfs.vfat", "vfat",
                                                    "fusefat -o rw+ %source %dir", false},
                                           CardKind{"exFAT", "mkfs.exfat", "exfat",
                                                    "mount.exfat-fuse %source %dir", true}),
                         [](const ::testing::TestParamInfo<CardKind>& info) {
                           return std::string(info.param.label) == "FAT" ? "Fat" : "ExFat";
                         });

}  // namespace
}  // namespace pixtrel::engine
