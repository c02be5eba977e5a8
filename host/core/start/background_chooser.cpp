#include "host/core/start/background_chooser.h"

#include "host/panel/kit/file_name_text.h"
#include "host/panel/lists/depot_file_list_view.h"

std::optional<std::filesystem::path> selectedPictureOf(const panel::TDepotFileListView* pictures) {
    if (pictures == nullptr) return std::nullopt;
    const auto* tile = dynamic_cast<const panel::TDepotFileItem*>(pictures->SelectedTile());
    if (tile == nullptr || tile->Name_s16p().isEmpty()) return std::nullopt;
    return panel::fileNameOf(tile->Name_s16p());
}

void lendPictureTiles(panel::TWindowPage::Links& links, std::function<panel::TDepotFileListView*()> pictures) {
    links.pictureTiles = [pictures]() -> QWidget* { return pictures ? pictures() : nullptr; };
    links.selectedPicture = [pictures] { return selectedPictureOf(pictures ? pictures() : nullptr); };
}

// The chooser's OK reads the selection, which the press of the double-click made.
std::function<bool(const std::filesystem::path&)> chooserTakesDoubleClicks(std::function<panel::TWindowPage*()> page) {
    return [page](const std::filesystem::path&) {
        panel::TWindowPage* p = page ? page() : nullptr;
        if (p == nullptr || !p->BackgroundChooserShown()) return false;
        p->SetBackground_OK_Button_tcClick();
        return true;
    };
}
