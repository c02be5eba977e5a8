#pragma once
// The kit's list with editors in its cells: up to 64 columns, each with the
// kind of editor that opens on its cells (or none when read-only). An edit is
// taken on Enter or when the editor loses the focus, Escape drops it; a value
// the column cannot hold is refused and the cell keeps its old one. A row's
// check may be refused by the owner: the box then stays as it was.
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace panel {

enum class EFDEditorKind : uint8_t {
    Edit,
    CheckBox,     // "1" / "0", toggled on the cell
    MaskEdit,     // the column's input mask must be filled
    ComboBox,     // one of the column's items
    DatePicker,   // "yyyy-MM-dd"
    TimePicker,   // "HH:mm:ss"
    SpinEdit,     // an integer within the column's range
    ProgressBar,  // shows an integer within the range; never edited
};

struct TFDColumn {
    QString Caption;
    int Width = 100;
    EFDEditorKind Kind = EFDEditorKind::Edit;
    bool ReadOnly = false;
    bool AutoSize = false;  // takes the width the other columns leave
    QStringList Items;      // ComboBox
    QString Mask;           // MaskEdit, as QLineEdit::setInputMask takes it
    int Min = 0;            // SpinEdit, ProgressBar
    int Max = 100;
};

// "HH:mm:ss" as seconds since midnight (0 .. 86399); nullopt for anything else.
std::optional<uint32_t> secondsOfDay(const QString& text);
QString timeOfDayText(uint32_t seconds);  // taken modulo a day

class TFDListView : public QTreeWidget {
public:
    static constexpr int kMaxColumns = 64;
    using ColumnEditedEvent = std::function<void(TFDListView& Sender, int row, int column, const QString& text)>;
    using RowCheckedEvent = std::function<void(TFDListView& Sender, int row, bool& checked)>;

    explicit TFDListView(QWidget* parent = nullptr);

    bool AddColumn(const TFDColumn& column);  // false past kMaxColumns
    const TFDColumn* Column(int column) const;
    int ColumnCount() const { return static_cast<int>(columns_.size()); }

    int Count() const { return topLevelItemCount(); }
    int AddRow(const QString& caption);
    void DeleteRow(int row);
    void Clear() { clear(); }

    QString CellText(int row, int column) const;
    // As an editor would: false, and the cell unchanged, for a value the
    // column cannot hold. Raises no event.
    bool SetCellText(int row, int column, const QString& text);

    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool on);
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);  // goes through OnRowChecked
    void* Data(int row) const;
    void SetData(int row, void* data);

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    void SetShowColumnHeaders(bool on) { setHeaderHidden(!on); }

    // Opens the column's editor on the cell; false where none opens.
    bool EditCell(int row, int column);
    QWidget* CellEditor(int row, int column) const;

    int32_t Tag = 0;
    ColumnEditedEvent OnColumnEdited;
    RowCheckedEvent OnRowChecked;

private:
    friend class FDCellDelegate;
    QTreeWidgetItem* row(int index) const;
    bool editable(int column) const;
    void cellChanged(QTreeWidgetItem* item, int column);
    void rowCheckChanged(QTreeWidgetItem* item);
    void edited(const QModelIndex& index, const QString& text);

    std::vector<TFDColumn> columns_;
    bool checkBoxes_ = false;
    int rowHeight_ = 24;
};

}  // namespace panel
