#include "host/panel/kit/list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace panel {
namespace {

enum Role : int {
    kSubItemsRole = Qt::UserRole + 1,  // QStringList: the sub-items as set
    kColorRole,                        // int: the row's own colour, absent for the list's
    kImageRole,                        // int: index into the small pictures
    kGroupRole,                        // int
    kDataRole,                         // quintptr: the owner's
    kReportedCheckRole,                // bool: the check last reported
};

// Numbers compare as numbers (team ids, sizes), the rest without case.
bool cellLess(const QString& a, const QString& b) {
    bool aNumber = false, bNumber = false;
    const qlonglong x = a.toLongLong(&aNumber), y = b.toLongLong(&bNumber);
    if (aNumber && bNumber) return x < y;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

class ListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* list = static_cast<const TListView*>(treeWidget());
        if (list->GroupView()) {
            const int a = data(0, kGroupRole).toInt(), b = other.data(0, kGroupRole).toInt();
            // Groups keep their order whichever way the rows within them go.
            if (a != b) return (list->sortColumn() >= 0 && list->header()->sortIndicatorOrder() == Qt::DescendingOrder)
                                   ? a > b : a < b;
        }
        const int column = std::max(0, list->sortColumn());
        return cellLess(text(column), other.text(column));
    }
};

class ListHeader : public QHeaderView {
public:
    explicit ListHeader(TListView* list) : QHeaderView(Qt::Horizontal, list), list_(list) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), list_->HeaderHeight()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        painter->save();
        painter->fillRect(rect, qColorFromTColor(list_->HeaderColor()));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          model()->headerData(section, Qt::Horizontal).toString());
        painter->restore();
    }

private:
    TListView* list_;
};

}  // namespace

// Paints each row in its own colour (the selection over it) at the list's row height.
class ListRowDelegate : public QStyledItemDelegate {
public:
    explicit ListRowDelegate(TListView* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_->RowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QModelIndex first = index.siblingAtColumn(0);
        const QVariant own = first.data(kColorRole);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor fill = selected ? option.palette.color(QPalette::Highlight)
                                     : qColorFromTColor(own.isValid() ? own.toInt() : list_->Color());
        painter->fillRect(option.rect, fill);
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (selected) plain.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        plain.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, plain, index);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = Qt::NoBrush;
        if (index.column() != 0) return;
        const QVariant image = index.data(kImageRole);
        if (const QPixmap* p = image.isValid() ? list_->smallImage(image.toInt()) : nullptr) {
            option->icon = QIcon(*p);
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = p->size();
        }
    }

private:
    TListView* list_;
};

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
    setHeader(new ListHeader(this));
    setItemDelegate(new ListRowDelegate(this));
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(0);
    // Sorted only when asked: the copy thread and the panel name rows by
    // their place, which must not move under them when a cell changes.
    setSortingEnabled(false);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        const bool again = sortColumn() == section && header()->sortIndicatorOrder() == Qt::AscendingOrder;
        SortByColumn(section, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0) checkChanged(item);
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnSelectItem) OnSelectItem(*this);
    });
    SetColor(color_);
    SetDisplayDragImage(this);
}

void TListView::AddColumn(const QString& caption, int width) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    setColumnWidth(column, width);
}

QTreeWidgetItem* TListView::row(int index) const {
    return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
}

