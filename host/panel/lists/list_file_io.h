#pragma once
// Reading and writing the line files of the panel's lists (ti.ifm, Ai.ifm).
// A file that cannot be read whole is never decoded in part: it is set aside
// as <file>.bad, so the next save, which writes what the list holds, cannot
// overwrite the sites or programs it still holds.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/files.h"

namespace panel {

// Far above any list an operator keeps; the writer holds to it too, so a file
// is never written that its reader would refuse.
constexpr size_t kMaxListFileBytes = 64 * 1024 * 1024;

// A file up to this size is decoded on the main thread (a few milliseconds);
// a larger one on a thread of its own.
constexpr size_t kDecodeHereBytes = 256 * 1024;
bool decodesHere(const std::filesystem::path& file);

// The file's bytes; none for a missing file and for one that failed (set aside, logged).
std::vector<uint8_t> readListFile(const std::filesystem::path& file);
// Makes the folder and replaces the file; false (logged, the old file kept)
// when it failed or the list has grown past what the reader takes.
bool writeListFile(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                   platform::FileAccess access = platform::FileAccess::Shared);

}  // namespace panel
