/*
 * Asks a host one question, or fetches one file from it, over a TCP connection opened for that
 * call and released when it returns. Each request is a message head followed by the login id, and
 * the calling thread blocks until the answer has come or a time-out runs out. Failures are
 * reported through the return value: an empty optional, 0xFFFFFFFF or a FetchOutcome. For a file,
 * fetchFile reads the reply's head and leaves the rest to receiveFileBody, which puts the target
 * in place after the last byte has arrived.
 */
#include "console/multi/host_fetch.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "common/base/message.h"
#include "common/net/tcp_client.h"

namespace console {
namespace {

constexpr int32_t kOpenTimeoutMs = 4000;
constexpr uint32_t kAnswerTimeoutMs = 4000;
constexpr uint32_t kSendTimeoutMs = 2000;
constexpr size_t kWorkAreaAnswerSize = 40;
constexpr int32_t kFileBufferSize = 512 * 1024;
constexpr uint32_t kHeadTimeoutMs = 8000;
// 400 polls with a pause of 25 ms make 10 seconds. Arriving data starts the count again, so this
// limits a silence and not the whole transfer.
constexpr int kEmptyPollLimit = 400;
constexpr int kEmptyPollMs = 25;

}  // namespace

OwnConnection::OwnConnection() : socket(new TClientSocket_TCP()) {}

// The socket is given back through Free. As this runs on every way out of a function, the early
// returns below need no clean-up of their own.
OwnConnection::~OwnConnection() { socket->Free(); }

bool OwnConnection::open(const std::string& address, uint16_t port, int32_t receiveBuffer) {
    socket->SetIP_s8p(address);
    socket->SetHost_s8p(address);
    socket->SetPort_u16p(port);
    if (!socket->Open(false, kOpenTimeoutMs)) return false;
    socket->SetRecvBufSize(receiveBuffer);
    return true;
}

std::optional<WorkAreaAnswer> queryWorkArea(uint16_t sender, const std::string& address, uint16_t port,
                                            uint64_t loginId) {
    OwnConnection c;
    if (!c.open(address, port, 64 * 1024)) return std::nullopt;
    // The 32 is the size of the whole message: the head and the 8 bytes of login id written after
    // it.
    auto head = makeHead(kMainQuery, 471, sender, kComponentControlServer, 32);
    head.ACK_b8 = 1;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    const auto query = w.take();
    if (!c.socket->SendBuf_AppointSize(query.data(), static_cast<int32_t>(query.size()), kSendTimeoutMs))
        return std::nullopt;
    // Waits for exactly this many bytes, so a shorter answer ends in the time-out and not in a
    // half-filled rectangle.
    std::vector<uint8_t> answer(kWorkAreaAnswerSize);
    if (!c.socket->Receive_AppointSizeData(answer.data(), static_cast<int32_t>(answer.size()), kAnswerTimeoutMs))
        return std::nullopt;
    const auto reply = RMessageHead_Head::read(answer);
    // The answer has a sub type of its own, 219 to the query's 471. Type and stated size are both
    // checked before the bytes after the head are taken for a rectangle.
    if (!reply || reply->SubType_e16 != 219 || reply->Head_r.Size_u32 != kWorkAreaAnswerSize) return std::nullopt;
    common::ByteReader r(answer);
    r.skip(kMessageHeadSize);
    WorkAreaAnswer out;
    out.LimitShow_b8 = reply->Value_n16 != 0;
    out.WorkArea_r = common::readRectFields(r);
    return out;
}

uint32_t queryServerLanguage(uint16_t sender, const std::string& address, uint16_t port, uint64_t loginId) {
    // Stands for no answer, whichever step failed: connecting, sending, receiving or reading the
    // head.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    constexpr size_t kLanguageAnswerSize = 28;
    OwnConnection c;
    if (!c.open(address, port, 64 * 1024)) return kNone;
    auto head = makeHead(kMainQuery, 470, sender, kComponentControlServer, 32);
    head.ACK_b8 = 1;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    const auto query = w.take();
    if (!c.socket->SendBuf_AppointSize(query.data(), static_cast<int32_t>(query.size()), kSendTimeoutMs)) return kNone;
    std::vector<uint8_t> answer(kLanguageAnswerSize);
    if (!c.socket->Receive_AppointSizeData(answer.data(), static_cast<int32_t>(answer.size()), kAnswerTimeoutMs))
        return kNone;
    if (!RMessageHead_Head::read(answer)) return kNone;
    common::ByteReader r(answer);
    r.skip(kMessageHeadSize);
    // The language number is the 4 bytes that follow the head.
    return r.u32();
}

FetchOutcome receiveFileBody(TClientSocket_TCP& socket, uint64_t bytes, const std::filesystem::path& target) {
    // Written beside the target under another name, so an interrupted transfer leaves an existing
    // target as it was. The same directory also lets the final rename work within one file system.
    std::filesystem::path part = target;
    part += ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return FetchOutcome::Failed;
    uint64_t left = bytes;
    // Sized to the file but at most 512 KiB, and at least 1 byte so it is not empty: 1000 bytes
    // get a buffer of 1000, 2 MiB get 512 KiB.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(left, 1), kFileBufferSize)));
    bool dropped = false;
    for (int emptyPolls = 0; left > 0 && !dropped;) {
        int32_t got = 0;
        // Asks what is waiting before reading, so the loop itself keeps control of the waiting
        // time. The read is limited to what is left, so bytes beyond the file are not written.
        if (socket.ReceiveLength() > 0)
            got = socket.ReceiveBuf(buffer.data(), static_cast<int32_t>(std::min<uint64_t>(left, buffer.size())));
        if (got > 0) {
            out.write(reinterpret_cast<const char*>(buffer.data()), got);
            left -= static_cast<uint64_t>(got);
            emptyPolls = 0;
            continue;
        }
        // About ten seconds without data ends the transfer.
        if (!socket.CheckActive() || ++emptyPolls > kEmptyPollLimit) {
            dropped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kEmptyPollMs));
    }
    // Closing writes out what is still buffered, so a full disk may show up just here. The stream
    // is therefore tested after the close.
    out.close();
    std::error_code ec;
    if (dropped || !out) {
        std::filesystem::remove(part, ec);
        return FetchOutcome::Failed;
    }
    // The target appears, or is replaced, in a single step with its full content.
    std::filesystem::rename(part, target, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return FetchOutcome::Failed;
    }
    return FetchOutcome::Written;
}

