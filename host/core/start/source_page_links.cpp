/*
 * Starts a web page or a docked program in the face's active viewer, and builds the login text for
 * a site. Both starts go through one helper that writes the undo step, stops the play and hands
 * back the viewer.
 */
#include "host/core/start/source_page_links.h"

#include "common/config/kind_config_set.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/text.h"

namespace {

// On null nothing has changed: no undo step is written and no play is stopped.
viewers::TWindowViewer* stoppedCurrentViewer(viewers::TWindowViewerFace& face) {
    viewers::TWindowViewer* viewer = face.ActivingViewer_tp();
    if (viewer == nullptr) return nullptr;
    // The back button returns to what the viewer showed before.
    if (const auto& undo = face.context().links.writeDownUndo) undo();
    // Must follow the undo step, which has to see the old content while it is still there.
    viewer->StopPlay(true);
    return viewer;
}

}  // namespace

bool showWebSiteInCurrentViewer(viewers::TWindowViewerFace& face, const std::u16string& text, uint8_t browser,
                                uint32_t updateSeconds, bool timedUpdate) {
    viewers::TWindowViewer* viewer = stoppedCurrentViewer(face);
    if (viewer == nullptr) return false;
    // Start_WebViewer takes timedUpdate before updateSeconds, the reverse of this function's
    // order. Swapped arguments would still compile, since bool and integer convert silently.
    viewer->Start_WebViewer(text, browser, timedUpdate, updateSeconds, false);
    return true;
}

bool dockAppInCurrentViewer(viewers::TWindowViewerFace& face, uint64_t id, const std::u16string& program,
                            const std::u16string& parameters, const std::u16string& alarmContent) {
    viewers::TWindowViewer* viewer = stoppedCurrentViewer(face);
    if (viewer == nullptr) return false;
    viewer->DockApp(id, program, parameters, alarmContent);
    return true;
}

std::u16string webAutoLoginText(const common::TKindConfigSet& config, const std::u16string& address,
                                const std::u16string& user, const std::u16string& password) {
    // The settings work in UTF-8, so the three texts are converted on the way in and the answer on
    // the way back.
    return platform::toUtf16(
        config.GetAutoLoginStr_Web(platform::toUtf8(address), platform::toUtf8(user), platform::toUtf8(password)));
}
