#include "host/panel/kit/label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "host/panel/kit/drag_start.h"

namespace panel {

QStringList captionLines(const QString& caption) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == u'\r' && i + 1 < caption.size() && caption[i + 1] == u'\n') {
            lines << current;
            current.clear();
            ++i;
        } else if (c != u'\r' && c != u'\n') {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << current;
    return lines;
}

namespace {

// The length of the next piece of rest, starting from the estimate c.
qsizetype pieceLength(const QString& rest, qsizetype c, int width, const TextWidth& textWidth) {
    c = std::clamp<qsizetype>(c, 1, rest.size());
    const int w = textWidth(rest.left(c));
    if (w < width) {
        while (c < rest.size() && textWidth(rest.left(c + 1)) <= width) ++c;
    } else if (w > width) {
        while (c > 1 && textWidth(rest.left(c)) > width) --c;
    }
    return c;
}

}  // namespace

QStringList cutLineByCharacters(const QString& line, int width, const TextWidth& textWidth) {
    const int whole = textWidth(line);
    if (whole <= width || line.size() <= 1) return {line};
    const double average = static_cast<double>(whole) / static_cast<double>(line.size());
    qsizetype c = average > 0 ? static_cast<qsizetype>(std::lround(width / average)) : 1;
    QStringList pieces;
    QString rest = line;
    while (!rest.isEmpty()) {
        c = pieceLength(rest, c, width, textWidth);
        pieces << rest.left(c);
        rest.remove(0, c);
    }
    return pieces;
}

QStringList labelLines(const QString& caption, int width, const TextWidth& textWidth) {
    QStringList out;
    for (const QString& line : captionLines(caption)) out << cutLineByCharacters(line, width, textWidth);
    return out;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    SetDisplayDragImage(this);
}

void TLabel::SetTransparent(bool on) {
    transparent_ = on;
    setAutoFillBackground(!on);
    update();
}

void TLabel::paintEvent(QPaintEvent* event) {
    if (!(transparent_ && wordWrap())) {
        QLabel::paintEvent(event);
        return;
    }
    paintLines();
}

void TLabel::paintLines() {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QStringList lines =
        labelLines(text(), width(), [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
    const int h = metrics.height();
    int x = 0;
    if ((alignment() & Qt::AlignHCenter) && lines.size() == 1)
        x = (width() - metrics.horizontalAdvance(text())) / 2;
    int y0 = 0;
    if (alignment() & Qt::AlignVCenter) y0 = (height() - h * static_cast<int>(lines.size())) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int top = y0 + h * static_cast<int>(i);
        if (top > height()) break;
        painter.drawText(QRect(x, top, width() - x, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, lines[i]);
    }
}

void TLabel::wheelEvent(QWheelEvent* event) {
    if (OnMouseWheel) OnMouseWheel(*this, *event);
    else QLabel::wheelEvent(event);
}

void TLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (OnResize) OnResize(*this);
}

}  // namespace panel
