#pragma once
// The host's list of desktop sharers and capture inputs (MainType 1,
// SubType 204) as the touch console's inputs list shows it: each sharer's
// record with its online state and address text by the kind of its developer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/panel/tiles/inputer_list_view.h"

namespace console::touch {

struct RTouchInput {
    panel::RInputerTile Record;  // as the host encoded it
    uint8_t Developer_u8 = 0;
    uint8_t CtrlOS_u8 = 0;
    bool Online_b8 = false;
    std::u16string IP_s16;     // dotted, or empty
    std::u16string Alias_s16;  // the address when the alias is empty (this system's sharers)
};

// The sharer's developer: one of this system's desktop sharers, or the
// host's local capture inputs.
constexpr uint8_t kDeveloperOwn = 0;
constexpr uint8_t kDeveloperLocalInputs = 100;

// One sharer's record as the touch console shows it.
RTouchInput touchInput(panel::RInputerTile record);
// count sharers from data (the message after its head). A sharer that runs
// past the data ends the walk; the ones before it are kept.
std::vector<RTouchInput> decodeTouchInputs(int32_t count, std::span<const uint8_t> data);

}  // namespace console::touch
