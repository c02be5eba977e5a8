#pragma once
// The window page's background chooser borrows the picture page's tile list:
// the chooser shows those tiles, its OK takes the selected tile's picture,
// and while it shows, a double-click on one of them is its OK. Main thread.
//
//   lendPictureTiles(windowPageLinks, [this] { return lists->images.get(); });
//   sourceClickLinks.backgroundChooserTakes = chooserTakesDoubleClicks([this] { return windowPage_; });
#include <filesystem>
#include <functional>
#include <optional>

#include "host/panel/pages/window_page.h"

namespace panel {
class TDepotFileListView;
}

// The file of the list's selected tile; none without a list or a selection.
std::optional<std::filesystem::path> selectedPictureOf(const panel::TDepotFileListView* pictures);

// The list is asked for at each press: the page may be made before it.
void lendPictureTiles(panel::TWindowPage::Links& links, std::function<panel::TDepotFileListView*()> pictures);

// True when the chooser was showing and took the double-click as its OK.
std::function<bool(const std::filesystem::path&)> chooserTakesDoubleClicks(std::function<panel::TWindowPage*()> page);
