/*
 * Builds the settings dialog and its tray icon, and carries settings between the widgets, the
 * stored configuration and the receiver manager. Showing the dialog reloads the widgets from the
 * stored settings; OK writes them back, then chooses between a restart, a rename notice and a new
 * receiver entry according to what changed. A 300 ms timer polls the manager's entry 0 for the
 * status labels. Key events use the same stored settings and the same entry, so a hot key saved
 * with OK counts from the next event. The links passed to the constructor are raw pointers and
 * must outlive the form.
 */
#include "sharing/sender/screencaster/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

#include "platform/log.h"
#include "platform/process.h"
#include "sharing/sender/screencaster/screencaster_program.h"
#include "sharing/sender/screencaster/tray_icon.h"

namespace screencaster {
namespace {

const platform::Log gLog("screencaster");

struct HotKeyChoice {
    const char* text;
    uint16_t key;
};
// The dialog shows the text and stores the key number beside it. The row without a key must stay
// last: FormShow falls back to the last row when the stored key matches none.
const HotKeyChoice kHotKeys[] = {
    {"向上键", 38}, {"向下键", 40}, {"向左键", 37}, {"向右键", 39}, {"F1", 112},  {"F2", 113},
    {"F3", 114},    {"F4", 115},    {"F5", 116},    {"F6", 117},    {"F7", 118},  {"F8", 119},
    {"F9", 120},    {"F10", 121},   {"F11", 122},   {"F12", 123},   {"(无)", kNoHotKey},
};

// Cuts text to limit UTF-16 units and to N - 1, so a terminating zero always fits: with limit 31,
// a name of 40 units keeps its first 31.
template <size_t N>
void copyCut(std::array<char16_t, N>& into, const QString& text, int limit) {
    // Clearing first supplies the terminator and wipes the tail of a longer earlier value.
    // OK_Button_tcClick compares whole arrays, so a leftover tail would make equal texts look
    // changed.
    into.fill(0);
    const std::u16string s = text.left(limit).toStdU16String();
    std::copy_n(s.begin(), std::min(s.size(), N - 1), into.begin());
}

// Draws the icon in code, a blue rounded rectangle on a transparent ground, so no image file is
// needed.
QIcon trayPicture() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(0x20, 0x60, 0xC0));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 6, 28, 20, 3, 3);
    return QIcon(pixmap);
}

}  // namespace

// Reads up to the first zero; an array without one is taken whole, so the read never leaves the
// array.
std::u16string nameOf(const sender::RLocalConfigInfo& info) {
    const auto end = std::find(info.Name_ac16.begin(), info.Name_ac16.end(), u'\0');
    return {info.Name_ac16.begin(), end};
}

// Same reading as nameOf, then converted to UTF-8. An empty result means that no address is
// stored.
std::string addressOf(const sender::RLocalConfigInfo& info) {
    const auto end = std::find(info.ServerIP_ac16.begin(), info.ServerIP_ac16.end(), u'\0');
    return QString::fromStdU16String(std::u16string(info.ServerIP_ac16.begin(), end)).toStdString();
}

