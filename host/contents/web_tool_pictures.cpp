#include "host/contents/web_tool_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace contents {

namespace {

using Glyph = void (*)(QPainter&, double s);

QPolygonF arrow(double s, double angle) {
    QPolygonF p{{QPointF(0.3 * s, 0.5 * s), QPointF(0.65 * s, 0.25 * s), QPointF(0.65 * s, 0.75 * s)}};
    QTransform t;
    t.translate(s / 2, s / 2).rotate(angle).translate(-s / 2, -s / 2);
    return t.map(p);
}
void left(QPainter& p, double s) { p.drawPolygon(arrow(s, 0)); }
void right(QPainter& p, double s) { p.drawPolygon(arrow(s, 180)); }
void up(QPainter& p, double s) { p.drawPolygon(arrow(s, 90)); }
void down(QPainter& p, double s) { p.drawPolygon(arrow(s, 270)); }
void edit(QPainter& p, double s) {
    p.drawPolygon(QPolygonF{{QPointF(0.25 * s, 0.75 * s), QPointF(0.3 * s, 0.6 * s), QPointF(0.65 * s, 0.25 * s),
                             QPointF(0.75 * s, 0.35 * s), QPointF(0.4 * s, 0.7 * s)}});
}
void unedit(QPainter& p, double s) {
    edit(p, s);
    p.drawLine(QPointF(0.2 * s, 0.2 * s), QPointF(0.8 * s, 0.8 * s));
}
void update(QPainter& p, double s) {
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(0.25 * s, 0.25 * s, 0.5 * s, 0.5 * s), 30 * 16, 300 * 16);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{QPointF(0.7 * s, 0.2 * s), QPointF(0.78 * s, 0.42 * s), QPointF(0.56 * s, 0.38 * s)}});
}
void extend(QPainter& p, double s) {
    for (double x : {0.3, 0.5, 0.7}) p.drawEllipse(QPointF(x * s, 0.5 * s), 0.05 * s, 0.05 * s);
}
void lock(QPainter& p, double s) {
    p.drawRect(QRectF(0.3 * s, 0.48 * s, 0.4 * s, 0.3 * s));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(0.36 * s, 0.25 * s, 0.28 * s, 0.4 * s), 0, 180 * 16);
}
void scrollBar(QPainter& p, double s) {
    p.drawRect(QRectF(0.65 * s, 0.2 * s, 0.1 * s, 0.6 * s));
    p.drawRect(QRectF(0.2 * s, 0.65 * s, 0.4 * s, 0.1 * s));
}

struct Row {
    const char* name;
    Glyph glyph;
};
constexpr Row kGlyphs[] = {
    {"Tool_Edit_KWX", edit},           {"Tool_Unedit_KWX", unedit},         {"Tool_Update_KWX", update},
    {"Tool_Extend_KWX", extend},       {"Tool_LeftArrow_KWX", left},        {"Tool_RightArrow_KWX", right},
    {"Tool_UpArrow_KWX", up},          {"Tool_DownArrow_KWX", down},        {"Tool_Lock_KWX", lock},
    {"Tool_ScrollBar_KWX", scrollBar},
};
constexpr std::array<QRgb, 3> kFaces = {0xFF2F6FA8, 0xFF4A8CC8, 0xFF1D4B75};

}  // namespace

QImage webToolPicture(const QString& name, int state, int size) {
    for (const Row& row : kGlyphs) {
        if (name != QLatin1String(row.name)) continue;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kFaces[std::clamp(state, 1, 3) - 1]));
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 6, 6);
        p.setPen(QPen(Qt::white, std::max(2.0, size / 16.0)));
        p.setBrush(Qt::white);
        row.glyph(p, size);
        return image;
    }
    return {};
}

}  // namespace contents
