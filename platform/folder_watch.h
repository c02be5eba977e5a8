#pragma once
// Tells when the entries of some folders may have changed, so a rescan can run
// at once instead of at its next period. Not recursive. A folder that is
// missing when watched, or removed later, is simply not watched: callers keep
// a periodic rescan as well, and watch again after each one.
#include <filesystem>
#include <memory>

namespace platform {

class FolderWatch {
public:
    FolderWatch();  // works() false when the platform refused
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool works() const;
    // Adding a folder already watched changes nothing; false when it cannot be watched.
    bool watch(const std::filesystem::path& folder);
    // True when an entry was added, removed, renamed or finished writing within
    // timeoutMs; the events seen are consumed.
    bool waitForChange(int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
