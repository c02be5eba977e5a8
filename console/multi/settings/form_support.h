#pragma once
// What the console's settings forms share: the mark a control carries while
// the form sets it, the edges of boxes that may each hold any i32, and the
// standard colours the colour boxes and grids offer.
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/panel/kit/tcolor.h"

namespace console {

// The controls being set by their form: the change event a set raises only
// sees the mark, and sends nothing.
class ControlMarks {
public:
    class Scope {
    public:
        Scope(ControlMarks& marks, const void* control) : marks_(marks) { marks_.held_.push_back(control); }
        ~Scope() { marks_.held_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ControlMarks& marks_;
    };
    bool has(const void* control) const { return std::find(held_.begin(), held_.end(), control) != held_.end(); }

private:
    std::vector<const void*> held_;
};

constexpr int32_t kBoxMax = std::numeric_limits<int32_t>::max();

// Right = Left + width (or Bottom = Top + height) in 64 bits, held to the i32 range.
inline int32_t edgeOf(int32_t from, int32_t extent) {
    const int64_t e = int64_t(from) + int64_t(extent);
    return static_cast<int32_t>(std::clamp<int64_t>(e, std::numeric_limits<int32_t>::min(), kBoxMax));
}
// A side from its edges, 0 .. the largest i32.
inline int32_t extentOf(int32_t from, int32_t to) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(to) - int64_t(from), 0, kBoxMax));
}

// The class library's standard colours, 0x00BBGGRR.
constexpr int32_t kStandardColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                        0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                        0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

inline void addColour(QComboBox& box, int32_t colour) {
    QPixmap swatch(16, 16);
    swatch.fill(panel::qColorFromTColor(colour));
    box.addItem(QIcon(swatch), QString::asprintf("$%06X", static_cast<unsigned>(colour)), colour);
}

// Where a borderless form dragged to topLeft stays: inside the main window.
inline QPoint keptInside(const QWidget* mainForm, QPoint topLeft, QSize size) {
    if (!mainForm) return topLeft;
    const QRect main = mainForm->geometry();
    topLeft.setX(std::clamp(topLeft.x(), main.left(), std::max(main.left(), main.right() + 1 - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), main.top(), std::max(main.top(), main.bottom() + 1 - size.height())));
    return topLeft;
}

}  // namespace console
