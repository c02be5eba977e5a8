#include "media/capture/desktop_capturer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/screens.h"
#include "platform/thread.h"

namespace capture {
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

// Where the area lies on the desktop and which parts of it monitors show.
struct AreaLayout {
    common::TRect area;
    std::vector<common::TRect> outputs;  // desktop pixels, inside the area
    bool operator==(const AreaLayout&) const = default;
};

// The area asked for, cut to what the display can read, and the monitors in it.
AreaLayout areaLayout(const std::function<common::TRect(const common::TRect&)>& area, const common::TRect& root) {
    AreaLayout layout;
    layout.area = intersect(area ? area(root) : root, root);
    if (layout.area.Width() <= 0) return layout;
    if (const auto monitors = platform::attachedMonitors())
        for (const auto& m : *monitors)
            if (const auto part = intersect(fromScreen(m.bounds), layout.area); part.Width() > 0)
                layout.outputs.push_back(part);
    return layout;
}

// The area can be moved or the monitors rearranged while the capture runs.
constexpr uint64_t kLayoutCheckMs = 1000;

}  // namespace

// What one running capture holds: the display connection, the area's
// layout, and the two pictures compared to tell a change.
struct TDXGICapturer::Session {
    std::unique_ptr<platform::ScreenGrabber> grabber;
    common::TRect root;
    AreaLayout layout;
    RDesktopBitmap front, back;
    bool first = true;
    uint32_t frameSplitTimeMs = 83;
    uint64_t lastLayoutCheck = 0;

    void fit(AreaLayout next) {
        layout = std::move(next);
        front.resize(layout.area.Width(), layout.area.Height());
        back.resize(layout.area.Width(), layout.area.Height());
        first = true;
    }

    bool grab() {
        const auto& area = layout.area;
        for (const auto& o : layout.outputs) {
            uint32_t* at = back.row(o.Top - area.Top) + (o.Left - area.Left);
            if (!grabber->grab({o.Left, o.Top, o.Right, o.Bottom}, at, back.stride())) return false;
        }
        return true;
    }
};

TDXGICapturer::TDXGICapturer(Links links) : links_(std::move(links)) {}

TDXGICapturer::~TDXGICapturer() { StopCapture(); }

TDXGICapturer::Stats TDXGICapturer::stats() const {
    return {frames_.load(), changed_.load(), idleRounds_.load(), failures_.load()};
}

uint64_t TDXGICapturer::tick() const {
    return links_.clock.tick ? links_.clock.tick() : platform::GetTickCount64();
}

void TDXGICapturer::sleep(uint32_t ms) const {
    if (links_.clock.sleep) links_.clock.sleep(ms);
    else platform::Sleep(ms);
}

bool TDXGICapturer::StartCapture(uint8_t FrameRate_u8i) {
    std::lock_guard lock(startMutex_);
    if (Capturing_b8m) return true;
    if (Thread_Capturer_tm.joinable()) Thread_Capturer_tm.join();  // one that ended by itself
    auto opened = platform::ScreenGrabber::open(links_.grabPath);
    if (!opened.grabber) {
        captureLog().warn("%s capture not started: %s (%s)", links_.what, platform::describe(opened.failure),
                          opened.detail.c_str());
        return false;
    }
    auto session = std::make_unique<Session>();
    session->grabber = std::move(opened.grabber);
    session->root = fromScreen(session->grabber->rootRect());
    auto layout = areaLayout(links_.area, session->root);
    if (layout.outputs.empty()) {
        captureLog().warn("%s capture not started: no monitor shows the %s %d,%d,%d,%d", links_.what, links_.what,
                          layout.area.Left, layout.area.Top, layout.area.Right, layout.area.Bottom);
        return false;
    }
    session->fit(std::move(layout));
    session->lastLayoutCheck = tick();
    const auto& area = session->layout.area;
    session->frameSplitTimeMs = 1000u / std::max<uint8_t>(FrameRate_u8i, 1);
    captureLog().info("%s capture of %dx%d%+d%+d on %zu monitors at %u fps", links_.what, area.Width(),
                      area.Height(), area.Left, area.Top, session->layout.outputs.size(), FrameRate_u8i);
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

void TDXGICapturer::captureLoop(Session& s) {
    platform::nameCurrentThread(links_.threadName);
    uint64_t last = 0;
    while (!exit_) {
        sleep(1);
        const uint64_t now = tick();
        if (last != 0 && now - last < s.frameSplitTimeMs) continue;
        // The round is not spent while nobody wants pictures: the first one
        // wanted is read at once.
        if (!canCapture()) {
            ++idleRounds_;
            if (links_.idlePauseMs > 0) sleep(links_.idlePauseMs);
            continue;
        }
        last = now;
        if (now - s.lastLayoutCheck >= kLayoutCheckMs) refit(s, now);
        if (!s.grab()) {
            ++failures_;
            if (links_.failedGrab == FailedGrab::CaptureOn) {
                // A monitor left the root between two re-fits (the root may have
                // shrunk), or the server refused a shared segment: read the
                // root and the monitors again.
                captureLog().warnEvery(std::chrono::seconds(30), "%s capture failed; the monitors are read again",
                                       links_.what);
                s.root = fromScreen(s.grabber->rootRect());
                refit(s, now);
                continue;
            }
            captureLog().error("%s capture failed; the program restarts", links_.what);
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
        if (OnFrameCaptured_fm) OnFrameCaptured_fm(s.front, updated, s.layout.area);
    }
}

bool TDXGICapturer::refit(Session& s, uint64_t now) {
    s.lastLayoutCheck = now;
    auto layout = areaLayout(links_.area, s.root);
    if (layout == s.layout || layout.outputs.empty()) return false;
    captureLog().info("%s capture follows the %s to %dx%d%+d%+d on %zu monitors", links_.what, links_.what,
                      layout.area.Width(), layout.area.Height(), layout.area.Left, layout.area.Top,
                      layout.outputs.size());
    s.fit(std::move(layout));
    return true;
}

}  // namespace capture
