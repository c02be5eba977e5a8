/*
 * Turns the host's two kind numbers into a layout code, the code into an ordered list of bars, and
 * that list into pixel tops. The result of each step is the input of the next. The tables are
 * constant, and kBars serves both as the fallback list and as the source of the gaps.
 */
#include "host/panel/pages/panel_layout.h"

#include <algorithm>

namespace panel {

namespace {

constexpr int32_t kSameGroupGap = 2;
constexpr int32_t kNewGroupGap = 10;

// Rows stand in EPanelBar order because panelBarInfo indexes by the enum's value; the assert below
// checks the count, not the order.
constexpr PanelBarInfo kBars[] = {
    {EPanelBar::SystemManager, 1691, kSameGroupGap},
    {EPanelBar::ViewerManager, 1769, kSameGroupGap},
    {EPanelBar::MediaFiles, 515, kNewGroupGap},
    {EPanelBar::ImageFiles, 1718, kSameGroupGap},
    {EPanelBar::WEBBrowser, 1756, kSameGroupGap},
    {EPanelBar::OfficeFiles, 1792, kSameGroupGap},
    {EPanelBar::Desktops, 1812, kSameGroupGap},
    {EPanelBar::VideoDevices, 1822, kSameGroupGap},
    {EPanelBar::WindowDock, 1709, kSameGroupGap},
    {EPanelBar::AppDock, 1739, kSameGroupGap},
    {EPanelBar::ViewerCycle, 1594, kNewGroupGap},
    {EPanelBar::Cases, 1677, kSameGroupGap},
    {EPanelBar::ScrollTitle, 1599, kNewGroupGap},
};
static_assert(std::size(kBars) == kPanelBarCount);

using B = EPanelBar;
constexpr EPanelBar kLayout0[] = {B::SystemManager, B::ViewerManager, B::MediaFiles,
                                  B::ImageFiles,    B::WEBBrowser,    B::OfficeFiles,
                                  B::ViewerCycle,   B::Cases,         B::ScrollTitle};
constexpr EPanelBar kLayout2[] = {B::SystemManager, B::ViewerManager, B::MediaFiles, B::ImageFiles,
                                  B::WEBBrowser,    B::OfficeFiles,   B::Desktops,   B::ViewerCycle,
                                  B::Cases,         B::ScrollTitle};
constexpr EPanelBar kLayout3[] = {B::SystemManager, B::ViewerManager, B::MediaFiles,
                                  B::ImageFiles,    B::WEBBrowser,    B::OfficeFiles,
                                  B::Desktops,      B::VideoDevices,  B::ViewerCycle,
                                  B::Cases,         B::ScrollTitle};

struct LayoutRow {
    uint8_t codes[2];
    std::span<const EPanelBar> bars;
};
constexpr LayoutRow kLayouts[] = {
    {{0, 10}, kLayout0},
    {{2, 12}, kLayout2},
    {{3, 13}, kLayout3},
};

}  // namespace

std::span<const PanelBarInfo> panelBarTable() { return kBars; }

const PanelBarInfo& panelBarInfo(EPanelBar bar) { return kBars[static_cast<size_t>(bar)]; }

// Kinds below 10 and kinds from 10 up stay apart when the desktop kind narrows them: with dktKind
// 4, application kind 3 gives 0 and 13 gives 10.
uint8_t panelLayoutCode(uint8_t appKind, uint8_t dktKind) {
    switch (dktKind) {
    case 4:
        return appKind < 10 ? 0 : 10;
    case 3:
        if (appKind == 0 || appKind == 2 || appKind == 10 || appKind == 12) return appKind;
        return appKind < 10 ? 3 : 13;
    case 2:
    case 0:
        return appKind == 10 ? 12 : appKind;
    default:
        return appKind;
    }
}

std::vector<EPanelBar> panelBarsOfLayout(uint8_t layoutCode) {
    for (const auto& row : kLayouts)
        if (row.codes[0] == layoutCode || row.codes[1] == layoutCode)
            return {row.bars.begin(), row.bars.end()};
    // Code 1, for one, has no row in kLayouts and gets all 13 bars.
    std::vector<EPanelBar> all;
    for (const auto& info : kBars) all.push_back(info.bar);
    return all;
}

// The gap belongs to the lower bar of a pair, so a group keeps its distance whichever bar ends up
// above it. The full list starts 1, 47, 101: 1 + 44 + 2, then 47 + 44 + 10 because MediaFiles
// opens a new group.
std::vector<int32_t> panelBarTops(std::span<const EPanelBar> bars) {
    std::vector<int32_t> tops;
    int32_t top = kBarFirstTop;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0) top += kBarHeight + panelBarInfo(bars[i]).gapAbove;
        tops.push_back(top);
    }
    return tops;
}

}  // namespace panel
