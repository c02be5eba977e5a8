#pragma once
// The raw picture layouts the part zoom takes, each turned into a top-down
// picture it can stretch: 24-bit BGR converted into a buffer, or the frame's
// own RGB bytes.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace camvideo {

struct SourcePicture {
    const uint8_t* bits = nullptr;
    int bytesPerPixel = 3;  // blue, green, red (and a pad byte at 4)
};

// The part of a picture to convert: columns left to right (exclusive), rows
// top to bottom (exclusive), widened by the converter to whole chroma samples.
struct ConvertArea {
    int left, right, top, bottom;
};

struct FrameLayout {
    uint32_t fourcc;
    bool converted;  // into the caller's buffer of width x height x 3 bytes
    int bytesPerPixel;  // of the frame's own data when not converted
    // nullptr for the layouts that are drawn as given. Only the area is
    // written: the part zoom shows no more of the picture.
    void (*convert)(const uint8_t* frame, int width, int height, const ConvertArea& area, uint8_t* bgr);
    bool evenWidth;
    bool evenHeight;
};

// The row of fourcc; nullptr for one the part zoom does not draw.
const FrameLayout* frameLayout(uint32_t fourcc);

}  // namespace camvideo
