#pragma once
// Controls captioned by language item number, set again on every language
// change: labels and every kind of button, each with the text of its item
// and what the layout adds behind it (": " after a field's name).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace panel {

class TCaptionTable {
public:
    using Text = std::function<QString(int32_t item)>;

    void add(QWidget* control, int32_t item, QString suffix = {}) {
        rows_.push_back({control, item, std::move(suffix)});
    }
    // Without a text source every caption is empty.
    void apply(const Text& text) const;

private:
    struct Row {
        QPointer<QWidget> control;
        int32_t item;
        QString suffix;
    };
    std::vector<Row> rows_;
};

}  // namespace panel
