#pragma once
// The base of the consoles' item lists: a scroll area without frame that
// draws its parent's background under itself, so that it looks transparent
// over a skinned form, and can keep a copy of the background behind it.
// Main thread only.
#include <QImage>
#include <QRect>
#include <QScrollArea>

#include <functional>

class QPainter;

namespace console {

class TScrollBox : public QScrollArea {
public:
    using NotifyEvent = std::function<void(TScrollBox& Sender)>;
    using PaintEvent = std::function<void(TScrollBox& Sender, QPainter& canvas)>;

    explicit TScrollBox(QWidget* parent = nullptr);

    bool ParentBackground() const { return ParentBackground_b8m; }
    void SetParentBackground(bool on);

    // The background of the first ancestor that paints its own, as it lies
    // behind the box.
    void SaveBackground();
    // Draws the saved background with its top-left at the rectangle's.
    void RedrawBackground(const QRect& Rect_ri);
    void DoDraw(QPainter& painter);

    const QImage& Image_tm() const { return current_; }
    const QImage& Image_BG_tm() const { return saved_; }

    PaintEvent OnPaint_fm;
    NotifyEvent OnShow_fm;
    NotifyEvent OnHide_fm;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QImage backgroundOf(QWidget* owner, QPoint offset) const;

    QImage current_;
    QImage saved_;
    bool ParentBackground_b8m = true;
};

}  // namespace console
