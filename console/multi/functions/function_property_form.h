#pragma once
// The property form of one function button: its name, its command (plain or
// hex text), the channel that carries it (TCP or UDP, a serial port of this
// PC, or one of a chosen host's), the serial settings, and the button's place,
// size and cut corners on its panel. OK stores the texts and the channel and
// closes with OK only when something changed (the caller then saves); the
// place, size and corners take effect and are saved as each box is left or
// clicked, so Cancel keeps them. Main thread only.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <cstdint>

#include "console/multi/functions/function_manager.h"
#include "console/multi/functions/function_size_frame.h"
#include "host/panel/kit/panel.h"

class TLanguageManager;

namespace console::functions {

class TMulticonsole_FunctionPropertyForm : public QDialog {
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 757;

    TMulticonsole_FunctionPropertyForm(PGroup group, PFunction function, TMulticonsole_FunctionManager& manager,
                                       IFunctionSizeFrame* sizeFrame, const TLanguageManager* language,
                                       QWidget* parent = nullptr);

    int ShowModal();
    void FormShow();
    void OK_Button_tcClick();
    void Cancel_Button_tcClick();
    // The channel rule: the marks lie over the channels not chosen.
    void ChannelRadioClick();
    // Leaving a place or size box (Tag 0 X, 1 Y, 2 W, 3 H).
    void ButtonBounds_Exit(int tag);
    // Leaving a radius box (Tag 0 X, 1 Y).
    void ButtonCornerRadius_Exit(int tag);
    // A corner box clicked (Tag 0 left top, 1 right top, 2 left bottom, 3 right bottom).
    void ButtonCornerFlag_Click(int tag);
    void ShowObjectCaption();

    struct SerialBoxes {
        QComboBox* port;
        QComboBox* baud;
        QComboBox* parity;
        QComboBox* dataBits;
        QComboBox* stopBits;
    };

    QLineEdit Name_Edit_tc;
    QPlainTextEdit Command_Memo_tc;
    QCheckBox Command_Hex_CheckBox_tc{QStringLiteral("Hex")};
    QRadioButton Socket_RadioButton_tc{QStringLiteral("网络传输")};
    QLineEdit Socket_Addr_Edit_tc;
    QSpinBox Socket_Port_NumberBox_tc;
    QComboBox Socket_Protocol_ComboBox_tc;
    QRadioButton COM_Local_RadioButton_tc{QStringLiteral("本地串口传输")};
    QComboBox COM_ComboBox_tc, Baudrate_ComboBox_tc, Parity_ComboBox_tc, DataBit_ComboBox_tc, StopBit_ComboBox_tc;
    QRadioButton COM_ZRPW_RadioButton_tc{QStringLiteral("主控串口透传")};
    QComboBox ZRPW_ComboBox_tc;
    QComboBox COM_ZRPW_ComboBox_tc, Baudrate_ZRPW_ComboBox_tc, Parity_ZRPW_ComboBox_tc, DataBit_ZRPW_ComboBox_tc,
        StopBit_ZRPW_ComboBox_tc;
    std::array<QSpinBox, 4> Bounds_NumberBox_tc;  // X, Y, W, H
    std::array<QSpinBox, 2> Corner_NumberBox_tc;  // X, Y
    std::array<QCheckBox, 4> Corner_CheckBox_tc;  // left top, right top, left bottom, right bottom
    QPushButton OK_Button_tc{QStringLiteral("确定")};
    QPushButton Cancel_Button_tc{QStringLiteral("取消")};

    panel::TPanel* Name_BG_Panel_tc;
    panel::TPanel* Command_BG_Panel_tc;
    panel::TPanel* Socket_Panel_tc;
    panel::TPanel* COM_Local_Panel_tc;
    panel::TPanel* COM_ZRPW_Panel_tc;
    panel::TPanel* ButtonBounds_Panel_tc;
    panel::TPanel* ButtonCorner_Panel_tc;
    QWidget* Socket_Mark_Panel_tc;
    QWidget* COM_Local_Mark_Panel_tc;
    QWidget* COM_ZRPW_Mark_Panel_tc;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void FormCreate();
    panel::TPanel* makePanel(int top, int height);
    QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 60);
    void fillSerialLists(const SerialBoxes& boxes);
    void placeSerial(QWidget* panel, const SerialBoxes& boxes, int top);
    void showSerial(const SerialBoxes& boxes, const RCOMInfo& com);
    bool storeSerial(const SerialBoxes& boxes, RCOMInfo& com);
    void applyCorners();
    bool ready() const { return group_ && group_->Functions_Panel_t && function_; }

    PGroup group_;
    PFunction function_;
    TMulticonsole_FunctionManager& manager_;
    IFunctionSizeFrame* sizeFrame_;
    const TLanguageManager* language_;
    QPoint MousePoint_rm;
    bool shown_ = false;
    QLabel* labels_[16] = {};
    QLabel* cornerLabel_ = nullptr;
};

}  // namespace console::functions
