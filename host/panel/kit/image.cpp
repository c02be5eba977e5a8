#include "host/panel/kit/image.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QWheelEvent>

#include <mutex>
#include <set>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/kit_resources.h"
#include "platform/log.h"

namespace panel {
namespace {
const platform::Log gLog("kit");
const platform::Log gRepeatLog("kit");
constexpr size_t kNamesTold = 256;

// A picture asked for again and again (one per tile, at every refresh) would
// fill the log with a line per request: each name is told once, the repeats
// at most once a minute, with the count of those held back.
void pictureMissed(const QString& what, const QString& why) {
    static std::mutex mutex;
    static std::set<QString> told;
    bool first = false;
    {
        std::lock_guard lock(mutex);
        first = told.size() < kNamesTold && told.insert(what).second;
    }
    if (first)
        gLog.warn("picture %s does not decode (%s); the old picture stays", qPrintable(what), qPrintable(why));
    else
        gRepeatLog.warnEvery(std::chrono::minutes(1), "picture %s does not decode again (%s)", qPrintable(what),
                             qPrintable(why));
}

QImage readPicture(QImageReader& reader, const QString& what) {
    QImage picture = reader.read();
    if (picture.isNull()) pictureMissed(what, reader.errorString());
    return picture;
}
}  // namespace

TImage::TImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetDisplayDragImage(this);
}

// The label lets go of the animation before the animation goes.
TImage::~TImage() { setMovie(nullptr); }

bool TImage::LoadPNG(const QString& PNGFile_s16i, bool ByStream_b8i) {
    if (!QFileInfo::exists(PNGFile_s16i)) return false;
    if (!ByStream_b8i) {
        QImageReader reader(PNGFile_s16i, "png");
        return takeStill(readPicture(reader, PNGFile_s16i));
    }
    QFile file(PNGFile_s16i);
    if (!file.open(QIODevice::ReadOnly)) {
        gLog.warn("picture %s: %s", qPrintable(PNGFile_s16i), qPrintable(file.errorString()));
        return false;
    }
    QImageReader reader(&file, "png");
    return takeStill(readPicture(reader, PNGFile_s16i));
}

bool TImage::LoadGIF(const QString& GifFile_s16i) {
    if (!QFileInfo::exists(GifFile_s16i)) return false;
    auto movie = std::make_unique<QMovie>(GifFile_s16i, QByteArray("gif"));
    // The first frame shows whether the file decodes at all.
    if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
        gLog.warn("animation %s does not decode (%s); the old picture stays", qPrintable(GifFile_s16i),
                  qPrintable(QImageReader(GifFile_s16i, "gif").errorString()));
        return false;
    }
    still_ = QImage();
    setMovie(movie.get());
    movie_ = std::move(movie);
    movie_->start();
    fitToPicture();
    return true;
}

bool TImage::LoadPNGFromResourceName(const QString& ResourceName_s16i) {
    if (ResourceName_s16i.isEmpty()) return false;
    QImageReader reader(resourcePath(ResourceName_s16i));
    return takeStill(readPicture(reader, QStringLiteral("resource ") + ResourceName_s16i));
}

bool TImage::SetPicture(const QImage& picture) { return takeStill(picture); }

bool TImage::takeStill(const QImage& picture) {
    if (picture.isNull()) return false;
    setMovie(nullptr);
    movie_.reset();
    still_ = picture;
    setPixmap(QPixmap::fromImage(still_));
    fitToPicture();
    return true;
}

QImage TImage::Picture() const {
    if (movie_) return movie_->currentImage();
    return still_;
}

void TImage::SetAutoSize(bool on) {
    autoSize_ = on;
    fitToPicture();
}

void TImage::fitToPicture() {
    if (!autoSize_) return;
    const QImage picture = Picture();
    if (!picture.isNull()) resize(picture.size());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(*this, *event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        event->button() == Qt::LeftButton && leftPressed_ && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) leftPressed_ = false;
    if (OnMouseUp) OnMouseUp(*this, *event);
    if (click && OnClick) OnClick(*this);
}

void TImage::enterEvent(QEnterEvent*) {
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TImage::leaveEvent(QEvent*) {
    if (OnMouseLeave) OnMouseLeave(*this);
}

void TImage::wheelEvent(QWheelEvent* event) {
    if (OnMouseWheel) OnMouseWheel(*this, *event);
    const int dy = event->angleDelta().y();
    if (dy < 0 && OnMouseWheelDown) OnMouseWheelDown(*this, *event);
    if (dy > 0 && OnMouseWheelUp) OnMouseWheelUp(*this, *event);
}

void TImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (OnResize) OnResize(*this);
}

}  // namespace panel
