#pragma once
// The cover a content lays over what its player shows, so that the operator's
// mouse and drags reach the wall and not the player: an input-only window,
// which takes the pointer and draws nothing, with or without a compositor.
//
// It lies in a native window of ours (its host) and follows the host's size.
// Laid in the viewer above the content's own panel, the players' windows
// docked into that panel stay under it whenever they map. The pointer's
// events over it come to the host's window; those the toolkit then hands to
// the panel under the cover go on to the host, so the viewer sees the
// operator's actions over a content as over an empty viewer.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace contents {

class TContentCover : public QObject {
public:
    // panel: the content's widget under the cover whose mouse the host gets
    // (nullptr: the toolkit passes it on by itself). Shown at once.
    explicit TContentCover(QWidget& host, QWidget* panel = nullptr);
    ~TContentCover() override;
    TContentCover(const TContentCover&) = delete;
    TContentCover& operator=(const TContentCover&) = delete;

    // Shown, it is mapped above the host's other children; hidden, the
    // player underneath gets the pointer.
    void setShown(bool shown);
    bool shown() const { return shown_; }
    // Above the host's children again (a sibling raised since lies over it).
    void raise();
    // Below the host's children, to be stacked just above the panel lowered after it.
    void lower();
    // The X window; 0 headless or when the host's window is gone.
    uint64_t window() const { return window_; }
    // Where the pointer moves or presses under the cover, in the host's
    // coordinates, before the host gets the event (hover moves only where
    // the widget getting them tracks the mouse).
    std::function<void(QPoint inHost)> pointerMoved;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool forward(QEvent* event);

    QPointer<QWidget> host_;
    QPointer<QWidget> panel_;
    uint64_t window_ = 0;
    bool shown_ = true;
};

}  // namespace contents
