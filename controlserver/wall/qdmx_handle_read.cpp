// What arrives on the control server's own port from the host and the
// players, on the UDP listener thread.
#include <arpa/inet.h>

#include <exception>

#include "controlserver/wall/qdmx_message_manager.h"
#include "platform/clock.h"

using namespace std::chrono_literals;

namespace csrv {
namespace {

constexpr uint16_t kSubPlayerHeartbeat = 6004;

bool fromLoopback(const sockaddr_in& peer) { return (ntohl(peer.sin_addr.s_addr) >> 24) == 127; }

}  // namespace

const TQDMX_MessageManager::Route TQDMX_MessageManager::kRoutes[] = {
    {kMainSession, kSubHeartbeat, kSubHeartbeat, &TQDMX_MessageManager::hostAlive},
    {kMainQuery, 202, 204, &TQDMX_MessageManager::keepForConsoles},
    {kMainQuery, 206, 208, &TQDMX_MessageManager::keepForConsoles},
    {kMainQuery, 211, 212, &TQDMX_MessageManager::keepForConsoles},
    {kMainQuery, 213, 214, &TQDMX_MessageManager::relay},
    {kMainQuery, 220, 220, &TQDMX_MessageManager::languageChanged},
    {kMainQuery, 224, 224, &TQDMX_MessageManager::caseCyclingChanged},
    {kMainQuery, 250, 250, &TQDMX_MessageManager::keepForConsoles},
    {kMainQuery, 252, 253, &TQDMX_MessageManager::keepForConsoles},
    {kMainQuery, 270, 270, &TQDMX_MessageManager::officePageChanged},
    {kMainQuery, 320, 320, &TQDMX_MessageManager::clockInfo},
    {kMainQuery, 330, 330, &TQDMX_MessageManager::weatherInfo},
    {kMainQuery, 478, 480, &TQDMX_MessageManager::registration},
    {kMainQuery, 491, 492, &TQDMX_MessageManager::registration},
    {kMainCommand, 501, 501, &TQDMX_MessageManager::relay},
    {kMainCommand, 503, 503, &TQDMX_MessageManager::relay},
    {kMainCommand, 509, 510, &TQDMX_MessageManager::relay},
    {kMainCommand, 512, 514, &TQDMX_MessageManager::relay},
    {kMainCommand, 517, 517, &TQDMX_MessageManager::toWebPlayer},
    {kMainCommand, 527, 527, &TQDMX_MessageManager::relay},
    {kMainCommand, 535, 535, &TQDMX_MessageManager::relay},
    {kMainCommand, 545, 545, &TQDMX_MessageManager::restartRequested},
    {kMainCommand, 547, 547, &TQDMX_MessageManager::colourChanged},
    {kMainCommand, 600, 600, &TQDMX_MessageManager::mediaPlayerQuit},
    {kMainCommand, 754, 756, &TQDMX_MessageManager::toOfficePlayer},
    {kMainCommand, 757, 757, &TQDMX_MessageManager::toFurtherPlayer},
    {kMainForward, kSubPlayerHeartbeat, kSubPlayerHeartbeat, &TQDMX_MessageManager::playerHeartbeat},
};

void TQDMX_MessageManager::HandleRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri) {
    if (!fromLoopback(PeerAddrIn_ri)) {
        ++counters_.NotLoopback;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &PeerAddrIn_ri.sin_addr, text, sizeof text);
        log_.warnEvery(30s, "datagram from %s (not this PC) dropped", text);
        return;
    }
    std::span<const uint8_t> m(Data_pu8i, Data_pu8i ? DataSize_u32i : 0);
    const auto head = RMessageHead_Head::read(m);
    if (!head) {
        ++counters_.NoMessage;
        return;
    }
    // What is kept or relayed is the message its head announces, never more.
    if (head->Head_r.Size_u32 < kMessageHeadSize || head->Head_r.Size_u32 > m.size()) {
        ++counters_.Malformed;
        log_.warnEvery(30s, "%u/%u announces %u bytes but has %zu, dropped", head->MainType_e8, head->SubType_e16,
                       head->Head_r.Size_u32, m.size());
        return;
    }
    m = m.first(head->Head_r.Size_u32);
    try {
        dispatch(*head, m, PeerAddrIn_ri);
    } catch (const std::exception& e) {
        log_.warnEvery(30s, "handling %u/%u failed: %s", head->MainType_e8, head->SubType_e16, e.what());
    } catch (...) {
        log_.warnEvery(30s, "handling %u/%u failed", head->MainType_e8, head->SubType_e16);
    }
}

void TQDMX_MessageManager::dispatch(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                    const sockaddr_in& peer) {
    for (const auto& route : kRoutes)
        if (route.mainType == head.MainType_e8 && head.SubType_e16 >= route.firstSubType &&
            head.SubType_e16 <= route.lastSubType)
            return (this->*route.handle)(head, m, peer);
    ++counters_.Ignored;
}

void TQDMX_MessageManager::hostAlive(const RMessageHead_Head&, std::span<const uint8_t>, const sockaddr_in&) {
    HeartTime_QDMX_u64m = platform::GetTickCount64();
}

void TQDMX_MessageManager::keepForConsoles(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                           const sockaddr_in&) {
    if (links_.keepList) links_.keepList(head.SubType_e16, m);
}

void TQDMX_MessageManager::relay(const RMessageHead_Head&, std::span<const uint8_t> m, const sockaddr_in&) {
    relayBytes(m);
}

void TQDMX_MessageManager::languageChanged(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                           const sockaddr_in&) {
    if (m.size() < kMessageHeadSize + 4) {
        ++counters_.Malformed;
        return;
    }
    LanguageKind_n32m = head.Value_n32;
    common::ByteReader r(m.subspan(kMessageHeadSize, 4));
    CurrentLanguageID_u32m = r.u32();
    relayBytes(m);
}

