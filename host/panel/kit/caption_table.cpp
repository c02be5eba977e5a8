#include "host/panel/kit/caption_table.h"

#include <QAbstractButton>
#include <QLabel>

namespace panel {

void TCaptionTable::apply(const Text& text) const {
    for (const Row& row : rows_) {
        if (!row.control) continue;
        const QString caption = (text ? text(row.item) : QString()) + row.suffix;
        if (auto* label = qobject_cast<QLabel*>(row.control.data())) label->setText(caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(row.control.data())) button->setText(caption);
    }
}

}  // namespace panel
