/*
 * Plays the sender's side of a session in a test, with two background threads beside the test's
 * own. login() connects and starts the reader thread, which sends heartbeats, records the messages
 * it can parse as share control and answers them. On a share request it does not refuse, that same
 * thread opens the data connection and starts the streaming thread, which loops over packets
 * encoded in the constructor. The test steers both threads through atomics, and mutex_ guards the
 * recorded messages. The destructor joins both threads before it closes the sockets.
 */
#pragma once
// A sharing sender as the receiver meets it on the wire: it logs in on the
// control port, beats its heart, answers a share request with 2401, opens the
// data connection with 2403 and streams encoder-made frames, answers a stop
// that wants an answer, and takes remote input on its UDP port. Like the real
// one it stops beating when told to, and it streams only after 2405.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/media/encoded_frame_head.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/receiver/tests/encoded_stream.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace receivertest {

using Bytes = std::vector<uint8_t>;

// A stream socket to 127.0.0.1:port, from bindIp; -1 on failure.
inline int connectFrom(const char* bindIp, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The port stays 0 from the braces, so bind() picks a free one and only the address is fixed.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, bindIp, &local.sin_addr);
    sockaddr_in to = testsupport::loopbackAddress(port);
    if (std::strcmp(bindIp, "127.0.0.1") != 0) to.sin_addr = local.sin_addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() may take only part of the bytes, so the loop carries on from sent until all are out.
