#include "players/small/pictureplayer/picture_form.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

#include "platform/log.h"
#include "players/small/pictureplayer/picture_link.h"
#include "players/small/pictureplayer/picture_loader.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

// Window 1 names no viewer: the picture is loaded, nothing is embedded.
constexpr uint32_t kNoViewerWindow = 1;

}  // namespace

TMainForm::TMainForm(TPictureState& state, std::string caption, uint32_t viewerWindow, Hooks hooks)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool),
      state_(state),
      caption_(std::move(caption)),
      PlayWindowHandle_u32m(viewerWindow),
      hooks_(std::move(hooks)),
      messages_("pictureplayer") {
    setWindowTitle(QString::fromStdString(caption_));
    setAutoFillBackground(false);
    // Every pixel is painted, so the server need not clear the window first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The heartbeat names the form's window from the first one on.
    state_.formWindow = static_cast<uint32_t>(winId());
    messages_.route(kEmbedMessage, [this](platform::MessageEvent&) { embed(); });
    messages_.route(kPictureLoadedMessage, [this](platform::MessageEvent& m) { pictureLoaded(m); });
    messages_.route(kFitMessage, [this](platform::MessageEvent&) { fitToViewer(); });
}

TMainForm::~TMainForm() {
    // Our window is the foreign one's child, which would delete it along with
    // itself before the widget lets it go; hidden first, so nothing flashes up.
    if (foreign_ && windowHandle()) {
        hide();
        windowHandle()->setParent(nullptr);
    }
}

bool TMainForm::event(QEvent* event) {
    if (messages_.dispatch(event)) return true;
    return QWidget::event(event);
}

void TMainForm::pictureLoaded(platform::MessageEvent& message) {
    auto* loaded = message.payloadAs<LoadedPicture>();
    if (!loaded || (hooks_.latestRequest && loaded->request != hooks_.latestRequest())) return;
    if (!loaded->load.picture) {
        gLog.warn("%s: no picture to show", loaded->file.c_str());
        // A player that never showed anything leaves no window behind.
        if (!Loaded_b8m) {
            if (hooks_.cannotShow) hooks_.cannotShow();
            else if (hooks_.end) hooks_.end();
        }
        return;
    }
    const bool first = !Loaded_b8m;
    SorPicture_tm = std::move(*loaded->load.picture);
    fullSize_ = loaded->load.fullSize;
    Loaded_b8m = true;
    if (first) {
        // Nothing may answer the caption but the host's lookup: no message is admitted.
        presence_ = platform::WindowPresence::claim(caption_, this, [](const platform::IncomingMessage&) { return false; });
        if (!presence_) gLog.warn("caption %s is held already", caption_.c_str());
        if (PlayWindowHandle_u32m > kNoViewerWindow) platform::postMessage(this, kEmbedMessage, 0, 0);
    }
    rebuildScaled();
    update();
}

std::optional<QSize> TMainForm::viewerSize() {
    if (!viewer_) return std::nullopt;
    const auto size = viewer_->clientSize();
    if (!size) return std::nullopt;
    return QSize(size->width, size->height);
}

void TMainForm::embed() {
    viewer_ = platform::WindowPainter::open(PlayWindowHandle_u32m);
    if (viewer_) foreign_.reset(QWindow::fromWinId(PlayWindowHandle_u32m));
    if (!foreign_ || !windowHandle()) {
        gLog.warn("viewer window %u not found, ending", PlayWindowHandle_u32m);
        viewer_.reset();
        if (hooks_.end) hooks_.end();
        return;
    }
    windowHandle()->setParent(foreign_.get());
    fitToViewer();
    show();
    raise();
    fitToViewer();
}

void TMainForm::fitToViewer() {
    const auto size = viewerSize();
    if (!size) return;
    if (*size != this->size() || pos() != QPoint(0, 0)) setGeometry(QRect(QPoint(0, 0), *size));
    if (Loaded_b8m) {
        rebuildScaled();
        update();
    }
}

void TMainForm::rebuildScaled() {
    if (!Loaded_b8m) return;
    Image_tm = stretchPicture(SorPicture_tm, size());
    // A picture read at less than its size for a smaller viewer is read again
    // for this one; until then the one at hand stands in.
    const bool reduced = SorPicture_tm.width() < fullSize_.width() || SorPicture_tm.height() < fullSize_.height();
    const bool outgrown = width() > SorPicture_tm.width() || height() > SorPicture_tm.height();
    if (reduced && outgrown && size() != reloadedFor_ && hooks_.reload) {
        reloadedFor_ = size();
        hooks_.reload();
    }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuildScaled();
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Image_tm.isNull()) painter.fillRect(rect(), Qt::white);
    else painter.drawImage(rect(), Image_tm);
}

}  // namespace pictureplayer
