#pragma once
// The kit's picture control: a still picture (PNG, or whatever Qt decodes) or
// an animated GIF, from a file or from the program's own pictures. A picture
// that does not decode is logged and the old one stays, so a broken file on
// the wall PC never blanks a face. Main thread only.
#include <QImage>
#include <QLabel>
#include <QString>

#include <functional>
#include <memory>

class QMouseEvent;
class QMovie;
class QWheelEvent;

namespace panel {

class TImage : public QLabel {
public:
    using MouseEvent = std::function<void(TImage& Sender, QMouseEvent& event)>;
    using WheelEvent = std::function<void(TImage& Sender, QWheelEvent& event)>;
    using NotifyEvent = std::function<void(TImage& Sender)>;

    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // False, with the old picture kept, when the file is missing or does not
    // decode. byStream reads through an open file rather than by name.
    bool LoadPNG(const QString& PNGFile_s16i, bool ByStream_b8i = false);
    bool LoadGIF(const QString& GifFile_s16i);  // animated at once
    bool LoadPNGFromResourceName(const QString& ResourceName_s16i);
    // Any picture; a null one is refused and the old one stays.
    bool SetPicture(const QImage& picture);

    // The still picture, or the animation's current frame; null when none.
    QImage Picture() const;
    bool Animated() const { return movie_ != nullptr; }

    // Stretched over the control, else drawn unscaled from the top-left.
    bool Stretch() const { return hasScaledContents(); }
    void SetStretch(bool on) { setScaledContents(on); }
    // The control takes the size of each picture it is given.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    void* Data_pc = nullptr;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    NotifyEvent OnClick;  // left press and release both on the control
    WheelEvent OnMouseWheel;
    WheelEvent OnMouseWheelDown;
    WheelEvent OnMouseWheelUp;
    NotifyEvent OnResize;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool takeStill(const QImage& picture);
    void fitToPicture();

    QImage still_;
    std::unique_ptr<QMovie> movie_;
    bool autoSize_ = false;
    bool leftPressed_ = false;
};

}  // namespace panel
