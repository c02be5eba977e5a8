#pragma once
// One live picture's connection to a control server: the connection's event
// thread reads and walks the frames and acknowledges them on receipt where the
// row says so; a play thread of its own takes them from the queue, decodes
// them through the media library and hands each picture on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "console/multi/live_stream.h"

class TClientSocket_TCP;
namespace controlserver {
class TSDKInterface_FFMPEG_API;
}

namespace console {

inline constexpr int32_t kPreviewConnectTimeoutMs = 4000;

// A decoder opened on the first key frame; without the media library it
// stays closed and nothing is drawn.
class TLiveDecoder {
public:
    explicit TLiveDecoder(controlserver::TSDKInterface_FFMPEG_API* media) : media_(media) {}
    ~TLiveDecoder();
    TLiveDecoder(const TLiveDecoder&) = delete;
    TLiveDecoder& operator=(const TLiveDecoder&) = delete;
    // The frame's picture; a null image when there is none to draw.
    QImage Decode(const RLiveFrame& frame);
    uint64_t Calls() const { return calls_; }

private:
    void close();

    controlserver::TSDKInterface_FFMPEG_API* media_;
    int64_t handle_ = -1;  // not above 0: none
    uint64_t calls_ = 0;
};

class TLiveStreamClient {
public:
    // Runs on the play thread, one call per decoded picture.
    using FPicture = std::function<void(QImage)>;

    TLiveStreamClient(const RLiveStreamRow& row, controlserver::TSDKInterface_FFMPEG_API* media, FPicture picture);
    ~TLiveStreamClient();
    TLiveStreamClient(const TLiveStreamClient&) = delete;
    TLiveStreamClient& operator=(const TLiveStreamClient&) = delete;

    // Connects within 4000 ms and sends the request that starts the stream;
    // false when either fails (nothing is left open).
    bool Open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest);
    // Closes the connection and waits for the play thread to end.
    void Close();
    bool Alive() const;

    uint64_t Acknowledged() const { return acked_.load(); }
    uint64_t Queued() const { return queued_.load(); }
    uint64_t Dropped() const { return queue_.Dropped(); }

private:
    void onRead(TClientSocket_TCP& socket);
    bool acknowledge();
    void play();
    void stopPlay();

    const RLiveStreamRow row_;
    controlserver::TSDKInterface_FFMPEG_API* media_;
    FPicture picture_;
    TClientSocket_TCP* socket_;  // freed, not deleted: its event thread may still hold it
    std::mutex readMutex_;       // guards buffer_
    TLiveStreamBuffer buffer_;
    TLiveFrameQueue queue_;
    std::mutex sendMutex_;  // one acknowledgement at a time
    const std::vector<uint8_t> ack_;
    std::atomic<bool> exit_{false};
    std::thread player_;
    std::atomic<uint64_t> acked_{0};
    std::atomic<uint64_t> queued_{0};
};

}  // namespace console
