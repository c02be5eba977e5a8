#include "console/touch/touch_inputs.h"

#include "console/multi/sources/source_list_decoders.h"
#include "platform/text.h"
#include "sharing/base/arithmetic_function.h"

namespace console::touch {
namespace {

// The head's fields at their offsets: ID 0, developer 8, controlled OS 9,
// idle 10, address 12 (network order), context 16.
uint32_t addressOf(const panel::RInputerTile& t) {
    return uint32_t{t.Head_au8[12]} | uint32_t{t.Head_au8[13]} << 8 | uint32_t{t.Head_au8[14]} << 16 |
           uint32_t{t.Head_au8[15]} << 24;
}

}  // namespace

RTouchInput touchInput(panel::RInputerTile record) {
    RTouchInput in;
    in.Developer_u8 = record.Head_au8[8];
    in.CtrlOS_u8 = in.Developer_u8 == kDeveloperLocalInputs ? 0 : record.Head_au8[9];
    const uint32_t address = addressOf(record);
    const std::u16string dotted =
        address != 0 ? platform::toUtf16(sharing::TArithmeticFunction::IntToIP(address)) : std::u16string();
    in.Alias_s16 = record.Name_s16;
    if (in.Developer_u8 == kDeveloperLocalInputs) {
        in.Online_b8 = true;
    } else {
        in.Online_b8 = address != 0;
        in.IP_s16 = dotted;
        if (in.Developer_u8 == kDeveloperOwn && in.Alias_s16.empty()) in.Alias_s16 = dotted;
    }
    in.Record = std::move(record);
    return in;
}

std::vector<RTouchInput> decodeTouchInputs(int32_t count, std::span<const uint8_t> data) {
    std::vector<RTouchInput> out;
    for (panel::RInputerTile& record : decodeInputList(count, data)) out.push_back(touchInput(std::move(record)));
    return out;
}

}  // namespace console::touch
