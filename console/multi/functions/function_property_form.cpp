#include "console/multi/functions/function_property_form.h"

#include <QMouseEvent>

#include <algorithm>

#include "console/controls/button.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/language_text.h"
#include "platform/text.h"

namespace console::functions {
namespace {

constexpr int32_t kFormColor = 6302729;
constexpr int32_t kTextColor = 16752472;
constexpr int kPanelWidth = 481;
constexpr int kPanelLeft = (TMulticonsole_FunctionPropertyForm::kWidth - kPanelWidth) / 2;

const char* const kBaudRates[] = {"110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",  "14400",
                                  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
const char* const kParities[] = {"No Parity", "Odd", "Even", "Mark", "Space"};

QString colourName(int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name();
}

std::string bytesOf(const QString& text) { return text.toStdString(); }

enum Texts {
    kName, kCommand, kAddress, kPort, kLocalPort, kLocalBaud, kLocalParity, kLocalData, kLocalStop, kHost,
    kHostPort, kHostBaud, kHostParity, kHostData, kHostStop, kBounds
};

}  // namespace

TMulticonsole_FunctionPropertyForm::TMulticonsole_FunctionPropertyForm(PGroup group, PFunction function,
                                                                       TMulticonsole_FunctionManager& manager,
                                                                       IFunctionSizeFrame* sizeFrame,
                                                                       const TLanguageManager* language,
                                                                       QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      group_(std::move(group)),
      function_(std::move(function)),
      manager_(manager),
      sizeFrame_(sizeFrame),
      language_(language) {
    FormCreate();
}

panel::TPanel* TMulticonsole_FunctionPropertyForm::makePanel(int top, int height) {
    auto* p = new panel::TPanel(this);
    p->setGeometry(kPanelLeft, top, kPanelWidth, height);
    p->SetColor(kFormColor);
    p->CutCorner_X_n32p = 5;
    p->CutCorner_Y_n32p = 5;
    p->CutCorner_Corners = {true, true, true, true};
    p->SetCutCorner_b8p(true);
    p->SetBorderColor_n32p(kTextColor);
    p->SetDrawBorder_b8p(true);
    p->show();
    return p;
}

QLabel* TMulticonsole_FunctionPropertyForm::label(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 24);
    l->show();
    return l;
}

void TMulticonsole_FunctionPropertyForm::fillSerialLists(const SerialBoxes& b) {
    for (int i = 1; i <= 9; ++i) b.port->addItem(QStringLiteral("COM%1").arg(i));
    for (const char* rate : kBaudRates) b.baud->addItem(QString::fromLatin1(rate));
    for (const char* parity : kParities) b.parity->addItem(QString::fromLatin1(parity));
    for (const char* bits : {"5", "6", "7", "8"}) b.dataBits->addItem(QString::fromLatin1(bits));
    for (const char* stop : {"1", "1.5", "2"}) b.stopBits->addItem(QString::fromLatin1(stop));
    b.port->setCurrentIndex(0);
    b.baud->setCurrentText(QStringLiteral("9600"));
    b.parity->setCurrentIndex(0);
    b.dataBits->setCurrentIndex(3);
    b.stopBits->setCurrentIndex(0);
}

void TMulticonsole_FunctionPropertyForm::placeSerial(QWidget* panel, const SerialBoxes& b, int top) {
    QComboBox* boxes[] = {b.port, b.baud, b.parity, b.dataBits, b.stopBits};
    for (int i = 0; i < 5; ++i) {
        boxes[i]->setParent(panel);
        boxes[i]->setGeometry(8 + (i % 3) * 155 + 60, top + (i / 3) * 28, 90, 24);
        boxes[i]->show();
    }
}

void TMulticonsole_FunctionPropertyForm::FormCreate() {
    setStyleSheet(QStringLiteral("QDialog { background: %1; } QLabel, QCheckBox, QRadioButton { color: %2; }"
                                 " QLineEdit, QPlainTextEdit { background: %3; color: white; font: 16px Tahoma; }"
                                 " QSpinBox { background: %4; }")
                      .arg(colourName(kFormColor), colourName(kTextColor), colourName(5514240), colourName(10771226)));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    setFont(font);

    Name_BG_Panel_tc = makePanel(24, 38);
    labels_[kName] = label(Name_BG_Panel_tc, QStringLiteral("功能名:"), 8, 7);
    Name_Edit_tc.setParent(Name_BG_Panel_tc);
    Name_Edit_tc.setGeometry(80, 5, 390, 28);

    Command_BG_Panel_tc = makePanel(70, 57);
    labels_[kCommand] = label(Command_BG_Panel_tc, QStringLiteral("指令:"), 8, 16);
    Command_Memo_tc.setParent(Command_BG_Panel_tc);
    Command_Memo_tc.setGeometry(80, 5, 320, 47);
    Command_Hex_CheckBox_tc.setParent(Command_BG_Panel_tc);
    Command_Hex_CheckBox_tc.setGeometry(410, 16, 60, 24);

    Socket_Panel_tc = makePanel(135, 70);
    Socket_RadioButton_tc.setParent(Socket_Panel_tc);
    Socket_RadioButton_tc.setGeometry(8, 4, 300, 24);
    labels_[kAddress] = label(Socket_Panel_tc, QStringLiteral("地址："), 8, 37);
    Socket_Addr_Edit_tc.setParent(Socket_Panel_tc);
    Socket_Addr_Edit_tc.setGeometry(68, 36, 160, 26);
    labels_[kPort] = label(Socket_Panel_tc, QStringLiteral("端口："), 236, 37);
    Socket_Port_NumberBox_tc.setParent(Socket_Panel_tc);
    Socket_Port_NumberBox_tc.setRange(0, 65535);
    Socket_Port_NumberBox_tc.setGeometry(296, 36, 90, 26);
    Socket_Protocol_ComboBox_tc.setParent(Socket_Panel_tc);
    Socket_Protocol_ComboBox_tc.addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
    Socket_Protocol_ComboBox_tc.setCurrentIndex(0);
    Socket_Protocol_ComboBox_tc.setGeometry(394, 36, 78, 26);

    const SerialBoxes local{&COM_ComboBox_tc, &Baudrate_ComboBox_tc, &Parity_ComboBox_tc, &DataBit_ComboBox_tc,
                            &StopBit_ComboBox_tc};
    const SerialBoxes host{&COM_ZRPW_ComboBox_tc, &Baudrate_ZRPW_ComboBox_tc, &Parity_ZRPW_ComboBox_tc,
                           &DataBit_ZRPW_ComboBox_tc, &StopBit_ZRPW_ComboBox_tc};
    fillSerialLists(local);
    fillSerialLists(host);

    COM_Local_Panel_tc = makePanel(213, 91);
    COM_Local_RadioButton_tc.setParent(COM_Local_Panel_tc);
    COM_Local_RadioButton_tc.setGeometry(8, 4, 300, 24);
    placeSerial(COM_Local_Panel_tc, local, 36);
    const char* serialLabels[] = {"串口", "波特率", "校验位", "数据位", "停止位"};
    for (int i = 0; i < 5; ++i) {
        labels_[kLocalPort + i] =
            label(COM_Local_Panel_tc, QString::fromUtf8(serialLabels[i]), 8 + (i % 3) * 155, 36 + (i / 3) * 28);
    }

    COM_ZRPW_Panel_tc = makePanel(312, 129);
    COM_ZRPW_RadioButton_tc.setParent(COM_ZRPW_Panel_tc);
    COM_ZRPW_RadioButton_tc.setGeometry(8, 4, 300, 24);
    labels_[kHost] = label(COM_ZRPW_Panel_tc, QStringLiteral("主控："), 8, 37);
    ZRPW_ComboBox_tc.setParent(COM_ZRPW_Panel_tc);
    ZRPW_ComboBox_tc.setGeometry(68, 36, 400, 26);
    placeSerial(COM_ZRPW_Panel_tc, host, 70);
    for (int i = 0; i < 5; ++i) {
        labels_[kHostPort + i] =
            label(COM_ZRPW_Panel_tc, QString::fromUtf8(serialLabels[i]), 8 + (i % 3) * 155, 70 + (i / 3) * 28);
    }

    ButtonBounds_Panel_tc = makePanel(449, 70);
    labels_[kBounds] = label(ButtonBounds_Panel_tc, QStringLiteral("位置及大小"), 8, 4, 200);
    const char* axes[] = {"X", "Y", "W", "H"};
    for (int i = 0; i < 4; ++i) {
        label(ButtonBounds_Panel_tc, QString::fromLatin1(axes[i]), 8 + i * 116, 36, 20);
        auto& box = Bounds_NumberBox_tc[static_cast<size_t>(i)];
        box.setParent(ButtonBounds_Panel_tc);
        box.setRange(-65535, 65535);
        box.setGeometry(30 + i * 116, 36, 84, 26);
        connect(&box, &QSpinBox::editingFinished, this, [this, i] { ButtonBounds_Exit(i); });
    }

    ButtonCorner_Panel_tc = makePanel(527, 100);
    cornerLabel_ = label(ButtonCorner_Panel_tc, QStringLiteral("斜角"), 8, 4, 200);
    for (int i = 0; i < 2; ++i) {
        label(ButtonCorner_Panel_tc, QString::fromLatin1(axes[i]), 8 + i * 116, 36, 20);
        auto& box = Corner_NumberBox_tc[static_cast<size_t>(i)];
        box.setParent(ButtonCorner_Panel_tc);
        box.setRange(0, 99);
        box.setGeometry(30 + i * 116, 36, 84, 26);
        connect(&box, &QSpinBox::editingFinished, this, [this, i] { ButtonCornerRadius_Exit(i); });
    }
    const char* corners[] = {"左上", "右上", "左下", "右下"};
    for (int i = 0; i < 4; ++i) {
        auto& box = Corner_CheckBox_tc[static_cast<size_t>(i)];
        box.setText(QString::fromUtf8(corners[i]));
        box.setParent(ButtonCorner_Panel_tc);
        box.setGeometry(8 + i * 116, 68, 100, 24);
        connect(&box, &QCheckBox::clicked, this, [this, i] { ButtonCornerFlag_Click(i); });
    }

    OK_Button_tc.setParent(this);
    OK_Button_tc.setGeometry(kPanelLeft + 100, kHeight - 24 - 36, 120, 36);
    Cancel_Button_tc.setParent(this);
    Cancel_Button_tc.setGeometry(kPanelLeft + 261, kHeight - 24 - 36, 120, 36);
    connect(&OK_Button_tc, &QPushButton::clicked, this, [this] { OK_Button_tcClick(); });
    connect(&Cancel_Button_tc, &QPushButton::clicked, this, [this] { Cancel_Button_tcClick(); });

    for (auto* radio : {&Socket_RadioButton_tc, &COM_Local_RadioButton_tc, &COM_ZRPW_RadioButton_tc}) {
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            for (auto* other : {&Socket_RadioButton_tc, &COM_Local_RadioButton_tc, &COM_ZRPW_RadioButton_tc})
                other->setChecked(other == radio);
            ChannelRadioClick();
        });
    }

