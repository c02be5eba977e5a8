#include "host/panel/lists/window_search.h"

#include <QImage>

#include "platform/process.h"

namespace panel {

WindowSearchRound searchWindows(const std::set<uint32_t>& tiled, const WindowFilterContext& context) {
    WindowSearchRound round;
    std::set<uint32_t> listed;
    for (const uint64_t window : platform::topLevelWindows()) {
        if (window > UINT32_MAX) continue;  // X ids are 29 bits; the list's handles 32
        // a window gone half-way through the reading is simply not listed
        auto facts = platform::foreignWindowFacts(window);
        if (!facts) continue;
        WindowCandidate candidate{std::move(*facts), {}};
        if (candidate.facts.pid)
            candidate.program = platform::processExecutablePath(*candidate.facts.pid).value_or(std::filesystem::path{});
        if (refusingRule(candidate, context)) continue;
        const auto handle = uint32_t(window);
        listed.insert(handle);
        if (tiled.count(handle)) continue;
        round.added.push_back({handle, listCaption(candidate.facts.caption),
                               candidate.program.filename().u16string(), 0, 0, {}});
    }
    for (const uint32_t handle : tiled)
        if (!listed.count(handle)) round.gone.push_back(handle);
    return round;
}

std::optional<WindowListEntry> windowThumbnail(uint32_t window) {
    const auto picture = platform::captureForeignWindow(window);
    if (!picture || picture->pixels.size() != size_t(picture->width) * picture->height) return std::nullopt;
    const QImage whole(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                       qsizetype(picture->width) * 4, QImage::Format_RGB32);
    const QImage thumb = whole.scaled(kWindowThumbWidth, kWindowThumbHeight, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    if (thumb.width() != kWindowThumbWidth || thumb.height() != kWindowThumbHeight) return std::nullopt;
    WindowListEntry entry;
    entry.handle = window;
    entry.width = thumb.width();
    entry.height = thumb.height();
    entry.pixels.resize(size_t(entry.width) * entry.height);
    for (int y = 0; y < entry.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(thumb.constScanLine(y));
        for (int x = 0; x < entry.width; ++x) entry.pixels[size_t(y) * entry.width + x] = row[x] & 0xffffff;
    }
    return entry;
}

}  // namespace panel
