#include "host/panel/kit/fd_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <array>

#include "host/panel/kit/drag_start.h"

namespace panel {
namespace {

constexpr int kReportedCheckRole = Qt::UserRole + 1;  // bool: the row check last taken
constexpr int kDataRole = Qt::UserRole + 2;           // quintptr: the owner's
constexpr char kDateFormat[] = "yyyy-MM-dd";

std::optional<int> twoDigits(const QString& text, qsizetype at) {
    const QChar a = text[at], b = text[at + 1];
    if (!a.isDigit() || !b.isDigit() || a.unicode() > u'9' || b.unicode() > u'9') return std::nullopt;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

std::optional<int> integerIn(const QString& text, const TFDColumn& c) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < c.Min || v > c.Max) return std::nullopt;
    return v;
}

// What a column of that kind can hold: the cell's text, or nullopt.
using Accept = std::optional<QString> (*)(const QString& text, const TFDColumn& c);
// The editor of that kind on a cell, loaded with its text; nullptr for none.
using Make = QWidget* (*)(QWidget* parent, const TFDColumn& c);
using Load = void (*)(QWidget* editor, const QString& text);
using Read = QString (*)(QWidget* editor);

struct EditorKind {
    EFDEditorKind kind;
    Make make;
    Load load;
    Read read;
    Accept accept;
};

QString asIs(QWidget* e) { return static_cast<QLineEdit*>(e)->text(); }
void loadLine(QWidget* e, const QString& t) { static_cast<QLineEdit*>(e)->setText(t); }

const EditorKind kEditorKinds[] = {
    {EFDEditorKind::Edit, [](QWidget* p, const TFDColumn&) -> QWidget* { return new QLineEdit(p); }, loadLine, asIs,
     [](const QString& t, const TFDColumn&) -> std::optional<QString> { return t; }},
    {EFDEditorKind::CheckBox, [](QWidget*, const TFDColumn&) -> QWidget* { return nullptr; }, nullptr, nullptr,
     [](const QString& t, const TFDColumn&) -> std::optional<QString> {
         if (t == "1" || t == "0") return t;
         return std::nullopt;
     }},
    {EFDEditorKind::MaskEdit,
     [](QWidget* p, const TFDColumn& c) -> QWidget* {
         auto* e = new QLineEdit(p);
         e->setInputMask(c.Mask);
         return e;
     },
     loadLine, asIs,
     [](const QString& t, const TFDColumn& c) -> std::optional<QString> {
         QLineEdit probe;
         probe.setInputMask(c.Mask);
         probe.setText(t);
         if (!probe.hasAcceptableInput() || probe.text() != t) return std::nullopt;
         return t;
     }},
    {EFDEditorKind::ComboBox,
     [](QWidget* p, const TFDColumn& c) -> QWidget* {
         auto* e = new QComboBox(p);
         e->addItems(c.Items);
         return e;
     },
     [](QWidget* e, const QString& t) { static_cast<QComboBox*>(e)->setCurrentText(t); },
     [](QWidget* e) { return static_cast<QComboBox*>(e)->currentText(); },
     [](const QString& t, const TFDColumn& c) -> std::optional<QString> {
         if (!c.Items.contains(t)) return std::nullopt;
         return t;
     }},
    {EFDEditorKind::DatePicker,
     [](QWidget* p, const TFDColumn&) -> QWidget* {
         auto* e = new QDateEdit(p);
         e->setDisplayFormat(kDateFormat);
         return e;
     },
     [](QWidget* e, const QString& t) { static_cast<QDateEdit*>(e)->setDate(QDate::fromString(t, kDateFormat)); },
     [](QWidget* e) { return static_cast<QDateEdit*>(e)->date().toString(kDateFormat); },
     [](const QString& t, const TFDColumn&) -> std::optional<QString> {
         if (!QDate::fromString(t, kDateFormat).isValid()) return std::nullopt;
         return t;
     }},
    {EFDEditorKind::TimePicker,
     [](QWidget* p, const TFDColumn&) -> QWidget* {
         auto* e = new QLineEdit(p);
         e->setInputMask("99:99:99");
         return e;
     },
     loadLine, asIs,
     [](const QString& t, const TFDColumn&) -> std::optional<QString> {
         if (!secondsOfDay(t)) return std::nullopt;
         return t;
     }},
    {EFDEditorKind::SpinEdit,
     [](QWidget* p, const TFDColumn& c) -> QWidget* {
         auto* e = new QSpinBox(p);
         e->setRange(c.Min, c.Max);
         return e;
     },
     [](QWidget* e, const QString& t) { static_cast<QSpinBox*>(e)->setValue(t.toInt()); },
     [](QWidget* e) { return QString::number(static_cast<QSpinBox*>(e)->value()); },
     [](const QString& t, const TFDColumn& c) -> std::optional<QString> {
         const auto v = integerIn(t, c);
         if (!v) return std::nullopt;
         return QString::number(*v);
     }},
    {EFDEditorKind::ProgressBar, [](QWidget*, const TFDColumn&) -> QWidget* { return nullptr; }, nullptr, nullptr,
     [](const QString& t, const TFDColumn& c) -> std::optional<QString> {
         const auto v = integerIn(t, c);
         if (!v) return std::nullopt;
         return QString::number(*v);
     }},
};

const EditorKind& kindOf(EFDEditorKind kind) {
    for (const EditorKind& k : kEditorKinds)
        if (k.kind == kind) return k;
    return kEditorKinds[0];
}

}  // namespace

