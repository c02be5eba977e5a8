#include "controlserver/preview/desktop_capturer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"
#include "platform/thread.h"

namespace controlserver {
namespace {

const platform::Log& captureLog() {
    static const platform::Log instance{"capture"};
    return instance;
}

common::TRect intersect(const common::TRect& a, const common::TRect& b) {
    common::TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                    std::min(a.Bottom, b.Bottom)};
    return (r.Width() > 0 && r.Height() > 0) ? r : common::TRect{};
}

common::TRect fromScreen(const platform::ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Where the wall lies on the desktop and which parts of it monitors show.
struct WallLayout {
    common::TRect wall;
    std::vector<common::TRect> outputs;  // desktop pixels, inside the wall
    bool operator==(const WallLayout&) const = default;
};

// The wall asked for, cut to what the display can read, and the monitors in it.
WallLayout wallLayout(const std::function<common::TRect()>& wallRect, const common::TRect& root) {
    WallLayout layout;
    const common::TRect asked = wallRect ? wallRect() : common::TRect{};
    layout.wall = intersect(asked.Width() > 0 && asked.Height() > 0 ? asked : root, root);
    if (const auto monitors = platform::attachedMonitors())
        for (const auto& m : *monitors)
            if (const auto part = intersect(fromScreen(m.bounds), layout.wall); part.Width() > 0)
                layout.outputs.push_back(part);
    return layout;
}

}  // namespace

// What one running capture holds: the display connection, the wall's
// layout, and the two pictures compared to tell a change.
struct TDXGICapturer::Session {
    std::unique_ptr<platform::ScreenGrabber> grabber;
    common::TRect root;
    WallLayout layout;
    RDesktopBitmap front, back;
    bool first = true;
    uint32_t frameSplitTimeMs = 83;
    uint64_t lastLayoutCheck = 0;

    void fit(WallLayout next) {
        layout = std::move(next);
        front.resize(layout.wall.Width(), layout.wall.Height());
        back.resize(layout.wall.Width(), layout.wall.Height());
        first = true;
    }

    bool grab() {
        const auto& wall = layout.wall;
        for (const auto& o : layout.outputs) {
            uint32_t* at = back.row(o.Top - wall.Top) + (o.Left - wall.Left);
            if (!grabber->grab({o.Left, o.Top, o.Right, o.Bottom}, at, back.stride())) return false;
        }
        return true;
    }
};

namespace {
// The wall can be narrowed or the monitors rearranged while the capture runs.
constexpr uint64_t kLayoutCheckMs = 1000;
}  // namespace

TDXGICapturer::TDXGICapturer(Links links) : links_(std::move(links)) {}

TDXGICapturer::~TDXGICapturer() { StopCapture(); }

TDXGICapturer::Stats TDXGICapturer::stats() const {
    return {frames_.load(), changed_.load(), idleRounds_.load(), failures_.load()};
}

bool TDXGICapturer::StartCapture(uint8_t FrameRate_u8i) {
    std::lock_guard lock(startMutex_);
    if (Capturing_b8m) return true;
    if (Thread_Capturer_tm.joinable()) Thread_Capturer_tm.join();  // one that ended by itself
    auto opened = platform::ScreenGrabber::open();
    if (!opened.grabber) {
        captureLog().warn("wall capture not started: %s (%s)", platform::describe(opened.failure),
                          opened.detail.c_str());
        return false;
    }
    auto session = std::make_unique<Session>();
    session->grabber = std::move(opened.grabber);
    session->root = fromScreen(session->grabber->rootRect());
    auto layout = wallLayout(links_.wallRect, session->root);
    if (layout.outputs.empty()) {
        captureLog().warn("wall capture not started: no monitor shows the wall %d,%d,%d,%d", layout.wall.Left,
                          layout.wall.Top, layout.wall.Right, layout.wall.Bottom);
        return false;
    }
    session->fit(std::move(layout));
    session->lastLayoutCheck = platform::GetTickCount64();
    const auto& wall = session->layout.wall;
    session->frameSplitTimeMs = 1000u / std::max<uint8_t>(FrameRate_u8i, 1);
    captureLog().info("wall capture of %dx%d%+d%+d on %zu monitors at %u fps", wall.Width(), wall.Height(),
                      wall.Left, wall.Top, session->layout.outputs.size(), FrameRate_u8i);
    exit_ = false;
    Capturing_b8m = true;
    Thread_Capturer_tm = std::thread([this, s = std::move(session)]() mutable { captureLoop(*s); });
    return true;
}

void TDXGICapturer::StopCapture() {
    std::lock_guard lock(startMutex_);
    exit_ = true;
    if (Thread_Capturer_tm.joinable() && Thread_Capturer_tm.get_id() != std::this_thread::get_id())
        Thread_Capturer_tm.join();
    Capturing_b8m = false;
}

bool TDXGICapturer::watched() const {
    return (links_.consoleLoggedIn && links_.consoleLoggedIn()) ||
           (links_.rangeEncoderCount && links_.rangeEncoderCount() > 0);
}

void TDXGICapturer::captureLoop(Session& s) {
    platform::nameCurrentThread("csrvcapture");
    uint64_t last = 0;
    while (!exit_) {
        platform::Sleep(1);
        if (!watched()) {
            ++idleRounds_;
            continue;
        }
        const uint64_t now = platform::GetTickCount64();
        if (last != 0 && now - last < s.frameSplitTimeMs) continue;
        last = now;
        if (now - s.lastLayoutCheck >= kLayoutCheckMs) refit(s, now);
        if (!s.grab()) {
            ++failures_;
            captureLog().error("wall capture failed; the control server restarts");
            Capturing_b8m = false;
            if (links_.restart) links_.restart();
            return;
        }
        const bool updated = s.first || std::memcmp(s.back.Pixels.data(), s.front.Pixels.data(), s.back.byteSize()) != 0;
        s.first = false;
        if (updated) {
            std::swap(s.front, s.back);
            ++changed_;
        }
        ++frames_;
        if (OnFrameCaptured_fm) OnFrameCaptured_fm(s.front, updated, s.layout.wall);
    }
}

void TDXGICapturer::refit(Session& s, uint64_t now) {
    s.lastLayoutCheck = now;
    auto layout = wallLayout(links_.wallRect, s.root);
    if (layout == s.layout || layout.outputs.empty()) return;
    captureLog().info("wall capture follows the wall to %dx%d%+d%+d on %zu monitors", layout.wall.Width(),
                      layout.wall.Height(), layout.wall.Left, layout.wall.Top, layout.outputs.size());
    s.fit(std::move(layout));
}

}  // namespace controlserver
