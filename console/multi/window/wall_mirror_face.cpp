/*
 * Passes the main window's calls for the wall mirror on to the viewer face, and connects the
 * window's buttons and messages to the mirror's forms. Mouse positions arrive relative to the
 * sending widget and leave as screen points. In the other direction, mirrorSurroundings hands the
 * mirror the window's controls and callbacks into it. The forms may not exist yet when the hooks
 * are set, so each use tests for them first.
 */
#include "console/multi/window/wall_mirror_face.h"

#include "common/base/window_messages.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/settings/main_form_settings.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "platform/messages.h"

namespace console {
namespace {
// Without a sender the coordinates go through unchanged, so they have to be screen coordinates
// already.
QPoint screenPoint(QWidget* sender, int x, int y) { return sender ? sender->mapToGlobal(QPoint(x, y)) : QPoint(x, y); }
}  // namespace

void TWallMirrorOfFace::RefreshViewerBounds() { face_.RefreshViewerBounds(); }
void TWallMirrorOfFace::OpenAllSound() { face_.OpenAllSound(); }
void TWallMirrorOfFace::CloseAllSound() { face_.CloseAllSound(); }
void TWallMirrorOfFace::StopAllPlay() { face_.StopAllPlay(); }

void TWallMirrorOfFace::StopCurrentViewer() {
    // There may be no current viewer, and then nothing is stopped.
    if (TWindowViewer* viewer = face_.CurrentWindowViewer_tp()) viewer->StopPlay(true);
}

// The picture is the bare wall: no viewer under the mouse.
void TWallMirrorOfFace::ViewerMouseDown(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    face_.ViewerMouseDown(nullptr, Button, screenPoint(Sender, X, Y));
}

void TWallMirrorOfFace::ViewerMouseMove(QWidget* Sender, Qt::MouseButtons Held, Qt::KeyboardModifiers, int X, int Y) {
    face_.ViewerMouseMove(nullptr, Held, screenPoint(Sender, X, Y));
}

void TWallMirrorOfFace::ViewerMouseUp(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    face_.ViewerMouseUp(nullptr, Button, screenPoint(Sender, X, Y));
}

void TWallMirrorOfFace::HideActiveViewerSign() { face_.HideActiveViewerSign(); }
// Its viewers live on the picture's panel, which moved or changed size.
void TWallMirrorOfFace::Reparent() { face_.OnResize(); }
void TWallMirrorOfFace::DrawSplitLines_SplitLinesPanel() { face_.DrawSplitLines_SplitLinesPanel(); }

// The callbacks hold the form by reference and read its controls when called, so they follow later
// changes of the check box and radio button; the form has to outlive them.
RMirrorSurroundings mirrorSurroundings(TMainForm& form) {
    RMirrorSurroundings s;
    s.mainForm = &form;
    s.playBackground = form.PlayBG_Panel_tc;
    s.playImage = form.Play_Image_tc;
    s.splitLinesShown = [&form] { return form.SplitLines_CheckBox_tc->isChecked(); };
    s.swapMode = [&form] { return form.SwitchViewerMode_RadioButton_tc->isChecked(); };
    s.viewerEntered = [&form] { form.Mark_Panel_tcMouseEnter(); };
    return s;
}

void TWallMirrorOfFace::ShowViewers() { face_.Show(); }

void TWallMirrorOfFace::HideViewers() { face_.Hide(); }

void TWallMirrorOfFace::ReleaseViewers() {
    face_.FreeViewers();
    face_.Hide();
}

// The lambdas capture the unique_ptr itself by reference, not the forms it holds. That lets them
// see forms made later, and it means the owner's pointer has to outlive the hooks.
void hookMirrorForms(RMainFormHooks& hooks, const std::unique_ptr<TMirrorForms>& forms) {
    hooks.OpenWindowSpliter = [&forms](TMainForm& form) {
        if (!forms) return;
        TWindowSpliterForm& split = forms->SplitForm();
        // A split form already on screen keeps its place and mode.
        if (split.isVisible()) return;
        const QRect over = form.frameGeometry();
        // Centred on the window's outer frame: for a window 1920 wide at x 0 and a form 800 wide,
        // x is 560. A form larger than the window starts left of or above it.
        split.move(over.x() + (over.width() - split.width()) / 2, over.y() + (over.height() - split.height()) / 2);
        split.Tag = TWindowSpliterForm::kViewerMode;
        split.setModal(false);
        split.show();
        split.raise();
    };
    hooks.OpenViewerTemplates = [&forms](TMainForm&) {
        if (forms) forms->ShowTemplates();
    };
}

void tapMirrorForms(MainFormMessageTap& tap, const std::unique_ptr<TMirrorForms>& forms) {
    // Captured by reference for the same reason as in hookMirrorForms.
    tap.on(kMsgConsoleCurrentHost, [&forms](platform::MessageEvent&) {
        if (forms) forms->CurrentHostChanged();
    });
}

void splitLinesChanged(TMirrorForms* forms) {
    if (forms) forms->SplitForm().RefreshSplitLineCaption();
}

void coloursChanged(TMirrorForms* forms, const PZRPWInfo& host) {
    // The message is handled after this returns, so the host travels in the payload. With no forms
    // or no host nothing is posted.
    if (forms && host)
        platform::postMessage(&forms->SplitForm(), kMsgConsoleViewerColour, 0, 0, platform::makePayload(host));
}

}  // namespace console
