#pragma once
// Whole-file reading and crash-safe replacement for the small settings files
// under platform/ (not part of the platform interface).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// What reading a whole file found.
struct FileBytes {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::string bytes;
    int error = 0;  // errno when Failed
};
// Reads at most maxBytes; a larger file counts as Failed (EFBIG).
FileBytes readWholeFile(const std::filesystem::path& path, size_t maxBytes);

// Writes bytes to a new file in the same folder, flushes it to disk and renames
// it over path, so that a crash leaves either the old or the new content. The
// old file's permissions are kept, unless mode is given: then the new file has
// exactly that mode, whatever the old one had. On failure the temporary file is
// removed and the errno is returned (0 on success).
int replaceFile(const std::filesystem::path& path, std::string_view bytes,
                std::optional<unsigned> mode = std::nullopt);

}  // namespace platform::detail
