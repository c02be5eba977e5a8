#include "host/panel/kit/shell_change_notify.h"

#include <chrono>

#include "common/base/window_messages.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"
#include "platform/messages.h"

namespace panel {

namespace {
constexpr int kStopCheckMs = 200;
// Folders that could not be watched (or were made again since) are still read
// this often.
constexpr uint64_t kRescanMs = 5000;
}  // namespace

void ShellChangeShared::setFolders(std::vector<std::filesystem::path> now) {
    std::lock_guard lock(mutex);
    folders = std::move(now);
    foldersChanged = true;
}

void ShellChangeShared::detach() {
    {
        std::lock_guard lock(mutex);
        target = nullptr;
        stop = true;
    }
    stopped.notify_all();
}

void ShellChangeShared::changeHandled() {
    std::lock_guard lock(mutex);
    changePending = false;
}

TThread_ShellChangeNotify::TThread_ShellChangeNotify(std::shared_ptr<ShellChangeShared> shared, bool& started)
    : TThread(256 * 1024, "folderwatch"), shared_(std::move(shared)) {
    started = Actived_b8p();
    if (started) Resume();
}

bool TThread_ShellChangeNotify::takeFolders(std::vector<std::filesystem::path>& folders) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stop) return false;
    if (shared_->foldersChanged) {
        folders = shared_->folders;
        shared_->foldersChanged = false;
    } else {
        folders.clear();
    }
    return true;
}

void TThread_ShellChangeNotify::postChange() {
    std::lock_guard lock(shared_->mutex);
    // Under the lock: the model clears target before it goes.
    if (!shared_->target || shared_->changePending) return;
    shared_->changePending = platform::postMessage(shared_->target, kMsgFolderChanged, 0, 0);
}

void TThread_ShellChangeNotify::Execute() {
    platform::FolderWatch watch;
    std::vector<std::filesystem::path> folders;
    uint64_t lastRescan = platform::GetTickCount64();
    while (takeFolders(folders)) {
        // Watching again is harmless, and picks up folders made again since.
        for (const auto& folder : folders) watch.watch(folder);
        bool changed = false;
        if (watch.works()) {
            changed = watch.waitForChange(kStopCheckMs);
        } else {
            std::unique_lock lock(shared_->mutex);
            shared_->stopped.wait_for(lock, std::chrono::milliseconds(kStopCheckMs), [&] { return shared_->stop; });
        }
        const uint64_t now = platform::GetTickCount64();
        if (now - lastRescan >= kRescanMs) {
            changed = true;
            lastRescan = now;
        }
        if (changed) postChange();
        PassGate();
    }
}

}  // namespace panel