    auto mark = [this](panel::TPanel* over, int height) {
        auto* m = new QWidget(over);
        m->setAttribute(Qt::WA_StyledBackground);
        m->setStyleSheet(QStringLiteral("background: rgba(9, 44, 96, 200);"));
        m->setGeometry(8, 33, 465, height);
        m->show();
        return m;
    };
    Socket_Mark_Panel_tc = mark(Socket_Panel_tc, 32);
    COM_Local_Mark_Panel_tc = mark(COM_Local_Panel_tc, 52);
    COM_ZRPW_Mark_Panel_tc = mark(COM_ZRPW_Panel_tc, 90);

    if (TZRPWManager* hosts = manager_.Hosts()) {
        for (const auto& h : hosts->List_ZRPWInfo_tp()) {
            std::u16string entry;
            {
                auto lock = hosts->LockRecords();
                entry = h->Addr_pc16 + u" [ " + h->Name_pc16 + u" ]";
            }
            ZRPW_ComboBox_tc.addItem(QString::fromStdU16String(entry));
        }
    }
    // The panels stand centred in the form's 540 px; the height ends 24 px
    // below the OK button.
    resize(kWidth, OK_Button_tc.geometry().bottom() + 1 + 24);
    if (parentWidget()) {
        const QRect at = parentWidget()->window()->geometry();
        move(at.left() + (at.width() - width()) / 2, at.top() + (at.height() - height()) / 2);
    }
}

