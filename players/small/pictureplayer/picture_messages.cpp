/*
 * Turns a heartbeat into bytes and a datagram from the host into a typed command or a reason for
 * refusing it. Decoding checks the size and the head first, then looks up the SubType in
 * kCommandRows and gives that row's decoder the bytes after the head.
 */
#include "players/small/pictureplayer/picture_messages.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace pictureplayer {
namespace {

using Body = std::span<const uint8_t>;  // the datagram after its head
using Decoder = std::optional<PictureCommand> (*)(Body body);

// 651's name: u16 byte length with the NUL, then UTF-16LE. A length below 2
// is an empty name; one that runs past the datagram is refused.
std::optional<PictureCommand> decodeShowFile(Body body) {
    common::ByteReader r(body);
    const uint16_t length = r.u16();
    if (r.failed()) return std::nullopt;
    if (length < 2) return ShowFileCommand{};
    // An odd length loses its last byte: 7 gives 3 units, so 6 bytes must be there.
    const size_t units = length / 2;
    if (r.remaining() < units * 2) return std::nullopt;
    std::u16string name;
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(r.u16());
        // The name ends at the first NUL, and one without a NUL is taken at its full length.
        if (c == 0) break;
        name.push_back(c);
    }
    return ShowFileCommand{std::move(name)};
}

std::optional<PictureCommand> decodeViewerId(Body body) {
    common::ByteReader r(body);
    const uint64_t id = r.u64();
    // Fewer than eight bytes are refused; extra ones are ignored.
    if (r.failed()) return std::nullopt;
    return ViewerIdCommand{id};
}

struct CommandRow {
    uint16_t subType;
    Decoder decode;
};
// A SubType without a row here is refused as unknown. A new command type also needs a case in
// TPictureLink::apply, whose visit must cover the whole variant.
constexpr CommandRow kCommandRows[] = {
    {650, nullptr},  // the Kind byte of the head is all it carries
    {651, decodeShowFile},
    {652, [](Body) -> std::optional<PictureCommand> { return FitCommand{}; }},
    {653, [](Body) -> std::optional<PictureCommand> { return PaintLockCommand{true}; }},
    {654, [](Body) -> std::optional<PictureCommand> { return PaintLockCommand{false}; }},
    {655, decodeViewerId},
};

}  // namespace

std::vector<uint8_t> heartbeatBytes(const RPictureplayer_HeartMsg& beat) {
    RMessageHead_Head head = makeHead(kMainForward, kHeartbeatSubType, kComponentPicturePlayer, kComponentHost,
                                      kHeartbeatSize, kVersionServerAndPlayers);
    common::ByteWriter w;
    head.writeTo(w);
    // Order and widths are the wire format: 4 + 4 + 8 = 16 bytes after the head, counted in
    // kHeartbeatSize.
    w.u32(beat.ShowerHWND_u32);
    w.u32(beat.UserData_u32);
    w.u64(beat.ID_Viewer_u64);
    return w.take();
}

DecodedCommand decodePictureCommand(std::span<const uint8_t> datagram) {
    if (datagram.size() < kMessageHeadSize) return ECommandRefusal::TooShort;
    const auto head = RMessageHead_Head::read(datagram);
    if (!head) return ECommandRefusal::BadSign;
    for (const CommandRow& row : kCommandRows) {
        if (row.subType != head->SubType_e16) continue;
        // Tested before the call below, since this row has no decoder to call.
        if (!row.decode) return PictureCommand{CloseCommand{head->Head_r.Kind_u8}};
        auto command = row.decode(datagram.subspan(kMessageHeadSize));
        if (!command) return ECommandRefusal::BadBody;
        return *std::move(command);
    }
    return ECommandRefusal::UnknownSubType;
}

}  // namespace pictureplayer
