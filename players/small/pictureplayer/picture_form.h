#pragma once
// The picture player's form: borderless, white until a picture is loaded, put
// into the viewer's window at (0, 0) with its size, the picture stretched over
// all of it and stretched again on every resize.
#include <QImage>
#include <QWindow>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/window_painter.h"

namespace pictureplayer {

class TPictureState;

class TMainForm : public QWidget {
public:
    struct Hooks {
        std::function<uint64_t()> latestRequest;  // the loader's
        std::function<void()> end;                 // no viewer window, or the first picture failed
        std::function<void()> cannotShow;          // the first picture failed; empty: end
        std::function<void()> reload;              // the picture again, for a viewer grown past it
    };
    TMainForm(TPictureState& state, std::string caption, uint32_t viewerWindow, Hooks hooks);
    ~TMainForm() override;

    bool loaded() const { return Loaded_b8m; }
    const QImage& scaledPicture() const { return Image_tm; }
    bool embedded() const { return viewer_ != nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void embed();
    void pictureLoaded(platform::MessageEvent& message);
    void fitToViewer();
    void rebuildScaled();
    std::optional<QSize> viewerSize();

    TPictureState& state_;
    const std::string caption_;
    const uint32_t PlayWindowHandle_u32m;
    const Hooks hooks_;
    platform::MessageTable messages_;
    std::optional<platform::WindowPresence> presence_;
    std::unique_ptr<platform::WindowPainter> viewer_;  // only to read the viewer window's size
    std::unique_ptr<QWindow> foreign_;                 // the viewer window as our window's parent
    QImage SorPicture_tm;
    QSize fullSize_;     // of the picture SorPicture_tm was read from, maybe at less
    QSize reloadedFor_;  // the form size a reload was last asked for
    QImage Image_tm;
    bool Loaded_b8m = false;
};

}  // namespace pictureplayer
