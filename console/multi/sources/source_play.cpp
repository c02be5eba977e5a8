#include "console/multi/sources/source_play.h"

#include "console/multi/mirror/window_viewer.h"

namespace console {

bool TSourcePlay::MediaFile(bool hasSelection, const std::u16string* clickedFile) {
    auto* v = viewer();
    return v && hasSelection && clickedFile && v->StartPlay_MediaFile(*clickedFile);
}

bool TSourcePlay::Picture(bool hasSelection, const std::u16string* clickedFile) {
    auto* v = viewer();
    return v && hasSelection && clickedFile && v->ShowPicture(*clickedFile);
}

bool TSourcePlay::OfficeFile(bool hasSelection, uint8_t officeKind, const std::u16string* clickedFile) {
    auto* v = viewer();
    return v && hasSelection && clickedFile && v->StartPlay_OfficeFile(officeKind, *clickedFile);
}

bool TSourcePlay::Window(bool hasSelection, const panel::WindowListEntry* clicked) {
    auto* v = viewer();
    return v && hasSelection && clicked && v->DockWindow(clicked->handle);
}

bool TSourcePlay::App(bool hasSelection, const panel::RAppProgram* clicked) {
    auto* v = viewer();
    return v && hasSelection && clicked &&
           v->DockApp(clicked->ID_u64, clicked->EXE_s16, clicked->Param_s16, clicked->AlarmContent_s16);
}

bool TSourcePlay::Camera(const RCameraChoice* selected) {
    auto* v = viewer();
    return v && selected && v->StartPlayCamera(selected->DeviceID_u64, selected->DeviceChannel_u16);
}

bool TSourcePlay::Input(const panel::RInputerTile* selected) {
    auto* v = viewer();
    return v && selected && v->StartPlayScreencaster(selected->ID_s16);
}

}  // namespace console