FetchOutcome fetchFile(uint16_t sender, const std::string& address, uint16_t port, uint64_t loginId,
                       uint16_t subType, const std::filesystem::path& target) {
    OwnConnection c;
    if (!c.open(address, port, kFileBufferSize)) return FetchOutcome::Failed;
    auto head = makeHead(kMainFile, subType, sender, kComponentControlServer, 32);
    head.Session_u16 = 0;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    const auto request = w.take();
    if (!c.socket->SendBuf_AppointSize(request.data(), static_cast<int32_t>(request.size()), kOpenTimeoutMs))
        return FetchOutcome::Failed;
    uint8_t reply[kMessageHeadSize];
    // The first 4 bytes are read alone because four 0xFF bytes mean that there is no file. Waiting
    // for a whole head first could run into the time-out when nothing follows them.
    if (!c.socket->Receive_AppointSizeData(reply, 4, kHeadTimeoutMs)) return FetchOutcome::Failed;
    if (reply[0] == 0xFF && reply[1] == 0xFF && reply[2] == 0xFF && reply[3] == 0xFF) return FetchOutcome::NoFile;
    if (!c.socket->Receive_AppointSizeData(reply + 4, kMessageHeadSize - 4, kHeadTimeoutMs)) return FetchOutcome::Failed;
    const uint32_t size = static_cast<uint32_t>(reply[4]) | static_cast<uint32_t>(reply[5]) << 8 |
                          static_cast<uint32_t>(reply[6]) << 16 | static_cast<uint32_t>(reply[7]) << 24;
    // The size counts the head, so a reply without anything after it has no file. This test also
    // keeps the subtraction below from wrapping around to a huge length.
    if (size <= kMessageHeadSize) return FetchOutcome::NoFile;

    return receiveFileBody(*c.socket, size - kMessageHeadSize, target);
}

}  // namespace console
