/*
 * Builds the datagrams docplayer sends, each as a byte vector. Every builder fills a 24-byte head
 * and, except for the index answer, appends a body in the order the receiver reads it. The size in
 * the head is worked out beforehand, so it has to be changed together with the fields written.
 */
#include "players/office/docplayer/office_wire.h"

namespace docplayer {

namespace {

// Covers what the builders share; a caller sets the value fields on the returned head before
// writing it.
RMessageHead_Head head(uint8_t mainType, uint16_t subType, uint16_t receiver, uint32_t size, uint8_t ack,
                       uint16_t sender = kComponentOfficePlayer) {
    auto h = makeHead(mainType, subType, sender, receiver, size, kVersionServerAndPlayers);
    h.ACK_b8 = ack;
    return h;
}

}  // namespace

Bytes officeHeartbeat(uint8_t kind, uint16_t receiver, uint64_t viewer, uint32_t form, uint32_t userData) {
    common::ByteWriter w;
    // 48 is the head's 24 bytes, 8 for the viewer and four 32-bit fields. The form fills two of
    // them and the last is zero.
    auto h = head(kMainForward, 6004, receiver, 48, 0);
    h.Head_r.Kind_u8 = kind;
    h.writeTo(w);
    w.u64(viewer);
    w.u32(form);
    w.u32(form);
    w.u32(userData);
    w.u32(0);
    return w.take();
}

Bytes slideReport(int32_t index, uint32_t form, uint64_t viewer) {
    common::ByteWriter w;
    auto h = head(kMainQuery, 270, kComponentSubController, 40, 1);
    // Only the low 16 bits travel: -1 stays -1, but 70000 would arrive as 4464.
    h.Value_n16 = static_cast<int16_t>(index & 0xFFFF);
    h.writeTo(w);
    w.u32(form);
    w.u32(0);
    w.u64(viewer);
    return w.take();
}

Bytes formAndViewer(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver, uint64_t form,
                    uint64_t viewer) {
    common::ByteWriter w;
    // 24 bytes of head and two 64-bit values make the 40.
    head(mainType, subType, receiver, 40, 1, sender).writeTo(w);
    w.u64(form);
    w.u64(viewer);
    return w.take();
}

Bytes documentRegistration(uint16_t subType, uint16_t sender, uint64_t form, uint64_t viewer,
                           std::u16string_view document) {
    common::ByteWriter w;
    // The 40 fixed bytes are followed by the string, so its encoded size is added, not its
    // character count.
    head(kMainQuery, subType, kComponentControlServer, static_cast<uint32_t>(40 + countedStringSize(document)), 1,
         sender)
        .writeTo(w);
    w.u64(form);
    w.u64(viewer);
    writeCountedString(w, document);
    return w.take();
}

Bytes slideRegistrationQFW(uint64_t form, uint64_t viewer, std::u16string_view caption) {
    common::ByteWriter w;
    head(kMainQuery, 480, kComponentSubController, static_cast<uint32_t>(40 + countedStringSize(caption)), 1)
        .writeTo(w);
    w.u64(form);
    w.u64(viewer);
    writeCountedString(w, caption);
    return w.take();
}

Bytes slideRegistrationBXOG(uint64_t form, uint64_t viewer, int16_t count, int32_t index, std::u16string_view list) {
    common::ByteWriter w;
    auto h = head(kMainQuery, 480, kComponentControlServer, static_cast<uint32_t>(40 + countedStringSize(list)), 1);
    // Count and index ride in the head; the body is the same as in the sub-controller's
    // registration, with the list in place of the caption.
    h.Value_n16 = count;
    h.Value_n32 = index;
    h.writeTo(w);
    w.u64(form);
    w.u64(viewer);
    writeCountedString(w, list);
    return w.take();
}

Bytes slideListAnswer(const RMessageHead_Head& request, std::u16string_view list) {
    common::ByteWriter w;
    // Starting from the request's head returns its other fields unchanged, subtype included; only
    // size, sender and receiver are replaced.
    auto h = request;
    h.Head_r.Size_u32 = static_cast<uint32_t>(24 + countedStringSize(list));
    h.Sender_e16 = kComponentOfficePlayer;
    h.Recevier_e16 = kComponentSubController;
    h.writeTo(w);
    writeCountedString(w, list);
    return w.take();
}

Bytes slideIndexAnswer(const RMessageHead_Head& request, int32_t index) {
    auto h = request;
    // No body follows: the index fits in the head, so the size is the head alone.
    h.Head_r.Size_u32 = 24;
    h.Sender_e16 = kComponentOfficePlayer;
    h.Recevier_e16 = kComponentSubController;
    h.Value_n32 = index;
    return h.bytes();
}

}  // namespace docplayer
