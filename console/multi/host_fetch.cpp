#include "console/multi/host_fetch.h"

#include <memory>
#include <vector>

#include "common/base/message.h"
#include "common/net/tcp_client.h"

namespace console {
namespace {

constexpr int32_t kOpenTimeoutMs = 4000;
constexpr uint32_t kAnswerTimeoutMs = 4000;
constexpr uint32_t kSendTimeoutMs = 2000;
constexpr size_t kWorkAreaAnswerSize = 40;

// A connection of its own, closed with the object (Free defers the delete).
struct OwnConnection {
    TClientSocket_TCP* socket = new TClientSocket_TCP();
    ~OwnConnection() { socket->Free(); }
    bool open(const std::string& address, uint16_t port, int32_t receiveBuffer) {
        socket->SetIP_s8p(address);
        socket->SetHost_s8p(address);
        socket->SetPort_u16p(port);
        if (!socket->Open(false, kOpenTimeoutMs)) return false;
        socket->SetRecvBufSize(receiveBuffer);
        return true;
    }
};

}  // namespace

std::optional<WorkAreaAnswer> queryWorkArea(uint16_t sender, const std::string& address, uint16_t port,
                                            uint64_t loginId) {
    OwnConnection c;
    if (!c.open(address, port, 64 * 1024)) return std::nullopt;
    auto head = makeHead(kMainQuery, 471, sender, kComponentControlServer, 32);
    head.ACK_b8 = 1;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    const auto query = w.take();
    if (!c.socket->SendBuf_AppointSize(query.data(), static_cast<int32_t>(query.size()), kSendTimeoutMs))
        return std::nullopt;
    std::vector<uint8_t> answer(kWorkAreaAnswerSize);
    if (!c.socket->Receive_AppointSizeData(answer.data(), static_cast<int32_t>(answer.size()), kAnswerTimeoutMs))
        return std::nullopt;
    const auto reply = RMessageHead_Head::read(answer);
    if (!reply) return std::nullopt;
    common::ByteReader r(answer);
    r.skip(kMessageHeadSize);
    WorkAreaAnswer out;
    out.LimitShow_b8 = reply->Value_n16 != 0;
    out.WorkArea_r.Left = r.i32();
    out.WorkArea_r.Top = r.i32();
    out.WorkArea_r.Right = r.i32();
    out.WorkArea_r.Bottom = r.i32();
    return out;
}

}  // namespace console
