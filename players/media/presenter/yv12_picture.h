#pragma once
// A planar 4:2:0 picture as the presenters take it: the luma plane, then the
// plane stored second in a YV12 surface (Cr), then the third (Cb), each with
// its own line size, so a decoder's padded rows are read as they lie.
#include <cstdint>

namespace presenter {

struct TYV12Picture {
    int32_t Width_n32 = 0;
    int32_t Height_n32 = 0;
    const uint8_t* YData_pu8 = nullptr;
    int32_t YLineSize_n32 = 0;
    const uint8_t* CrData_pu8 = nullptr;
    int32_t CrLineSize_n32 = 0;
    const uint8_t* CbData_pu8 = nullptr;
    int32_t CbLineSize_n32 = 0;
};

// False for a picture whose planes are missing, whose size is empty or whose
// line sizes are shorter than its rows: the scaler would read past the planes.
bool usable(const TYV12Picture& picture);

}  // namespace presenter
