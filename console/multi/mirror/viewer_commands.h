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

// The separator a host path uses: its last '/' or '\', '/' when it has none.
char16_t hostSeparator(std::u16string_view hostPath);
// What follows the last '/' or '\' of a path.
std::u16string bareFileName(std::u16string_view path);
// A host path and a name joined with the path's own separator (none added
// when the path ends with one or is empty).
std::u16string hostJoin(std::u16string_view hostPath, std::u16string_view name);
// The folder of a host file, its last separator included ("" when none).
std::u16string hostFolderOf(std::u16string_view hostFile);
// The host's depot sub-folder ("Video", "Image", "Office") with the depot
// path's own separator after it.
std::u16string hostDepotFolder(std::u16string_view depotPath, std::u16string_view folder);
// The host's copy of a console item: the host's depot folder and the item's
// bare name.
std::u16string hostDepotFile(std::u16string_view depotPath, std::u16string_view folder, std::u16string_view item);

// A pixel length on the panel in wall pixels: Round(L x wall / panel);
// 0 for an empty panel.
int32_t wallPixels(int32_t panelLength, int32_t wallExtent, int32_t panelExtent);

}  // namespace console
