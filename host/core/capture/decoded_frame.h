#pragma once
// A video frame held in memory, as decoders and capture inputs hand it to the
// renderer. Which fields a frame kind uses is said by the draw that takes it.
#include <cstdint>

struct RDecoded_YV12 {
    int32_t Width_n32 = 0;
    int32_t Height_n32 = 0;
    int32_t YLineSize_n32 = 0;  // bytes from one row to the next
    int32_t ULineSize_n32 = 0;
    int32_t VLineSize_n32 = 0;
    const uint8_t* YData_pu8 = nullptr;  // or the single plane of a packed frame
    const uint8_t* UData_pu8 = nullptr;
    const uint8_t* VData_pu8 = nullptr;
    uint32_t DecodedSize_u32 = 0;
};
using PRDecoded_YV12 = const RDecoded_YV12*;
