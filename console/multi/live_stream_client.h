#pragma once
// One live picture's connection to a control server: the connection's event
// thread reads and walks the frames and acknowledges them on receipt where the
// row says so; a play thread of its own takes them from the queue, decodes
// them through the media library and hands each picture on.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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
    // A server that answers the request first: its answer of exactly
    // answer.size() bytes is read within the time-out before any frame is
    // taken; false (nothing left open) when it does not come whole. What the
    // answer says is the caller's to judge.
    bool Open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest,
              std::vector<uint8_t>& answer, std::chrono::milliseconds answerTimeout);
    // Whole on the stream's connection within the time-out, never between
    // the bytes of an acknowledgement; false when it did not go.
    bool Send(const std::vector<uint8_t>& bytes, std::chrono::milliseconds timeout);
    // Runs on the connection's event thread once a served connection has
    // ended, whichever side closed it. Set before Open.
    void SetOnClose(std::function<void()> closed);
    // Closes the connection and waits for the play thread to end.
    void Close();
    // Closes the connection and asks the play thread to end without waiting;
    // Playing turns false once it has.
    void CloseNoWait();
    bool Playing() const { return playing_.load(); }
    bool Alive() const;

    uint64_t Acknowledged() const { return core_->acked.load(); }
    uint64_t Queued() const { return core_->queued.load(); }
    uint64_t Dropped() const { return core_->queue.Dropped(); }

private:
    // What the connection's event thread reaches. Its read handler holds a
    // reference, so a read that is still running when the client goes finds
    // it alive; the socket, freed with a delay, outlives its handler.
    struct RCore {
        explicit RCore(const RLiveStreamRow& r);
        void onRead(TClientSocket_TCP& socket);
        bool acknowledge();

        const RLiveStreamRow row;
        TClientSocket_TCP* socket = nullptr;
        std::mutex readMutex;  // guards buffer
        TLiveStreamBuffer buffer;
        TLiveFrameQueue queue;
        std::mutex sendMutex;  // one acknowledgement at a time
        const std::vector<uint8_t> ack;
        std::atomic<uint64_t> acked{0};
        std::atomic<uint64_t> queued{0};
        // When bytes last came (steady clock), for the stall time-out.
        std::atomic<std::chrono::steady_clock::rep> lastReceived{0};
        void received() { lastReceived = std::chrono::steady_clock::now().time_since_epoch().count(); }
        bool stalled() const;
    };

    void play();
    void stopPlay();
    bool open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest,
              std::vector<uint8_t>* answer, std::chrono::milliseconds answerTimeout);

    controlserver::TSDKInterface_FFMPEG_API* media_;
    FPicture picture_;
    std::shared_ptr<RCore> core_;
    TClientSocket_TCP* socket_;  // freed, not deleted: its event thread may still hold it
    std::atomic<bool> exit_{false};
    std::atomic<bool> playing_{false};
    std::thread player_;
};

}  // namespace console
