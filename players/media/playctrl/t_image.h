#pragma once
// A picture control of the play controller: shows one picture by resource
// name, a second one while hovered, optionally takes the picture's size, and
// passes its mouse events on. Without a picture it is an invisible hit area.
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

namespace playctrl {

class TImage : public QWidget {
public:
    using MouseHandler = std::function<void(Qt::MouseButton button, Qt::MouseButtons held, QPointF screen)>;

    explicit TImage(QWidget* parent);

    bool AutoSize_b8p() const { return AutoSize_b8m; }
    void SetAutoSize_b8p(bool on);
    // Draws the picture over the whole control instead of at its own size.
    void setStretched(bool on);

    // The picture of the program's resources by name; false (the picture kept)
    // when there is none. Each load re-applies AutoSize.
    bool LoadFromResourceName(const QString& name);
    bool LoadFromFile(const QString& path);
    // The picture shown while the pointer is over the control; empty: none.
    void setHoverResourceName(const QString& name);
    const QString& resourceName() const { return name_; }
    QSize pictureSize() const { return picture_.size(); }
    bool hovered() const { return hovered_; }

    std::function<void()> OnClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    MouseHandler OnMouseDown;
    MouseHandler OnMouseMove;
    MouseHandler OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void applyAutoSize();

    bool AutoSize_b8m = false;
    bool stretched_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    QString name_;
    QPixmap picture_;
    QPixmap hoverPicture_;
};

}  // namespace playctrl
