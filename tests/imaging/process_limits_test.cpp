/*
 * Pins down how a CPU count is derived from Linux cgroup limits and the scheduler's affinity mask.
 * The first groups of tests are pure: text in the form of kernel files goes in, and a count or a
 * list of directories comes out, so they run the same on any machine. CgroupCpuLimit is then run
 * over small trees written to a temporary directory, with directory lists in the order
 * CgroupDirectories gives. The last two tests ask the real machine, so they compare results with
 * each other or with bounds rather than with fixed numbers from a table.
 */
#include "imaging/process_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

struct CpuMaxCase {
  const char* name;
  const char* text;
  // Empty means that the text sets no limit or can't be read as one. That differs from 1, which is
  // a real limit of one CPU.
  std::optional<unsigned> cpus;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const CpuMaxCase& c, std::ostream* os) { *os << c.name; }

class CpuMaxTest : public ::testing::TestWithParam<CpuMaxCase> {};

TEST_P(CpuMaxTest, GivesTheQuotaRoundedUpToWholeCpus) {
  EXPECT_EQ(CpusOfCpuMax(GetParam().text), GetParam().cpus);
}

// The count is quota divided by period, rounded up: 150000 / 100000 is 1.5 and gives 2. A quota of
// 0 still gives 1, while a period of 0 gives no limit instead of a division by zero. The largest
// 64-bit value over a period of 1 doesn't fit an unsigned, so it gives UINT_MAX and doesn't wrap
// to a small count. A text without exactly two fields, or with a sign or words in the quota, gives
// no limit.
INSTANTIATE_TEST_SUITE_P(
    Texts, CpuMaxTest,
    ::testing::Values(CpuMaxCase{"no_quota", "max 100000\n", std::nullopt},
                      CpuMaxCase{"two_cpus", "200000 100000\n", 2u},
                      CpuMaxCase{"part_of_a_cpu_rounds_up", "150000 100000\n", 2u},
                      CpuMaxCase{"less_than_one_cpu_is_one", "50000 100000\n", 1u},
                      CpuMaxCase{"zero_quota_is_one", "0 100000\n", 1u},
                      CpuMaxCase{"other_period", "30000 10000\n", 3u},
                      CpuMaxCase{"without_line_break", "400000 100000", 4u},
                      CpuMaxCase{"beyond_counting_is_capped", "18446744073709551615 1\n", UINT_MAX},
                      CpuMaxCase{"zero_period", "100000 0\n", std::nullopt},
                      CpuMaxCase{"quota_alone", "200000\n", std::nullopt},
                      CpuMaxCase{"max_alone", "max\n", std::nullopt},
                      CpuMaxCase{"negative", "-1 100000\n", std::nullopt},
                      CpuMaxCase{"three_fields", "200000 100000 7\n", std::nullopt},
                      CpuMaxCase{"words", "lots 100000\n", std::nullopt},
                      CpuMaxCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 1 keeps quota and period in two files, hence two texts. 250000 over 100000 is 2.5 and
// gives 3. An empty quota gives no limit even though the period is readable.
TEST(CfsQuota, MinusOneIsNoQuotaAndOtherQuotasRoundUp) {
  EXPECT_EQ(CpusOfCfsQuota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(CpusOfCfsQuota("250000\n", "100000\n"), 3u);
  EXPECT_EQ(CpusOfCfsQuota("50000\n", "100000\n"), 1u);
  EXPECT_EQ(CpusOfCfsQuota("250000\n", "0\n"), std::nullopt);
  EXPECT_EQ(CpusOfCfsQuota("", "100000\n"), std::nullopt);
}

// A mountinfo of a typical machine: both hierarchies, a v1 "cpu,cpuacct" pair and "cpuset" beside
// it, optional fields before the separator.
constexpr const char* kHybridMounts =
    "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "32 25 0:29 / /sys/fs/cgroup rw,relatime shared:9 - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:10 - cgroup cgroup "
    "rw,cpu,cpuacct\n"
    "35 32 0:32 / /sys/fs/cgroup/cpuset rw,relatime shared:12 - cgroup cgroup rw,cpuset\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime shared:13 - cgroup2 cgroup2 rw\n";

struct CgroupCase {
  const char* name;
  const char* proc_self_cgroup;
  const char* mountinfo;
  // Empty picks the v2 hierarchy, the "0::" line; otherwise this is the v1 controller, matched as
  // a whole item of the comma-separated list.
  const char* controller;
  std::vector<std::string> directories;
};
void PrintTo(const CgroupCase& c, std::ostream* os) { *os << c.name; }

class CgroupDirectoriesTest : public ::testing::TestWithParam<CgroupCase> {};

// Comparing vectors checks order and length too, so an extra ancestor or a swapped pair fails.
TEST_P(CgroupDirectoriesTest, OwnGroupFirstThenItsAncestorsUpToTheMount) {
  const CgroupCase& c = GetParam();
  EXPECT_EQ(CgroupDirectories(c.proc_self_cgroup, c.mountinfo, c.controller), c.directories);
}

// The mount's root, its fourth field, is taken off the group's path before the rest is appended to
// the mount point: /kubepods/pod1/inner under root /kubepods/pod1 leaves /inner. The root must
// match whole path components, so /pod10 isn't inside /pod1. In mountinfo \040 is an octal space
// and \134 a backslash. Only the first two colons of a cgroup line separate fields, so /a:b stays
// one path.
INSTANTIATE_TEST_SUITE_P(
    Texts, CgroupDirectoriesTest,
    ::testing::Values(
        CgroupCase{"v2_only",
                   "0::/user.slice/user-1000.slice/session-2.scope\n",
                   "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 "
                   "rw,nsdelegate\n",
                   "",
                   {"/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope",
                    "/sys/fs/cgroup/user.slice/user-1000.slice", "/sys/fs/cgroup/user.slice",
                    "/sys/fs/cgroup"}},
        CgroupCase{"v2_in_its_own_namespace",
                   "0::/\n",
                   "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                   "",
                   {"/sys/fs/cgroup"}},
        CgroupCase{
            "v2_of_a_hybrid_machine",
            "1:cpu,cpuacct:/a\n0::/b/c\n",
            kHybridMounts,
            "",
            {"/sys/fs/cgroup/unified/b/c", "/sys/fs/cgroup/unified/b", "/sys/fs/cgroup/unified"}},
        CgroupCase{"v1_cpu_shares_a_hierarchy_with_cpuacct",
                   "3:cpuset:/x\n2:cpu,cpuacct:/docker/abc\n0::/\n",
                   kHybridMounts,
                   "cpu",
                   {"/sys/fs/cgroup/cpu,cpuacct/docker/abc", "/sys/fs/cgroup/cpu,cpuacct/docker",
                    "/sys/fs/cgroup/cpu,cpuacct"}},
        CgroupCase{"v1_cpuset_and_cpuacct_are_not_cpu",
                   "3:cpuset:/x\n2:cpuacct:/y\n",
                   "35 32 0:32 / /c rw - cgroup cgroup rw,cpuset\n"
                   "36 32 0:33 / /d rw - cgroup cgroup rw,cpuacct\n",
                   "cpu",
                   {}},
        CgroupCase{"mount_of_a_part_of_the_tree",
                   "0::/kubepods/pod1/inner\n",
                   "30 25 0:26 /kubepods/pod1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                   "",
                   {"/sys/fs/cgroup/inner", "/sys/fs/cgroup"}},
        CgroupCase{"group_outside_the_mounted_part",
                   "0::/other\n",
                   "30 25 0:26 /kubepods/pod1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                   "",
                   {}},
        CgroupCase{"mounted_part_is_a_prefix_of_the_name_only",
                   "0::/pod10\n",
                   "30 25 0:26 /pod1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                   "",
                   {}},
        CgroupCase{"second_mount_shows_the_group",
                   "0::/a/b\n",
                   "30 25 0:26 /x /first ro - cgroup2 cgroup2 rw\n"
                   "31 25 0:26 / /second rw - cgroup2 cgroup2 rw\n",
                   "",
                   {"/second/a/b", "/second/a", "/second"}},
        CgroupCase{"escaped_mount_point",
                   "0::/g\n",
                   "30 25 0:26 / /mnt/cgroup\\040two\\134x rw - cgroup2 cgroup2 rw\n",
                   "",
                   {"/mnt/cgroup two\\x/g", "/mnt/cgroup two\\x"}},
        CgroupCase{"path_holding_a_colon",
                   "0::/a:b\n",
                   "30 25 0:26 / /cg rw - cgroup2 cgroup2 rw\n",
                   "",
                   {"/cg/a:b", "/cg"}},
        CgroupCase{"no_v2_group", "2:cpu,cpuacct:/a\n", kHybridMounts, "", {}},
        CgroupCase{"v2_not_mounted", "0::/a\n", "25 1 8:1 / / rw - ext4 /dev/sda1 rw\n", "", {}},
        CgroupCase{"truncated_mount_line", "0::/a\n", "30 25 0:26 / /cg rw - cgroup2\n", "", {}},
        CgroupCase{"empty_texts", "", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next read. Opening truncates, which lets the test rewrite a file with a new quota.
  std::ofstream(path, std::ios::binary) << text;
}

// Group files in a tree made here: the tightest quota of any level counts, levels without a file or
// with one that says nothing are passed over.
TEST(CgroupCpuLimit, TightestQuotaOfEveryLevelCounts) {
  const testing::TempDir dir;
  const std::filesystem::path top = dir.Path() / "v2";
  std::filesystem::create_directories(top / "slice/own");
  const std::vector<std::string> v2 = {(top / "slice/own").string(), (top / "slice").string(),
                                       top.string()};
  EXPECT_EQ(CgroupCpuLimit(v2, {}), std::nullopt);  // no files at all

  WriteText(top / "slice/own/cpu.max", "max 100000\n");
  WriteText(top / "slice/cpu.max", "300000 100000\n");
  EXPECT_EQ(CgroupCpuLimit(v2, {}), 3u);  // a parent's quota holds its children
  WriteText(top / "slice/own/cpu.max", "150000 100000\n");
  EXPECT_EQ(CgroupCpuLimit(v2, {}), 2u);
  // An unreadable quota in the group itself must not end the search: the parent's 3 applies again.
  WriteText(top / "slice/own/cpu.max", "garbage\n");
  EXPECT_EQ(CgroupCpuLimit(v2, {}), 3u);

  const std::filesystem::path v1 = dir.Path() / "v1";
  std::filesystem::create_directories(v1 / "docker");
  WriteText(v1 / "docker/cpu.cfs_quota_us", "100000\n");
  WriteText(v1 / "docker/cpu.cfs_period_us", "100000\n");
  WriteText(v1 / "cpu.cfs_quota_us", "-1\n");
  WriteText(v1 / "cpu.cfs_period_us", "100000\n");
  // The group's 100000 / 100000 gives 1, and the -1 above it adds no limit.
  EXPECT_EQ(CgroupCpuLimit(v2, {(v1 / "docker").string(), v1.string()}), 1u);
  EXPECT_EQ(CgroupCpuLimit({}, {v1.string()}), std::nullopt);
}

// The mask of the calling thread, as the scheduler has it: narrowed to one CPU, one is counted.
TEST(AffinityCpuCount, CountsTheCallingThreadsMask) {
  const unsigned before = AffinityCpuCount();
  {
    const testing::OneCpu one;
    // Stops here if the mask couldn't be narrowed, since the counts below would then say nothing.
    ASSERT_TRUE(one.Held());
    EXPECT_EQ(before, static_cast<unsigned>(one.Before()));
    EXPECT_EQ(AffinityCpuCount(), 1u);
  }
  // Leaving the block ends the narrowing, and the count must return to its first value.
  EXPECT_EQ(AffinityCpuCount(), before);
}

TEST(UsableCpus, NoMoreThanTheMaskAndAtLeastOne) {
  EXPECT_GE(UsableCpus(), 1u);
  // A quota can only lower the count below the mask's, never raise it.
  EXPECT_LE(UsableCpus(), AffinityCpuCount());
}

}  // namespace
}  // namespace pixtrel::imaging
