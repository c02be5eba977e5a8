#include "platform/state_file.h"

#include <string_view>

#include "platform/linux/file_replace.h"

namespace platform {

StateFileRead readStateFile(const std::filesystem::path& path, size_t maxBytes) {
    auto read = detail::readWholeFile(path, maxBytes);
    StateFileRead out;
    out.error = read.error;
    switch (read.status) {
    case detail::FileBytes::Status::Read: out.status = StateFileRead::Status::Read; break;
    case detail::FileBytes::Status::Missing: out.status = StateFileRead::Status::Missing; break;
    case detail::FileBytes::Status::Failed: out.status = StateFileRead::Status::Failed; break;
    }
    out.bytes.assign(read.bytes.begin(), read.bytes.end());
    return out;
}

int writeStateFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // A backup that cannot be written does not stop the new content: the old
    // copy is still in place until the rename, and the new one is what counts.
    auto old = detail::readWholeFile(path, 64 * 1024 * 1024);
    if (old.status == detail::FileBytes::Status::Read) {
        auto backup = path;
        backup += ".bak";
        detail::replaceFile(backup, old.bytes);
    }
    return detail::replaceFile(
        path, std::string_view{reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace platform
