#include "console/multi/zrpw_info.h"

#include "common/net/tcp_client.h"

namespace console {
namespace {


void freeSocket(TClientSocket_TCP*& socket) {
    if (socket) socket->Free();
    socket = nullptr;
}

}  // namespace

void RZRPWInfo_Head::writeTo(common::ByteWriter& w) const {
    w.u64(ID_u64);
    w.u16(DeviceKind_e16);
    w.u16(Port_u16);
    w.u8(LimitShow_b8);
    w.u8(Idle_u8);
    w.u16(Idle_u16);
    common::writeRectFields(w, DesktopRect_r);
    common::writeRectFields(w, WorkArea_r);
}

RZRPWInfo_Head RZRPWInfo_Head::read(common::ByteReader& r) {
    RZRPWInfo_Head h;
    h.ID_u64 = r.u64();
    h.DeviceKind_e16 = r.u16();
    h.Port_u16 = r.u16();
    h.LimitShow_b8 = r.u8();
    h.Idle_u8 = r.u8();
    h.Idle_u16 = r.u16();
    h.DesktopRect_r = common::readRectFields(r);
    h.WorkArea_r = common::readRectFields(r);
    return h;
}

std::optional<size_t> msgDataSlot(uint16_t subType) {
    for (size_t i = 0; i < kMsgDataSubTypes.size(); ++i)
        if (kMsgDataSubTypes[i] == subType) return i;
    return std::nullopt;
}

RZRPWInfo::RZRPWInfo() {
    MainStream_r.ZRPWInfo_pr = this;
    SubStream_r.ZRPWInfo_pr = this;
}

RZRPWInfo::~RZRPWInfo() {
    if (auto* link = ClientSocket_t.exchange(nullptr)) link->Free();
    for (auto* stream : {&MainStream_r, &SubStream_r}) {
        freeSocket(stream->ClientSocket_t);
        stream->Decoder_t.reset();
    }
}

}  // namespace console
