#pragma once
// The system's small binary state files (the .ifm records): read whole, and
// replaced so that a crash leaves the old or the new content, never a mix.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {

struct StateFileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::vector<uint8_t> bytes;
    int error = 0;  // errno when Failed
};
// Reads at most maxBytes; a larger file counts as Failed (EFBIG).
StateFileRead readStateFile(const std::filesystem::path& path, size_t maxBytes);

// Writes to a temporary file in the same folder, flushes it and renames it over
// path; the previous content is kept as path + ".bak". The folder must exist.
// 0 on success, else the errno (the old file is then unchanged).
int writeStateFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace platform
