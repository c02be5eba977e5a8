#pragma once
// Whole-file reading and crash-safe replacement of the small record files that
// the programs keep beside their executables, and the folders they live in.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Who may read a file or folder that is created. OwnerOnly is for everything
// that holds a password or its digest.
enum class FileAccess {
    Shared,     // as the process's umask allows; a replaced file keeps its mode
    OwnerOnly,  // files 0600, folders 0700, also when a file is replaced
};

struct FileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::vector<uint8_t> bytes;
    int error = 0;  // errno when Failed; EFBIG for a file larger than allowed
};
// Reads the whole file, at most maxBytes of it; a larger file is Failed. The
// bytes are those of the whole file, or none: a read that failed hands over
// nothing a caller could mistake for the file.
FileRead readFile(const std::filesystem::path& path, size_t maxBytes);

// Renames a file that cannot be used to path + ".bad", where it outlives the
// next save of its owner. Returns 0 or the errno (the file is then unchanged).
int setFileAside(const std::filesystem::path& path);

// Writes to a temporary file in the same folder, flushes it and renames it over
// path, so a crash leaves the old content or the new one. The folder must
// exist. Returns 0 or the errno of the failure (the old file is then unchanged).
int replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                FileAccess access = FileAccess::Shared);

// The same, keeping the previous content as path + ".bak" (for state files: a
// damaged new copy still leaves the last good one). A backup that cannot be
// written does not stop the new content.
int replaceFileKeepingBackup(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                             FileAccess access = FileAccess::Shared);

// Creates the folder and every missing level above it; levels made here get the
// access given, folders that exist stay as they are. Returns 0 or the errno.
int makeFolders(const std::filesystem::path& folder, FileAccess access = FileAccess::Shared);

// Removes a file; a missing file is no error. Returns 0 or the errno.
int removeFile(const std::filesystem::path& path);

// The permission bits of a file (st_mode & 07777), or -1 when it cannot be read.
int fileMode(const std::filesystem::path& path);

// strerror as a string, for log lines.
std::string errorText(int error);

}  // namespace platform
