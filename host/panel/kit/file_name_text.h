#pragma once
// File-system names as the panel keeps and shows them. A name is bytes, UTF-8
// where it is valid; the mapping to QString loses nothing (each byte that is
// no UTF-8 becomes a lone low surrogate), so two files whose names differ only
// in such bytes stay two tiles, and the name a tile keeps opens its own file.
// Consoles get the same names from the control server.
#include <QString>

#include <filesystem>

#include "platform/text.h"

namespace panel {

inline QString fileNameText(const std::filesystem::path& path) {
    return QString::fromStdU16String(platform::fileNameToUtf16(path.native()));
}

inline std::filesystem::path fileNameOf(const QString& text) {
    return std::filesystem::path(platform::fileNameFromUtf16(text.toStdU16String()));
}

}  // namespace panel
