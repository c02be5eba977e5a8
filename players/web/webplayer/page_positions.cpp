#include "players/web/webplayer/page_positions.h"

#include <chrono>
#include <system_error>

#include "common/base/bytes.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace webplayer {

namespace {
const platform::Log gLog("webplayer");
constexpr int32_t kCell = 16;
}  // namespace

std::vector<uint8_t> encodePagePosition(const RPagePosition& p) {
    common::ByteWriter w;
    w.i32(p.x);
    w.i32(p.y);
    w.f64(p.zoom);
    w.i32(p.manualCreate ? -1 : 0);
    w.i32(0);
    w.i32(p.viewer.Left);
    w.i32(p.viewer.Top);
    w.i32(p.viewer.Right);
    w.i32(p.viewer.Bottom);
    w.f64(p.saved);
    w.f64(p.saved);
    std::u16string url = p.url.substr(0, kPositionUrlCharacters);
    w.fixedUtf16(url, 516);
    return w.take();
}

std::optional<RPagePosition> decodePagePosition(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != kPositionFileBytes) return std::nullopt;
    common::ByteReader r(bytes);
    RPagePosition p;
    p.x = r.i32();
    p.y = r.i32();
    p.zoom = r.f64();
    p.manualCreate = r.i32() != 0;
    r.skip(4);
    p.viewer.Left = r.i32();
    p.viewer.Top = r.i32();
    p.viewer.Right = r.i32();
    p.viewer.Bottom = r.i32();
    p.saved = r.f64();
    r.skip(8);
    p.url = r.fixedUtf16(516);
    if (r.failed()) return std::nullopt;
    return p;
}

std::u16string positionKey(uint64_t viewerId, int32_t width, int32_t height, bool manual, const std::u16string& url) {
    return platform::toUtf16(std::to_string(viewerId) + std::to_string(width / kCell) +
                             std::to_string(height / kCell) + (manual ? "1" : "0")) +
           url;
}

std::string positionFileName(const std::u16string& key) {
    const std::string utf8 = platform::toUtf8(key);
    return platform::md5HexUpper(std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size())) + ".ppi";
}

TPagePositions::TPagePositions(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    inUse_ = std::filesystem::is_directory(folder_, ec);
}

std::optional<std::filesystem::path> TPagePositions::find(uint64_t viewerId, int32_t width, int32_t height,
                                                          bool manual, const std::u16string& url) {
    if (!inUse_ || url.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) {
        inUse_ = false;
        return std::nullopt;
    }
    const int32_t candidates[][2] = {{width, height}, {width - kCell, height - kCell}, {width + kCell, height + kCell}};
    for (const auto& c : candidates) {
        const auto path = folder_ / positionFileName(positionKey(viewerId, c[0], c[1], manual, url));
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

bool TPagePositions::save(uint64_t viewerId, int32_t width, int32_t height, const RPagePosition& p) {
    if (p.url.empty()) return false;
    if (const int e = platform::makeFolders(folder_); e != 0) {
        gLog.warn("position folder %s not made: %s", folder_.c_str(), platform::errorText(e).c_str());
        return false;
    }
    const auto path = folder_ / positionFileName(positionKey(viewerId, width, height, p.manualCreate, p.url));
    const auto bytes = encodePagePosition(p);
    if (const int e = platform::replaceFile(path, bytes); e != 0) {
        gLog.warn("position file %s not written: %s", path.c_str(), platform::errorText(e).c_str());
        return false;
    }
    inUse_ = true;
    return true;
}

double dateTimeNow() {
    using namespace std::chrono;
    const double unixDays = duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0;
    return unixDays + 25569.0;  // 1899-12-30 to 1970-01-01
}

}  // namespace webplayer