// MSG_NOSIGNAL turns a closed peer into a false return, where SIGPIPE would end the test process.
inline bool sendAll(int fd, const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Whole messages (by Size_u32) read from a stream; nullopt on time-out or end.
class MessageReader {
public:
    explicit MessageReader(int fd) : fd_(fd) {}
    // Looks at the held bytes before the clock, so a message already buffered is returned even
    // with a zero timeout. The bytes of an unfinished message stay in held_ for the next call.
    std::optional<Bytes> next(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (held_.size() >= 8) {
                // Bytes 4 to 7 give the length of the whole message, low byte first: 18 00 00 00
                // is 24, so the message is complete once 24 bytes are held. The top byte is
                // widened first because shifting it as an int could reach the sign bit.
                const uint32_t size = held_[4] | held_[5] << 8 | held_[6] << 16 | uint32_t(held_[7]) << 24;
                if (size < 24) return std::nullopt;
                if (held_.size() >= size) {
                    Bytes m(held_.begin(), held_.begin() + size);
                    held_.erase(held_.begin(), held_.begin() + size);
                    return m;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 50 ms at a time. A time-out or an interrupted poll goes round again,
            // and the deadline check above ends the wait.
            if (::poll(&p, 1, int(std::min<int64_t>(left.count(), 50))) <= 0) continue;
            uint8_t buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Set on the peer's close and on a receive error but not on a time-out, which lets
                // readControl() tell a finished connection from a quiet one.
                closed_ = true;
                return std::nullopt;
            }
            held_.insert(held_.end(), buffer, buffer + n);
        }
    }
    bool closed() const { return closed_; }

private:
    int fd_;
    Bytes held_;
    bool closed_ = false;
};

class FakeSender {
public:
    // The pictures are encoded here, before any connection exists. Members are initialised in
    // declaration order and codec_ comes after stream_, so stream_ has to be built from the
    // parameter.
    FakeSender(uint64_t id, int width, int height, int32_t codec = 27)
        : id_(id), width_(width), height_(height), stream_(encodeBlocks(codec, width, height, 30)), codec_(codec) {}
    // The shutdown wakes the reader from its poll. The reader is joined before the streamer
    // because it is the thread that creates streamer_; the other order could miss one started in
    // between. The sockets are closed last, when no thread uses them.
    ~FakeSender() {
        stop_ = true;
        if (control_ >= 0) ::shutdown(control_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        if (streamer_.joinable()) streamer_.join();
        if (control_ >= 0) ::close(control_);
        if (data_ >= 0) ::close(data_);
    }

    // True when all 30 packets were made and the first is a key frame. The send loop relies on
    // there being packets, as it takes its index modulo their count.
    bool encoded() const { return stream_.packets.size() == 30 && stream_.key.front(); }

    // The accept, or nullopt.
    std::optional<sharing::RMessage_SharerLogin> login(uint64_t receiverId = 0) {
        control_ = connectFrom("127.0.0.1", sharing::kPortControl);
        if (control_ < 0) return std::nullopt;
        if (!sendAll(control_, sharing::makeLogin(receiverId, id_, 0x51, u"Ann", udp_.port()).bytes()))
            return std::nullopt;
        MessageReader first(control_);
        const auto bytes = first.next(std::chrono::seconds(10));
        if (!bytes) return std::nullopt;
        auto accept = sharing::RMessage_SharerLogin::read(*bytes);
        if (!accept) return std::nullopt;
        receiverId_ = accept->ReceiverID_u64;
        // Started only after the accept was read, so login() and the reader do not compete for
        // bytes on control_. Log in once per object: assigning to a joinable std::thread ends the
        // process.
        reader_ = std::thread([this] { readControl(); });
        return accept;
    }

    // The reader sends its heartbeats and answers through here, and a test may send at the same
    // time. One message can take several send() calls, so the lock keeps its bytes together.
    bool sendControl(const Bytes& bytes) {
        std::lock_guard lock(sendMutex_);
        return sendAll(control_, bytes);
    }
    void stopHeartbeats() { beating_ = false; }
    // The data connection breaks while the control connection lives.
    void dropData() {
        // The streamer is joined first, so it is no longer inside a frame when the socket goes
        // down. The descriptor stays in data_ until startStreaming() or the destructor closes it.
        streaming_ = false;
        if (streamer_.joinable()) streamer_.join();
        if (data_ >= 0) ::shutdown(data_, SHUT_RDWR);
    }
    void refuseRequests() { refuse_ = true; }
    // A real sender opens its encoder before it answers: this long.
    void answerAfter(std::chrono::milliseconds delay) { answerDelay_ = delay; }

    // The first share-control message of that sub type from now on (counted from `from`).
    std::optional<sharing::RMessage_CastDesktop> waitFor(uint16_t subType, size_t from,
                                                         std::chrono::milliseconds timeout) {
        // Copied out under the lock, because the reader may grow the vector and move its elements.
        // Take receivedCount() before the action under test and pass it as from: with 3 messages
        // recorded, from = 3 skips indexes 0 to 2.
        std::optional<sharing::RMessage_CastDesktop> found;
        testsupport::waitFor(
            [&] {
                std::lock_guard lock(mutex_);
                for (size_t i = from; i < received_.size(); ++i)
                    if (received_[i].Head_r.SubType_e16 == subType) {
                        found = received_[i];
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }
    size_t receivedCount() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    bool controlClosed() const { return controlClosed_; }
    bool streaming() const { return streaming_; }
    size_t framesSent() const { return framesSent_; }
    const testsupport::PlainDatagramSocket& udp() const { return udp_; }

private:
    void readControl() {
        MessageReader reader(control_);
        // Set five seconds back so that the first heartbeat goes out at once. Later ones follow a
        // little over a second apart, as a quiet connection wakes the loop about every 100 ms.
        auto lastBeat = std::chrono::steady_clock::now() - std::chrono::seconds(5);
        while (!stop_) {
            if (beating_ && std::chrono::steady_clock::now() - lastBeat > std::chrono::seconds(1)) {
                auto beat = sharing::makeShareHead(kMainForward, sharing::kSubHeartbeat, kComponentSharingSender,
                                                   kComponentShareReceiver, 24, 0, 1);
                sendControl(beat.bytes());
                lastBeat = std::chrono::steady_clock::now();
            }
            const auto bytes = reader.next(std::chrono::milliseconds(100));
            if (!bytes) {
                if (reader.closed()) {
                    controlClosed_ = true;
                    return;
                }
                continue;
            }
            const auto m = sharing::RMessage_CastDesktop::read(*bytes);
            if (!m) continue;
            {
                // Recorded before it is answered, so waitFor() can return a request whose answer
                // is still held up by answerDelay_.
                std::lock_guard lock(mutex_);
                received_.push_back(*m);
            }
            onShareControl(*m);
        }
    }

    void onShareControl(const sharing::RMessage_CastDesktop& m) {
        if (m.Head_r.SubType_e16 == sharing::kSubShareRequest) {
            // This sleeps on the reader thread, so no heartbeat goes out and no other message is
            // read during the delay.
            std::this_thread::sleep_for(answerDelay_);
            auto answer = sharing::makeCastAnswer(m, refuse_ ? sharing::kSubShareRefuse : sharing::kSubShareAccept);
            answer.Info_r.FrameRate_u8 = 30;
            answer.Info_r.PicWidth_u16 = uint16_t(width_);
            answer.Info_r.PicHeight_u16 = uint16_t(height_);
            sendControl(answer.bytes());
            if (!refuse_) startStreaming(m.Info_r);
        } else if (m.Head_r.SubType_e16 == sharing::kSubShareStop) {
            // Only clears the flag. The thread leaves by itself and is joined by the next start,
            // by dropData() or by the destructor.
            streaming_ = false;
            if (m.Head_r.ACK_b8 == 1) sendControl(sharing::makeCastAnswer(m, sharing::kSubShareStop).bytes());
        }
    }

    void startStreaming(sharing::RCastDesktopInfo info) {
        // A streamer that has finished is still joinable and must be joined before streamer_ is
        // assigned again. Joining before the close also keeps the old thread from writing to a
        // reused descriptor.
        if (streamer_.joinable()) {
            streaming_ = false;
            streamer_.join();
        }
        if (data_ >= 0) ::close(data_);
        data_ = connectFrom("127.0.0.1", info.Port_u16);
        if (data_ < 0) return;
        info.FrameRate_u8 = 30;
        info.PicWidth_u16 = uint16_t(width_);
        info.PicHeight_u16 = uint16_t(height_);
        const auto open = sharing::makeCastDesktop(sharing::kSubOpenData, kComponentSharingSender,
                                                   kComponentShareReceiver, info, 0, 1);
        if (!sendAll(data_, open.bytes())) return;
        MessageReader reader(data_);
        const auto answer = reader.next(std::chrono::seconds(5));
        const auto ok = answer ? sharing::RMessage_CastDesktop::read(*answer) : std::nullopt;
        if (!ok || ok->Head_r.SubType_e16 != sharing::kSubDataAccepted) return;
        // Set before the thread starts; otherwise its loop could see false and end at once.
        streaming_ = true;
        streamer_ = std::thread([this] {
            for (size_t i = 0; streaming_ && !stop_; ++i) {
                // Starts over after the last packet: with 30 packets, frame 30 is packet 0 again,
                // which encoded() requires to be a key frame.
                const size_t k = i % stream_.packets.size();
                csrv::REncodedFrameHead head;
                head.FrameType_u8 = stream_.key[k] ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
                // Wraps with the byte: frame 255 carries 255 and frame 256 carries 0.
                head.Count_u8 = uint8_t(i);
                head.EncodeKind_u8 = codec_ == 173 ? 1 : 0;
                head.PicWidth_u16 = uint16_t(width_);
                head.PicHeight_u16 = uint16_t(height_);
                head.Size_n32 = int32_t(csrv::kFrameHeadSize + stream_.packets[k].size());
                Bytes frame;
                head.writeTo(frame);
                frame.insert(frame.end(), stream_.packets[k].begin(), stream_.packets[k].end());
                if (!sendAll(data_, frame)) break;
                ++framesSent_;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
    }

    const uint64_t id_;
    const int width_, height_;
    const EncodedStream stream_;
    const int32_t codec_;
    testsupport::PlainDatagramSocket udp_{"127.0.0.1"};
    int control_ = -1;
    int data_ = -1;
    uint64_t receiverId_ = 0;
    std::mutex sendMutex_;
    std::mutex mutex_;
    std::vector<sharing::RMessage_CastDesktop> received_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> beating_{true};
    std::atomic<bool> refuse_{false};
    std::chrono::milliseconds answerDelay_{0};
    std::atomic<bool> streaming_{false};
    std::atomic<bool> controlClosed_{false};
    std::atomic<size_t> framesSent_{0};
    std::thread reader_;
    std::thread streamer_;
};

}  // namespace receivertest
