#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/linux/file_replace.h"

namespace platform {

FileRead readFile(const std::filesystem::path& path, size_t maxBytes) {
    auto raw = detail::readWholeFile(path, maxBytes);
    FileRead out;
    out.error = raw.error;
    switch (raw.status) {
    case detail::FileBytes::Status::Read: out.status = FileRead::Status::Read; break;
    case detail::FileBytes::Status::Missing: out.status = FileRead::Status::Missing; break;
    case detail::FileBytes::Status::Failed: out.status = FileRead::Status::Failed; break;
    }
    out.bytes.assign(raw.bytes.begin(), raw.bytes.end());
    return out;
}

int replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                FileAccess access) {
    const std::string_view text{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    const auto mode = access == FileAccess::OwnerOnly ? std::optional<unsigned>{0600}
                                                      : std::nullopt;
    return detail::replaceFile(path, text, mode);
}

int replaceFileKeepingBackup(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                             FileAccess access) {
    const auto old = readFile(path, 64 * 1024 * 1024);
    if (old.status == FileRead::Status::Read) {
        auto backup = path;
        backup += ".bak";
        replaceFile(backup, old.bytes, access);
    }
    return replaceFile(path, bytes, access);
}

// mkdir level by level, so that only the levels made here get the mode.
int makeFolders(const std::filesystem::path& folder, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0700 : 0777;
    std::filesystem::path level;
    for (const auto& part : folder.lexically_normal()) {
        level /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(level.c_str(), mode) == 0) {
            // umask may have taken bits the caller asked for; never adds any.
            if (access == FileAccess::OwnerOnly) ::chmod(level.c_str(), mode);
            continue;
        }
        if (errno != EEXIST) return errno;
        struct stat st{};
        if (::stat(level.c_str(), &st) != 0) return errno;
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    }
    return 0;
}

int setFileAside(const std::filesystem::path& path) {
    auto bad = path;
    bad += ".bad";
    return ::rename(path.c_str(), bad.c_str()) == 0 ? 0 : errno;
}

int removeFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
    return errno;
}

int fileMode(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace platform
