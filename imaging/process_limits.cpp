/*
 * Works out how many CPUs the process may use: the CPUs of its affinity mask, lowered to the
 * tightest cgroup quota. UsableCpus drives it: OwnCgroupDirectories reads two files under /proc,
 * CgroupDirectories turns their text into the directories of the process's group and its
 * ancestors, and CgroupCpuLimit reads the quota files there. The parsers work on views into the
 * caller's text, which must outlive them, and text that does not parse counts as no limit.
 */
#include "imaging/process_limits.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace pixtrel::imaging {

namespace {

// Empty pieces are kept, so the result has one piece more than there are separators: "a,,b" gives
// three, and an empty text gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Without this the last field of "200000 100000\n" would keep its line break and WholeNumber would
// refuse it.
std::string_view TrimLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be digits that fit 64 bits: "max", "-1", "12x" and an empty text all give
  // nothing.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Compares whole items, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
bool HasToken(std::string_view list, std::string_view token) {
  for (const std::string_view item : Split(list, ',')) {
    if (item == token) return true;
  }
  return false;
}

// The kernel writes a blank, a tab, a line break and a backslash in a mount point as "\ooo".
std::string UnescapeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
    // The length test comes first because octal() indexes the field unchecked. "\040" becomes 0 *
    // 64 + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The group's path in the hierarchy of `controller` ("" for cgroup v2), from /proc/self/cgroup.
std::optional<std::string_view> GroupPath(std::string_view proc_self_cgroup,
                                          std::string_view controller) {
  for (const std::string_view line : Split(proc_self_cgroup, '\n')) {
    // "<hierarchy>:<controllers>:<path>"; the path itself may hold colons.
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view hierarchy = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    // The v2 line looks like "0::/a/b", with no controllers; a v1 line looks like
    // "4:cpu,cpuacct:/a/b".
    const bool match = controller.empty() ? hierarchy == "0" && controllers.empty()
                                          : HasToken(controllers, controller);
    // Below relies on the leading slash: it drops the first character of the path.
    if (match && !path.empty() && path.front() == '/') return path;
  }
  return std::nullopt;
}

// `path` below `root` ("" when they are the same), or nothing when it does not lie there.
std::optional<std::string_view> Below(std::string_view root, std::string_view path) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (root == "/") return path.substr(1);
  if (!path.starts_with(root)) return std::nullopt;
  path.remove_prefix(root.size());
  if (path.empty()) return path;
  // The root must end at a whole path component: "/a/b" holds "/a/b/c" but not "/a/bc".
  if (path.front() != '/') return std::nullopt;
  return path.substr(1);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

unsigned AffinityCpuCount() {
  // A fixed cpu_set_t holds 1024 CPUs; machines with more need a larger set.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int rc = sched_getaffinity(0, size, set);
    const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
    // Saved before CPU_FREE, which may change errno.
    const int error = errno;
    CPU_FREE(set);
    if (rc == 0) return static_cast<unsigned>(count);
    // EINVAL means the set is smaller than the kernel's own mask, so the next round doubles it; on
    // any other error 0 tells the caller that the count is unknown.
    if (error != EINVAL) return 0;
  }
  return 0;
}

std::optional<unsigned> CpusOfQuota(std::uint64_t quota, std::uint64_t period) {
  if (period == 0) return std::nullopt;
  // Rounds up without a sum that could overflow: 250000 / 100000 gives 3 CPUs and 50000 / 100000
  // gives 1. The clamp below also turns a quota of 0 into 1.
  const std::uint64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::clamp<std::uint64_t>(cpus, 1, UINT_MAX));
}

std::optional<unsigned> CpusOfCpuMax(std::string_view cpu_max) {
  const std::vector<std::string_view> fields = Split(TrimLineEnd(cpu_max), ' ');
  if (fields.size() != 2) return std::nullopt;
  const std::optional<std::uint64_t> quota = WholeNumber(fields[0]);
  const std::optional<std::uint64_t> period = WholeNumber(fields[1]);
  // A group without a quota has "max" as its first field, which is no number and so gives no
  // limit.
  if (!quota || !period) return std::nullopt;
  return CpusOfQuota(*quota, *period);
}

