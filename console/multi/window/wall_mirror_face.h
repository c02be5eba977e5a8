#pragma once
// The wall mirror behind the main window's seam: the picture's mouse in
// control mode, the function bar's sound and stop buttons and the full-window
// switch reach the console's mirror of the wall through this.
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/window/main_form.h"

namespace console {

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

private:
    TWindowViewerFace& face_;
};

// The mirror's view of the window's controls: its preview panel is the
// window's, drops on the bare wall land on the picture's panel (the picture
// itself keeps its mouse for the window, which hands it on in control mode).
RMirrorSurroundings mirrorSurroundings(TMainForm& form);

}  // namespace console
