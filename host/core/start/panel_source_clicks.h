#pragma once
// What a double-click on a tile of the operator panel's source pages does: the
// source is shown in the current viewer (the one the operator last activated).
// Each returns true when it asked the viewer to start something. Main thread.
//
//   PanelSourceClicks clicks({&face, &devices});
//   clicks.wire(windows, inputs, cameras, videos, images);
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/log.h"

namespace viewers {
class TWindowViewerFace;
}
namespace contents {
class TVideoDeviceManager;
}
namespace panel {
class TDepotFileItem;
class TDepotFileListView;
class TInputerListView;
class TVideoDeviceListView;
class TWindowListItem;
class TWindowListView;
}  // namespace panel

class PanelSourceClicks {
public:
    struct Links {
        viewers::TWindowViewerFace* face = nullptr;
        contents::TVideoDeviceManager* devices = nullptr;
        // Shared desktops are shown through the share receiver; without one
        // (empty) every start is refused.
        std::function<bool()> shareReceiverRunning;
        // The background chooser takes a picture double-click as its OK while
        // it is shown; true when it did.
        std::function<bool(const std::filesystem::path& picture)> backgroundChooserTakes;
        // Between stopping a viewer and starting a sharer in it, so the
        // receiver lets go of the old connection first.
        std::chrono::milliseconds sharerPause{500};
    };

    explicit PanelSourceClicks(Links links);

    bool WindowDockView_OnItemDblClick(const panel::TWindowListItem& tile);
    bool InputerView_OnItemDblClick(const panel::TInputerListView& list);
    bool VideoDeviceView_OnItemDblClick(const panel::TVideoDeviceListView& list);
    bool MediaFilesView_OnItemDblClick(const panel::TDepotFileItem& tile);
    bool ImageFilesView_OnItemDblClick(const panel::TDepotFileItem& tile);

    // The lists' double-click events; a null list is passed over.
    void wire(panel::TWindowListView* windows, panel::TInputerListView* inputs, panel::TVideoDeviceListView* cameras,
              panel::TDepotFileListView* videos, panel::TDepotFileListView* images);

private:
    Links links_;
    platform::Log log_{"panel-sources"};
};
