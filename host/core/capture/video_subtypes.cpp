#include "host/core/capture/video_subtypes.h"

#include <algorithm>

#include "platform/video_devices.h"

namespace {

using platform::fourcc;

// The order the formats were always listed in. Names with no V4L2 counterpart
// (CLPL, Y411, Y211, CLJR, IF09, CPLA, TVMJ, WAKE, CFCC, IJPG, Plum, DVCS, MDVF,
// RGB1, RGB4, RGB8, AI44, IA44) have no row: no device here reports them.
// YUYV and YUY2 are one byte order; V4L2 calls it YUYV, the host's settings
// have always said YUY2.
constexpr TVideoSubtype kSubtypes[] = {
    {"IYUV", fourcc('Y', 'U', '1', '2')},
    {"YVU9", fourcc('Y', 'V', 'U', '9')},
    {"Y41P", fourcc('Y', '4', '1', 'P')},
    {"YUY2", fourcc('Y', 'U', 'Y', 'V')},
    {"YVYU", fourcc('Y', 'V', 'Y', 'U')},
    {"UYVY", fourcc('U', 'Y', 'V', 'Y')},
    {"YV12", fourcc('Y', 'V', '1', '2')},
    {"MJPG", fourcc('M', 'J', 'P', 'G')},
    {"DVSD", fourcc('d', 'v', 's', 'd')},
    {"RGB565", fourcc('R', 'G', 'B', 'P')},
    {"RGB555", fourcc('R', 'G', 'B', 'O')},
    {"RGB24", fourcc('B', 'G', 'R', '3')},   // B, G, R in memory
    {"RGB32", fourcc('X', 'R', '2', '4')},   // B, G, R, pad
    {"ARGB1555", fourcc('A', 'R', '1', '5')},
    {"ARGB4444", fourcc('A', 'R', '1', '2')},
    {"ARGB32", fourcc('A', 'R', '2', '4')},  // B, G, R, A
    {"AYUV", fourcc('A', 'Y', 'U', 'V')},
};

constexpr std::string_view kPreferred[] = {"ARGB32", "RGB32", "RGB24", "AYUV", "UYVY", "YUY2"};

}  // namespace

std::string_view SubtypeName(uint32_t code) {
    for (const auto& row : kSubtypes)
        if (row.Fourcc == code) return row.Name;
    return {};
}

uint32_t SubtypeFourcc(std::string_view name) {
    for (const auto& row : kSubtypes)
        if (row.Name == name) return row.Fourcc;
    return kSubtypes[0].Fourcc;
}

bool IsPreferredSubtype(std::string_view name) {
    return std::find(std::begin(kPreferred), std::end(kPreferred), name) != std::end(kPreferred);
}