// Widgets are children of the form or of the group box, so Qt deletes them with it. The status
// labels get no position here; FormShow places them once the final size is known.
TMainForm::TMainForm(Links links) : links_(std::move(links)) {
    setWindowTitle(QStringLiteral("桌面分享器 - 配置"));
    // No taskbar entry, over the presenter's other windows, no resize.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(531, 428);

    auto* addrLabel = new QLabel(QStringLiteral("主控地址："), this);
    addrLabel->setGeometry(20, 20, 90, 24);
    Addr_Edit_tc = new QLineEdit(this);
    Addr_Edit_tc->setGeometry(110, 20, 300, 24);
    auto* nameLabel = new QLabel(QStringLiteral("本地名称："), this);
    nameLabel->setGeometry(20, 60, 90, 24);
    Name_Edit_tc = new QLineEdit(this);
    Name_Edit_tc->setGeometry(110, 60, 300, 24);
    Definition_CheckBox_tc = new QCheckBox(QStringLiteral("清晰度优先"), this);
    Definition_CheckBox_tc->setGeometry(110, 100, 200, 24);
    auto* group = new QGroupBox(QStringLiteral("快捷分享键"), this);
    group->setGeometry(20, 135, 390, 75);
    Shortcut_ComboBox_tc = new QComboBox(group);
    Shortcut_ComboBox_tc->setGeometry(15, 30, 150, 26);
    // The key number travels as item data, so loading and saving do not depend on the displayed
    // text or the row number.
    for (const auto& choice : kHotKeys) Shortcut_ComboBox_tc->addItem(QString::fromUtf8(choice.text), choice.key);
    ShortCut_CTRL_CheckBox_tc = new QCheckBox(QStringLiteral("CTRL"), group);
    ShortCut_CTRL_CheckBox_tc->setGeometry(185, 30, 80, 26);
    ShortCut_SHIFT_CheckBox_tc = new QCheckBox(QStringLiteral("SHIFT"), group);
    ShortCut_SHIFT_CheckBox_tc->setGeometry(275, 30, 90, 26);
    OK_Button_tc = new QPushButton(QStringLiteral("确定"), this);
    OK_Button_tc->setGeometry(220, 230, 85, 28);
    Cancel_Button_tc = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button_tc->setGeometry(325, 230, 85, 28);
    LoginState_Label_tc = new QLabel(this);
    ShareState_Label_tc = new QLabel(this);
    Stream_Label_tc = new QLabel(this);
    connect(OK_Button_tc, &QPushButton::clicked, this, [this] { OK_Button_tcClick(); });
    connect(Cancel_Button_tc, &QPushButton::clicked, this, [this] { Cancel_Button_tcClick(); });

    TrayIcon_tm = new TTrayIcon(trayPicture(), this);
    TrayIcon_tm->SetHint_s16p(QStringLiteral("桌面分享器"));
    PopupMenu = new QMenu(this);
    MenuItem1 = PopupMenu->addAction(QStringLiteral("配置"));
    MenuItem2 = PopupMenu->addAction(QStringLiteral("退出"));
    connect(MenuItem1, &QAction::triggered, this, [this] { show(); });
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    TrayIcon_tm->OnRightMouseUp = [this](const QPoint& at) { PopupMenu->popup(at); };
    TrayIcon_tm->OnDblClick = [this] { show(); };
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon_tm->SetVisible_b8p(true);
    else gLog.warn("the desktop has no tray: the settings dialog stays the way in");

    State_Timer_tc = new QTimer(this);
    connect(State_Timer_tc, &QTimer::timeout, this, [this] { State_Timer_tcTimer(); });
    State_Timer_tc->start(300);
    // Run once by hand so the labels have their text before the first 300 ms tick.
    State_Timer_tcTimer();

    // A stored address becomes an entry at start. Without one the form adds nothing, and entry 0
    // exists once the manager has found a receiver itself.
    const std::string address = addressOf(links_.info->LocalConfigInfo_rp());
    if (!address.empty()) links_.manager->AddQDMX(address);
}

TMainForm::~TMainForm() { TrayIcon_tm->SetVisible_b8p(false); }

// Reloads the widgets on each show event, so edits dropped with Cancel are gone when the dialog
// comes back.
void TMainForm::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TMainForm::FormShow() {
    const QRect name = Name_Edit_tc->geometry();
    const QRect ok = OK_Button_tc->geometry();
    // The size follows from two widgets and replaces the constructor's: 110 + 300 + 80 = 490 wide
    // and 230 + 28 + 80 = 338 high. The labels then sit at 338 - 26 = 312.
    const int width = name.x() + name.width() + 80, height = ok.y() + ok.height() + 80;
    setFixedSize(width, height);
    LoginState_Label_tc->setGeometry(8, height - 26, 120, 22);
    ShareState_Label_tc->setGeometry(130, height - 26, 120, 22);
    Stream_Label_tc->setGeometry(260, height - 26, 200, 22);

    const sender::RLocalConfigInfo& settings = links_.info->LocalConfigInfo_rp();
    std::string address = addressOf(settings);
    // With no stored address the field shows the one of entry 0. This is display only until OK,
    // which then stores it and treats it as a changed address.
    if (address.empty()) {
        if (const sender::PRQDMXInfo_Ex first = links_.manager->GetQDMX_ByIndex(0))
            address = links_.manager->InfoOf(*first).IP_ac8;
    }
    Addr_Edit_tc->setText(QString::fromStdString(address));
    Name_Edit_tc->setText(QString::fromStdU16String(nameOf(settings)));
    Definition_CheckBox_tc->setChecked(settings.DefinitionFirst_b8 != 0);
    // Starts at the last row, the one without a key, so a stored key that is not in the list is
    // shown as none.
    int index = Shortcut_ComboBox_tc->count() - 1;
    for (int i = 0; i < Shortcut_ComboBox_tc->count(); ++i)
        if (Shortcut_ComboBox_tc->itemData(i).toUInt() == settings.ShortCut_Key_u16) index = i;
    Shortcut_ComboBox_tc->setCurrentIndex(index);
    ShortCut_CTRL_CheckBox_tc->setChecked(settings.ShortCut_CTRL_b8 != 0);
    ShortCut_SHIFT_CheckBox_tc->setChecked(settings.ShortCut_SHIFT_b8 != 0);
}

