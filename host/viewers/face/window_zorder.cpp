/*
 * Reads stacking positions from the parent's child list and changes them through stackUnder. Each
 * query builds the sibling list afresh, so an index holds only until the next restacking.
 */
#include "host/viewers/face/window_zorder.h"

#include <vector>

namespace viewers {

namespace {

// QObject::children() keeps sibling widgets in stacking order, bottom first.
std::vector<QWidget*> siblingsOf(const QWidget* w) {
    std::vector<QWidget*> out;
    if (!w || !w->parentWidget()) return out;
    // Children that are no widgets, such as layouts, and top-level windows are left out, so they
    // take up no index; hidden widgets still count.
    for (QObject* o : w->parentWidget()->children())
        if (auto* s = qobject_cast<QWidget*>(o); s && !s->isWindow()) out.push_back(s);
    return out;
}

QWidget* siblingAt(const QWidget* w, int step) {
    const auto siblings = siblingsOf(w);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == w) {
            // Signed arithmetic makes one step below index 0 come out as -1 and so null, where
            // size_t would wrap around.
            const auto j = static_cast<long>(i) + step;
            return j >= 0 && j < static_cast<long>(siblings.size()) ? siblings[static_cast<size_t>(j)] : nullptr;
        }
    return nullptr;
}

}  // namespace

int32_t GetWindowZOrder(const QWidget* w) {
    const auto siblings = siblingsOf(w);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == w) return static_cast<int32_t>(i);
    return -1;
}

QWidget* siblingBelow(const QWidget* w) { return siblingAt(w, -1); }

QWidget* siblingAbove(const QWidget* w) { return siblingAt(w, 1); }

void InsertWindowAfter(QWidget* w, QWidget* after) {
    if (w && after && w != after && w->parentWidget() == after->parentWidget()) w->stackUnder(after);
}

}  // namespace viewers
