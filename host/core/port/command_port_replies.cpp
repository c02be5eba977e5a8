#include "host/core/port/command_port_replies.h"

namespace {

constexpr uint8_t kDiscoveryMarkAt13 = 13;
constexpr uint16_t kDiscoveryMarkAt14 = 9000;
constexpr size_t kAnnouncingHeadSize = 28;


RTwoPartReply announced(const RMessageHead_Head& request, uint16_t subType, Bytes body) {
    common::ByteWriter head;
    makeReply(request, subType, kComponentHost, kAnnouncingHeadSize).writeTo(head);
    head.u32(static_cast<uint32_t>(body.size()));
    return {head.take(), std::move(body)};
}

}  // namespace

bool isDiscoveryRequest(std::span<const uint8_t> d) {
    if (d.size() != kDiscoveryRequestSize) return false;
    common::ByteReader r(d);
    const uint32_t magic = r.u32();
    r.skip(9);
    const uint8_t mark13 = r.u8();
    const uint16_t mark14 = r.u16();
    return !r.failed() && magic == kRecordFileMagic && mark13 == kDiscoveryMarkAt13 &&
           mark14 == kDiscoveryMarkAt14;
}

Bytes discoveryAnswer(std::span<const uint8_t> request, const RDiscoveryFacts& f) {
    common::ByteWriter w;
    w.bytes(request.subspan(0, 4));
    w.u16(kComponentHost);
    w.u16(f.ConsoleTcpPort);
    w.u16(f.CommandPort);
    w.bytes(request.subspan(10, 6));
    w.u64(f.HostId);
    common::writeRectFields(w, f.Desktop);
    common::writeRectFields(w, f.MaxWallBounds);
    return w.take();
}

RTwoPartReply loginReply(const RMessageHead_Head& request, const RHostLoginFacts& f) {
    return announced(request, 1, encodeHostLoginBody(f, request.Sender_e16 == kComponentControlServer));
}

Bytes wallLimitAnswer(const RMessageHead_Head& request, bool shown, const common::TRect& limit) {
    auto head = makeReply(request, request.SubType_e16, kComponentHost, kWallLimitAnswerSize);
    head.Value_n16 = shown ? 1 : 0;
    common::ByteWriter w;
    head.writeTo(w);
    common::writeRectFields(w, limit);
    return w.take();
}

RTwoPartReply depotFoldersReply(const RMessageHead_Head& request, const RDepotFolders& folders) {
    common::ByteWriter w;
    for (const auto* text : {&folders.Depot, &folders.Video, &folders.Image, &folders.Office})
        writeCountedString(w, *text);
    return announced(request, request.SubType_e16, w.take());
}

Bytes headEcho(const RMessageHead_Head& request) {
    RMessageHead_Head h = request;
    h.Head_r.Size_u32 = kMessageHeadSize;
    h.Sender_e16 = kComponentHost;
    h.Recevier_e16 = request.Sender_e16;
    return h.bytes();
}

Bytes languageMessage(uint16_t receiver, uint32_t languageKind, uint32_t languageId) {
    auto head = makeHead(kMainQuery, 220, kComponentHost, receiver, kMessageHeadSize + 4);
    head.Value_n32 = static_cast<int32_t>(languageKind);
    common::ByteWriter w;
    head.writeTo(w);
    w.u32(languageId);
    return w.take();
}

Bytes hostNotice(uint16_t subType, uint16_t receiver) {
    return makeHead(kMainCommand, subType, kComponentHost, receiver).bytes();
}
