/*
 * Turns a planar 4:2:0 picture into the bytes of a complete 24-bit bitmap file, and a video's
 * facts into a short UTF-16 text. makeBitmap checks the picture, allocates a zeroed buffer, fills
 * in the heads and then converts pixel by pixel through four lookup tables, so the inner loop
 * needs integer sums only. The tables are built once on first use and only read after that.
 * Results are returned as bytes or text; writing them to disk is left to the caller.
 */
#include "players/media/reeldeck/thumbnail_bitmap.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace reeldeck {
namespace {

std::array<int32_t, 256> tableOf(double k) {
    std::array<int32_t, 256> table{};
    // nearbyint rounds halves to even in the default rounding mode.
    for (int x = 0; x < 256; ++x) table[x] = static_cast<int32_t>(std::nearbyint(k * (x - 128)));
    return table;
}

uint8_t clampByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Stores byte by byte, low byte first, so the file is the same whatever the machine's byte order.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Sets only the fields that are not zero and relies on a zero-filled buffer for the rest. A
// positive height tells readers that the rows run from bottom to top.
void writeHeads(std::vector<uint8_t>& out, int32_t width, int32_t height, uint32_t imageSize) {
    // Low byte first this becomes 'B', 'M'.
    put16(out, 0, 0x4D42);
    put32(out, 2, static_cast<uint32_t>(kBitmapHeadBytes) + imageSize);
    put32(out, 10, static_cast<uint32_t>(kBitmapHeadBytes));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, 24);
    put32(out, 34, imageSize);
}

// The two leading zeros guarantee two characters to take: 3 becomes "003" and gives "03", while
// 100 becomes "00100" and gives "00".
std::u16string lastTwoDigits(int64_t value) {
    const std::string text = "00" + std::to_string(value);
    return {text.end() - 2, text.end()};
}

// Widens char by char, which is right only for plain ASCII such as the digits passed here.
std::u16string ascii(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

const ColourTables& colourTables() {
    static const ColourTables tables = [] {
        // nearbyint follows the thread's current rounding mode, so it is set before the first
        // table is computed.
        std::fesetround(FE_TONEAREST);
        ColourTables t;
        t.TR = tableOf(1.370705);
        t.TGU = tableOf(0.698001);
        t.TGV = tableOf(0.703125);
        t.TB = tableOf(1.732446);
        return t;
    }();
    return tables;
}

std::vector<uint8_t> makeBitmap(const PlanarPicture& picture) {
    const int32_t width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || !picture.planes[0] || !picture.planes[1] || !picture.planes[2])
        return {};
    const ColourTables& t = colourTables();
    const size_t rowBytes = bitmapRowBytes(width);
    const size_t imageSize = rowBytes * static_cast<size_t>(height);
    // The zeros also serve as row padding, which the pixel loop does not write.
    std::vector<uint8_t> out(kBitmapHeadBytes + imageSize, 0);
    writeHeads(out, width, height, static_cast<uint32_t>(imageSize));
    for (int32_t r = 0; r < height; ++r) {
        // Each plane by its own line size: decoders pad lines past the width.
        const uint8_t* luma = picture.planes[0] + static_cast<size_t>(r) * picture.lineSize[0];
        // One chroma row serves two luma rows and one chroma sample two columns: rows 0 and 1 both
        // read chroma row 0.
        const uint8_t* cb = picture.planes[1] + static_cast<size_t>(r / 2) * picture.lineSize[1];
        const uint8_t* cr = picture.planes[2] + static_cast<size_t>(r / 2) * picture.lineSize[2];
        // Picture row 0 goes to the last file row, in a picture of 128 rows to row 127.
        uint8_t* row = out.data() + kBitmapHeadBytes + rowBytes * static_cast<size_t>(height - 1 - r);
        for (int32_t i = 0; i < width; ++i) {
            const int32_t y = luma[i], u = cb[i / 2], v = cr[i / 2];
            row[3 * i] = clampByte(y + t.TB[u]);
            row[3 * i + 1] = clampByte(y - t.TGU[u] - t.TGV[v]);
            row[3 * i + 2] = clampByte(y + t.TR[v]);
        }
    }
    return out;
}

std::u16string infoText(const VideoFacts& facts) {
    // 3723000 ms: 1 h, the rest of 123000 ms gives 2 min, and 3000 ms gives 3 s, so "01:02:03".
    const int64_t ms = facts.durationMs;
    return lastTwoDigits(ms / 3600000) + u":" + lastTwoDigits((ms % 3600000) / 60000) + u":" +
           lastTwoDigits((ms % 60000) / 1000) + u" " + ascii(std::to_string(facts.width)) + u"x" +
           ascii(std::to_string(facts.height)) + u" " + ascii(std::to_string(facts.frameRate)) + u"fps";
}

std::vector<uint8_t> utf16leBytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace reeldeck
