/*
 * Listens on one UDP port for two kinds of message. A sender's search is answered with an
 * announcement that carries the local address on the route to that sender; viewer input from this
 * PC is rewritten for the sender sharing into the viewer and sent on through the manager.
 * Datagrams that fit neither kind are dropped without an answer.
 */
#include "sharing/receiver/searcher_server.h"

#include <arpa/inet.h>

#include "common/net/socket_util.h"
#include "platform/localid.h"
#include "platform/log.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/receiver/sharer_manager.h"

namespace receiver {
namespace {

using namespace sharing;

const platform::Log gLog("castreceiver");

}  // namespace

TSearcherServer::TSearcherServer(uint64_t ownId, TManager_DesktopSharer& manager, uint16_t port)
    : ownId_(ownId), manager_(manager) {
    UDPServer_tm.SetPort_u16p(port);
    // Set before Open, so the first datagram already finds its handler.
    UDPServer_tm.OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& from) {
        onDatagram(std::span<const uint8_t>(data, size), from);
    };
    if (!UDPServer_tm.Open(true)) gLog.warn("search port %u does not open", port);
}

TSearcherServer::~TSearcherServer() { UDPServer_tm.Close(); }

void TSearcherServer::onDatagram(std::span<const uint8_t> data, const sockaddr_in& from) {
    const auto head = RMessageHead_Head::read(data);
    // The head must name exactly the datagram's length, so cut or padded messages are dropped.
    if (!head || head->Head_r.Size_u32 != data.size()) return;
    if (head->MainType_e8 == kMainQuery && head->SubType_e16 == kSubSearch &&
        head->Sender_e16 == kComponentSharingSender) {
        // The value field is the port on which the sender awaits the answer, hence the range 1 to
        // 65535; the answer does not go to the datagram's source port.
        if (head->Value_n32 <= 0 || head->Value_n32 > 0xFFFF) return;
        const std::string peer = common::net::addressText(from);
        // The address the sender reaches us by: the one the route to it leaves from.
        const auto local = platform::localAddressOfRouteTo(peer);
        if (!local) return;
        const auto answer = makeAnnouncement(*head, ownId_, *local).bytes();
        UDPServer_tm.SendBuffer(peer, static_cast<uint16_t>(head->Value_n32), answer.data(),
                                static_cast<int32_t>(answer.size()));
        return;
    }
    if (head->MainType_e8 == kMainCommand &&
        (head->SubType_e16 == kSubViewerMouse || head->SubType_e16 == kSubViewerKey)) {
        // Only the control server on this PC turns viewer input into these.
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || data.size() < 40) return;
        // The viewer id fills bytes 32 to 39, which is why shorter messages than 40 bytes were
        // dropped above.
        common::ByteReader r(data.subspan(32, 8));
        const uint64_t viewerId = r.u64();
        const auto sharer = manager_.GetSharer_Sharing(viewerId);
        if (!sharer) return;
        if (const auto message = makeRemoteInput(data, sharer->Sharer_ID_u64))
            manager_.SendToSharingSender(viewerId, message->bytes());
    }
}

}  // namespace receiver
