#include "controlserver/preview/range_encoder.h"

#include <chrono>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_connector.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace controlserver {
namespace {

const platform::Log& rangeLog() {
    static const platform::Log instance{"preview"};
    return instance;
}

constexpr size_t kGrantSize = 32;
constexpr uint16_t kSubRemoteView = 553;
constexpr uint32_t kSendTimeoutMs = 4000;
constexpr auto kIdleWait = std::chrono::milliseconds(50);
// Two seconds of frames at the range rate: more means the peer cannot keep up.
constexpr size_t kMostQueuedFrames = 2 * kRangeFps;

}  // namespace

std::vector<uint8_t> rangeGrant(const std::vector<uint8_t>& request, uint64_t rangeId) {
    std::vector<uint8_t> grant(request.begin(), request.begin() + std::min(request.size(), kGrantSize));
    grant.resize(kGrantSize, 0);
    auto head = RMessageHead_Head::read(grant).value_or(RMessageHead_Head{});
    std::swap(head.Sender_e16, head.Recevier_e16);
    head.Head_r.Size_u32 = kGrantSize;
    head.SubType_e16 = kSubRemoteView;
    const auto headBytes = head.bytes();
    std::copy(headBytes.begin(), headBytes.end(), grant.begin());
    common::ByteWriter id;
    id.u64(rangeId);
    std::copy(id.data().begin(), id.data().end(), grant.begin() + kMessageHeadSize);
    return grant;
}

RRangeEncoderInfo::RRangeEncoderInfo(TSDKInterface_FFMPEG_API& media, uint64_t id, RRangeRequest request,
                                     REncoderInfo encoder)
    : ID_u64(id),
      Request(std::move(request)),
      Encoder(encoder),
      media_(media),
      connectionHandle_(Request.Connector_t ? Request.Connector_t->Handle_u32p() : -1),
      connectionSecond_(Request.Connector_t ? Request.Connector_t->Connect_Second_n64p() : 0) {
    BitMap.resize(Encoder.Width_u16, Encoder.Height_u16);
}

RRangeEncoderInfo::~RRangeEncoderInfo() {
    requestStop();
    if (sender_.joinable()) sender_.join();
    closeEncoder(media_, Encoder);
}

bool RRangeEncoderInfo::startSending() {
    try {
        sender_ = std::thread([this] { sendLoop(); });
        return true;
    } catch (const std::system_error& e) {
        rangeLog().error("range %llu: sending thread not started: %s", static_cast<unsigned long long>(ID_u64),
                         e.what());
        return false;
    }
}

void RRangeEncoderInfo::requestStop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    frames_.clear();
    queued_.notify_all();
}

void RRangeEncoderInfo::queueFrame(std::vector<uint8_t> frame) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    if (frames_.size() >= kMostQueuedFrames) {
        frames_.clear();
        wantKey_ = true;
        rangeLog().warnEvery(std::chrono::seconds(30), "range %llu: peer %s falls behind; frames dropped",
                             static_cast<unsigned long long>(ID_u64), Request.Connector_t->IP_s8p().c_str());
    }
    frames_.push_back(std::move(frame));
    queued_.notify_one();
}

// A connector slot is reused for the next peer once this one has gone, so a
// send goes out only while the slot still holds the connection of the request.
bool RRangeEncoderInfo::sameConnection() const {
    auto* c = Request.Connector_t;
    return c && c->CheckActive() && c->Handle_u32p() == connectionHandle_ &&
           c->Connect_Second_n64p() == connectionSecond_;
}

bool RRangeEncoderInfo::send(const std::vector<uint8_t>& bytes) {
    if (sameConnection() &&
        Request.Connector_t->SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), kSendTimeoutMs))
        return true;
    sendFailed_ = true;
    if (sameConnection()) Request.Connector_t->Close(true);
    return false;
}

void RRangeEncoderInfo::sendLoop() {
    platform::nameCurrentThread("csrvrange");
    if (!send(rangeGrant(Request.MsgHead, ID_u64))) return;
    for (;;) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock lock(mutex_);
            queued_.wait_for(lock, kIdleWait, [&] { return stop_ || !frames_.empty(); });
            if (stop_) return;
            if (frames_.empty()) {
                if (!sameConnection()) break;
                continue;
            }
            frame = std::move(frames_.front());
            frames_.pop_front();
        }
        if (!send(frame)) break;
        ++framesSent_;
    }
    sendFailed_ = true;
}

}  // namespace controlserver
