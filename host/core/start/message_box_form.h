#pragma once
// The host's own confirmation box: borderless, on top of the wall, dragged by
// any point of it, and kept from leaving the wall at the right and bottom
// (its left and top may go past the wall's edges). Callers show it modally
// and read OK (1) or Cancel (2). Main thread only.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdint>

#include "host/viewers/geometry/rect.h"

class TLanguageManager;

class TMessageBoxForm : public QDialog {
public:
    static constexpr int32_t mrOk = 1;
    static constexpr int32_t mrCancel = 2;
    enum : uint8_t { KindOkCancel = 0, KindOk = 1 };

    // wallBounds: the background's largest bounds, screen coordinates. The
    // caption is kept but not shown: the box has no title bar.
    TMessageBoxForm(const QString& Info_s16i, const QString& Caption_s16i, const TLanguageManager* language,
                    viewers::TRect wallBounds, QWidget* parent = nullptr);

    uint8_t Kind_u8p() const { return Kind_u8m; }
    void SetKind_u8p(uint8_t kind) { Kind_u8m = kind; }
    int32_t Left() const { return x(); }
    int32_t Top() const { return y(); }
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void ShowObjectCaption();
    int32_t ShowModal();  // mrOk or mrCancel

    const QLabel& Info_Label_tc() const { return info_; }
    QPushButton& OK_Button_tc() { return ok_; }
    QPushButton& Cancel_Button_tc() { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void placeParts();

    const TLanguageManager* language_;
    const viewers::TRect wallBounds_;
    uint8_t Kind_u8m = KindOkCancel;
    QPoint MousePoint_rm;
    QLabel info_;
    QPushButton ok_;
    QPushButton cancel_;
};
