#pragma once
// The pages of a converted document, drawn with poppler: either one below the
// other, fitted to the view's width times the zoom and scrolled (text
// documents, workbooks), or one page at a time fitted whole into the view
// (slides). Pages are rendered when first shown at a width and kept.
#include <QImage>
#include <QWidget>

#include <map>
#include <memory>

namespace Poppler {
class Document;
}

namespace docplayer {

class TPageView : public QWidget {
public:
    enum class EFit { Width, Page };
    explicit TPageView(QWidget* parent = nullptr);
    ~TPageView() override;

    // Takes a loaded document; nullptr shows nothing.
    void setDocument(std::unique_ptr<Poppler::Document> document);
    void setFit(EFit fit);
    int pageCount() const;
    // Width fit: percent of the view's width (100 fills it).
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    void scrollBy(int pixels);
    int scrollOffset() const { return offset_; }
    // Page fit: the page shown, 0-based, wrapped into the document.
    void showPage(int index);
    int currentPage() const { return current_; }
    // The first page at the width it is drawn with (for the width fit).
    QSize pageSizeAt(int index, int width) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    const QImage& rendered(int index, QSize size);
    int pageWidth() const;
    int contentHeight() const;
    void clampOffset();

    std::unique_ptr<Poppler::Document> document_;
    EFit fit_ = EFit::Width;
    int zoom_ = 100;
    int offset_ = 0;
    int current_ = 0;
    std::map<int, QImage> pages_;  // by index, at the size last drawn
};

}  // namespace docplayer