void TMainForm::OK_Button_tcClick() {
    // A copy, because the comparisons below need the settings from before Save. Starting next from
    // it keeps the fields that this dialog does not edit.
    const sender::RLocalConfigInfo old = links_.info->LocalConfigInfo_rp();
    sender::RLocalConfigInfo next = old;
    next.ShortCut_Key_u16 = static_cast<uint16_t>(Shortcut_ComboBox_tc->currentData().toUInt());
    next.ShortCut_CTRL_b8 = ShortCut_CTRL_CheckBox_tc->isChecked() ? 1 : 0;
    next.ShortCut_SHIFT_b8 = ShortCut_SHIFT_CheckBox_tc->isChecked() ? 1 : 0;
    next.DefinitionFirst_b8 = Definition_CheckBox_tc->isChecked() ? 1 : 0;
    copyCut(next.Name_ac16, Name_Edit_tc->text(), kNameLimit);
    copyCut(next.ServerIP_ac16, Addr_Edit_tc->text().trimmed(), kAddressLimit);
    // Saved before anything else reacts: the copy started below reads its settings at its own
    // start.
    links_.info->Save(next);
    // The loginer thread takes the name from this locked holder, not from the settings.
    links_.name->set(nameOf(next));
    if (next.DefinitionFirst_b8 != old.DefinitionFirst_b8) {
        // The encoders are made for one definition; the new copy ends this one.
        if (links_.restart) links_.restart();
        else Restart();
        // The name notice and the new entry are skipped here, since the new copy loads both name
        // and address when it starts.
        return;
    }
    const bool nameChanged = next.Name_ac16 != old.Name_ac16;
    const bool addressChanged = next.ServerIP_ac16 != old.ServerIP_ac16;
    // A new name alone is announced over the existing link. When the address changed too, AddQDMX
    // is the one call made, and the name is already in the shared holder by then.
    if (nameChanged && !addressChanged) links_.manager->SetConfigUpdated(true);
    if (addressChanged) links_.manager->AddQDMX(addressOf(next));
    hide();
}

void TMainForm::Cancel_Button_tcClick() { hide(); }

// Exit code 0 becomes the return value of the program's event loop. Any other answer, including
// closing the box, leaves the program running.
void TMainForm::MenuItem2Click() {
    if (QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("确定要退出吗？"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        QApplication::exit(0);
}

// Called on each tick, so unchanged text returns at once and causes no new styling. The colour is
// set only together with new text, which works because each login text has one fixed colour; a
// null colour leaves the style alone.
void TMainForm::setLabel(QLabel* label, const QString& text, const char* colour) {
    if (label->text() == text) return;
    label->setText(text);
    if (colour) label->setStyleSheet(QStringLiteral("color: %1").arg(QString::fromLatin1(colour)));
}

void TMainForm::State_Timer_tcTimer() {
    // Only entry 0 is shown, even when the manager holds more. No entry and an entry without login
    // look the same: red text, and both share labels cleared.
    const sender::PRQDMXInfo_Ex first = links_.manager->GetQDMX_ByIndex(0);
    if (!first || !first->Logined_b8) {
        setLabel(LoginState_Label_tc, QStringLiteral("未登录"), "#FF0000");
        setLabel(ShareState_Label_tc, {});
        setLabel(Stream_Label_tc, {});
        return;
    }
    setLabel(LoginState_Label_tc, QStringLiteral("已登录"), "#008000");
    if (first->Sharing_b8) {
        setLabel(ShareState_Label_tc, QStringLiteral("正在分享"));
        setLabel(Stream_Label_tc, QString::number(first->SendedFrameSize_u32.load()));
    } else {
        setLabel(ShareState_Label_tc, {});
        setLabel(Stream_Label_tc, {});
    }
}

bool TMainForm::OnKeyboardEvent(uint16_t virtualKey, bool down) {
    // This runs first for every event, with or without a login, because keys_ has to follow the
    // modifiers. With F5 and CTRL chosen, CTRL down returns false here but is remembered, and the
    // later release of F5 passes.
    if (!DoKeyboardEvent(keys_, links_.info->LocalConfigInfo_rp(), virtualKey, down)) return false;
    const sender::PRQDMXInfo_Ex first = links_.manager->GetQDMX_ByIndex(0);
    // True needs both an entry and a request that the manager reports as sent; a matching key
    // alone is not enough.
    return first && links_.manager->DoButtonPressEvent(first);
}

// Starts the new copy and returns without ending this one. The restart mark makes the new copy end
// the older ones in runScreencaster.
void TMainForm::Restart() {
    // Started as a plain process: nothing of the program needs more rights.
    const auto started =
        platform::spawnProcess(platform::currentExecutablePath(), {kRestartMark}, platform::currentExecutableDir());
    if (!started) gLog.warn("the restart does not start (errno %d); this copy keeps running", started.error);
}

}  // namespace screencaster
