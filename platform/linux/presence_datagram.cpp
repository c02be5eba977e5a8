#include "platform/presence_datagram.h"

#include "platform/messages.h"

namespace platform::presence_wire {
namespace {

void putLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t getLe(std::span<const uint8_t> in, size_t offset, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[offset + i]) << (8 * i);
    return v;
}

bool fitsKind(Kind kind, int32_t message, size_t payloadBytes) {
    switch (kind) {
    case Kind::Post: return isPostableMessage(message) && payloadBytes == 0;
    case Kind::CopyData:
    case Kind::CopyDataAnswered: return message == kCopyDataMessage;
    case Kind::Answer: return message == kCopyDataMessage && payloadBytes == 0;
    }
    return false;
}

}  // namespace

const char* faultText(Fault fault) {
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Short: return "shorter than the head";
    case Fault::Magic: return "wrong magic";
    case Fault::Kind: return "unknown kind";
    case Fault::Message: return "message number not of its kind";
    case Fault::Size: return "payload size disagrees with the datagram";
    }
    return "?";
}

std::optional<std::vector<uint8_t>> encode(Kind kind, int32_t message, int64_t wParam,
                                           int64_t lParam, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxPayloadBytes || !fitsKind(kind, message, payload.size()))
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(kHeadBytes + payload.size());
    putLe(out, kMagic, 4);
    putLe(out, static_cast<uint16_t>(kind), 2);
    putLe(out, 0, 2);
    putLe(out, static_cast<uint32_t>(message), 4);
    putLe(out, payload.size(), 4);
    putLe(out, static_cast<uint64_t>(wParam), 8);
    putLe(out, static_cast<uint64_t>(lParam), 8);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::optional<std::vector<uint8_t>> encodePost(int32_t message, int64_t wParam, int64_t lParam) {
    return encode(Kind::Post, message, wParam, lParam, {});
}

std::optional<std::vector<uint8_t>> encodeCopyData(uint64_t dwData, std::span<const uint8_t> bytes) {
    return encode(Kind::CopyData, kCopyDataMessage, static_cast<int64_t>(dwData), 0, bytes);
}

std::optional<std::vector<uint8_t>> encodeCopyDataAnswered(uint64_t dwData, uint64_t token,
                                                           std::span<const uint8_t> bytes) {
    return encode(Kind::CopyDataAnswered, kCopyDataMessage, static_cast<int64_t>(dwData),
                  static_cast<int64_t>(token), bytes);
}

std::vector<uint8_t> encodeAnswer(uint64_t token) {
    return *encode(Kind::Answer, kCopyDataMessage, 0, static_cast<int64_t>(token), {});
}

Fault decode(std::span<const uint8_t> bytes, Datagram& out) {
    if (bytes.size() < kHeadBytes) return Fault::Short;
    if (getLe(bytes, 0, 4) != kMagic) return Fault::Magic;
    const auto kind = static_cast<Kind>(getLe(bytes, 4, 2));
    if (kind != Kind::Post && kind != Kind::CopyData && kind != Kind::CopyDataAnswered && kind != Kind::Answer)
        return Fault::Kind;
    const auto message = static_cast<int32_t>(getLe(bytes, 8, 4));
    const uint64_t size = getLe(bytes, 12, 4);
    if (size > kMaxPayloadBytes || size != bytes.size() - kHeadBytes) return Fault::Size;
    if (!fitsKind(kind, message, size)) return Fault::Message;
    out.kind = kind;
    out.message = message;
    out.wParam = static_cast<int64_t>(getLe(bytes, 16, 8));
    out.lParam = static_cast<int64_t>(getLe(bytes, 24, 8));
    out.payload = bytes.subspan(kHeadBytes);
    return Fault::None;
}

}  // namespace platform::presence_wire
