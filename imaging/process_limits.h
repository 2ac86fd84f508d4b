#pragma once

// What of the machine the process may use: the CPUs of its affinity mask, capped by the CPU quota
// of its control group. A container or a `taskset` sees every core of the machine through
// std::thread::hardware_concurrency(), and threads beyond the quota only cost memory.
//
// The parsers are pure functions of the texts the kernel gives, so that every form can be tested;
// OwnCgroupDirectories() is the one place that finds the process's own groups, for any limit a
// group file holds (CPU here, memory as well).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixtrel::imaging {

// The CPUs the calling thread may run on (sched_getaffinity), or 0 when that cannot be read.
unsigned AffinityCpuCount();

// The CPUs a quota of `quota` microseconds per `period` grants: ceil(quota / period), at least 1.
// Nothing for a period of 0.
std::optional<unsigned> CpusOfQuota(std::uint64_t quota, std::uint64_t period);

// The CPUs a cgroup v2 "cpu.max" text grants ("200000 100000" gives 2, "150000 100000" 2,
// "max 100000" nothing): CpusOfQuota of its two fields. Nothing for "max" and for a text of any
// other form.
std::optional<unsigned> CpusOfCpuMax(std::string_view cpu_max);

// The CPUs a cgroup v1 quota grants, from the texts of "cpu.cfs_quota_us" and "cpu.cfs_period_us";
// nothing for a quota of -1 (none) and for texts that are not whole numbers.
std::optional<unsigned> CpusOfCfsQuota(std::string_view quota, std::string_view period);

// The directories of the process's group in one hierarchy and of the group's ancestors, own first,
// up to the top the mount shows, from the texts of /proc/self/cgroup and /proc/self/mountinfo.
// `controller` "" names the cgroup v2 hierarchy (the "0::<path>" line, a "cgroup2" mount); a
// controller name ("cpu", "memory") the cgroup v1 hierarchy that has it. Mount points are
// unescaped ("\040" is a blank). Empty when the process has no group there, the hierarchy is not
// mounted, or the mount does not show the group (a bind mount of another part of the tree).
std::vector<std::string> CgroupDirectories(std::string_view proc_self_cgroup,
                                           std::string_view mountinfo, std::string_view controller);

// CgroupDirectories of the running process, read now. Empty when /proc cannot be read.
std::vector<std::string> OwnCgroupDirectories(std::string_view controller);

// The CPUs the tightest quota among the groups allows: "cpu.max" in each cgroup v2 directory and
// "cpu.cfs_quota_us" with "cpu.cfs_period_us" in each cgroup v1 one. Nothing when no group sets a
// quota or none can be read.
std::optional<unsigned> CgroupCpuLimit(const std::vector<std::string>& v2_directories,
                                       const std::vector<std::string>& v1_directories);

// The CPUs the process may use: its affinity mask capped by its groups' CPU quota, and at least 1
// (falling back to hardware_concurrency() when the mask cannot be read). Worked out at the first
// call and kept for the life of the process; thread safe.
unsigned UsableCpus();

}  // namespace pixtrel::imaging