std::optional<uint32_t> secondsOfDay(const QString& text) {
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return std::nullopt;
    const auto h = twoDigits(text, 0), m = twoDigits(text, 3), s = twoDigits(text, 6);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    return static_cast<uint32_t>(*h * 3600 + *m * 60 + *s);
}

QString timeOfDayText(uint32_t seconds) {
    seconds %= 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

class FDCellDelegate : public QStyledItemDelegate {
public:
    explicit FDCellDelegate(TFDListView* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_->RowHeight()};
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const TFDColumn* c = list_->Column(index.column());
        if (!c || c->ReadOnly) return nullptr;
        return kindOf(c->Kind).make(parent, *c);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const TFDColumn* c = list_->Column(index.column());
        if (const Load load = c ? kindOf(c->Kind).load : nullptr) load(editor, index.data().toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const TFDColumn* c = list_->Column(index.column());
        const Read read = c ? kindOf(c->Kind).read : nullptr;
        if (read) list_->edited(index, read(editor));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TFDColumn* c = list_->Column(index.column());
        if (!c || c->Kind != EFDEditorKind::ProgressBar) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = c->Min;
        bar.maximum = c->Max;
        bar.progress = integerIn(index.data().toString(), *c).value_or(c->Min);
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }

private:
    TFDListView* list_;
};

TFDListView::TFDListView(QWidget* parent) : QTreeWidget(parent) {
    setItemDelegate(new FDCellDelegate(this));
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setColumnCount(0);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        cellChanged(item, column);
    });
    SetDisplayDragImage(this);
}

bool TFDListView::AddColumn(const TFDColumn& column) {
    if (ColumnCount() >= kMaxColumns) return false;
    columns_.push_back(column);
    const int index = ColumnCount() - 1;
    setColumnCount(ColumnCount());
    headerItem()->setText(index, column.Caption);
    setColumnWidth(index, column.Width);
    header()->setSectionResizeMode(index, column.AutoSize ? QHeaderView::Stretch : QHeaderView::Interactive);
    header()->setStretchLastSection(column.AutoSize);
    return true;
}

const TFDColumn* TFDListView::Column(int column) const {
    return column >= 0 && column < ColumnCount() ? &columns_[static_cast<size_t>(column)] : nullptr;
}

QTreeWidgetItem* TFDListView::row(int index) const {
    return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
}

bool TFDListView::editable(int column) const {
    const TFDColumn* c = Column(column);
    return c && !c->ReadOnly && c->Kind != EFDEditorKind::ProgressBar;
}