void TQDMX_MessageManager::caseCyclingChanged(const RMessageHead_Head&, std::span<const uint8_t> m,
                                              const sockaddr_in&) {
    if (m.size() < kMessageHeadSize + 2) {
        ++counters_.Malformed;
        return;
    }
    CaseCycling_b8m = m[24] != 0;
    CaseCycleKind_u8m = m[25];
    relayBytes(readdressed(m, kComponentControlServer, kComponentTouchConsole));
}

void TQDMX_MessageManager::officePageChanged(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                             const sockaddr_in&) {
    const auto viewer = u64At(m, 32);
    if (!viewer) {
        ++counters_.Malformed;
        return;
    }
    if (!players_.SetIndex(kComponentOfficePlayer, *viewer, static_cast<uint16_t>(head.Value_n16))) {
        ++counters_.UnknownPlayer;
        return;
    }
    relayBytes(readdressed(m, head.Sender_e16, kComponentTouchConsole));
}

void TQDMX_MessageManager::clockInfo(const RMessageHead_Head&, std::span<const uint8_t> m, const sockaddr_in&) {
    SetMsgData_ClockerInfo(m);
    relayBytes(m);
}

void TQDMX_MessageManager::weatherInfo(const RMessageHead_Head&, std::span<const uint8_t> m, const sockaddr_in&) {
    SetMsgData_WeatherShowerInfo(m);
    relayBytes(m);
}

void TQDMX_MessageManager::registration(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                        const sockaddr_in& peer) {
    const RegistrationRow* row = registrationRow(head.SubType_e16);
    const auto reg = parseRegistration(m);
    if (!row || !reg) {
        ++counters_.Malformed;
        log_.warnEvery(30s, "player registration %u cut short, dropped", head.SubType_e16);
        return;
    }
    const auto outcome = players_.Register(*row, head, *reg, peer, platform::GetTickCount64());
    if (outcome.reply) SendData(peer, outcome.reply->data(), static_cast<uint32_t>(outcome.reply->size()), true);
    if (outcome.listChanged) SendPlayerInfoListToTouchconsole();
}

bool TQDMX_MessageManager::sendToPlayer(uint16_t kind, uint64_t viewer, std::span<const uint8_t> message) {
    const auto player = players_.Find_Player(kind, viewer);
    if (!player || !player->HasAddress_b8) {
        ++counters_.UnknownPlayer;
        return false;
    }
    return SendData(player->PeerAddrIn_r, message.data(), static_cast<uint32_t>(message.size()), true) > 0;
}

void TQDMX_MessageManager::toWebPlayer(const RMessageHead_Head&, std::span<const uint8_t> m, const sockaddr_in&) {
    if (const auto viewer = u64At(m, 40)) sendToPlayer(kComponentWebPlayer, *viewer, m);
    else ++counters_.Malformed;
}

void TQDMX_MessageManager::restartRequested(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                            const sockaddr_in&) {
    relayBytes(readdressed(m, head.Sender_e16, kComponentTouchConsole));
    platform::Sleep(settings_.restartPauseMs);
    if (links_.closeAllConsoles) links_.closeAllConsoles();
    log_.info("the host asks for a restart");
    if (links_.restartServer) links_.restartServer();
}

void TQDMX_MessageManager::colourChanged(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                         const sockaddr_in&) {
    (head.Head_r.Kind_u8 == 0 ? WallColor_n32m : ViewerColor_n32m) = head.Value_n32;
    relayBytes(m);
}

void TQDMX_MessageManager::mediaPlayerQuit(const RMessageHead_Head&, std::span<const uint8_t> m,
                                           const sockaddr_in&) {
    const auto viewer = u64At(m, 40);
    if (!viewer) {
        ++counters_.Malformed;
        return;
    }
    players_.MarkQuit(kComponentMediaPlayer, *viewer);
    CheckOnline_Player();
}

void TQDMX_MessageManager::toOfficePlayer(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                          const sockaddr_in&) {
    if (const auto viewer = u64At(m, 40))
        sendToPlayer(kComponentOfficePlayer, *viewer, headToPlayer(head, kComponentOfficePlayer));
    else
        ++counters_.Malformed;
}

void TQDMX_MessageManager::toFurtherPlayer(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                           const sockaddr_in&) {
    const auto kind = static_cast<uint16_t>(head.Value_n32 & 0xFFFF);
    const uint16_t receiver = kind == kComponentPlayer30020 ? kComponentPlayer30020 : kComponentPlayer30021;
    const auto viewer = u64At(m, 40);
    if (!viewer) {
        ++counters_.Malformed;
        return;
    }
    sendToPlayer(kind, *viewer, headToPlayer(head, receiver));
}

void TQDMX_MessageManager::playerHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t> m,
                                           const sockaddr_in& peer) {
    const bool media = head.Sender_e16 == kComponentMediaPlayer;
    const bool other = head.Sender_e16 == kComponentWebPlayer || head.Sender_e16 == kComponentOfficePlayer ||
                       head.Sender_e16 == kComponentPlayer30020 || head.Sender_e16 == kComponentPlayer30021;
    if (!media && !other) {
        ++counters_.Ignored;
        return;
    }
    const auto viewer = u64At(m, media ? 48 : 32);
    if (!viewer) {
        ++counters_.Malformed;
        return;
    }
    if (!players_.Heartbeat(head.Sender_e16, *viewer, peer, platform::GetTickCount64())) ++counters_.UnknownPlayer;
}

}  // namespace csrv
