#include "platform/linux/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace platform::detail {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // close() reports late write errors (NFS, quota), so the caller checks it.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Unique within the folder even for two threads or two processes at once.
std::filesystem::path temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = path;
    name += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    return name;
}

// The rename is only durable once the folder's entry is on disk too; a failure
// here does not undo the replacement, so it is not reported.
void syncFolder(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.get() >= 0) ::fsync(dir.get());
}

// A forced mode is set before any byte is written, so a file meant for its owner
// alone is never readable by others, not even for a moment.
int writeTemporary(const std::filesystem::path& tmp, const std::filesystem::path& path,
                   std::string_view bytes, std::optional<unsigned> mode) {
    Fd fd{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? *mode : 0666)};
    if (fd.get() < 0) return errno;
    struct stat old{};
    if (mode) {
        if (::fchmod(fd.get(), *mode) != 0) return errno;
    } else if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd.get(), old.st_mode & 07777);
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return errno;
    if (fd.close() != 0) return errno;
    return 0;
}

}  // namespace

FileBytes readWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    FileBytes out;
    Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (fd.get() < 0) {
        out.error = errno;
        out.status = errno == ENOENT || errno == ENOTDIR ? FileBytes::Status::Missing
                                                         : FileBytes::Status::Failed;
        return out;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = errno;
            out.bytes.clear();
            return out;
        }
        if (n == 0) break;
        if (out.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            out.error = EFBIG;
            out.bytes.clear();
            return out;
        }
        out.bytes.append(buffer, static_cast<size_t>(n));
    }
    out.status = FileBytes::Status::Read;
    return out;
}

int replaceFile(const std::filesystem::path& path, std::string_view bytes,
                std::optional<unsigned> mode) {
    const auto tmp = temporaryName(path);
    int error = writeTemporary(tmp, path, bytes, mode);
    if (error == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(tmp.c_str());
        return error;
    }
    syncFolder(path);
    return 0;
}

}  // namespace platform::detail
