#pragma once
// A desktop window or a started program shown inside a viewer (content kind
// 254): a native panel fills the viewer and the foreign window is docked into
// it, following the viewer's size; a docked program is watched once a second.
#include <QObject>
#include <QTimer>
#include <memory>

#include "host/contents/docked_window.h"
#include "host/contents/docker_toolbar.h"
#include "host/contents/proxy_environment.h"
#include "host/viewers/viewer/viewer_content.h"

class QWidget;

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
    // The input-only window over the docked one; 0 when none.
    uint64_t cover() const { return cover_; }
    bool Closed_b8p() const { return closed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeCoverAndToolbar();
    void showCover(bool shown);
    void forwardToViewer(QMouseEvent& event, QWidget& from);
    void monitorStep();

    DockedWindow docked_;
    QWidget* viewer_ = nullptr;
    QWidget* panel_ = nullptr;  // child of the viewer; the docked window's parent
    QTimer monitor_;
    bool editing_ = false;
    bool closed_ = false;
    // Without it a click on a docked window goes to its program, not to the wall.
    uint64_t cover_ = 0;
    std::unique_ptr<TDockerToolbar> toolbar_;
};

}  // namespace contents
