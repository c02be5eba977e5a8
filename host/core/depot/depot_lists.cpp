#include "host/core/depot/depot_lists.h"

namespace depot {

DepotLists::DepotLists() {
    for (auto& kind : kinds_) kind.names = std::make_shared<const FileList>();
}

FileListPtr DepotLists::names(uint8_t fileType) const {
    if (fileType >= kFileTypeCount) return nullptr;
    std::lock_guard lock(CS_tm);
    return kinds_[fileType].names;
}

std::vector<uint64_t> DepotLists::sizes(uint8_t fileType) const {
    if (fileType >= kFileTypeCount) return {};
    std::lock_guard lock(CS_tm);
    return kinds_[fileType].sizes;
}

std::chrono::system_clock::time_point DepotLists::updateTime(uint8_t fileType) const {
    if (fileType >= kFileTypeCount) return {};
    std::lock_guard lock(CS_tm);
    return kinds_[fileType].updated;
}

uint64_t DepotLists::totalSize() const {
    std::lock_guard lock(CS_tm);
    return totalLocked();
}

uint64_t DepotLists::totalLocked() const {
    uint64_t total = 0;
    for (const auto& kind : kinds_)
        for (const auto size : kind.sizes) total += size;
    return total;
}

void DepotLists::replaceNames(uint8_t fileType, FileList names) {
    if (fileType >= kFileTypeCount) return;
    std::lock_guard lock(CS_tm);
    auto& kind = kinds_[fileType];
    if (names.empty() && kind.names->empty()) return;
    kind.names = std::make_shared<const FileList>(std::move(names));
    kind.updated = std::chrono::system_clock::now();
}

void DepotLists::replaceSizes(uint8_t fileType, std::vector<uint64_t> sizes) {
    if (fileType >= kFileTypeCount) return;
    std::lock_guard lock(CS_tm);
    kinds_[fileType].sizes = std::move(sizes);
}

}  // namespace depot
