#pragma once
// A presenter that records what it was asked to draw, with the tick of each
// draw, and fails the way a real one does: -1 for a closed handle or a gone
// window, -2 once the client size differs from the one at open.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "players/media/engine/frame_presenter.h"

namespace mediaengine::test {

struct Drawn {
    uint64_t handle;
    uint64_t tick;
    int32_t width;
    int32_t height;
};

class RecordingPresenter : public IFramePresenter {
public:
    struct Shared {
        std::mutex lock;  // guards every field
        platform::WindowSize client{640, 480};
        bool windowGone = false;
        int failNextDraws = 0;  // as a lost device
        std::vector<Drawn> drawn;
        std::vector<uint64_t> opened;
        std::set<uint64_t> open;
        std::function<uint64_t()> tick;
    };

    explicit RecordingPresenter(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    uint64_t OpenD3D(uint64_t window) override {
        std::lock_guard lock(shared_->lock);
        if (window == 0 || shared_->windowGone)
            return 0;
        const uint64_t handle = ++next_;
        shared_->opened.push_back(handle);
        shared_->open.insert(handle);
        sizeAtOpen_[handle % 64] = shared_->client;
        return handle;
    }
    int32_t StretchDraw(uint64_t handle, const RYV12Picture& picture) override {
        std::lock_guard lock(shared_->lock);
        if (!shared_->open.count(handle) || shared_->windowGone || !picture.YData_pu8 || !picture.CrData_pu8 ||
            !picture.CbData_pu8)
            return kPresentFailed;
        if (shared_->failNextDraws > 0) {
            --shared_->failNextDraws;
            return kPresentFailed;
        }
        if (!(sizeAtOpen_[handle % 64] == shared_->client))
            return kPresentSizeChanged;
        shared_->drawn.push_back({handle, shared_->tick ? shared_->tick() : 0, picture.Width_n32, picture.Height_n32});
        return kPresentDone;
    }
    std::optional<platform::WindowSize> ClientSize(uint64_t handle) override {
        std::lock_guard lock(shared_->lock);
        if (!shared_->open.count(handle) || shared_->windowGone)
            return std::nullopt;
        return shared_->client;
    }
    void CloseD3D(uint64_t handle) override {
        std::lock_guard lock(shared_->lock);
        shared_->open.erase(handle);
    }

private:
    std::shared_ptr<Shared> shared_;
    uint64_t next_ = 0;
    platform::WindowSize sizeAtOpen_[64];
};

}  // namespace mediaengine::test
