#include "console/multi/live_stream_client.h"

#include <algorithm>
#include <chrono>

#include "common/net/tcp_client.h"
#include "controlserver/start/sdk_interface.h"

namespace console {

TLiveDecoder::~TLiveDecoder() { close(); }

void TLiveDecoder::close() {
    if (handle_ > 0 && media_) media_->Decoder_Close(handle_);
    handle_ = -1;
}

QImage TLiveDecoder::Decode(const RLiveFrame& frame) {
    if (!media_ || frame.Head_r.FrameType_u8 == csrv::kFrameTypeSkipped) return {};
    if (handle_ <= 0) {
        if (!frame.key()) return {};
        handle_ = media_->Decoder_Create(false, frame.Head_r.EncodeKind_u8 != 0 ? 1 : 0);
        if (handle_ <= 0) return {};
    }
    const auto data = frame.data();
    uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int32_t yLine = 0, uLine = 0, vLine = 0, format = 0, width = 0, height = 0;
    ++calls_;
    media_->Decoder_DecodeVideo(data.data(), static_cast<int32_t>(data.size()), &y, &yLine, &u, &uLine, &v, &vLine,
                                &format, &width, &height, handle_);
    if (width <= 0 && height <= 0) {
        // The next key frame opens a new decoder.
        close();
        return {};
    }
    // The planes are the decoder's until its next call: converted now.
    return yv12ToBgr888(width, height, y, yLine, u, uLine, v, vLine);
}

TLiveStreamClient::RCore::RCore(const RLiveStreamRow& r)
    : row(r), buffer(r), queue(r.QueueBound_n), ack(frameAck(r)) {}

TLiveStreamClient::TLiveStreamClient(const RLiveStreamRow& row, controlserver::TSDKInterface_FFMPEG_API* media,
                                     FPicture picture)
    : media_(media),
      picture_(std::move(picture)),
      core_(std::make_shared<RCore>(row)),
      socket_(new TClientSocket_TCP()) {
    core_->socket = socket_;
    socket_->OnRead_fm = [core = core_](TClientSocket_TCP& s) { core->onRead(s); };
}

TLiveStreamClient::~TLiveStreamClient() {
    Close();
    socket_->Free();
}

bool TLiveStreamClient::Open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest) {
    return open(ip, port, startRequest, nullptr, {});
}

bool TLiveStreamClient::Open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest,
                             std::vector<uint8_t>& answer, std::chrono::milliseconds answerTimeout) {
    return open(ip, port, startRequest, &answer, answerTimeout);
}

bool TLiveStreamClient::open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest,
                             std::vector<uint8_t>* answer, std::chrono::milliseconds answerTimeout) {
    Close();
    {
        std::lock_guard lock(core_->readMutex);
        core_->buffer.Reset();
    }
    core_->queue.Clear();
    socket_->SetIP_s8p(ip);
    socket_->SetHost_s8p(ip);
    socket_->SetPort_u16p(port);
    // With an answer to wait for, no event thread may read it first.
    if (!socket_->Open(startRequest.data(), static_cast<int32_t>(startRequest.size()), answer == nullptr,
                       kPreviewConnectTimeoutMs)) {
        socket_->Close();
        return false;
    }
    socket_->SetRecvBufSize(static_cast<int32_t>(core_->row.BufferBytes_u32));
    socket_->SetSendBufSize(static_cast<int32_t>(kMiB));
    if (answer) {
        if (answer->empty() ||
            !socket_->Receive_AppointSizeData(answer->data(), static_cast<int32_t>(answer->size()),
                                              static_cast<uint32_t>(answerTimeout.count()))) {
            socket_->Close();
            return false;
        }
        socket_->ActiveEventThread();
    }
    core_->received();
    exit_ = false;
    playing_ = true;
    player_ = std::thread([this] { play(); });
    return true;
}

bool TLiveStreamClient::Send(const std::vector<uint8_t>& bytes, std::chrono::milliseconds timeout) {
    std::lock_guard lock(core_->sendMutex);
    return socket_->Active_b8p() && socket_->SendBuf_AppointSize(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                                  static_cast<uint32_t>(timeout.count()));
}

void TLiveStreamClient::SetOnClose(std::function<void()> closed) {
    if (!closed) {
        socket_->OnClose_fm = nullptr;
        return;
    }
    socket_->OnClose_fm = [closed = std::move(closed)](TClientSocket_TCP&) { closed(); };
}

void TLiveStreamClient::stopPlay() {
    exit_ = true;
    if (player_.joinable()) player_.join();
    core_->queue.Clear();
}

void TLiveStreamClient::Close() {
    socket_->Close();
    stopPlay();
}

void TLiveStreamClient::CloseNoWait() {
    socket_->Close();
    exit_ = true;
}

bool TLiveStreamClient::Alive() const { return socket_->Active_b8p(); }

bool TLiveStreamClient::RCore::acknowledge() {
    std::lock_guard lock(sendMutex);
    const auto timeout = static_cast<uint32_t>(row.AckTimeout.count());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!socket->Active_b8p()) break;
        if (socket->SendBuf_AppointSize(ack.data(), static_cast<int32_t>(ack.size()), timeout)) {
            ++acked;
            return true;
        }
    }
    socket->Close();
    return false;
}

void TLiveStreamClient::RCore::onRead(TClientSocket_TCP& s) {
    std::lock_guard lock(readMutex);
    const int32_t waiting = s.ReceiveLength();
    if (waiting <= 0) return;
    const auto room = buffer.FreeRoom();
    if (room.empty()) return;
    const int32_t got =
        s.ReceiveBuf(room.data(), static_cast<int32_t>(std::min<size_t>(room.size(), static_cast<size_t>(waiting))));
    if (got <= 0) return;
    received();
    buffer.Received(static_cast<size_t>(got));
    auto pass = buffer.Walk();
    for (auto& frame : pass.Accepted) {
        if (row.AckMoment_e == EAckMoment::OnReceipt && needsAck(row, *frame) && !acknowledge()) return;
        ++queued;
        queue.Add(std::move(frame));
    }
    if (pass.Close_b8) s.Close();
}

bool TLiveStreamClient::RCore::stalled() const {
    const auto last = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastReceived.load()));
    return std::chrono::steady_clock::now() - last > row.StallTimeout;
}

void TLiveStreamClient::play() {
    TLiveDecoder decoder(media_);
    RCore& core = *core_;
    while (!exit_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!socket_->Active_b8p()) continue;
        if (core.stalled()) {
            // Closed, so that its owner sees it dead and opens a new one.
            socket_->Close();
            continue;
        }
        PLiveFrame frame = core.queue.Pop();
        if (!frame) continue;
        const bool ackNow = core.row.AckMoment_e == EAckMoment::WhenTaken && needsAck(core.row, *frame);
        if (ackNow && !core.acknowledge()) continue;
        QImage picture = decoder.Decode(*frame);
        frame.reset();
        if (!picture.isNull() && picture_) picture_(std::move(picture));
    }
    playing_ = false;
}

}  // namespace console
