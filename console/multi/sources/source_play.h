#pragma once
// A double-click on a source plays it in the viewer that is current on the
// wall mirror: the console plays nothing itself, the mirrored viewer asks
// the host. Files, windows and applications play the clicked item; cameras
// and inputs the list's selected one.
#include <cstdint>
#include <functional>
#include <string>

#include "host/panel/lists/app_list_file.h"
#include "host/panel/lists/window_list_rules.h"
#include "host/panel/tiles/inputer_list_view.h"

namespace console {

class TWindowViewer;

// What a double-click names; a null item is a list without one.
struct RCameraChoice {
    uint64_t DeviceID_u64 = 0;
    uint16_t DeviceChannel_u16 = 0;
};

class TSourcePlay {
public:
    explicit TSourcePlay(std::function<TWindowViewer*()> currentViewer) : currentViewer_(std::move(currentViewer)) {}

    // hasSelection: the list has a selected item; clicked: the item
    // double-clicked. True when a command went out.
    bool MediaFile(bool hasSelection, const std::u16string* clickedFile);
    bool Picture(bool hasSelection, const std::u16string* clickedFile);
    bool OfficeFile(bool hasSelection, uint8_t officeKind, const std::u16string* clickedFile);
    bool Window(bool hasSelection, const panel::WindowListEntry* clicked);
    bool App(bool hasSelection, const panel::RAppProgram* clicked);
    bool Camera(const RCameraChoice* selected);
    bool Input(const panel::RInputerTile* selected);

private:
    TWindowViewer* viewer() const { return currentViewer_ ? currentViewer_() : nullptr; }
    std::function<TWindowViewer*()> currentViewer_;
};

}  // namespace console
