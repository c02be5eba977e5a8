/*
 * Draws a PDF in a widget, either one page fitted whole or all pages as a scrolled column. Setters
 * change the state and ask for a repaint; paintEvent works out which pages are visible and fetches
 * their images through rendered, which keeps them by page index. The scroll offset depends on zoom
 * and window size, so it is clamped again when either changes.
 */
#include "players/office/docplayer/page_view.h"

#include <poppler-qt6.h>

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace docplayer {

namespace {

constexpr int kPageGap = 8;  // between pages of a scrolled document

QSizeF pointsOf(const Poppler::Document& d, int index) {
    std::unique_ptr<Poppler::Page> page = d.page(index);
    // A page that cannot be loaded gives an invalid size, with width -1, which callers test before
    // dividing.
    return page ? page->pageSizeF() : QSizeF();
}

}  // namespace

TPageView::TPageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

TPageView::~TPageView() = default;

void TPageView::setDocument(std::unique_ptr<Poppler::Document> document) {
    document_ = std::move(document);
    if (document_) {
        document_->setRenderHint(Poppler::Document::Antialiasing);
        document_->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    // The images are kept by index only, so those of the old document would otherwise show for the
    // new one.
    pages_.clear();
    offset_ = 0;
    current_ = 0;
    update();
}

void TPageView::setFit(EFit fit) {
    fit_ = fit;
    pages_.clear();
    update();
}

int TPageView::pageCount() const { return document_ ? document_->numPages() : 0; }

void TPageView::setZoom(int percent) {
    zoom_ = std::max(1, percent);
    clampOffset();
    update();
}

void TPageView::scrollBy(int pixels) {
    offset_ += pixels;
    clampOffset();
    update();
}

void TPageView::showPage(int index) {
    const int n = pageCount();
    if (n == 0) return;
    // Wraps both ways: of 5 pages, 5 becomes 0 and -1 becomes 4. The added n is needed because %
    // keeps the minus sign.
    current_ = ((index % n) + n) % n;
    update();
}

int TPageView::pageWidth() const { return std::max(1, width() * zoom_ / 100); }

QSize TPageView::pageSizeAt(int index, int w) const {
    if (!document_) return {};
    const QSizeF pt = pointsOf(*document_, index);
    if (pt.width() <= 0) return {};
    // Keeps the page's proportions, rounded: 595 by 842 points at width 800 gives height 1132.
    return {w, static_cast<int>(pt.height() * w / pt.width() + 0.5)};
}

int TPageView::contentHeight() const {
    int h = 0;
    // The gap is counted before each page but the first: three pages have two gaps.
    for (int i = 0; i < pageCount(); ++i) h += pageSizeAt(i, pageWidth()).height() + (i ? kPageGap : 0);
    return h;
}

// Content shorter than the window would give a negative upper bound, which std::clamp does not
// allow; the inner max makes it 0.
void TPageView::clampOffset() { offset_ = std::clamp(offset_, 0, std::max(0, contentHeight() - height())); }

// Kept per page at the size last drawn; another size renders it again.
const QImage& TPageView::rendered(int index, QSize size) {
    QImage& image = pages_[index];
    if (image.size() == size) return image;
    // Emptied first, so a failed rendering leaves no image of the wrong size and is tried again at
    // the next paint.
    image = QImage();
    if (std::unique_ptr<Poppler::Page> page = document_->page(index)) {
        // A point is 1/72 inch, so 800 pixels over 595 points ask for about 96.8 dpi.
        const QSizeF pt = page->pageSizeF();
        if (pt.width() > 0 && pt.height() > 0)
            image = page->renderToImage(size.width() * 72.0 / pt.width(), size.height() * 72.0 / pt.height(), 0, 0,
                                        size.width(), size.height());
    }
    return image;
}

void TPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!document_ || pageCount() == 0) return;
    if (fit_ == EFit::Page) {
        const QSizeF pt = pointsOf(*document_, current_);
        if (pt.isEmpty()) return;
        // The tighter side decides: 595 by 842 points in 1920 by 1080 scales by 1080/842 to 763 by
        // 1080, centred at left 578.
        const double scale = std::min(width() / pt.width(), height() / pt.height());
        const QSize size(std::max(1, int(pt.width() * scale + 0.5)), std::max(1, int(pt.height() * scale + 0.5)));
        const QImage& image = rendered(current_, size);
        painter.drawImage((width() - size.width()) / 2, (height() - size.height()) / 2, image);
        return;
    }
    const int w = pageWidth();
    const int left = std::max(0, (width() - w) / 2);
    int top = -offset_;
    for (int i = 0; i < pageCount() && top < height(); ++i) {
        const QSize size = pageSizeAt(i, w);
        // Pages above the window are measured but not rendered; the loop ends at the first one
        // below it.
        if (top + size.height() > 0) {
            painter.drawImage(left, top, rendered(i, size));
        }
        top += size.height() + kPageGap;
    }
}

void TPageView::resizeEvent(QResizeEvent*) {
    clampOffset();
    update();
}

void TPageView::wheelEvent(QWheelEvent* e) {
    if (fit_ != EFit::Width) return QWidget::wheelEvent(e);
    // A usual wheel notch is 120, so it scrolls 60 pixels; turning away from the user is positive
    // and moves up.
    scrollBy(-e->angleDelta().y() / 2);
    e->accept();
}

}  // namespace docplayer
