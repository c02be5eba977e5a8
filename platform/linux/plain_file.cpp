#include "platform/plain_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kKernelTrees[] = {"/proc", "/sys", "/dev"};

bool inKernelTree(const fs::path& canonical) {
    for (const char* tree : kKernelTrees) {
        const fs::path root(tree);
        auto at = canonical.begin();
        bool inside = true;
        for (const auto& part : root) {
            if (at == canonical.end() || *at != part) {
                inside = false;
                break;
            }
            ++at;
        }
        if (inside) return true;
    }
    return false;
}

// proc and sysfs can be mounted anywhere; their files claim sizes they do not hold.
bool onKernelFileSystem(int fd) {
    struct statfs fsInfo{};
    if (::fstatfs(fd, &fsInfo) != 0) return true;
    return fsInfo.f_type == PROC_SUPER_MAGIC || fsInfo.f_type == SYSFS_MAGIC;
}

}  // namespace

std::optional<PlainFileReader> PlainFileReader::open(const fs::path& path, PlainFileRefusal& why) {
    std::error_code ec;
    const auto canonical = fs::canonical(path, ec);
    if (ec) {
        why = ec == std::errc::no_such_file_or_directory ? PlainFileRefusal::Missing : PlainFileRefusal::Unreadable;
        return std::nullopt;
    }
    if (inKernelTree(canonical)) {
        why = PlainFileRefusal::KernelTree;
        return std::nullopt;
    }
    // Looked at before it is opened: opening a device can already act on it.
    struct stat st{};
    if (::stat(canonical.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = PlainFileRefusal::NotPlain;
        return std::nullopt;
    }
    // Non-blocking, so that a FIFO put in its place cannot hold the open.
    const int fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        why = PlainFileRefusal::Unreadable;
        return std::nullopt;
    }
    PlainFileReader file(fd, 0);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = PlainFileRefusal::NotPlain;
        return std::nullopt;
    }
    if (onKernelFileSystem(fd)) {
        why = PlainFileRefusal::KernelTree;
        return std::nullopt;
    }
    file.size_ = static_cast<uint64_t>(st.st_size);
    return file;
}

PlainFileReader::~PlainFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

PlainFileReader::PlainFileReader(PlainFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

PlainFileReader& PlainFileReader::operator=(PlainFileReader&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

int64_t PlainFileReader::read(std::span<uint8_t> buffer) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

bool PlainFileReader::readAt(uint64_t offset, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        if (offset + done > uint64_t(INT64_MAX)) return false;
        const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done, off_t(offset + done));
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

std::optional<uint64_t> freeBytes(const fs::path& folder) {
    struct statvfs fsInfo{};
    if (::statvfs(folder.c_str(), &fsInfo) != 0) return std::nullopt;
    return static_cast<uint64_t>(fsInfo.f_bavail) * fsInfo.f_frsize;
}

}  // namespace platform
