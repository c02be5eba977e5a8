#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace platform {

namespace {
const Log gLog("folderwatch");
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
}  // namespace

struct FolderWatch::Impl {
    int fd = -1;
};

FolderWatch::FolderWatch() : impl_(std::make_unique<Impl>()) {
    impl_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl_->fd < 0) gLog.warn("inotify refused (%s); folders are rescanned by period only", std::strerror(errno));
}

FolderWatch::~FolderWatch() {
    if (impl_->fd >= 0) ::close(impl_->fd);
}

bool FolderWatch::works() const { return impl_->fd >= 0; }

bool FolderWatch::watch(const std::filesystem::path& folder) {
    if (impl_->fd < 0) return false;
    // inotify gives the same watch again for a folder it already watches.
    return ::inotify_add_watch(impl_->fd, folder.c_str(), kEntryEvents) >= 0;
}

bool FolderWatch::waitForChange(int timeoutMs) {
    if (impl_->fd < 0) return false;
    pollfd p{impl_->fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    while (::read(impl_->fd, buffer, sizeof buffer) > 0) changed = true;
    return changed;
}

}  // namespace platform
