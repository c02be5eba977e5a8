#include "controlserver/wall/player_registry.h"

#include <algorithm>

#include "platform/random.h"

namespace csrv {
namespace {

constexpr RegistrationRow kRegistrationRows[] = {
    {478, kComponentMediaPlayer, ERegistrationRule::KeepExisting, false, false, false},
    {479, kComponentWebPlayer, ERegistrationRule::ReplaceText, false, false, false},
    {480, kComponentOfficePlayer, ERegistrationRule::TakeIndex, true, true, false},
    {491, kComponentPlayer30020, ERegistrationRule::KeepExisting, true, true, true},
    {492, kComponentPlayer30021, ERegistrationRule::KeepExisting, true, true, true},
};

}  // namespace

const RegistrationRow* registrationRow(uint16_t subType) {
    for (const auto& row : kRegistrationRows)
        if (row.subType == subType) return &row;
    return nullptr;
}

TPlayerRegistry::TPlayerRegistry(std::function<bool(uint64_t)> windowAlive) : windowAlive_(std::move(windowAlive)) {}

RQDMX_PlayerInfo* TPlayerRegistry::findLocked(uint16_t kind, uint64_t viewer) {
    for (auto& p : List_Player_tm)
        if (p.DeviceKind_e16 == kind && p.ID_Viewer_u64 == viewer) return &p;
    return nullptr;
}

// Unique among the current entries, upper half 0 (the players keep 32 bits).
uint64_t TPlayerRegistry::newEntryIdLocked() const {
    for (;;) {
        const uint64_t id = platform::randomU64().value_or(List_Player_tm.size() + 1) & 0xFFFFFFFFu;
        const bool taken = std::any_of(List_Player_tm.begin(), List_Player_tm.end(),
                                       [id](const auto& p) { return p.EntryId_u64 == id; });
        if (id != 0 && !taken) return id;
    }
}

TPlayerRegistry::Outcome TPlayerRegistry::Register(const RegistrationRow& row, const RMessageHead_Head& head,
                                                   const RPlayerRegistration& reg, const sockaddr_in& from,
                                                   uint64_t nowMs) {
    Outcome out;
    std::lock_guard lock(CS_Player_tm);
    if (RQDMX_PlayerInfo* existing = findLocked(row.kind, reg.ID_Viewer)) {
        if (row.rule == ERegistrationRule::ReplaceText) {
            if (head.ACK_b8) out.reply = registrationReply(head, row.kind, existing->EntryId_u64, std::nullopt);
            if (existing->Context_pc16 != reg.Context) {
                existing->Context_pc16 = reg.Context;
                out.listChanged = true;
            }
        } else if (row.rule == ERegistrationRule::TakeIndex) {
            existing->CurrentIndex_u16 = reg.CurrentIndex;
            existing->Context_pc16 = reg.Context;
        }
        return out;
    }
    RQDMX_PlayerInfo p;
    p.DeviceKind_e16 = row.kind;
    p.CurrentIndex_u16 = row.takesIndex ? reg.CurrentIndex : 0;
    p.PlayerHWND_u64 = reg.PlayerHWND;
    p.ID_Viewer_u64 = reg.ID_Viewer;
    p.HearTime_u64 = nowMs;
    p.HasAddress_b8 = row.takesAddress;
    if (row.takesAddress) p.PeerAddrIn_r = from;
    p.Context_pc16 = reg.Context;
    p.EntryId_u64 = newEntryIdLocked();
    const bool answer = row.rule != ERegistrationRule::ReplaceText || head.ACK_b8;
    if (answer)
        out.reply = registrationReply(head, row.kind, p.EntryId_u64,
                                      row.replyIndex ? std::optional(p.CurrentIndex_u16) : std::nullopt);
    List_Player_tm.push_back(std::move(p));
    out.listChanged = true;
    return out;
}

std::optional<TPlayerRegistry::PlayerRef> TPlayerRegistry::Find_Player(uint16_t kind, uint64_t viewer) const {
    std::lock_guard lock(CS_Player_tm);
    for (const auto& p : List_Player_tm)
        if (p.DeviceKind_e16 == kind && p.ID_Viewer_u64 == viewer)
            return PlayerRef{p.HasAddress_b8, p.PeerAddrIn_r, p.CurrentIndex_u16};
    return std::nullopt;
}

bool TPlayerRegistry::Heartbeat(uint16_t kind, uint64_t viewer, const sockaddr_in& from, uint64_t nowMs) {
    std::lock_guard lock(CS_Player_tm);
    RQDMX_PlayerInfo* p = findLocked(kind, viewer);
    if (!p) return false;
    p->PeerAddrIn_r = from;
    p->HasAddress_b8 = true;
    p->HearTime_u64 = nowMs;
    return true;
}

bool TPlayerRegistry::MarkQuit(uint16_t kind, uint64_t viewer) {
    std::lock_guard lock(CS_Player_tm);
    RQDMX_PlayerInfo* p = findLocked(kind, viewer);
    if (!p) return false;
    p->PlayerHWND_u64 = 0;
    return true;
}

bool TPlayerRegistry::SetIndex(uint16_t kind, uint64_t viewer, uint16_t index) {
    std::lock_guard lock(CS_Player_tm);
    RQDMX_PlayerInfo* p = findLocked(kind, viewer);
    if (!p) return false;
    p->CurrentIndex_u16 = index;
    return true;
}

int TPlayerRegistry::CheckOnline_Player() {
    std::lock_guard lock(CS_Player_tm);
    const auto before = List_Player_tm.size();
    std::erase_if(List_Player_tm, [this](const RQDMX_PlayerInfo& p) {
        return p.PlayerHWND_u64 == 0 || (windowAlive_ && !windowAlive_(p.PlayerHWND_u64));
    });
    return static_cast<int>(before - List_Player_tm.size());
}

Bytes TPlayerRegistry::PlayerListMessage() const {
    std::lock_guard lock(CS_Player_tm);
    common::ByteWriter body;
    for (const auto& p : List_Player_tm) {
        body.u16(p.DeviceKind_e16);
        body.u16(p.CurrentIndex_u16);
        body.u64(p.PlayerHWND_u64);
        body.u64(p.ID_Viewer_u64);
        writeCountedString(body, p.Context_pc16);
    }
    auto head = makeHead(kMainQuery, 218, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
    head.Value_n32 = static_cast<int32_t>(List_Player_tm.size());
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(body.data());
    return w.take();
}

size_t TPlayerRegistry::Count() const {
    std::lock_guard lock(CS_Player_tm);
    return List_Player_tm.size();
}

}  // namespace csrv
