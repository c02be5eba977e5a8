#pragma once
// The splitter tool's grid picker: a square of cells; the pointer lights the
// cells from the top-left one to the one under it, and a left press picks that
// many rows and columns.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace viewers {

class TWindowSpliter : public QWidget {
public:
    static constexpr int kCells = 8;  // rows and columns offered
    static constexpr int kCellSize = 26;
    static constexpr int kGap = 2;    // between cells: a press there picks nothing

    struct Pick {
        int32_t rows;
        int32_t columns;
        bool operator==(const Pick&) const = default;
    };
    std::function<void(Pick)> OnPick_fm;

    explicit TWindowSpliter(QWidget* parent = nullptr);
    static std::optional<Pick> pickAt(QPoint at);  // nullopt off the cells
    std::optional<Pick> lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<Pick> lit_;
};

}  // namespace viewers
