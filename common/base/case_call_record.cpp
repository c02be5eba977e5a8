#include "common/base/case_call_record.h"

#include <algorithm>

#include "common/base/bytes.h"

namespace {

constexpr uint8_t kVersion = 16;
constexpr uint8_t kKind = 5;

void writeHead(common::ByteWriter& w, uint32_t size, ECaseCallerCommand command) {
    w.u16(C_HTTPServer_Sign);
    w.u8(kVersion);
    w.u8(kKind);
    w.u32(size);
    w.u32(static_cast<uint32_t>(command));
}

}  // namespace

std::vector<uint8_t> encodeCaseCallerHeartbeat() {
    common::ByteWriter w;
    writeHead(w, kCaseCallerHeadBytes, ECaseCallerCommand::Heartbeat);
    return w.take();
}

std::vector<uint8_t> encodeCaseCall(std::string_view utf8Name) {
    size_t length = std::min(utf8Name.size(), kCaseCallNameBytes - 1);
    // Back to the first byte of a character, so no half character goes out.
    if (length < utf8Name.size())
        while (length > 0 && (static_cast<uint8_t>(utf8Name[length]) & 0xC0) == 0x80) --length;
    common::ByteWriter w;
    writeHead(w, kCaseCallBytes, ECaseCallerCommand::CallCase);
    w.bytes(std::span(reinterpret_cast<const uint8_t*>(utf8Name.data()), length));
    w.zeros(kCaseCallNameBytes - length);
    return w.take();
}

std::optional<RCaseCallerMessage> decodeCaseCallerMessage(std::span<const uint8_t> bytes) {
    common::ByteReader r(bytes);
    const uint16_t sign = r.u16();
    r.skip(2);  // version and kind
    const uint32_t size = r.u32();
    const uint32_t command = r.u32();
    if (r.failed() || sign != C_HTTPServer_Sign || size != bytes.size()) return std::nullopt;
    if (command == static_cast<uint32_t>(ECaseCallerCommand::Heartbeat) && size == kCaseCallerHeadBytes)
        return RCaseCallerMessage{ECaseCallerCommand::Heartbeat, {}};
    if (command != static_cast<uint32_t>(ECaseCallerCommand::CallCase) || size != kCaseCallBytes) return std::nullopt;
    const auto field = r.bytes(kCaseCallNameBytes);
    size_t length = 0;
    while (length < field.size() && field[length] != 0) ++length;
    if (length == field.size()) return std::nullopt;
    return RCaseCallerMessage{ECaseCallerCommand::CallCase,
                              std::string(reinterpret_cast<const char*>(field.data()), length)};
}
