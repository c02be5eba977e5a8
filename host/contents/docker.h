#pragma once
// A desktop window or a started program shown inside a viewer (content kind
// 254): a native panel fills the viewer and the foreign window is docked into
// it, following the viewer's size; a docked program is watched once a second.
#include <QObject>
#include <QTimer>
#include <memory>

#include "host/contents/content_cover.h"
#include "host/contents/docked_window.h"
#include "host/contents/docker_toolbar.h"
#include "host/contents/docker_capture.h"
#include "host/contents/proxy_environment.h"
#include "host/viewers/viewer/viewer_content.h"

class QWidget;
namespace panel {
class TImage;
}

namespace contents {

constexpr uint8_t kContentKindDocked = 254;

class TDocker : public QObject, public viewers::ViewerContent {
public:
    explicit TDocker(const ProxyEnvironment& env);
    ~TDocker() override;
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    void stop() override;
    bool startClientEdit() override;
    bool stopClientEdit() override;
    bool editing() const override { return editing_; }

    const DockedWindow& docked() const { return docked_; }
    QWidget* panel() const { return panel_; }
    // Over (with its toolbar) or under the viewer's other children.
    void BringToFront();
    void SendToBack();
    // The edit button's click: lifts the cover off the docked window or lays it back.
    void toggleEdit();
    TDockerToolbar* toolbar() const { return toolbar_.get(); }
    // The viewer's click and resize reach the toolbar through these.
    bool toolbarVisible() const override { return toolbar_ && toolbar_->Visible_Toolbar_b8p(); }
    bool setToolbarVisible(bool shown) override;
    void refreshToolbar() override;
    // The input-only window over the docked one; 0 when none.
    uint64_t cover() const { return cover_ ? cover_->window() : 0; }
    bool Closed_b8p() const { return closed_; }

    // Capture mode: the docked window moves to a full-size window off the
    // wall (or on the background's centre) while the viewer is narrower than
    // the capture width and the cover is down; the viewer shows its copy.
    void SwitchDockMode();
    bool Capturing_b8p() const { return capturing_; }
    uint64_t id() const { return id_; }
    // Made only with a capture width above 0.
    panel::TImage* capturePanel() const { return capturePanel_; }
    QWidget* captureWindow() const { return captureHost_; }
    const TThread_CaptureDocker* captureThread() const { return capture_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeCoverAndToolbar();
    void showCover(bool shown);
    void forwardToViewer(QMouseEvent& event, QWidget& from);
    void monitorStep();
    void makeCapture();
    bool enterCapture();
    void leaveCapture();
    void publishCapture();
    void endCapture();
    void showCapture(const QImage& image);

    DockedWindow docked_;
    const int32_t captureWidth_;
    std::function<uint8_t()> captureKind_;
    const TLanguageManager* language_ = nullptr;
    uint64_t id_ = 0;
    std::unique_ptr<TThread_CaptureDocker> capture_;
    QWidget* captureHost_ = nullptr;   // top-level holding the docked window while capturing
    panel::TImage* capturePanel_ = nullptr;  // child of the viewer: the copy
    bool capturing_ = false;
    QWidget* viewer_ = nullptr;
    QWidget* panel_ = nullptr;  // child of the viewer; the docked window's parent
    QTimer monitor_;
    bool editing_ = false;
    bool closed_ = false;
    // Without it a click on a docked window goes to its program, not to the wall.
    std::unique_ptr<TContentCover> cover_;
    std::unique_ptr<TDockerToolbar> toolbar_;
};

}  // namespace contents
