#pragma once

// A folder tree with every trap a folder scan meets, shared by the tests of the scan itself, of
// pixtrel-batch --recursive and of the window's Add Folder, so that all three are held to one
// order. Header only: the window tests do not link the GoogleTest support library.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pixtrel::testing {

// A 1 x 1 24-bit BMP of one colour.
inline std::string TinyBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::string bytes = "BM";
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto put16 = [&](std::uint32_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  put32(58);  // file size
  put32(0);
  put32(54);  // pixel offset
  put32(40);  // info header size
  put32(1);   // width
  put32(1);   // height
  put16(1);
  put16(24);
  put32(0);
  put32(4);  // image size: one row of 3 bytes, padded to 4
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  bytes += static_cast<char>(b);
  bytes += static_cast<char>(g);
  bytes += static_cast<char>(r);
  bytes += '\0';
  return bytes;
}

// The bytes of the file at `path`, "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text;
}

// Everything below `root`, by its path relative to it: a file's bytes, "/" for a folder.
inline std::map<std::string, std::string> TreeContents(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    tree[std::filesystem::relative(item.path(), root).string()] =
        item.is_directory() ? "/" : ReadText(item.path());
  }
  return tree;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One photo the scan must find, in the order it must find them.
struct TreePhoto {
  std::string relative_path;  // below the root
  std::string folder;         // its sub-folder, as kept with the folder tree
};

// One thing the scan must report, in order: the path below the root as reported (bytes that are
// not UTF-8 shown as "\xNN") and a part of the reason.
struct TreeProblem {
  std::string relative_path;
  std::string reason_part;
};

// Makes under `root`:
//   Img1.bmp img2.BMP img10.bmp link.bmp -> img2.BMP    photos, in natural order
//   notes.txt .hidden.bmp .secret/a.bmp                  left out silently
//   caf\xE9.bmp                                          left out: not UTF-8
//   a9/deep/y.bmp a10/x.bmp b/z.bmp                      sub-folders in natural order
//   b/loop -> ..                                         left out: a link loop
//   locked/l.bmp (locked unreadable, mode 000)           left out: Permission denied
inline void MakePhotoTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / ".secret");
  fs::create_directories(root / "a9" / "deep");
  fs::create_directories(root / "a10");
  fs::create_directories(root / "b");
  fs::create_directories(root / "locked");
  const struct {
    const char* path;
    std::uint8_t shade;
  } photos[] = {{"img10.bmp", 10},     {"img2.BMP", 2},    {"Img1.bmp", 1}, {".hidden.bmp", 90},
                {"a9/deep/y.bmp", 20}, {"a10/x.bmp", 30},  {"b/z.bmp", 40}, {".secret/a.bmp", 91},
                {"locked/l.bmp", 92},  {"caf\xE9.bmp", 93}};
  for (const auto& photo : photos) WriteFile(root / photo.path, TinyBmp(photo.shade, 0, 0));
  WriteFile(root / "notes.txt", "not a photo");
  fs::create_symlink("img2.BMP", root / "link.bmp");
  fs::create_symlink("..", root / "b" / "loop");
  fs::permissions(root / "locked", fs::perms::none);
}

// Removes the tree with everything in it when it goes. Needed beside a remover that goes through
// text, as QDir does, which cannot name the file whose name is not UTF-8.
class PhotoTreeRemover {
 public:
  explicit PhotoTreeRemover(std::filesystem::path root) : root_(std::move(root)) {}
  ~PhotoTreeRemover() {
    std::error_code ec;
    std::filesystem::permissions(root_ / "locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  PhotoTreeRemover(const PhotoTreeRemover&) = delete;
  PhotoTreeRemover& operator=(const PhotoTreeRemover&) = delete;

 private:
  std::filesystem::path root_;
};

inline const std::vector<TreePhoto>& TreePhotos() {
  static const std::vector<TreePhoto> photos = {
      {"Img1.bmp", ""},
      {"img2.BMP", ""},
      {"img10.bmp", ""},
      {"link.bmp", ""},
      {"a9/deep/y.bmp", "a9/deep"},
      {"a10/x.bmp", "a10"},
      {"b/z.bmp", "b"},
  };
  return photos;
}

// The system's words for a refused folder are those of the locale the first call runs under: the
// window's tests run under the user's, where they need not be English.
inline const std::vector<TreeProblem>& TreeProblems() {
  static const std::vector<TreeProblem> problems = {
      {"caf\\xE9.bmp", "not valid UTF-8"},
      {"b/loop", "read already"},
      {"locked", std::strerror(EACCES)},
  };
  return problems;
}

// While it lives, file permission bits hold for the calling thread even when it runs as root, and
// for the threads it starts meanwhile: CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave the thread's
// effective capabilities, and come back when it goes. A folder of mode 000 is then unreadable.
class PermissionBitsApply {
 public:
  PermissionBitsApply() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionBitsApply() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsApply(const PermissionBitsApply&) = delete;
  PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

  // False when a folder of mode 000 may still be readable (root that could not drop them).
  bool Holds() const { return lowered_ || ::geteuid() != 0; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

// For a child process about to exec a program: root's exec gives back every capability in the
// bounding set, so the two that pass over permission bits leave it. Safe after fork().
inline void DropPermissionOverridesForExec() {
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

}  // namespace pixtrel::testing
