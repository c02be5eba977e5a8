#include "host/contents/web_player_commands.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace contents {

namespace {

RMessageHead_Head commandHead(uint16_t subType, uint8_t kind, uint32_t size) {
    RMessageHead_Head h = makeHead(kMainCommand, subType, kComponentHost, kComponentWebPlayer, size);
    h.Head_r.Kind_u8 = kind;
    return h;
}

}  // namespace

std::vector<uint8_t> webCommand(uint16_t subType, uint8_t kind) {
    return commandHead(subType, kind, kMessageHeadSize).bytes();
}

std::vector<uint8_t> webShowUrl(std::u16string_view url, uint8_t kind) {
    common::ByteWriter w;
    commandHead(kWebShowUrl, kind, static_cast<uint32_t>(28 + 2 * url.size())).writeTo(w);
    writeCountedString(w, url);
    return w.take();
}

std::vector<uint8_t> webNewViewerId(uint64_t viewerId) {
    common::ByteWriter w;
    commandHead(kWebNewViewerId, 0, 32).writeTo(w);
    w.u64(viewerId);
    return w.take();
}

std::vector<uint8_t> webHeartbeatReply(std::span<const uint8_t> heartbeat, uint64_t viewerId, uint32_t token) {
    auto head = RMessageHead_Head::read(heartbeat);
    if (!head) return {};
    head->Head_r.Size_u32 = kWebHeartbeatReplyBytes;
    head->Sender_e16 = kComponentHost;
    head->Recevier_e16 = kComponentWebPlayer;
    common::ByteWriter w;
    head->writeTo(w);
    w.u64(viewerId);
    w.u64(token);
    return w.take();
}

std::optional<RWebReady> readWebReady(std::span<const uint8_t> message) {
    if (message.size() < kWebReadyBytes) return std::nullopt;
    common::ByteReader r(message.subspan(24));
    RWebReady out;
    out.window = r.u32();
    r.skip(4);
    out.viewerId = r.u64();
    return out;
}

std::optional<RWebPageLoaded> readWebPageLoaded(std::span<const uint8_t> message) {
    if (message.size() < kWebPageLoadedMinBytes) return std::nullopt;
    common::ByteReader r(message.subspan(24));
    RWebPageLoaded out;
    out.window = r.u32();
    r.skip(4);
    out.viewerId = r.u64();
    auto url = readCountedString(r);
    if (!url || r.failed()) return std::nullopt;
    out.url = std::move(*url);
    return out;
}

std::optional<uint32_t> readWebHeartbeatWindow(std::span<const uint8_t> message) {
    if (message.size() < kWebHeartbeatMinBytes) return std::nullopt;
    common::ByteReader r(message.subspan(24));
    return r.u32();
}

}  // namespace contents