int TListView::AddItem(const QString& caption) {
    auto* item = new ListRow();
    item->setText(0, caption);
    item->setData(0, kSubItemsRole, QStringList());
    item->setData(0, kReportedCheckRole, false);
    if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

void TListView::DeleteItem(int index) { delete row(index); }

void TListView::Clear() { clear(); }

QString TListView::Caption(int index) const {
    const auto* item = row(index);
    return item ? item->text(0) : QString();
}

void TListView::SetCaption(int index, const QString& caption) {
    if (auto* item = row(index)) item->setText(0, caption);
}

QStringList TListView::SubItems(int index) const {
    const auto* item = row(index);
    return item ? item->data(0, kSubItemsRole).toStringList() : QStringList();
}

void TListView::showSubItems(QTreeWidgetItem* item, const QStringList& subItems) {
    item->setData(0, kSubItemsRole, subItems);
    for (int column = 1; column < std::max<int>(columnCount(), static_cast<int>(subItems.size()) + 1); ++column)
        item->setText(column, column - 1 < subItems.size() ? subItems[column - 1] : QString());
}

void TListView::SetSubItems(int index, const QStringList& subItems) {
    if (auto* item = row(index)) showSubItems(item, subItems);
}

void TListView::SetSubItem(int index, int sub, const QString& text) {
    auto* item = row(index);
    if (!item) return;
    QStringList subItems = item->data(0, kSubItemsRole).toStringList();
    if (sub < 0 || sub > subItems.size()) return;
    if (sub == subItems.size()) subItems << text;
    else subItems[sub] = text;
    showSubItems(item, subItems);
}

void TListView::RemoveSubItem(int index, int sub) {
    auto* item = row(index);
    if (!item) return;
    QStringList subItems = item->data(0, kSubItemsRole).toStringList();
    if (sub < 0 || sub >= subItems.size()) return;
    subItems.removeAt(sub);
    showSubItems(item, subItems);
}

int TListView::FindBySubItem(int sub, const QString& text) const {
    for (int i = 0; i < Count(); ++i) {
        const QStringList s = SubItems(i);
        if (sub >= 0 && sub < s.size() && s[sub] == text) return i;
    }
    return -1;
}

void TListView::SetCheckBoxes(bool on) {
    checkBoxes_ = on;
    for (int i = 0; i < Count(); ++i) {
        auto* item = row(i);
        if (on) item->setCheckState(0, item->data(0, kReportedCheckRole).toBool() ? Qt::Checked : Qt::Unchecked);
        else item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

bool TListView::Checked(int index) const {
    const auto* item = row(index);
    return item && item->data(0, kReportedCheckRole).toBool();
}

void TListView::SetChecked(int index, bool checked) {
    auto* item = row(index);
    if (!item) return;
    if (checkBoxes_) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    else item->setData(0, kReportedCheckRole, checked);
}

void TListView::checkChanged(QTreeWidgetItem* item) {
    if (!checkBoxes_) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked == item->data(0, kReportedCheckRole).toBool()) return;
    item->setData(0, kReportedCheckRole, checked);
    if (OnItemChecked) OnItemChecked(*this, indexOfTopLevelItem(item), checked);
}

int TListView::ImageIndex(int index) const {
    const auto* item = row(index);
    const QVariant v = item ? item->data(0, kImageRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TListView::SetImageIndex(int index, int image) {
    if (auto* item = row(index)) item->setData(0, kImageRole, image >= 0 ? QVariant(image) : QVariant());
}

void TListView::SetSmallImages(std::vector<QPixmap> images) {
    smallImages_ = std::move(images);
    viewport()->update();
}

const QPixmap* TListView::smallImage(int index) const {
    return index >= 0 && static_cast<size_t>(index) < smallImages_.size() ? &smallImages_[static_cast<size_t>(index)]
                                                                          : nullptr;
}

int TListView::GroupID(int index) const {
    const auto* item = row(index);
    return item ? item->data(0, kGroupRole).toInt() : -1;
}

void TListView::SetGroupID(int index, int group) {
    if (auto* item = row(index)) item->setData(0, kGroupRole, group);
}

void TListView::SetColor(int32_t color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, qColorFromTColor(color));
    setPalette(p);
    viewport()->update();
}

int32_t TListView::ItemColor(int index) const {
    const auto* item = row(index);
    const QVariant v = item ? item->data(0, kColorRole) : QVariant();
    return v.isValid() ? v.toInt() : color_;
}

void TListView::SetItemColor(int index, int32_t color) {
    if (auto* item = row(index)) item->setData(0, kColorRole, color);
}

void* TListView::Data(int index) const {
    const auto* item = row(index);
    return item ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

void TListView::SetData(int index, void* data) {
    if (auto* item = row(index)) item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

int TListView::ItemIndex() const {
    const auto selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TListView::SetItemIndex(int index) {
    auto* item = row(index);
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
}

int TListView::RowAt(QPoint viewportPoint) const {
    const auto* item = itemAt(viewportPoint);
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

QRect TListView::RowRect(int index) const {
    const auto* item = row(index);
    if (!item) return {};
    QRect r = visualItemRect(item).intersected(viewport()->rect());
    return r.translated(viewport()->pos());
}

void TListView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    doItemsLayout();
}

void TListView::SetHeaderHeight(int height) {
    headerHeight_ = std::max(0, height);
    header()->setFixedHeight(headerHeight_);
}

void TListView::SetHeaderColor(int32_t color) {
    headerColor_ = color;
    header()->viewport()->update();
}

void TListView::SortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    header()->setSortIndicator(column, order);
    sortItems(column, order);
}

void TListView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    pressedOnRow_ = event->button() == Qt::LeftButton && RowAt(pressAt_) >= 0;
    dragging_ = false;
}

void TListView::mouseMoveEvent(QMouseEvent* event) {
    DragStarter* starter = dragStarter();
    const QPoint at = event->position().toPoint();
    if (!dragging_ && pressedOnRow_ && starter && (event->buttons() & Qt::LeftButton) &&
        (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        starter->StartDrag(this, RowRect(RowAt(pressAt_)));
        return;
    }
    if (!dragging_) QTreeWidget::mouseMoveEvent(event);
}

void TListView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_) {
        dragging_ = false;
        pressedOnRow_ = false;
        if (DragStarter* starter = dragStarter()) starter->Finished();
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(*this);
}

}  // namespace panel
