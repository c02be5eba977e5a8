/*
 * Wraps the platform's file calls in one size limit and one way of failing: errors go to the log,
 * the reader returns no bytes and the writer returns false. Both use the same limit, so a list
 * that was written can be loaded again.
 */
#include "host/panel/lists/list_file_io.h"

#include "platform/log.h"

namespace panel {
namespace {
const platform::Log gLog("panel");
}  // namespace

bool decodesHere(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A size that cannot be read, as for a missing file, counts as small.
    return ec || size <= kDecodeHereBytes;
}

std::vector<uint8_t> readListFile(const std::filesystem::path& file) {
    platform::makeFolders(file.parent_path());
    auto read = platform::readFile(file, kMaxListFileBytes);
    if (read.status == platform::FileRead::Status::Read) return std::move(read.bytes);
    // A missing file is the normal first start, so it is neither logged nor set aside.
    if (read.status == platform::FileRead::Status::Missing) return {};
    const int aside = platform::setFileAside(file);
    if (aside == 0)
        gLog.error("cannot read %s (%s): kept as %s.bad, the list starts empty", file.c_str(),
                   platform::errorText(read.error).c_str(), file.c_str());
    else
        gLog.error("cannot read %s (%s) nor set it aside (%s): the list starts empty", file.c_str(),
                   platform::errorText(read.error).c_str(), platform::errorText(aside).c_str());
    return {};
}

bool writeListFile(const std::filesystem::path& file, std::span<const uint8_t> bytes, platform::FileAccess access) {
    // Tested before the disk is touched, so a list that is too long leaves the old file in place.
    if (bytes.size() > kMaxListFileBytes) {
        gLog.error("%s left as it was: %zu bytes are more than the list can read back", file.c_str(), bytes.size());
        return false;
    }
    if (const int made = platform::makeFolders(file.parent_path()); made != 0) {
        gLog.error("cannot create %s: %s", file.parent_path().c_str(), platform::errorText(made).c_str());
        return false;
    }
    if (const int written = platform::replaceFile(file, bytes, access); written != 0) {
        gLog.error("cannot write %s: %s", file.c_str(), platform::errorText(written).c_str());
        return false;
    }
    return true;
}

}  // namespace panel
