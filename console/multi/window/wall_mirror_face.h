#pragma once
// The wall mirror behind the main window's seam: the picture's mouse in
// control mode, the function bar's sound and stop buttons and the full-window
// switch reach the console's mirror of the wall through this.
#include <memory>

#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/window/main_form.h"

namespace console {

class MainFormMessageTap;

class TWallMirrorOfFace : public IWallMirror {
public:
    explicit TWallMirrorOfFace(TWindowViewerFace& face) : face_(face) {}

    void RefreshViewerBounds() override;
    void OpenAllSound() override;
    void CloseAllSound() override;
    void StopAllPlay() override;
    void StopCurrentViewer() override;
    void ViewerMouseDown(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void ViewerMouseMove(QWidget* Sender, Qt::MouseButtons Held, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void ViewerMouseUp(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void HideActiveViewerSign() override;
    void Reparent() override;
    void DrawSplitLines_SplitLinesPanel() override;
    void ShowViewers() override;
    void HideViewers() override;
    void ReleaseViewers() override;

private:
    TWindowViewerFace& face_;
};

// The mirror's view of the window's controls. The mirror takes the picture's
// mouse and drops itself (a dragged viewer dropped on the bare wall moves
// there), so the window's own picture handlers then serve only the cover of
// the browse mode, which lies over the picture.
RMirrorSurroundings mirrorSurroundings(TMainForm& form);

// The viewer-manager button: the split form, when not already shown,
// centred over the window in viewer mode; the templates button: the
// split-template form with the current host's templates. The forms are made
// later, with the mirror; until then the buttons do nothing.
void hookMirrorForms(RMainFormHooks& hooks, const std::unique_ptr<TMirrorForms>& forms);
// Another host made current: an open template form reads that host's file.
void tapMirrorForms(MainFormMessageTap& tap, const std::unique_ptr<TMirrorForms>& forms);
// The host's split-line state changed: the split form's button says what a
// press would do.
void splitLinesChanged(TMirrorForms* forms);
// The host record took the colour it echoed: the split form shows the host's
// viewer colour, posted as the host's other news is.
void coloursChanged(TMirrorForms* forms, const PZRPWInfo& host);

}  // namespace console
