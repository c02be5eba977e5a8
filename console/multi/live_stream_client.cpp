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

TLiveStreamClient::TLiveStreamClient(const RLiveStreamRow& row, controlserver::TSDKInterface_FFMPEG_API* media,
                                     FPicture picture)
    : row_(row),
      media_(media),
      picture_(std::move(picture)),
      socket_(new TClientSocket_TCP()),
      buffer_(row),
      queue_(row.QueueBound_n),
      ack_(frameAck(row)) {
    socket_->OnRead_fm = [this](TClientSocket_TCP& s) { onRead(s); };
}

TLiveStreamClient::~TLiveStreamClient() {
    Close();
    socket_->OnRead_fm = nullptr;
    socket_->Free();
}

bool TLiveStreamClient::Open(const std::string& ip, uint16_t port, const std::vector<uint8_t>& startRequest) {
    Close();
    {
        std::lock_guard lock(readMutex_);
        buffer_.Reset();
    }
    queue_.Clear();
    socket_->SetIP_s8p(ip);
    socket_->SetHost_s8p(ip);
    socket_->SetPort_u16p(port);
    if (!socket_->Open(startRequest.data(), static_cast<int32_t>(startRequest.size()), true,
                       kPreviewConnectTimeoutMs)) {
        socket_->Close();
        return false;
    }
    socket_->SetRecvBufSize(static_cast<int32_t>(row_.BufferBytes_u32));
    socket_->SetSendBufSize(static_cast<int32_t>(kMiB));
    exit_ = false;
    player_ = std::thread([this] { play(); });
    return true;
}

void TLiveStreamClient::stopPlay() {
    exit_ = true;
    if (player_.joinable()) player_.join();
    queue_.Clear();
}

void TLiveStreamClient::Close() {
    socket_->Close();
    stopPlay();
}

bool TLiveStreamClient::Alive() const { return socket_->Active_b8p(); }

bool TLiveStreamClient::acknowledge() {
    std::lock_guard lock(sendMutex_);
    const auto timeout = static_cast<uint32_t>(row_.AckTimeout.count());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!socket_->Active_b8p()) break;
        if (socket_->SendBuf_AppointSize(ack_.data(), static_cast<int32_t>(ack_.size()), timeout)) {
            ++acked_;
            return true;
        }
    }
    socket_->Close();
    return false;
}

void TLiveStreamClient::onRead(TClientSocket_TCP& socket) {
    std::lock_guard lock(readMutex_);
    const int32_t waiting = socket.ReceiveLength();
    if (waiting <= 0) return;
    const auto room = buffer_.FreeRoom();
    if (room.empty()) return;
    const int32_t got =
        socket.ReceiveBuf(room.data(), static_cast<int32_t>(std::min<size_t>(room.size(), static_cast<size_t>(waiting))));
    if (got <= 0) return;
    buffer_.Received(static_cast<size_t>(got));
    auto pass = buffer_.Walk();
    for (auto& frame : pass.Accepted) {
        if (row_.AckMoment_e == EAckMoment::OnReceipt && needsAck(row_, *frame) && !acknowledge()) return;
        ++queued_;
        queue_.Add(std::move(frame));
    }
    if (pass.Close_b8) socket.Close();
}

void TLiveStreamClient::play() {
    TLiveDecoder decoder(media_);
    while (!exit_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!socket_->Active_b8p()) continue;
        PLiveFrame frame = queue_.Pop();
        if (!frame) continue;
        if (row_.AckMoment_e == EAckMoment::WhenTaken && needsAck(row_, *frame) && !acknowledge()) continue;
        QImage picture = decoder.Decode(*frame);
        frame.reset();
        if (!picture.isNull() && picture_) picture_(std::move(picture));
    }
}

}  // namespace console
