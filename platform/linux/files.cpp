#include "platform/files.h"

#include "platform/linux/file_replace.h"

namespace platform {

ReadFileResult readSmallFile(const std::filesystem::path& path, size_t maxBytes) {
    auto file = detail::readWholeFile(path, maxBytes);
    ReadFileResult out;
    out.status = file.status == detail::FileBytes::Status::Read      ? ReadFileResult::Status::Read
                 : file.status == detail::FileBytes::Status::Missing ? ReadFileResult::Status::Missing
                                                                     : ReadFileResult::Status::Failed;
    out.bytes = std::move(file.bytes);
    out.error = file.error;
    return out;
}

int replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    return detail::replaceFile(path, bytes);
}

}  // namespace platform
