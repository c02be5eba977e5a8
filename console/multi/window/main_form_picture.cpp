#include "console/multi/window/main_form.h"

// The live picture: its hand-over, fit, full-window preview, the mouse on
// it and the function bar's fading over it.
#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

#include "console/controls/play_frame_zoom_bar.h"
#include "console/multi/window/main_form_parts.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"

namespace console {
using namespace window_parts;

bool TMainForm::FullScreen() const { return PlayBG_Panel_tc->parentWidget() == this; }

void TMainForm::fitTo(const RFit& fit) {
    Play_Panel_tc->setGeometry(qrect(fit.Picture));
    if (fit.ZoomMin) {
        TrackCtrlBar_PlayFrameZoom_tc->SetMin_n32p(*fit.ZoomMin);
        TrackCtrlBar_PlayFrameZoom_tc->SetMax_n32p(100);
        TrackCtrlBar_PlayFrameZoom_tc->SetPosition_n32p(0);
        zoomPosted_ = TrackCtrlBar_PlayFrameZoom_tc->Position_n32p();
    }
}

std::optional<common::TRect> TMainForm::wallRect() const {
    if (settings_.variant.WallRect) return settings_.variant.WallRect();
    const PZRPWInfo host = currentHost();
    if (!host || !host->Logined_b8) return std::nullopt;
    return host->Head_r.WorkArea_r;
}

void TMainForm::FitLivePicture() {
    const auto wall = wallRect();
    if (!wall) return;
    const common::TRect area = *wall;
    if (const auto fit = fitPicture(PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(), area.Width(), area.Height()))
        fitTo(*fit);
}

void TMainForm::SwitchFullScreenPreview(bool toFullScreen) {
    auto* bar = FunctionBar_PlayFrame_Panel_tc;
    if (toFullScreen) {
        if (FullScreen()) return;
        PlayBG_Panel_tc->setParent(this);
        PlayBG_Panel_tc->setGeometry(rect());
        PlayBG_Panel_tc->SetCutCorner_b8p(false);
        PlayBG_Panel_tc->show();
        bar->setGeometry(0, height() - kFullScreenBarHeight, width(), kFullScreenBarHeight);
        bar->SetAlphaBlend_b8p(true);
        bar->SetAlphaBlendValue_u8p(kBarAlphaOut);
        bar->raise();
        const int modeTop = bar->height() - FrameMoveMode_Panel_tc->height();
        for (auto* p : {FrameMoveMode_Panel_tc, ViewFrameMode_Panel_tc}) {
            const bool shown = p->Visible();
            p->setParent(bar);
            p->SetVisible(shown);
        }
        FrameMoveMode_Panel_tc->move(TrackCtrlBar_PlayFrameZoom_tc->geometry().right() + 1 + 100, modeTop);
        ViewFrameMode_Panel_tc->move(FrameMoveMode_Panel_tc->geometry().right() + 1 + 24,
                                     bar->height() - ViewFrameMode_Panel_tc->height());
    } else {
        if (!FullScreen()) return;
        PlayBG_Panel_tc->setParent(PlayFrame_Panel_tc);
        PlayBG_Panel_tc->setGeometry(2, 2, PlayFrame_Panel_tc->width() - 4, PlayFrame_Panel_tc->height() - 4);
        PlayBG_Panel_tc->SetCutCorner_b8p(true);
        PlayBG_Panel_tc->show();
        bar->setGeometry(qrect(framedFunctionBar(PlayFrame_Rect_rm)));
        bar->SetAlphaBlend_b8p(false);
        placeModePanelsInFrame();
    }
    for (auto* b : {FullScreenSwitch_Button_tc, ViewEdit_Button_tc, OpenAllSound_Button_tc, CloseAllSound_Button_tc,
                    StopPreview_Button_tc, StopAllPreview_Button_tc})
        b->move(b->x(), bar->height() - b->height());
    PlayBG_Panel_tc->raise();
    bar->raise();
    if (mirror_) mirror_->HideActiveViewerSign();
    const auto wall = wallRect();
    if (!wall) return;
    const common::TRect area = *wall;
    const RPlace picture{Play_Panel_tc->x(), Play_Panel_tc->y(), Play_Panel_tc->width(), Play_Panel_tc->height()};
    const auto fit = toFullScreen
                         ? refitFullScreen(picture, PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(), area.Width(),
                                           area.Height())
                         : fitPicture(PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(), area.Width(), area.Height());
    if (fit) fitTo(*fit);
    if (mirror_) mirror_->Reparent();
}

void TMainForm::SetPreviewFullScreen(bool toFullScreen) {
    if (mirror_ && toFullScreen) mirror_->HideViewers();
    if (toFullScreen) {
        PlayBG_Panel_tc->setParent(this);
        PlayBG_Panel_tc->setGeometry(rect());
        PlayBG_Panel_tc->SetCutCorner_b8p(false);
    } else {
        PlayBG_Panel_tc->setParent(PlayFrame_Panel_tc);
        PlayBG_Panel_tc->setGeometry(2, 2, PlayFrame_Panel_tc->width() - 4, PlayFrame_Panel_tc->height() - 4);
        PlayBG_Panel_tc->SetCutCorner_b8p(true);
    }
    PlayBG_Panel_tc->show();
    PlayBG_Panel_tc->raise();
    if (mirror_) mirror_->HideActiveViewerSign();
    if (const auto wall = wallRect()) {
        const RPlace picture{Play_Panel_tc->x(), Play_Panel_tc->y(), Play_Panel_tc->width(), Play_Panel_tc->height()};
        const auto fit = toFullScreen ? refitFullScreen(picture, PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(),
                                                        wall->Width(), wall->Height())
                                      : fitPicture(PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(), wall->Width(),
                                                   wall->Height());
        if (fit) fitTo(*fit);
    }
    if (mirror_) {
        mirror_->Reparent();
        if (!toFullScreen) mirror_->ShowViewers();
    }
}

void TMainForm::ZoomLivePicture() {
    auto* zoom = TrackCtrlBar_PlayFrameZoom_tc;
    if (zoom->Position_n32p() <= zoom->Min_n32p()) {
        FitLivePicture();
        return;
    }
    const auto wall = wallRect();
    if (!wall) return;
    const RPlace old{Play_Panel_tc->x(), Play_Panel_tc->y(), Play_Panel_tc->width(), Play_Panel_tc->height()};
    Play_Panel_tc->setGeometry(qrect(zoomPicture(old, PlayBG_Panel_tc->width(), PlayBG_Panel_tc->height(),
                                                 wall->Width(), wall->Height(), zoom->Position_n32p())));
}

void TMainForm::onMainPicture(platform::MessageEvent& e) {
    const auto* ready = e.payloadAs<RMainPictureReady>();
    const PZRPWInfo host = currentHost();
    // A picture of a host that is no longer current is not shown.
    if (ready && (!settings_.variant.PictureNeedsCurrentHost || (host && ready->Host == host))) {
        Play_Image_tc->SetPicture(handOver_.Picture());
        Play_Image_tc->update();
        ++picturesShown_;
        if (settings_.hooks.MainPictureShown) settings_.hooks.MainPictureShown(*this, handOver_.Picture());
    }
    handOver_.Done();
}

void TMainForm::freeObject(platform::MessageEvent& e) {
    auto* object = reinterpret_cast<QObject*>(static_cast<intptr_t>(e.wParam()));
    if (!object) return;
    // Only a control this window holds, by its address among its children.
    for (QWidget* w : findChildren<QWidget*>())
        if (w == object) {
            w->deleteLater();
            return;
        }
}

void TMainForm::Play_Image_tcMouseDown(QWidget& Sender, QMouseEvent& event) {
    MousePoint_rm = event.globalPosition().toPoint();
    if (mirror_)
        mirror_->ViewerMouseDown(&Sender, event.button(), event.modifiers(), event.position().toPoint().x(),
                                 event.position().toPoint().y());
}

void TMainForm::Play_Image_tcMouseMove(QWidget& Sender, QMouseEvent& event) {
    if (settings_.variant.PictureNeedsCurrentHost && !currentHost()) return;
    if (CtrlViewMode_RadioButton_tc->isChecked()) {
        if (mirror_)
            mirror_->ViewerMouseMove(&Sender, event.buttons(), event.modifiers(), event.position().toPoint().x(),
                                     event.position().toPoint().y());
        return;
    }
    if (!(event.buttons() & Qt::LeftButton)) return;
    const QPoint cursor = event.globalPosition().toPoint();
    const int dx = panDelta(cursor.x(), MousePoint_rm.x(), Play_Panel_tc->width(), PlayBG_Panel_tc->width());
    const int dy = panDelta(cursor.y(), MousePoint_rm.y(), Play_Panel_tc->height(), PlayBG_Panel_tc->height());
    MousePoint_rm = cursor;
    Play_Panel_tc->move(panStep(Play_Panel_tc->x(), dx, Play_Panel_tc->width(), PlayBG_Panel_tc->width()),
                        panStep(Play_Panel_tc->y(), dy, Play_Panel_tc->height(), PlayBG_Panel_tc->height()));
}

void TMainForm::Play_Image_tcMouseUp(QWidget& Sender, QMouseEvent& event) {
    if (mirror_)
        mirror_->ViewerMouseUp(&Sender, event.button(), event.modifiers(), event.position().toPoint().x(),
                               event.position().toPoint().y());
}

void TMainForm::PlayImageMouseWheel(int32_t delta) {
    const int32_t step = wheelStep(delta);
    if (step == 0) return;
    auto* zoom = TrackCtrlBar_PlayFrameZoom_tc;
    zoom->SetPosition_n32p(std::clamp(zoom->Position_n32p() + step, std::min(zoom->Min_n32p(), zoom->Max_n32p()),
                                      std::max(zoom->Min_n32p(), zoom->Max_n32p())));
}

bool TMainForm::cursorInFunctionBar() const {
    return FunctionBar_PlayFrame_Panel_tc->rect().contains(FunctionBar_PlayFrame_Panel_tc->mapFromGlobal(QCursor::pos()));
}

void TMainForm::FunctionBarEnter() {
    if (FunctionBar_PlayFrame_Panel_tc->width() != width()) return;
    FunctionBar_PlayFrame_Panel_tc->SetAlphaBlendValue_u8p(kBarAlphaIn);
}

void TMainForm::FunctionBarLeave() {
    if (FunctionBar_PlayFrame_Panel_tc->width() != width()) return;
    if (!cursorInFunctionBar()) FunctionBar_PlayFrame_Panel_tc->SetAlphaBlendValue_u8p(kBarAlphaOut);
}

void TMainForm::Mark_Panel_tcMouseEnter() {
    if (FunctionBar_PlayFrame_Panel_tc->width() == width())
        FunctionBar_PlayFrame_Panel_tc->SetAlphaBlendValue_u8p(kBarAlphaOut);
}

void TMainForm::SetControlMode(bool control) {
    MoveAndSizeMode_b8m = !control;
    if (control) {
        Mark_Panel_tc->unsetCursor();
        Mark_Panel_tc->hide();
        return;
    }
    QRect r(PlayBG_Panel_tc->mapTo(this, QPoint(0, 0)), PlayBG_Panel_tc->size());
    r.setHeight(std::max(0, r.height() - FunctionBar_PlayFrame_Panel_tc->height()));
    Mark_Panel_tc->setGeometry(r);
    Mark_Panel_tc->setCursor(Qt::SizeAllCursor);
    Mark_Panel_tc->show();
    Mark_Panel_tc->raise();
}

}  // namespace console
