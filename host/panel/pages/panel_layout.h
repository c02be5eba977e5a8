#pragma once
// Which group bars the operator panel shows, in which order and where: the
// set follows the host's application kind and desktop kind ([LOCALKIND] KIND
// and DTK), so a wall without inputs or cameras never offers their pages.
#include <cstdint>
#include <span>
#include <vector>

namespace panel {

// One value per group bar; stored nowhere, so free to reorder.
enum class EPanelBar : uint8_t {
    SystemManager,
    ViewerManager,
    MediaFiles,
    ImageFiles,
    WEBBrowser,
    OfficeFiles,
    Desktops,
    VideoDevices,
    WindowDock,
    AppDock,
    ViewerCycle,
    Cases,
    ScrollTitle,
};
constexpr int kPanelBarCount = 13;

struct PanelBarInfo {
    EPanelBar bar;
    int32_t captionItem;  // language item of the bar's label and page title
    int32_t gapAbove;     // pixels to the bar above; the first bar ignores it
};
// Every bar, in the order of the full layout.
std::span<const PanelBarInfo> panelBarTable();
const PanelBarInfo& panelBarInfo(EPanelBar bar);

// The application kind adjusted by the desktop kind.
uint8_t panelLayoutCode(uint8_t appKind, uint8_t dktKind);
// Bars of a layout code, top to bottom. Codes without a list of their own
// show the full list, so every page stays reachable.
std::vector<EPanelBar> panelBarsOfLayout(uint8_t layoutCode);

constexpr int32_t kBarLeft = 1;
constexpr int32_t kBarFirstTop = 1;
constexpr int32_t kBarWidth = 376;
constexpr int32_t kBarHeight = 44;
// Tops of the bars in the group column, one per listed bar.
std::vector<int32_t> panelBarTops(std::span<const EPanelBar> bars);

}  // namespace panel
