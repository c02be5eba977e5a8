#pragma once
// The console's wall commands as bytes: the 24-byte head (MainType 2, from
// the multi-host console to the control server), the host's login id and
// what each command carries after it, and the host-side paths of the
// console's depot items. Pure functions, so that every layout is checked
// against hand-built bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/rect.h"
#include "console/multi/host_paths.h"

namespace console {

// A command being built: the head is written first, the size patched last.
class TMirrorCommand {
public:
    TMirrorCommand(uint16_t subType, bool ack, uint8_t kind = 0, int16_t value16 = 0, int32_t value32 = 0);
    common::ByteWriter& w() { return w_; }
    // The head and the login id at 24.
    static TMirrorCommand withLogin(uint16_t subType, bool ack, uint64_t loginId, uint8_t kind = 0,
                                    int16_t value16 = 0, int32_t value32 = 0);
    std::vector<uint8_t> take();

private:
    common::ByteWriter w_;
};

// A rectangle as four fractions of a width and height (left/W, top/H,
// right/W, bottom/H); an empty reference gives zeros.
void writeFractions(common::ByteWriter& w, const common::TRect& r, int32_t width, int32_t height);

// A pixel length on the panel in wall pixels: Round(L x wall / panel);
// 0 for an empty panel.
int32_t wallPixels(int32_t panelLength, int32_t wallExtent, int32_t panelExtent);

}  // namespace console