int TFDListView::AddRow(const QString& caption) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, caption);
    item->setData(0, kReportedCheckRole, false);
    if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
    for (int column = 0; column < ColumnCount(); ++column) {
        if (columns_[static_cast<size_t>(column)].Kind != EFDEditorKind::CheckBox) continue;
        item->setCheckState(column, Qt::Unchecked);
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

void TFDListView::DeleteRow(int index) { delete row(index); }

QString TFDListView::CellText(int index, int column) const {
    const auto* item = row(index);
    const TFDColumn* c = Column(column);
    if (!item || !c) return {};
    if (c->Kind == EFDEditorKind::CheckBox && column != 0) return item->checkState(column) == Qt::Checked ? "1" : "0";
    return item->text(column);
}

bool TFDListView::SetCellText(int index, int column, const QString& text) {
    auto* item = row(index);
    const TFDColumn* c = Column(column);
    if (!item || !c) return false;
    const auto accepted = kindOf(c->Kind).accept(text, *c);
    if (!accepted) return false;
    const QSignalBlocker quiet(this);  // code sets it: no edit to report
    if (c->Kind == EFDEditorKind::CheckBox && column != 0)
        item->setCheckState(column, *accepted == "1" ? Qt::Checked : Qt::Unchecked);
    else item->setText(column, *accepted);
    return true;
}

void TFDListView::edited(const QModelIndex& index, const QString& text) {
    auto* item = row(index.row());
    const TFDColumn* c = Column(index.column());
    if (!item || !c || index.parent().isValid()) return;
    const auto accepted = kindOf(c->Kind).accept(text, *c);
    if (!accepted || *accepted == item->text(index.column())) return;  // refused or unchanged: the old value stays
    {
        const QSignalBlocker quiet(this);
        item->setText(index.column(), *accepted);
    }
    if (OnColumnEdited) OnColumnEdited(*this, index.row(), index.column(), *accepted);
}

void TFDListView::cellChanged(QTreeWidgetItem* item, int column) {
    if (column == 0 && checkBoxes_) {
        rowCheckChanged(item);
        return;
    }
    const TFDColumn* c = Column(column);
    if (!c || c->Kind != EFDEditorKind::CheckBox) return;
    if (c->ReadOnly) {
        // A click on a read-only box: put it back as it was.
        const QSignalBlocker quiet(this);
        item->setCheckState(column, item->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    if (OnColumnEdited) OnColumnEdited(*this, indexOfTopLevelItem(item), column, CellText(indexOfTopLevelItem(item), column));
}

void TFDListView::rowCheckChanged(QTreeWidgetItem* item) {
    const bool wanted = item->checkState(0) == Qt::Checked;
    if (wanted == item->data(0, kReportedCheckRole).toBool()) return;
    bool taken = wanted;
    if (OnRowChecked) OnRowChecked(*this, indexOfTopLevelItem(item), taken);
    const QSignalBlocker quiet(this);
    item->setData(0, kReportedCheckRole, taken);
    if (taken != wanted) item->setCheckState(0, taken ? Qt::Checked : Qt::Unchecked);
}

void TFDListView::SetCheckBoxes(bool on) {
    checkBoxes_ = on;
    const QSignalBlocker quiet(this);
    for (int i = 0; i < Count(); ++i) {
        auto* item = row(i);
        if (on) item->setCheckState(0, item->data(0, kReportedCheckRole).toBool() ? Qt::Checked : Qt::Unchecked);
        else item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

bool TFDListView::Checked(int index) const {
    const auto* item = row(index);
    return item && item->data(0, kReportedCheckRole).toBool();
}

void TFDListView::SetChecked(int index, bool checked) {
    auto* item = row(index);
    if (!item || !checkBoxes_) return;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void* TFDListView::Data(int index) const {
    const auto* item = row(index);
    return item ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

void TFDListView::SetData(int index, void* data) {
    if (auto* item = row(index)) item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void TFDListView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    doItemsLayout();
}

bool TFDListView::EditCell(int index, int column) {
    auto* item = row(index);
    if (!item || !editable(column) || Column(column)->Kind == EFDEditorKind::CheckBox) return false;
    setCurrentItem(item, column);
    editItem(item, column);
    return CellEditor(index, column) != nullptr;
}

QWidget* TFDListView::CellEditor(int index, int column) const {
    const auto* item = row(index);
    return item ? indexWidget(indexFromItem(item, column)) : nullptr;
}

}  // namespace panel
