#pragma once
// Saved page positions: scroll offsets and zoom per viewer, viewer size (in
// 16-pixel cells) and URL, one 1088-byte file each under Pos/, named by the
// MD5 of the key. A size that moved into a neighbouring cell still finds its
// file through the candidates one cell smaller and one cell larger.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/base/rect.h"

namespace webplayer {

constexpr size_t kPositionFileBytes = 1088;
constexpr size_t kPositionUrlCharacters = 515;

struct RPagePosition {
    int32_t x = 0, y = 0;
    double zoom = 1.0;
    bool manualCreate = false;
    common::TRect viewer;  // written as left, top, right, bottom
    double saved = 0;      // days since 1899-12-30
    std::u16string url;
};

std::vector<uint8_t> encodePagePosition(const RPagePosition& p);
std::optional<RPagePosition> decodePagePosition(const std::vector<uint8_t>& bytes);

// viewer id, w div 16, h div 16, "1"/"0", URL, without separators.
std::u16string positionKey(uint64_t viewerId, int32_t width, int32_t height, bool manual, const std::u16string& url);
std::string positionFileName(const std::u16string& key);  // 32 upper-case hex digits + ".ppi"

class TPagePositions {
public:
    explicit TPagePositions(std::filesystem::path folder);  // .../Pos
    bool inUse() const { return inUse_; }
    // The first existing file of the three cells; nothing while positions are off.
    std::optional<std::filesystem::path> find(uint64_t viewerId, int32_t width, int32_t height, bool manual,
                                              const std::u16string& url);
    // Creates the folder when missing; positions are in use from then on.
    bool save(uint64_t viewerId, int32_t width, int32_t height, const RPagePosition& p);

private:
    std::filesystem::path folder_;
    bool inUse_;
};

double dateTimeNow();

}  // namespace webplayer