void TMulticonsole_FunctionPropertyForm::ShowObjectCaption() {
    if (!language_) return;
    auto set = [this](QWidget* w, int32_t number) {
        const QString t = panel::languageText(language_, number);
        if (t.isEmpty()) return;
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    };
    set(labels_[kName], 1855);
    set(labels_[kCommand], 1867);
    set(&Socket_RadioButton_tc, 1868);
    set(labels_[kAddress], 37);
    set(labels_[kPort], 38);
    set(&COM_Local_RadioButton_tc, 1869);
    const int32_t serial[] = {1466, 1400, 1401, 1402, 1403};
    for (int i = 0; i < 5; ++i) {
        set(labels_[kLocalPort + i], serial[i]);
        set(labels_[kHostPort + i], serial[i]);
    }
    set(&COM_ZRPW_RadioButton_tc, 1870);
    set(labels_[kHost], 1585);
    set(labels_[kBounds], 1871);
    set(cornerLabel_, 1872);
}

void TMulticonsole_FunctionPropertyForm::showSerial(const SerialBoxes& b, const RCOMInfo& com) {
    if (com.Index_u8 < b.port->count()) b.port->setCurrentIndex(com.Index_u8);
    const QString rate = QString::number(com.Baudrate_u32);
    if (b.baud->findText(rate) < 0) b.baud->addItem(rate);
    b.baud->setCurrentIndex(b.baud->findText(rate));
    if (com.Parity_u8 < b.parity->count()) b.parity->setCurrentIndex(com.Parity_u8);
    if (com.ByteSize_u8 >= 5 && com.ByteSize_u8 <= 8) b.dataBits->setCurrentIndex(com.ByteSize_u8 - 5);
    if (com.StopBits_u8 < b.stopBits->count()) b.stopBits->setCurrentIndex(com.StopBits_u8);
}

