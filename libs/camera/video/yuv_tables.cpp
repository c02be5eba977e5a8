#include "libs/camera/video/yuv_tables.h"

namespace camvideo {
namespace {

YuvTables build() {
    YuvTables t{};
    for (int i = 0; i < 256; ++i) {
        t.yTerm[i] = 76309 * (i - 16);
        t.rFromV[i] = 104597 * (i - 128);
        t.gFromV[i] = 53279 * (i - 128);
        t.gFromU[i] = 25675 * (i - 128);
        t.bFromU[i] = 132201 * (i - 128);
    }
    for (int i = 0; i < 1024; ++i) {
        const int v = i - YuvTables::kClampOffset;
        t.clamp[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return t;
}

}  // namespace

const YuvTables& yuvTables() {
    static const YuvTables tables = build();
    return tables;
}

}  // namespace camvideo