std::optional<unsigned> CpusOfCfsQuota(std::string_view quota, std::string_view period) {
  const std::optional<std::uint64_t> q = WholeNumber(TrimLineEnd(quota));
  const std::optional<std::uint64_t> p = WholeNumber(TrimLineEnd(period));
  if (!q || !p) return std::nullopt;  // "-1" is no quota
  return CpusOfQuota(*q, *p);
}

// Returns the group's own directory first, then its ancestors up to the mount point, because a
// quota on an ancestor binds the group as well.
std::vector<std::string> CgroupDirectories(std::string_view proc_self_cgroup,
                                           std::string_view mountinfo,
                                           std::string_view controller) {
  const std::optional<std::string_view> group = GroupPath(proc_self_cgroup, controller);
  if (!group) return {};
  for (const std::string_view line : Split(mountinfo, '\n')) {
    // "<id> <parent> <dev> <root> <mount point> <options> [<optional>...] - <type> <source>
    // <super options>"
    const std::vector<std::string_view> fields = Split(line, ' ');
    // The number of optional fields varies, so the type and the options after it are found from
    // the dash. Without a dash the distance to the end is 0 and the line is skipped.
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || std::distance(fields.begin(), dash) < 6 ||
        std::distance(dash, fields.end()) < 4) {
      continue;
    }
    const std::string_view type = dash[1];
    const std::string_view super_options = dash[3];
    const bool match = controller.empty() ? type == "cgroup2"
                                          : type == "cgroup" && HasToken(super_options, controller);
    if (!match) continue;
    // The unescaped root is a temporary that ends with this statement; the result stays valid
    // because Below returns a view into *group, not into the root.
    const std::optional<std::string_view> below = Below(UnescapeMountField(fields[3]), *group);
    // This mount shows another part of the hierarchy; a later line may still show the group.
    if (!below) continue;
    const std::string mount_point = UnescapeMountField(fields[4]);
    std::vector<std::string> directories;
    std::string_view relative = *below;
    while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
    // With mount point "/sys/fs/cgroup" and relative "a/b" this gives "/sys/fs/cgroup/a/b",
    // "/sys/fs/cgroup/a" and "/sys/fs/cgroup".
    for (;;) {
      std::string directory = mount_point;
      if (!relative.empty()) {
        if (directory.back() != '/') directory += '/';
        directory += relative;
      }
      directories.push_back(std::move(directory));
      if (relative.empty()) break;
      const std::size_t slash = relative.rfind('/');
      relative = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    }
    return directories;
  }
  return {};
}

std::vector<std::string> OwnCgroupDirectories(std::string_view controller) {
  const std::optional<std::string> groups = ReadFile("/proc/self/cgroup");
  const std::optional<std::string> mounts = ReadFile("/proc/self/mountinfo");
  if (!groups || !mounts) return {};
  return CgroupDirectories(*groups, *mounts, controller);
}

std::optional<unsigned> CgroupCpuLimit(const std::vector<std::string>& v2_directories,
                                       const std::vector<std::string>& v1_directories) {
  std::optional<unsigned> limit;
  const auto tighten = [&limit](std::optional<unsigned> cpus) {
    if (cpus && (!limit || *cpus < *limit)) limit = cpus;
  };
  for (const std::string& directory : v2_directories) {
    // A directory without the file, such as the root group's, sets no limit.
    if (const std::optional<std::string> text = ReadFile(directory + "/cpu.max")) {
      tighten(CpusOfCpuMax(*text));
    }
  }
  for (const std::string& directory : v1_directories) {
    const std::optional<std::string> quota = ReadFile(directory + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = ReadFile(directory + "/cpu.cfs_period_us");
    if (quota && period) tighten(CpusOfCfsQuota(*quota, *period));
  }
  return limit;
}

unsigned UsableCpus() {
  // Computed on the first call only, so a later change of affinity or quota is not seen.
  static const unsigned cpus = [] {
    unsigned count = AffinityCpuCount();
    // hardware_concurrency may return 0 as well; the max at the end then still gives one CPU.
    if (count == 0) count = std::thread::hardware_concurrency();
    const std::optional<unsigned> quota =
        CgroupCpuLimit(OwnCgroupDirectories(""), OwnCgroupDirectories("cpu"));
    if (quota && *quota < count) count = *quota;
    return std::max(1u, count);
  }();
  return cpus;
}

}  // namespace pixtrel::imaging