void TMulticonsole_FunctionPropertyForm::FormShow() {
    ShowObjectCaption();
    if (!ready()) return;
    const auto& h = function_->Info_r.Head_r;
    QWidget* panel = group_->Functions_Panel_t;
    for (int i : {0, 2}) Bounds_NumberBox_tc[static_cast<size_t>(i)].setMaximum(panel->width());
    for (int i : {1, 3}) Bounds_NumberBox_tc[static_cast<size_t>(i)].setMaximum(panel->height());
    if (QWidget* b = function_->Button_t) {
        const int values[] = {b->x(), b->y(), b->width(), b->height()};
        for (size_t i = 0; i < 4; ++i) Bounds_NumberBox_tc[i].setValue(values[i]);
    }
    Name_Edit_tc.setText(QString::fromStdString(function_->Info_r.Name_pc8));
    Command_Memo_tc.setPlainText(QString::fromStdString(function_->Info_r.Command_pc8));
    Command_Hex_CheckBox_tc.setChecked(h.CommandKind_u8 == kCommandHex);
    // The address and port are shown for every channel: OK compares them for
    // every channel, and a serial button's stored address would otherwise be
    // counted as changed and wiped by an OK that changed nothing.
    Socket_Addr_Edit_tc.setText(QString::fromStdString(function_->Info_r.SocketAddr_pc8));
    Socket_Port_NumberBox_tc.setValue(h.SocketPort_u16);
    if (h.SendKind_u8 == kSendTcp || h.SendKind_u8 == kSendUdp) {
        Socket_RadioButton_tc.setChecked(true);
        Socket_Protocol_ComboBox_tc.setCurrentIndex(h.SendKind_u8);
    } else if (h.SendKind_u8 == kSendLocalSerial) {
        COM_Local_RadioButton_tc.setChecked(true);
        showSerial({&COM_ComboBox_tc, &Baudrate_ComboBox_tc, &Parity_ComboBox_tc, &DataBit_ComboBox_tc,
                    &StopBit_ComboBox_tc},
                   h.COM_r);
    } else if (h.SendKind_u8 == kSendHostSerial) {
        COM_ZRPW_RadioButton_tc.setChecked(true);
        showSerial({&COM_ZRPW_ComboBox_tc, &Baudrate_ZRPW_ComboBox_tc, &Parity_ZRPW_ComboBox_tc,
                    &DataBit_ZRPW_ComboBox_tc, &StopBit_ZRPW_ComboBox_tc},
                   h.COM_r);
        const QString address = QString::fromStdString(function_->Info_r.ZRPW_Addr_pc8);
        for (int i = 0; i < ZRPW_ComboBox_tc.count(); ++i)
            if (ZRPW_ComboBox_tc.itemText(i).contains(address)) {
                ZRPW_ComboBox_tc.setCurrentIndex(i);
                break;
            }
    }
    for (QWidget* m : {Socket_Mark_Panel_tc, COM_Local_Mark_Panel_tc, COM_ZRPW_Mark_Panel_tc}) {
        m->show();
        m->raise();
    }
    ChannelRadioClick();
    Corner_NumberBox_tc[0].setValue(h.ButtonCorner_r.XRadius_u8);
    Corner_NumberBox_tc[1].setValue(h.ButtonCorner_r.YRadius_u8);
    const bool flags[] = {h.ButtonCorner_r.LeftTop_b8, h.ButtonCorner_r.RightTop_b8, h.ButtonCorner_r.LeftBottom_b8,
                          h.ButtonCorner_r.RightBottom_b8};
    for (size_t i = 0; i < 4; ++i) Corner_CheckBox_tc[i].setChecked(flags[i]);
}

