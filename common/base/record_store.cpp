/*
 * Wraps the platform's file calls for record files: an error number becomes a warning on the
 * caller's log and an empty or false result, so callers never see the number itself.
 */
#include "common/base/record_store.h"

#include <cerrno>

namespace common {

std::optional<std::vector<uint8_t>> readRecordFile(const std::filesystem::path& path,
                                                   size_t maxBytes, const platform::Log& log) {
    auto file = platform::readFile(path, maxBytes);
    switch (file.status) {
    case platform::FileRead::Status::Read: return std::move(file.bytes);
    case platform::FileRead::Status::Missing: return std::nullopt;
    case platform::FileRead::Status::Failed: break;
    }
    // EFBIG is reported with the caller's limit, which tells more than the system's error text
    // would.
    if (file.error == EFBIG)
        log.warn("%s: larger than %zu bytes, not read", path.c_str(), maxBytes);
    else
        log.warn("%s: cannot read: %s", path.c_str(), platform::errorText(file.error).c_str());
    return std::nullopt;
}

bool writeRecordFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     const platform::Log& log, platform::FileAccess access) {
    // The folder has to exist before the file can be written into it; a failure here returns
    // before the old file is touched.
    if (const int error = platform::makeFolders(path.parent_path(), access); error != 0) {
        log.warn("%s: cannot create the folder: %s", path.parent_path().c_str(),
                 platform::errorText(error).c_str());
        return false;
    }
    if (const int error = platform::replaceFile(path, bytes, access); error != 0) {
        log.warn("%s: cannot write: %s", path.c_str(), platform::errorText(error).c_str());
        return false;
    }
    return true;
}

}  // namespace common
