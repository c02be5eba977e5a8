#include "controlserver/desktop_capturer.h"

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

}  // namespace

// What one running capture holds: the display connection, the wall, the
// parts of the wall that monitors show, and the two pictures compared to
// tell a change.
struct TDXGICapturer::Session {
    std::unique_ptr<platform::ScreenGrabber> grabber;
    common::TRect wall;
    std::vector<common::TRect> outputs;  // desktop pixels, inside the wall
    RDesktopBitmap front, back;
    bool first = true;
    uint32_t frameSplitTimeMs = 83;

    bool grab() {
        for (const auto& o : outputs) {
            uint32_t* at = back.row(o.Top - wall.Top) + (o.Left - wall.Left);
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
    const common::TRect root = fromScreen(session->grabber->rootRect());
    const common::TRect asked = links_.wallRect ? links_.wallRect() : common::TRect{};
    session->wall = intersect(asked.Width() > 0 && asked.Height() > 0 ? asked : root, root);
    if (const auto monitors = platform::attachedMonitors())
        for (const auto& m : *monitors)
            if (const auto part = intersect(fromScreen(m.bounds), session->wall); part.Width() > 0)
                session->outputs.push_back(part);
    if (session->outputs.empty()) {
        captureLog().warn("wall capture not started: no monitor shows the wall %d,%d,%d,%d", session->wall.Left,
                          session->wall.Top, session->wall.Right, session->wall.Bottom);
        return false;
    }
    session->front.resize(session->wall.Width(), session->wall.Height());
    session->back.resize(session->wall.Width(), session->wall.Height());
    session->frameSplitTimeMs = 1000u / std::max<uint8_t>(FrameRate_u8i, 1);
    captureLog().info("wall capture of %dx%d%+d%+d on %zu monitors at %u fps", session->wall.Width(),
                      session->wall.Height(), session->wall.Left, session->wall.Top, session->outputs.size(),
                      FrameRate_u8i);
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
        if (OnFrameCaptured_fm) OnFrameCaptured_fm(s.front, updated, s.wall);
    }
}

}  // namespace controlserver