void TMulticonsole_FunctionPropertyForm::ChannelRadioClick() {
    const bool network = Socket_RadioButton_tc.isChecked();
    const bool local = !network && COM_Local_RadioButton_tc.isChecked();
    Socket_Mark_Panel_tc->setVisible(!network);
    COM_Local_Mark_Panel_tc->setVisible(!local);
    COM_ZRPW_Mark_Panel_tc->setVisible(network || local);
}

bool TMulticonsole_FunctionPropertyForm::storeSerial(const SerialBoxes& b, RCOMInfo& com) {
    bool changed = false;
    auto take = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    if (b.port->currentIndex() >= 0) take(com.Index_u8, static_cast<uint8_t>(b.port->currentIndex()));
    bool number = false;
    const uint32_t rate = b.baud->currentText().toUInt(&number);
    take(com.Baudrate_u32, number ? rate : 0u);
    if (b.parity->currentIndex() >= 0) take(com.Parity_u8, static_cast<uint8_t>(b.parity->currentIndex()));
    if (b.dataBits->currentIndex() >= 0) take(com.ByteSize_u8, static_cast<uint8_t>(b.dataBits->currentIndex() + 5));
    if (b.stopBits->currentIndex() >= 0) take(com.StopBits_u8, static_cast<uint8_t>(b.stopBits->currentIndex()));
    return changed;
}

void TMulticonsole_FunctionPropertyForm::OK_Button_tcClick() {
    if (!function_) return;
    auto& info = function_->Info_r;
    auto& h = info.Head_r;
    bool changed = false;
    const std::string name = bytesOf(Name_Edit_tc.text());
    if (info.Name_pc8 != name) {
        info.Name_pc8 = name;
        if (function_->Button_t) function_->Button_t->setText(Name_Edit_tc.text());
        changed = true;
    }
    const std::string command = bytesOf(Command_Memo_tc.toPlainText());
    if (info.Command_pc8 != command) {
        info.Command_pc8 = command;
        changed = true;
    }
    const uint8_t commandKind = Command_Hex_CheckBox_tc.isChecked() ? kCommandHex : 0;
    uint8_t sendKind = h.SendKind_u8;
    if (Socket_RadioButton_tc.isChecked()) sendKind = static_cast<uint8_t>(std::max(0, Socket_Protocol_ComboBox_tc.currentIndex()));
    else if (COM_Local_RadioButton_tc.isChecked()) sendKind = kSendLocalSerial;
    else if (COM_ZRPW_RadioButton_tc.isChecked()) sendKind = kSendHostSerial;
    if (commandKind != h.CommandKind_u8 || sendKind != h.SendKind_u8) changed = true;
    h.CommandKind_u8 = commandKind;
    h.SendKind_u8 = sendKind;
    const std::string address = bytesOf(Socket_Addr_Edit_tc.text());
    if (info.SocketAddr_pc8 != address) {
        info.SocketAddr_pc8 = address;
        changed = true;
    }
    const auto port = static_cast<uint16_t>(Socket_Port_NumberBox_tc.value());
    if (h.SocketPort_u16 != port) {
        h.SocketPort_u16 = port;
        changed = true;
    }
    if (sendKind == kSendLocalSerial) {
        changed |= storeSerial({&COM_ComboBox_tc, &Baudrate_ComboBox_tc, &Parity_ComboBox_tc, &DataBit_ComboBox_tc,
                                &StopBit_ComboBox_tc},
                               h.COM_r);
    } else if (sendKind == kSendHostSerial) {
        const QString entry = ZRPW_ComboBox_tc.currentText();
        if (ZRPW_ComboBox_tc.currentIndex() >= 0 &&
            (info.ZRPW_Addr_pc8.empty() || !entry.contains(QString::fromStdString(info.ZRPW_Addr_pc8)))) {
            const qsizetype cut = entry.indexOf(QStringLiteral(" ["));
            info.ZRPW_Addr_pc8 = bytesOf(cut < 0 ? entry : entry.left(cut));
            changed = true;
        }
        changed |= storeSerial({&COM_ZRPW_ComboBox_tc, &Baudrate_ZRPW_ComboBox_tc, &Parity_ZRPW_ComboBox_tc,
                                &DataBit_ZRPW_ComboBox_tc, &StopBit_ZRPW_ComboBox_tc},
                               h.COM_r);
    }
    done(changed ? mrOk : mrCancel);
}

