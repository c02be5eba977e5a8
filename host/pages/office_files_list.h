#pragma once
// Keeps the office page's list equal to the depot's office folder: rows of
// files that are gone go, a row per new file comes, grouped by its extension
// (0 PowerPoint, 1 Word, 2 Excel). The depot manager's search thread finds the
// files; this only compares its lists with the rows, on the main thread.
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/panel/kit/list_view.h"

class TMaterialDepotManager;
namespace viewers {
class TWindowViewer;
class TWindowViewerFace;
}  // namespace viewers

namespace pages {

// What a double-click on the office list opens: the selected row's file as
// its group's office type, read-only when that Word file already plays
// elsewhere (two writers of one document would fight over it).
struct ROfficeOpen {
    uint8_t OfficeFileType_u8 = 0;  // 2 PowerPoint, 3 Word, 4 Excel
    std::u16string File;
    bool ReadOnly = false;
};
std::optional<ROfficeOpen> officeOpenOf(const panel::TListView& list,
                                        const std::function<bool(const std::u16string&)>& wordPlaying);

class TOfficeFilesList {
public:
    TOfficeFilesList(TMaterialDepotManager& depot, panel::TListView& list,
                     std::chrono::milliseconds period = std::chrono::milliseconds(2000));

    void Update();  // also on every tick of the timer
    // Stops what the viewer shows and opens the selected row's file in it.
    void OfficeFiles_ListView_tcDblClick(viewers::TWindowViewer* current, viewers::TWindowViewerFace& face);

private:
    TMaterialDepotManager& depot_;
    panel::TListView& list_;
    QTimer timer_;
};

}  // namespace pages
