#pragma once
// Reading and replacing the small binary record files (.ifm and the like) that
// the host keeps beside its executable. Writers go through a temporary file and
// a rename, so a crash never leaves half a record; readers get the bytes or
// nothing, and the caller checks every size against them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace common {

// The whole file, or nullopt when it is missing (silently) or cannot be read
// or is larger than maxBytes (one warning on log).
std::optional<std::vector<uint8_t>> readRecordFile(const std::filesystem::path& path,
                                                   size_t maxBytes, const platform::Log& log);

// Creates the file's folder when missing (with the same access), then replaces
// the file. False, with one warning on log, when either fails; the old file is
// then unchanged.
bool writeRecordFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     const platform::Log& log,
                     platform::FileAccess access = platform::FileAccess::Shared);

}  // namespace common
