#include "imaging/photo_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

namespace pixtrel::imaging {

namespace {

// The mappings the SIGBUS handler answers for, one per photo file open at once. A run holds a few
// per worker; a file opened while every slot is taken is read into memory instead.
constexpr int kSlots = 256;

struct Slot {
  std::atomic<bool> taken{false};
  // [begin, end) is the mapping, whole pages; begin is 0 while the slot holds none.
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};  // a page of it could not be read
};
// The handler may only touch what needs no lock.
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

Slot g_slots[kSlots];
struct sigaction g_previous {};
std::uintptr_t g_page_size = 0;
bool g_guarded = false;  // the handler is installed

// A fault that is not ours goes where it would have gone without us.
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
    if (g_previous.sa_sigaction != nullptr) g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler == SIG_IGN && info->si_code <= 0) return;
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // The default action: the faulting access runs again when the handler returns and ends the
  // process there (a fault cannot be ignored); a signal that was sent is sent again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal);
}

// A read of a page of one of our mappings that the file no longer holds: that page and every one
// after it become zeros, so the read and the ones after it go on, and the loss is noted.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  // A positive code: raised by the kernel for an access at si_addr (rather than sent).
  if (info != nullptr && info->si_code > 0) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : g_slots) {
      const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
      if (begin == 0 || at < begin) continue;
      const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
      if (at >= end) continue;
      const std::uintptr_t page = at & ~(g_page_size - 1);
      void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;
      slot.lost.store(true, std::memory_order_release);
      errno = saved_errno;
      return;
    }
  }
  errno = saved_errno;
  PassOn(signal, info, context);
}

bool InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    g_guarded = g_page_size != 0 && ::sigaction(SIGBUS, &action, &g_previous) == 0;
  });
  return g_guarded;
}

int ClaimSlot(std::uintptr_t begin, std::uintptr_t end) {
  for (int i = 0; i < kSlots; ++i) {
    bool free = false;
    Slot& slot = g_slots[i];
    if (!slot.taken.compare_exchange_strong(free, true)) continue;
    slot.lost.store(false);
    slot.end.store(end, std::memory_order_release);
    slot.begin.store(begin, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleaseSlot(int i) {
  Slot& slot = g_slots[i];
  slot.begin.store(0, std::memory_order_release);
  slot.end.store(0, std::memory_order_release);
  slot.taken.store(false);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void ThrowErrno(int error) {
  throw ImageError(std::strerror(error), ImageErrorKind::kUnreadable);
}

std::vector<std::uint8_t> ReadToEnd(int fd, off_t size_hint) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(size_hint));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// Opened without waiting: a FIFO opened for reading without O_NONBLOCK waits for a writer, for ever
// if none comes, and the path may have become one after the run looked at it. Only a regular file
// is taken.
int OpenRegularFile(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno);
  int error = 0;
  const char* refusal = nullptr;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = "not a regular file";
  } else {
    // Reads of a regular file do not depend on it, but whatever else the descriptor meets (a
    // lock, a lease) is waited for as by any reader.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error == 0 && refusal == nullptr) return fd;
  ::close(fd);
  if (refusal != nullptr) throw ImageError(refusal, ImageErrorKind::kUnreadable);
  ThrowErrno(error);
}

}  // namespace

PhotoFile::PhotoFile(const std::string& path) {
  struct stat st {};
  const Fd fd(OpenRegularFile(path, st));
  if (st.st_size <= 0) return;
  if (static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
    throw ImageError(std::strerror(EFBIG), ImageErrorKind::kTooLarge);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (InstallHandler()) {
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapping != MAP_FAILED) {
      const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
      const std::uintptr_t end = begin + (size + g_page_size - 1) / g_page_size * g_page_size;
      slot_ = ClaimSlot(begin, end);
      if (slot_ >= 0) {
        mapping_ = mapping;
        mapped_size_ = size;
        data_ = Bytes(static_cast<const std::uint8_t*>(mapping), size);
        return;
      }
      ::munmap(mapping, size);
    }
  }
  // Where the file cannot be mapped (some file systems refuse), it is read as it is now.
  copy_ = ReadToEnd(fd.get(), st.st_size);
  data_ = copy_;
}

PhotoFile::~PhotoFile() {
  if (mapping_ == nullptr) return;
  ReleaseSlot(slot_);
  ::munmap(mapping_, mapped_size_);
}

bool PhotoFile::Intact() const { return slot_ < 0 || !g_slots[slot_].lost.load(); }

void PhotoFile::CheckIntact() const {
  if (!Intact()) {
    throw ImageError("the file was cut short or became unreadable while it was read",
                     ImageErrorKind::kUnreadable);
  }
}

}  // namespace pixtrel::imaging