void TMulticonsole_FunctionPropertyForm::Cancel_Button_tcClick() { done(mrCancel); }

void TMulticonsole_FunctionPropertyForm::ButtonBounds_Exit(int tag) {
    if (!ready() || !function_->Button_t || tag < 0 || tag > 3) return;
    QWidget& b = *function_->Button_t;
    const QWidget& panel = *group_->Functions_Panel_t;
    auto& box = Bounds_NumberBox_tc[static_cast<size_t>(tag)];
    int v = box.value();
    switch (tag) {
        case 0:
            v = std::max(0, std::min(v, panel.width() - b.width()));
            b.move(v, b.y());
            break;
        case 1:
            v = std::max(0, std::min(v, panel.height() - b.height()));
            b.move(b.x(), v);
            break;
        case 2:
            v = std::max(0, std::min(v, panel.width() - b.x()));
            b.resize(v, b.height());
            break;
        case 3:
            v = std::max(0, std::min(v, panel.height() - b.y()));
            b.resize(b.width(), v);
            break;
    }
    box.setValue(v);
    const RRect32 bounds{b.x(), b.y(), b.x() + b.width(), b.y() + b.height()};
    if (bounds == function_->Info_r.Head_r.BoundsRect_r) return;
    function_->Info_r.Head_r.BoundsRect_r = bounds;
    manager_.Save();
    if (sizeFrame_ && function_->Button_t) sizeFrame_->FrameButton(*function_->Button_t);
}

void TMulticonsole_FunctionPropertyForm::applyCorners() {
    console::TButton* b = function_->Button_t;
    if (!b) return;
    const auto& c = function_->Info_r.Head_r.ButtonCorner_r;
    b->CutCorner_X_n32m = c.XRadius_u8;
    b->CutCorner_Y_n32m = c.YRadius_u8;
    b->CutCorner_TopLeft_b8m = c.LeftTop_b8;
    b->CutCorner_TopRight_b8m = c.RightTop_b8;
    b->CutCorner_BottomLeft_b8m = c.LeftBottom_b8;
    b->CutCorner_BottomRight_b8m = c.RightBottom_b8;
    b->SetCutCorner_b8p(true);
    b->update();
}

void TMulticonsole_FunctionPropertyForm::ButtonCornerRadius_Exit(int tag) {
    if (!function_ || tag < 0 || tag > 1) return;
    auto& c = function_->Info_r.Head_r.ButtonCorner_r;
    uint8_t& radius = tag == 0 ? c.XRadius_u8 : c.YRadius_u8;
    const auto value = static_cast<uint8_t>(std::clamp(Corner_NumberBox_tc[static_cast<size_t>(tag)].value(), 0, 99));
    if (radius == value) return;
    radius = value;
    applyCorners();
    manager_.Save();
}

void TMulticonsole_FunctionPropertyForm::ButtonCornerFlag_Click(int tag) {
    if (!function_ || tag < 0 || tag > 3) return;
    auto& c = function_->Info_r.Head_r.ButtonCorner_r;
    bool* flags[] = {&c.LeftTop_b8, &c.RightTop_b8, &c.LeftBottom_b8, &c.RightBottom_b8};
    const bool checked = Corner_CheckBox_tc[static_cast<size_t>(tag)].isChecked();
    if (*flags[tag] == checked) return;
    *flags[tag] = checked;
    applyCorners();
    manager_.Save();
}

int TMulticonsole_FunctionPropertyForm::ShowModal() { return exec(); }

void TMulticonsole_FunctionPropertyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TMulticonsole_FunctionPropertyForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) MousePoint_rm = event->globalPosition().toPoint();
    ChannelRadioClick();
    QDialog::mousePressEvent(event);
}

void TMulticonsole_FunctionPropertyForm::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QPoint at = event->globalPosition().toPoint();
        move(pos() + (at - MousePoint_rm));
        MousePoint_rm = at;
    }
    QDialog::mouseMoveEvent(event);
}

}  // namespace console::functions
