/*
 * Turns a double-click on a panel tile into a start in the viewer the face reports as active.
 * wire() hangs one lambda on each list it is given, and the lambda passes the clicked tile, or the
 * list whose selection is read, to the matching handler. A handler checks its links and its input
 * before it stops anything, so a refused click leaves the viewer's present play alone. The return
 * values serve a direct caller; the wired events drop them.
 */
#include "host/core/start/panel_source_clicks.h"

#include <QPointer>
#include <QTimer>

#include "host/contents/video_device_manager.h"
#include "host/panel/kit/file_name_text.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/lists/window_list_view.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/viewer/window_viewer.h"

namespace {

constexpr uint8_t kMediaVolume = 50;
// Compared with the viewer's MainKind_u8 to tell whether a picture is already up.
constexpr uint8_t kPictureKind = 1;

}  // namespace

PanelSourceClicks::PanelSourceClicks(Links links) : links_(std::move(links)) {}

// A handle of 0 names no window and is refused. Unlike the other handlers, this one never calls
// StopPlay itself before the start.
bool PanelSourceClicks::WindowDockView_OnItemDblClick(const panel::TWindowListItem& tile) {
    auto* viewer = links_.face ? links_.face->ActivingViewer_tp() : nullptr;
    const uint32_t window = tile.Entry().handle;
    if (!viewer || window == 0) return false;
    return viewers::isStarted(viewer->DockWindow(window));
}

// Works from the list's selection, not from the clicked tile. True means only that the start is
// scheduled: the sharer starts later, from the timer.
bool PanelSourceClicks::InputerView_OnItemDblClick(const panel::TInputerListView& list) {
    const auto* tile = list.Selected();
    auto* viewer = links_.face ? links_.face->ActivingViewer_tp() : nullptr;
    if (!tile || !tile->Source_r || tile->Source_r->ID_s16.empty() || !viewer) return false;
    // The timer runs after this call has returned, so it gets its own copy of the id and does not
    // depend on the tile.
    const std::u16string id = tile->Source_r->ID_s16;
    if (links_.face->FindScreencasterVeiwer(id)) return false;
    // An unset hook counts as a receiver that is not running. This is asked before StopPlay, so a
    // refusal does not blank the viewer.
    if (!links_.shareReceiverRunning || !links_.shareReceiverRunning()) {
        log_.warnEvery(std::chrono::seconds(30), "shared desktop %s not started: the host has no share receiver",
                       QString::fromStdU16String(id).toUtf8().constData());
        return false;
    }
    viewer->StopPlay(true);
    // The viewer may be destroyed during the pause. QPointer then reads null, and the timer, which
    // has the viewer as its context object, no longer calls the lambda.
    QPointer<viewers::TWindowViewer> guarded(viewer);
    QTimer::singleShot(links_.sharerPause, guarded.data(), [guarded, id] {
        if (guarded) guarded->StartPlayScreencaster(id, 0, false);
    });
    return true;
}

bool PanelSourceClicks::VideoDeviceView_OnItemDblClick(const panel::TVideoDeviceListView& list) {
    const auto* tile = list.Selected();
    auto* viewer = links_.face ? links_.face->ActivingViewer_tp() : nullptr;
    if (!tile || !tile->Camera_r || !viewer || !links_.devices) return false;
    // The tile's copy may be older than the manager's record: its state decides.
    const auto* channel = links_.devices->GetCameraInfo(tile->Camera_r->DeviceID_u64, tile->Camera_r->Channel_u16);
    const auto* device = channel ? channel->VideoDevice_pr : nullptr;
    // Without a record, a device, the expected sign or the online mark, the click is refused while
    // the old play still runs.
    if (!device || device->Head_r.Sign_n32 != contents::kVideoDeviceSign || !device->Head_r.Online_b8) return false;
    viewer->StopPlay(true);
    return viewers::isStarted(viewer->StartPlay_Camera(device->Head_r.DeviceID_u64, channel->Head_r.Channel_u16, false));
}

bool PanelSourceClicks::MediaFilesView_OnItemDblClick(const panel::TDepotFileItem& tile) {
    auto* viewer = links_.face ? links_.face->ActivingViewer_tp() : nullptr;
    if (!viewer || tile.Name_s16p().isEmpty()) return false;
    viewer->StopPlay(true);
    const bool hd = links_.face->AddHDCount();
    return viewers::isStarted(
        viewer->StartPlay_MediaFile(tile.Name_s16p().toStdU16String(), hd, true, kMediaVolume, false));
}

bool PanelSourceClicks::ImageFilesView_OnItemDblClick(const panel::TDepotFileItem& tile) {
    const std::filesystem::path file = panel::fileNameOf(tile.Name_s16p());
    // The chooser is asked before the viewer is looked up, so a picture can be picked with no
    // active viewer. True then means that the click was used, not that a viewer shows the picture.
    if (links_.backgroundChooserTakes && links_.backgroundChooserTakes(file)) return true;
    auto* viewer = links_.face ? links_.face->ActivingViewer_tp() : nullptr;
    if (!viewer || tile.Name_s16p().isEmpty()) return false;
    // A picture replaces a picture in place, without its player going; a
    // cycling team is stopped, or its next item would cover the picture.
    if (viewer->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 != kPictureKind || viewer->Cycling_b8p())
        viewer->StopPlay(true);
    return viewers::isStarted(viewer->ShowPicture(tile.Name_s16p().toStdU16String(), false));
}

// The lambdas hold this, and two of them their list as well, so this object must live as long as
// the lists can fire. Each assignment replaces the handler a list had before.
void PanelSourceClicks::wire(panel::TWindowListView* windows, panel::TInputerListView* inputs,
                             panel::TVideoDeviceListView* cameras, panel::TDepotFileListView* videos,
                             panel::TDepotFileListView* images) {
    if (windows)
        windows->OnItemDblClick = [this](panel::TViewTile& t) {
            // The cast is unchecked: this list may hold only TWindowListItem tiles. The same goes
            // for the file lists below and TDepotFileItem.
            WindowDockView_OnItemDblClick(static_cast<panel::TWindowListItem&>(t));
        };
    if (inputs) inputs->OnItemDblClick = [this, inputs](panel::TViewTile&) { InputerView_OnItemDblClick(*inputs); };
    if (cameras)
        cameras->OnItemDblClick = [this, cameras](panel::TViewTile&) { VideoDeviceView_OnItemDblClick(*cameras); };
    if (videos)
        videos->OnItemDblClick = [this](panel::TViewTile& t) {
            MediaFilesView_OnItemDblClick(static_cast<panel::TDepotFileItem&>(t));
        };
    if (images)
        images->OnItemDblClick = [this](panel::TViewTile& t) {
            ImageFilesView_OnItemDblClick(static_cast<panel::TDepotFileItem&>(t));
        };
}
