#pragma once
// The depot's current file lists: per file type the full paths found (in
// folder-listing order), their sizes and when the names last changed. The
// search thread replaces them while request threads read them; a reader gets
// a shared snapshot, which stays valid however long it keeps it.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "host/core/depot/depot_kinds.h"

namespace depot {

using FileList = std::vector<std::filesystem::path>;
using FileListPtr = std::shared_ptr<const FileList>;

class DepotLists {
public:
    DepotLists();

    // nullptr for a file type above 4.
    FileListPtr names(uint8_t fileType) const;
    // Per listed file its size and, for videos and pictures, the size of its
    // thumbnail when that opens; files that did not open have no entry.
    std::vector<uint64_t> sizes(uint8_t fileType) const;
    // Local time at which the names were last replaced; the epoch when never.
    std::chrono::system_clock::time_point updateTime(uint8_t fileType) const;
    // Sum of every size entry of every type, thumbnails included.
    uint64_t totalSize() const;

    // An empty list over an empty one changes nothing, not even the stamp.
    void replaceNames(uint8_t fileType, FileList names);
    void replaceSizes(uint8_t fileType, std::vector<uint64_t> sizes);

    // Runs body(names of each type) under the lock, so that the lists read
    // belong to one moment (whole-depot sends check the total and the files together).
    template <class Body>
    void withAll(Body&& body) const {
        std::lock_guard lock(CS_tm);
        std::array<FileListPtr, kFileTypeCount> all;
        for (size_t i = 0; i < all.size(); ++i) all[i] = kinds_[i].names;
        body(all, totalLocked());
    }

private:
    struct Kind {
        FileListPtr names;
        std::vector<uint64_t> sizes;
        std::chrono::system_clock::time_point updated{};
    };
    uint64_t totalLocked() const;

    mutable std::mutex CS_tm;  // guards kinds_
    std::array<Kind, kFileTypeCount> kinds_;
};

}  // namespace depot
