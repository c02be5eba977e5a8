#pragma once
// System/DTI/DTI.ifm: the background picture's full path as 256 UTF-16LE
// characters, NUL-padded, 512 bytes and no record head; all zeros = none.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace viewers {

constexpr size_t kBackgroundPictureFileSize = 512;
constexpr size_t kBackgroundPicturePathMax = 255;  // characters, with room for the NUL

std::filesystem::path backgroundPictureFile(const std::filesystem::path& systemDir);

// nullopt when the path does not fit: a cut path would name another file.
std::optional<std::array<uint8_t, kBackgroundPictureFileSize>> encodeBackgroundPicture(
    const std::filesystem::path& picture);
// The path up to the first NUL; empty for none. nullopt unless exactly 512 bytes.
std::optional<std::filesystem::path> decodeBackgroundPicture(std::span<const uint8_t> bytes);

// Missing, unreadable or malformed files give an empty path (logged but for missing).
std::filesystem::path readBackgroundPicture(const std::filesystem::path& file);
// Creates the folder when missing; false when the file could not be written.
bool writeBackgroundPicture(const std::filesystem::path& file, const std::filesystem::path& picture);

}  // namespace viewers
