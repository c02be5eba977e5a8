#pragma once
// The kit's report list: rows of a caption and sub-items under an owner-drawn
// header, each row with its own colour, an optional check box, a small
// picture by index into the list's pictures and a group. Sorting moves whole
// rows, so checks, colours and data stay with their row. A row dragged out
// goes to the program's drag starter with its screen area.
//
// Columns: the caption is column 0, sub-item i is column i + 1. The depot
// and office lists use sub-item 0 file name, 1 full path, 2 a pending copy.
#include <QPixmap>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace panel {

class TListView : public QTreeWidget {
public:
    using NotifyEvent = std::function<void(TListView& Sender)>;
    using ItemCheckedEvent = std::function<void(TListView& Sender, int row, bool checked)>;

    explicit TListView(QWidget* parent = nullptr);

    void AddColumn(const QString& caption, int width);
    int ColumnCount() const { return columnCount(); }

    // Rows by their place in the list as it now stands; -1 where none.
    int Count() const { return topLevelItemCount(); }
    int AddItem(const QString& caption = {});  // at the end; groups order the rows when sorted
    void DeleteItem(int row);
    void Clear();

    QString Caption(int row) const;
    void SetCaption(int row, const QString& caption);
    QStringList SubItems(int row) const;
    void SetSubItems(int row, const QStringList& subItems);
    // Index SubItems(row).size() appends; a larger one does nothing.
    void SetSubItem(int row, int index, const QString& text);
    void RemoveSubItem(int row, int index);
    // The first row whose sub-item equals text, -1 when none.
    int FindBySubItem(int index, const QString& text) const;

    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool on);
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);

    int ImageIndex(int row) const;
    void SetImageIndex(int row, int index);  // -1: none
    void SetSmallImages(std::vector<QPixmap> images);
    int GroupID(int row) const;
    void SetGroupID(int row, int group);
    bool GroupView() const { return groupView_; }
    void SetGroupView(bool on) { groupView_ = on; }

    int32_t Color() const { return color_; }  // 0x00BBGGRR, rows without their own
    void SetColor(int32_t color);
    int32_t ItemColor(int row) const;
    void SetItemColor(int row, int32_t color);
    void* Data(int row) const;
    void SetData(int row, void* data);

    int ItemIndex() const;  // the selected row
    void SetItemIndex(int row);
    int RowAt(QPoint viewportPoint) const;
    QRect RowRect(int row) const;  // in the list's own coordinates

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    int HeaderHeight() const { return headerHeight_; }
    void SetHeaderHeight(int height);
    int32_t HeaderColor() const { return headerColor_; }
    void SetHeaderColor(int32_t color);

    // Sorts by a column (0 caption, i + 1 sub-item i); groups stay in order.
    void SortByColumn(int column, Qt::SortOrder order);

    int32_t Tag = 0;
    NotifyEvent OnDblClick;
    NotifyEvent OnSelectItem;
    ItemCheckedEvent OnItemChecked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class ListRowDelegate;
    QTreeWidgetItem* row(int index) const;
    void showSubItems(QTreeWidgetItem* item, const QStringList& subItems);
    void checkChanged(QTreeWidgetItem* item);
    const QPixmap* smallImage(int index) const;

    bool checkBoxes_ = false;
    bool groupView_ = false;
    int32_t color_ = 0x00FFFFFF;
    int32_t headerColor_ = 0x00F0F0F0;
    int rowHeight_ = 24;
    int headerHeight_ = 26;
    std::vector<QPixmap> smallImages_;
    QPoint pressAt_;
    bool pressedOnRow_ = false;
    bool dragging_ = false;
};

}  // namespace panel
