#pragma once
// The web and slide tiles' lock: a cover that takes the tile's whole face
// while locked, so a press anywhere reaches only the tile (for selecting and
// panning the list), and the lock button above it that opens the controls.
// Main thread only.
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace console {

class TButton;

class TPageCover : public QWidget {
public:
    using MouseEvent = std::function<void(QMouseEvent& event)>;
    explicit TPageCover(QWidget* tile);

    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The lock button (Tag 255) and the cover of one tile.
class TPageLock {
public:
    explicit TPageLock(QWidget* tile);
    bool Editing_b8p() const { return Editing_b8m; }
    void SetEditing_b8p(bool editing);
    void Toggle() { SetEditing_b8p(!Editing_b8m); }
    // After the tile's own layout: the button at the top right, the cover over all.
    void layOut();
    TButton* Edit_Button_tp() const { return Edit_Button_tm; }
    TPageCover* CoverPanel_tp() const { return CoverPanel_Panel_tm; }

private:
    QWidget* tile_;
    TButton* Edit_Button_tm;
    TPageCover* CoverPanel_Panel_tm;
    bool Editing_b8m = false;
};

// The cover's presses, moves and releases are the tile's own (its
// OnMouseDown, OnMouseMove and OnMouseUp with the tile as sender).
template <class Tile>
void forwardCoverMouse(TPageLock& lock, Tile& tile) {
    TPageCover* cover = lock.CoverPanel_tp();
    cover->OnMouseDown = [&tile](QMouseEvent& e) {
        if (tile.OnMouseDown) tile.OnMouseDown(tile, e);
    };
    cover->OnMouseMove = [&tile](QMouseEvent& e) {
        if (tile.OnMouseMove) tile.OnMouseMove(tile, e);
    };
    cover->OnMouseUp = [&tile](QMouseEvent& e) {
        if (tile.OnMouseUp) tile.OnMouseUp(tile, e);
    };
}

}  // namespace console
