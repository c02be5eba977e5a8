// The wall encoder's remote views: creating a range with its encoder and
// sending thread, closing it when its connection goes or its owner asks,
// and destroying closed ranges a while later on a thread of their own.
#include <algorithm>
#include <chrono>

#include "common/net/tcp_connector.h"
#include "controlserver/preview/desktop_encoder.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/thread.h"

namespace controlserver {
namespace {

const platform::Log& rangeLog() {
    static const platform::Log instance{"preview"};
    return instance;
}

// A closed range may still be in the hands of the capture thread or of a
// send that waits out its time-out; it is destroyed after that.
constexpr uint64_t kDestroyDelayMs = 5000;
constexpr auto kDestroyPeriod = std::chrono::milliseconds(500);

}  // namespace

uint64_t TDesktopEncoder::Create_RangeEncoder(RRangeRequest request) {
    const auto& r = request.Range_r;
    if (!request.Connector_t || !request.Connector_t->CheckActive() || r.Width() <= 0 || r.Height() <= 0 ||
        request.MsgHead.size() < 32)
        return 0;
    // First, so that a refused range never sends its grant.
    if (!links_.startCapture || !links_.startCapture(kPreviewFps)) {
        rangeLog().warn("range refused: the wall capture does not start");
        return 0;
    }
    auto encoder = createEncoder(media_, kRangeFps, rangePictureSize(r.Width(), r.Height()));
    if (!encoder) return 0;
    const uint64_t id = newRangeId();
    if (id == 0) {
        closeEncoder(media_, *encoder);
        return 0;
    }
    auto range = std::make_shared<RRangeEncoderInfo>(media_, id, std::move(request), *encoder);
    if (!range->startSending()) return 0;
    {
        std::lock_guard lock(CS_Range_tm);
        List_RangeEncoder_tm.push_back(range);
    }
    const auto& asked = range->Request.Range_r;
    rangeLog().info("range %llu: %dx%d%+d%+d as %ux%u for %s", static_cast<unsigned long long>(id), asked.Width(),
                    asked.Height(), asked.Left, asked.Top, encoder->Width_u16, encoder->Height_u16,
                    range->Request.Connector_t->IP_s8p().c_str());
    return id;
}

// Random, so that an id seen on one connection says nothing about another's.
uint64_t TDesktopEncoder::newRangeId() const {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const auto value = platform::randomU64();
        if (!value || *value == 0) continue;
        std::lock_guard lock(CS_Range_tm);
        if (std::none_of(List_RangeEncoder_tm.begin(), List_RangeEncoder_tm.end(),
                         [&](const RangePtr& p) { return p->ID_u64 == *value; }))
            return *value;
    }
    rangeLog().error("no random range id could be made");
    return 0;
}

TDesktopEncoder::RangePtr TDesktopEncoder::takeRange(uint64_t rangeId, std::optional<uint64_t> owner) {
    std::lock_guard lock(CS_Range_tm);
    const auto it = std::find_if(List_RangeEncoder_tm.begin(), List_RangeEncoder_tm.end(), [&](const RangePtr& p) {
        return p->ID_u64 == rangeId && (!owner || p->Request.LoginID_u64 == *owner);
    });
    if (it == List_RangeEncoder_tm.end()) return nullptr;
    RangePtr range = *it;
    List_RangeEncoder_tm.erase(it);
    return range;
}

bool TDesktopEncoder::Close_RangeEncoder(uint64_t rangeId) {
    return closeRange(rangeId, std::nullopt);
}

bool TDesktopEncoder::Close_RangeEncoder(uint64_t rangeId, uint64_t loginId) {
    return closeRange(rangeId, loginId);
}

bool TDesktopEncoder::closeRange(uint64_t rangeId, std::optional<uint64_t> owner) {
    const RangePtr range = takeRange(rangeId, owner);
    if (!range) return false;
    range->Closed_b8m = true;
    range->requestStop();
    std::lock_guard lock(CS_RangeClosed_tm);
    range->ClosedTick_u64 = platform::GetTickCount64();
    List_RangeEncoder_Closed_tm.push_back(range);
    closedChanged_.notify_all();
    return true;
}

int TDesktopEncoder::GetRangeEncoderCount_n32p() const {
    std::lock_guard lock(CS_Range_tm);
    return static_cast<int>(List_RangeEncoder_tm.size());
}

std::vector<TDesktopEncoder::RangePtr> TDesktopEncoder::openRanges() const {
    std::lock_guard lock(CS_Range_tm);
    return List_RangeEncoder_tm;
}

void TDesktopEncoder::destroyLoop() {
    platform::nameCurrentThread("csrvrangefree");
    std::unique_lock lock(CS_RangeClosed_tm);
    while (!stopping_) {
        closedChanged_.wait_for(lock, kDestroyPeriod);
        const uint64_t now = platform::GetTickCount64();
        std::vector<RangePtr> due;
        std::erase_if(List_RangeEncoder_Closed_tm, [&](const RangePtr& p) {
            if (now - p->ClosedTick_u64 < kDestroyDelayMs) return false;
            due.push_back(p);
            return true;
        });
        lock.unlock();
        due.clear();  // joins the sending threads and closes the encoders
        lock.lock();
    }
}

}  // namespace controlserver
