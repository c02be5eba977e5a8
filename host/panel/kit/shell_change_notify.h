#pragma once
// The folder tree's change-notification thread: it watches the folders the
// tree shows and, when one may have changed (or a period passed, for folders
// that cannot be watched), posts kMsgFolderChanged to the tree's model. It only
// posts: the model reads the folders again on the main thread.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base/tthread.h"

class QObject;

namespace panel {

// Owned jointly by the model and its thread, which may outlive the model by one time-out.
struct ShellChangeShared {
    std::mutex mutex;                         // guards every field below
    std::condition_variable stopped;
    QObject* target = nullptr;                // null once the model goes
    bool stop = false;
    bool changePending = false;               // one change in flight: a burst costs one rescan
    std::vector<std::filesystem::path> folders;
    bool foldersChanged = false;

    // From the model: the folders it shows now.
    void setFolders(std::vector<std::filesystem::path> now);
    // From the model when it goes; the thread ends within its time-out.
    void detach();
    // From the model when it handled the posted change.
    void changeHandled();
};

class TThread_ShellChangeNotify : public TThread {
public:
    // Starts at once; false in started when the platform refused a thread.
    TThread_ShellChangeNotify(std::shared_ptr<ShellChangeShared> shared, bool& started);

protected:
    void Execute() override;

private:
    // False once stopped.
    bool takeFolders(std::vector<std::filesystem::path>& folders);
    void postChange();

    std::shared_ptr<ShellChangeShared> shared_;
};

}  // namespace panel
