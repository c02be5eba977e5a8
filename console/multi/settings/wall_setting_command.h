#pragma once
// The console's wall-setting commands (MainType 2 to the control server):
// the head, the current host's login id at 24 and the body after it, every
// other byte 0.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace console {

inline std::vector<uint8_t> wallSettingCommand(uint16_t subType, uint64_t loginId, std::span<const uint8_t> body = {},
                                               int16_t value16 = 0, int32_t value32 = 0, uint8_t kind = 0,
                                               uint16_t sender = kComponentMultiConsole) {
    auto head = makeHead(kMainCommand, subType, sender, kComponentControlServer);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    w.bytes(body);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

inline std::vector<uint8_t> countedStringBody(std::u16string_view text) {
    common::ByteWriter w;
    writeCountedString(w, text);
    return w.take();
}

}  // namespace console
