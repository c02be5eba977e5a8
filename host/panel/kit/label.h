#pragma once
// The kit's label: a transparent, word-wrapped label draws its caption itself,
// cutting lines by characters rather than at word boundaries, so that names
// without spaces (file names, CJK text) still fill the label's width.
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>

namespace panel {

// Width in pixels of a text as the label's font measures it.
using TextWidth = std::function<int(const QString&)>;

// The caption's lines: cut at each CR LF pair; a CR or LF outside a pair is
// dropped; an empty line between two pairs is kept; an empty rest is not.
QStringList captionLines(const QString& caption);

// One line cut into pieces no wider than width (each at least one character,
// even when a single character is wider).
QStringList cutLineByCharacters(const QString& line, int width, const TextWidth& textWidth);

// Both together: what a transparent, word-wrapped label of that width shows.
QStringList labelLines(const QString& caption, int width, const TextWidth& textWidth);

class TLabel : public QLabel {
public:
    using WheelEvent = std::function<void(TLabel& Sender, QWheelEvent& event)>;
    using NotifyEvent = std::function<void(TLabel& Sender)>;

    explicit TLabel(QWidget* parent = nullptr);

    // A transparent label shows its parent behind the text.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

    void* Data_pc = nullptr;  // the owner's
    WheelEvent OnMouseWheel;
    NotifyEvent OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintLines();

    bool transparent_ = false;
};

}  // namespace panel
