#pragma once
// Whole small files: read with a size cap, and replaced so that a crash leaves
// either the old or the new content (temporary file, flush, rename).
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct ReadFileResult {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::string bytes;
    int error = 0;  // errno when Failed (EFBIG when over the cap)
};
ReadFileResult readSmallFile(const std::filesystem::path& path, size_t maxBytes);

// 0 on success, else the errno; on failure the old file is unchanged.
int replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
