/*
 * Lays out the settings controls by hand, fills them from the language manager, the current host's
 * record and the clock and weather proxies, and turns the operator's changes into proxy calls or
 * wall setting commands. ShowForm is the way in for a display: it reloads the controls, so values
 * typed but not applied are lost when the form is shown again. Reloading would fire the same
 * change events as the operator does, so the loaders hold a mark on the control and the change
 * handlers test beingSet first. While a background is chosen, the same window swaps its rows for a
 * list of pictures, and endChoosing has to run before the rows return.
 */
#include "console/multi/settings/system_manager_form.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "common/config/language_manager.h"
#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/controls/track_ctrl_bar.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/settings/form_support.h"
#include "console/multi/settings/led_clocker.h"
#include "console/multi/settings/wall_setting_command.h"
#include "console/multi/zrpw_manager.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/tcolor.h"
#include "host/panel/tiles/object_view_scroll_box.h"
#include "platform/log.h"

namespace console {
namespace {

const platform::Log gLog("console.settings");

constexpr int32_t kFormColor = 0x00302820;
constexpr int32_t kStripColor = 0x00504030;
constexpr int kStrip = 32;
constexpr int kSide = 16;
constexpr int kRow = 36;
constexpr int kLabelWidth = 120;
constexpr int kBoxWidth = 110;
constexpr int kBarWidth = 200;
// Bound of the number boxes: positions run from minus this to plus this, widths and heights from
// 0.
constexpr int kPositionMax = kBoxMax;

// Body of the work area command (545): the rectangle's fields and nothing else.
std::vector<uint8_t> rectBody(const common::TRect& r) {
    common::ByteWriter w;
    common::writeRectFields(w, r);
    return w.take();
}

}  // namespace

// True only while a ControlMarks::Scope for this control is alive, which makes the length of each
// such scope matter.
bool TSystemManagerForm::beingSet(const void* control) const { return marks_.has(control); }

// The base class is built first and reads settings.mainForm before the parameter is moved into
// settings_; from the body on, only settings_ holds the values. As a child of the main window, the
// form is deleted with it.
TSystemManagerForm::TSystemManagerForm(Settings settings)
    : QWidget(settings.mainForm, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      settings_(std::move(settings)) {
    setWindowOpacity(240 / 255.0);
    resize(kWidth, kHeight);
    // Has to precede the rest: it fills captions_ for ShowObjectCaption below and creates the
    // controls that a proxy's state message refreshes.
    createControls();
    // The message arrives through event() on the form's own thread. Host reports reach the proxies
    // on link threads, where widgets must not be touched.
    messages_.route(kMsgClockWeatherState, [this](platform::MessageEvent& m) {
        if (m.wParam() == 0) RefreshClockWeather(m.lParam());
    });
    if (settings_.clock) settings_.clock->SetSettingsForm(this);
    if (settings_.weather) settings_.weather->SetSettingsForm(this);
    ShowObjectCaption();
}

// Calls both proxies through plain pointers, so they have to outlive the form.
TSystemManagerForm::~TSystemManagerForm() {
    if (settings_.clock) settings_.clock->SetSettingsForm(nullptr);
    if (settings_.weather) settings_.weather->SetSettingsForm(nullptr);
    // bars_ owns the bars, so the plain pointers are nulled before their objects go. Both steps
    // run while the child widgets still exist, since QWidget deletes those after this body and the
    // members are done.
    Clocker_BGAlphaBlend_TrackBar_tc = Weather_BGAlphaBlend_TrackBar_tc = nullptr;
    bars_.clear();
}

// The message table looks at each event first; what it doesn't handle goes on to QWidget, which
// paints, moves and closes the window.
bool TSystemManagerForm::event(QEvent* event) {
    if (messages_.dispatch(event)) return true;
    return QWidget::event(event);
}

// Without a language manager each caption is empty rather than an error.
QString TSystemManagerForm::text(int32_t number) const {
    return settings_.language ? QString::fromStdU16String(settings_.language->GetItemName(number)) : QString();
}

PZRPWInfo TSystemManagerForm::currentHost() const {
    return settings_.hosts ? settings_.hosts->ZRPWInfo_Current_prp() : nullptr;
}

// Null also for a host that is current but not logged in; the work area and background actions
// then do nothing.
PZRPWInfo TSystemManagerForm::loggedHost() const {
    PZRPWInfo host = currentHost();
    return host && host->Logined_b8 ? host : nullptr;
}

// The send callback wins over links when both are set. True means the whole message was reported
// as sent; a short count is logged and gives false, and with neither route the result is false
// without a log line.
bool TSystemManagerForm::send(const PZRPWInfo& host, const std::vector<uint8_t>& message) {
    int64_t sent = -1;
    if (settings_.send)
        sent = settings_.send(host, message);
    else if (settings_.links)
        sent = settings_.links->SendDataToBXOG(host, message.data(), static_cast<uint32_t>(message.size()), true);
    else
        return false;
    if (sent == static_cast<int64_t>(message.size())) return true;
    // Bytes 8 and 9 are read low byte first as the setting number: 0x21 and 0x02 give 545. The
    // message must therefore hold at least ten bytes.
    gLog.warn("setting %u to host %llu not sent whole", unsigned(message[8] | (message[9] << 8)),
              static_cast<unsigned long long>(host->Head_r.ID_u64));
    return false;
}

// y is a cursor that moves down row by row, so a new row shifts all that follow it, while the
// buttons at the foot are placed from the fixed heights. The local builders register captions by
// number, and ShowObjectCaption puts in the texts.
void TSystemManagerForm::createControls() {
    const auto label = [this](int x, int y, int w, int32_t caption) {
        auto* l = new panel::TLabel(this);
        l->setGeometry(x, y, w, 28);
        l->setStyleSheet(QStringLiteral("color: white"));
        captions_.add(l, caption);
        hostRows_.push_back(l);
        return l;
    };
    // Not entered in hostRows_ here, because the two choosing buttons are made by this builder too
    // and must stay hidden when the rows are shown.
    const auto button = [this](int x, int y, int w, int32_t caption, void (TSystemManagerForm::*click)()) {
        auto* b = new panel::TButton(this);
        b->setGeometry(x, y, w, 30);
        captions_.add(b, caption);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    // exit may be empty: the work area boxes pass none, as their values wait for the apply button.
    const auto number = [this](int x, int y, int minimum, std::function<void()> exit) {
        auto* box = new TNumberBox(this);
        box->SetParent(this);
        box->setRange(minimum, kPositionMax);
        box->SetBoundsRect(QRect(x, y, kBoxWidth, 28));
        box->OnExit_fm = [exit = std::move(exit)](TNumberBox&) {
            if (exit) exit();
        };
        return box;
    };
    // A null change leaves the box without a handler; the limit box is only read when the work
    // area is applied. The handler gets checked by reference and can refuse a tick by clearing it.
    const auto check = [this](int x, int y, int32_t caption, void (TSystemManagerForm::*change)(bool&)) {
        auto* c = new panel::TCheckBox(this);
        c->setGeometry(x, y, kWidth - 2 * kSide, 28);
        captions_.add(c, caption);
        if (change)
            c->OnChecked = [this, change](panel::TCheckBox&, bool& checked) { (this->*change)(checked); };
        hostRows_.push_back(c);
        return c;
    };
    // The bar is held by bars_ and not by Qt. The vector may move its unique_ptrs as it grows, but
    // the bars stay where they are, so the returned pointer remains valid.
    const auto bar = [this](int x, int y, void (TSystemManagerForm::*change)(int32_t)) {
        bars_.push_back(std::make_unique<TTrackCtrlBar>());
        TTrackCtrlBar* b = bars_.back().get();
        b->SetParent(this);
        b->SetLeft(x);
        b->SetTop(y + 4);
        b->SetWidth(kBarWidth);
        b->SetMin_n32p(0);
        // The range is that of the alpha byte, which the handlers derive as 255 minus the
        // position.
        b->SetMax_n32p(255);
        b->OnPositionChange = [this, change](TTrackCtrlBar&, int32_t v) { (this->*change)(v); };
        return b;
    };

    // The first row starts at 40, just below the 32 pixel title strip drawn by paintEvent.
    int y = kStrip + 8;
    Language_ComboBox_tc = new TComboBox(this);
    Language_ComboBox_tc->setGeometry(kSide, y, kWidth - 2 * kSide, 30);
    connect(Language_ComboBox_tc, &QComboBox::currentIndexChanged, this, [this] { Language_ComboBox_tcChange(); });

    y += kRow + 8;
    SetBackground_Button_tc = button(kSide, y, 170, 1767, &TSystemManagerForm::SetBackground_Button_tcClick);
    ClearBackground_Button_tc =
        button(kWidth - kSide - 170, y, 170, 1742, &TSystemManagerForm::ClearBackground_Button_tcClick);
    y += kRow;
    label(kSide, y, kLabelWidth, 1843);
    WallColor_ColorBox_tc = new TComboBox(this);
    WallColor_ColorBox_tc->setGeometry(kSide + kLabelWidth, y, 200, 28);
    // Filled before the signal is connected: the first item added to an empty combo box becomes
    // current, which would otherwise count as a colour choice.
    for (const int32_t c : kStandardColours) addColour(*WallColor_ColorBox_tc, c);
    connect(WallColor_ColorBox_tc, &QComboBox::currentIndexChanged, this, [this] { WallColor_ColorBox_tcChange(); });

    y += kRow + 4;
    LimitWorkArea_CheckBox_tc = check(kSide, y, 1816, nullptr);
    y += kRow;
    X_WorkArea_NumberBox_tc = number(kSide, y, -kPositionMax, {});
    Y_WorkArea_NumberBox_tc = number(kSide + kBoxWidth + 8, y, -kPositionMax, {});
    ApplyWorkArea_Button_tc =
        button(kWidth - kSide - 110, y, 110, 1875, &TSystemManagerForm::ApplyWorkArea_Button_tcClick);
    y += kRow;
    W_WorkArea_NumberBox_tc = number(kSide, y, 0, {});
    H_WorkArea_NumberBox_tc = number(kSide + kBoxWidth + 8, y, 0, {});

    y += kRow + 8;
    Clocker_Use_CheckBox_tc = check(kSide, y, 1832, &TSystemManagerForm::Clocker_Use_CheckBox_tcChange);
    y += kRow;
    X_Clocker_NumberBox_tc = number(kSide, y, -kPositionMax, [this] { Clocker_Position_tcExit(); });
    Y_Clocker_NumberBox_tc = number(kSide + kBoxWidth + 8, y, -kPositionMax, [this] { Clocker_Position_tcExit(); });
    y += kRow;
    label(kSide, y, kLabelWidth, 1815);
    Clocker_BGAlphaBlend_TrackBar_tc =
        bar(kSide + kLabelWidth, y, &TSystemManagerForm::Clocker_BGAlphaBlend_TrackBar_tcChange);

    y += kRow + 8;
    Weather_Use_CheckBox_tc = check(kSide, y, 1833, &TSystemManagerForm::Weather_Use_CheckBox_tcChange);
    y += kRow;
    label(kSide, y, kLabelWidth, 1876);
    Weather_City_ComboBox_tc = new TComboBox(this);
    Weather_City_ComboBox_tc->setGeometry(kSide + kLabelWidth, y, 200, 28);
    if (settings_.weather)
        for (const auto& city : settings_.weather->List_Citys_tp())
            Weather_City_ComboBox_tc->addItem(QString::fromStdU16String(city));
    // Adding the first city made it current; this clears it, so no city looks chosen until the
    // weather state is loaded. It comes before the connect so that the handler doesn't run.
    Weather_City_ComboBox_tc->setCurrentIndex(-1);
    connect(Weather_City_ComboBox_tc, &QComboBox::currentIndexChanged, this,
            [this] { Weather_City_ComboBox_tcChange(); });
    y += kRow;
    X_Weather_NumberBox_tc = number(kSide, y, -kPositionMax, [this] { Weather_Position_tcExit(); });
    Y_Weather_NumberBox_tc = number(kSide + kBoxWidth + 8, y, -kPositionMax, [this] { Weather_Position_tcExit(); });
    y += kRow;
    label(kSide, y, kLabelWidth, 1815);
    Weather_BGAlphaBlend_TrackBar_tc =
        bar(kSide + kLabelWidth, y, &TSystemManagerForm::Weather_BGAlphaBlend_TrackBar_tcChange);

    Close_Button_tc = new panel::TButton(this);
    Close_Button_tc->setGeometry(kWidth - kSide - 110, kHeight - 44, 110, 30);
    captions_.add(Close_Button_tc, 32);
    // Closing only hides the form; it stays registered with the proxies and goes on answering
    // their messages.
    connect(Close_Button_tc, &QPushButton::clicked, this, [this] { hide(); });
    // Placed for the choosing height of 700: both buttons have their top at 656, below the normal
    // height of 640, with left edges at 136 and 262.
    ChooseOK_Button_tc = button(kWidth - 2 * (kSide + 110), kChoosingHeight - 44, 110, 32,
                                &TSystemManagerForm::ChooseOK_Button_tcClick);
    ChooseCancel_Button_tc =
        button(kWidth - kSide - 110, kChoosingHeight - 44, 110, 33, &TSystemManagerForm::ChooseCancel_Button_tcClick);
    ChooseOK_Button_tc->hide();
    ChooseCancel_Button_tc->hide();

    // The remaining controls that vanish without a current host. The language box and the close
    // button are left out since they stay in that case.
    for (QWidget* w : std::initializer_list<QWidget*>{SetBackground_Button_tc, ClearBackground_Button_tc,
                                                      WallColor_ColorBox_tc, ApplyWorkArea_Button_tc,
                                                      Weather_City_ComboBox_tc})
        hostRows_.push_back(w);
}

// Number boxes and bars have their own show and hide calls, so they are handled apart from
// hostRows_. A new control of either kind must be added here by name.
void TSystemManagerForm::showRows(bool shown) {
    for (QWidget* w : hostRows_) w->setVisible(shown);
    for (TNumberBox* box : {X_WorkArea_NumberBox_tc, Y_WorkArea_NumberBox_tc, W_WorkArea_NumberBox_tc,
                            H_WorkArea_NumberBox_tc, X_Clocker_NumberBox_tc, Y_Clocker_NumberBox_tc,
                            X_Weather_NumberBox_tc, Y_Weather_NumberBox_tc})
        shown ? box->Show() : box->Hide();
    Clocker_BGAlphaBlend_TrackBar_tc->SetVisible(shown);
    Weather_BGAlphaBlend_TrackBar_tc->SetVisible(shown);
}

void TSystemManagerForm::ShowObjectCaption() {
    captions_.apply([this](int32_t n) { return text(n); });
    // The title is painted, not held in captions_, so it needs a repaint to change language.
    update();
}

void TSystemManagerForm::loadLanguages() {
    // Covers the whole reload: clear, the first addItem and setCurrentIndex can each signal a
    // change, and an unmarked one would switch the program to the first language in the list.
    ControlMarks::Scope mark(marks_, Language_ComboBox_tc);
    Language_ComboBox_tc->clear();
    const auto* language = settings_.language;
    if (!language) return;
    for (int32_t i = 0; i < language->GetLanguageCounts_n32p(); ++i) {
        const uint32_t id = language->GetLanguageID(i);
        Language_ComboBox_tc->addItem(QString::fromStdU16String(language->GetLanguageName(id)), id);
    }
    // findData gives -1 for a language that isn't listed, which leaves the box blank.
    Language_ComboBox_tc->setCurrentIndex(Language_ComboBox_tc->findData(language->GetCurrentLanguageID_u32p()));
}

// A colour outside the standard ones is appended, so whatever the host has can be shown. The entry
// stays in the list, and findData finds it the next time instead of adding it twice.
void TSystemManagerForm::selectWallColour(int32_t colour) {
    ControlMarks::Scope mark(marks_, WallColor_ColorBox_tc);
    int index = WallColor_ColorBox_tc->findData(colour);
    if (index < 0) {
        addColour(*WallColor_ColorBox_tc, colour);
        index = WallColor_ColorBox_tc->count() - 1;
    }
    WallColor_ColorBox_tc->setCurrentIndex(index);
}

void TSystemManagerForm::loadHostRows() {
    const PZRPWInfo host = currentHost();
    RZRPWInfo_Head head;
    int32_t wallColour = 0;
    if (host) {
        // Only the copying is done under the lock; it is released before any control is set.
        auto lock = settings_.hosts->LockRecords();
        head = host->Head_r;
        wallColour = host->WallColor_n32;
    }
    {
        ControlMarks::Scope mark(marks_, LimitWorkArea_CheckBox_tc);
        LimitWorkArea_CheckBox_tc->setChecked(head.LimitShow_b8 != 0);
    }
    X_WorkArea_NumberBox_tc->setValue(head.WorkArea_r.Left);
    Y_WorkArea_NumberBox_tc->setValue(head.WorkArea_r.Top);
    // The record holds edges while the boxes show width and height; ApplyWorkArea_Button_tcClick
    // goes back the other way with edgeOf.
    W_WorkArea_NumberBox_tc->setValue(extentOf(head.WorkArea_r.Left, head.WorkArea_r.Right));
    H_WorkArea_NumberBox_tc->setValue(extentOf(head.WorkArea_r.Top, head.WorkArea_r.Bottom));
    selectWallColour(wallColour);
    RefreshClockWeather(kClockState);
    RefreshClockWeather(kWeatherState);
}

void TSystemManagerForm::ShowForm() {
    // Reached when the current host changes while pictures are listed: the list has to go first,
    // or it would lie over the rows shown below.
    if (Choosing()) endChoosing();
    loadLanguages();
    const bool withHost = currentHost() != nullptr;
    showRows(withHost);
    if (withHost) loadHostRows();
    if (!settings_.keepsHeight) {
        // With a host the form is 640 high and the button sits at 596; without one they are 128
        // and 84, just under the language row.
        Close_Button_tc->move(Close_Button_tc->x(), (withHost ? kHeight : kLanguageOnlyHeight + 44) - 44);
        resize(kWidth, withHost ? kHeight : kLanguageOnlyHeight + 44);
    }
    if (settings_.mainForm) {
        const QRect main = settings_.mainForm->geometry();
        // Centring uses the new size, so it follows the resize: a main window centred on 960, 540
        // puts a 388 by 640 form at 766, 220. A form that was dragged away is centred again too.
        placeInsideMainForm(main.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

// Does nothing for another value of which, or when the proxy in question is missing.
void TSystemManagerForm::RefreshClockWeather(int64_t which) {
    if (which == kClockState && settings_.clock) {
        const RClockerInfo info = settings_.clock->ClockerInfo_rp();
        {
            ControlMarks::Scope mark(marks_, Clocker_Use_CheckBox_tc);
            Clocker_Use_CheckBox_tc->setChecked(info.Opened_b8);
        }
        X_Clocker_NumberBox_tc->setValue(info.Position_r.X);
        Y_Clocker_NumberBox_tc->setValue(info.Position_r.Y);
        ControlMarks::Scope mark(marks_, Clocker_BGAlphaBlend_TrackBar_tc);
        // The slider runs against the alpha: an alpha of 240 shows as position 15, and the change
        // handler's subtraction turns 15 back into 240.
        Clocker_BGAlphaBlend_TrackBar_tc->SetPosition_n32p(255 - info.AlphaBlend_u8);
    } else if (which == kWeatherState && settings_.weather) {
        const RWeatherShowerInfo info = settings_.weather->ShowerInfo_rp();
        {
            ControlMarks::Scope mark(marks_, Weather_Use_CheckBox_tc);
            Weather_Use_CheckBox_tc->setChecked(info.Opened_b8);
        }
        X_Weather_NumberBox_tc->setValue(info.Position_r.X);
        Y_Weather_NumberBox_tc->setValue(info.Position_r.Y);
        {
            ControlMarks::Scope mark(marks_, Weather_BGAlphaBlend_TrackBar_tc);
            Weather_BGAlphaBlend_TrackBar_tc->SetPosition_n32p(255 - info.AlphaBlend_u8);
        }
        int index = settings_.weather->IndexOfCity(info.City_ac16);
        // The fallback is for display only: the mark below keeps SwitchCity from being called. If
        // the default isn't listed either, the index stays -1 and the box is blank.
        if (index < 0) index = settings_.weather->IndexOfCity(kDefaultCity);
        ControlMarks::Scope mark(marks_, Weather_City_ComboBox_tc);
        Weather_City_ComboBox_tc->setCurrentIndex(index);
    }
}

void TSystemManagerForm::WallColourEchoed() { hide(); }

void TSystemManagerForm::Language_ComboBox_tcChange() {
    if (beingSet(Language_ComboBox_tc) || Language_ComboBox_tc->Tag == -1 || !settings_.language) return;
    const QVariant id = Language_ComboBox_tc->currentData();
    // Invalid when no entry is current, as after a failed findData.
    if (!id.isValid()) return;
    // Set before the captions are fetched, since text() reads the language in force; the callback
    // then lets the owner renew its own captions.
    settings_.language->SetCurrentLanguageID_u32p(id.toUInt());
    ShowObjectCaption();
    if (settings_.languageChanged) settings_.languageChanged();
}

void TSystemManagerForm::WallColor_ColorBox_tcChange() {
    if (beingSet(WallColor_ColorBox_tc)) return;
    const PZRPWInfo host = currentHost();
    if (!host) return;
    const int32_t colour = WallColor_ColorBox_tc->currentData().toInt();
    host->WallColor_n32 = colour;
    // The colour travels as a parameter and the body is empty. The form stays open here; the
    // host's echo closes it through wallColourEchoed.
    send(host, wallSettingCommand(547, host->LoginID_u64, {}, 0, colour, 0, settings_.sender));
}

void TSystemManagerForm::ApplyWorkArea_Button_tcClick() {
    const PZRPWInfo host = loggedHost();
    if (!host) return;
    // While the host cycles its cases nothing is sent, and the boxes keep what was typed so that
    // the operator can try again.
    if (host->CaseCycling_b8) {
        if (settings_.refuse) {
            settings_.refuse(text(1839), text(119));
        } else {
            TMessageBoxForm box(text(1839), text(119), settings_.language,
                                viewers::TRect{0, 0, 0x7FFF, 0x7FFF}, this);
            box.SetKind_u8p(TMessageBoxForm::KindOk);
            // The box takes its final size first, because the centring below uses its width and
            // height.
            box.adjustSize();
            const QPoint centre = geometry().center() - QPoint(box.width() / 2, box.height() / 2);
            box.SetLeft(centre.x());
            box.SetTop(centre.y());
            box.ShowModal();
        }
        return;
    }
    const int32_t x = X_WorkArea_NumberBox_tc->value();
    const int32_t y = Y_WorkArea_NumberBox_tc->value();
    const common::TRect area{x, y, edgeOf(x, W_WorkArea_NumberBox_tc->value()),
                             edgeOf(y, H_WorkArea_NumberBox_tc->value())};
    // The limit goes as 1 or 0 beside the rectangle, which is sent in either case.
    const int16_t limit = LimitWorkArea_CheckBox_tc->isChecked() ? 1 : 0;
    send(host, wallSettingCommand(545, host->LoginID_u64, rectBody(area), limit, 0, 0, settings_.sender));
}

void TSystemManagerForm::ClearBackground_Button_tcClick() {
    if (const PZRPWInfo host = loggedHost()) send(host, wallSettingCommand(538, host->LoginID_u64, {}, 0, 0, 0, settings_.sender));
}

void TSystemManagerForm::SetBackground_Button_tcClick() {
    // The Choosing test keeps a second list from being made over the first.
    if (Choosing() || !loggedHost()) return;
    showRows(false);
    // showRows leaves the language box and the close button alone, so they are hidden by hand;
    // endChoosing brings back exactly these two.
    Language_ComboBox_tc->hide();
    Close_Button_tc->hide();
    ImageViewList_tc = new panel::TObjectViewScrollBox(this);
    // The list runs from 40 to 644, which ends it above the choosing buttons at 656; its width of
    // 356 takes a tile of 340.
    ImageViewList_tc->setGeometry(kSide, kStrip + 8, kWidth - 2 * kSide, kChoosingHeight - kStrip - 64);
    const auto pictures = settings_.pictures ? settings_.pictures() : std::vector<RPictureChoice>{};
    for (const auto& p : pictures) {
        panel::TObjectViewItem* item = ImageViewList_tc->Add_ViewItem(16.0 / 9.0, kTileWidth, kTileHeight);
        if (!item) continue;
        item->SetName_s16p(p.Name);
        item->SetInfo_s16p(p.Info);
        if (!p.Thumbnail.isNull()) item->Image_tp()->SetPicture(p.Thumbnail);
        item->Unlock();
    }
    ImageViewList_tc->OnItemDblClick = [this](panel::TViewTile& tile) {
        if (auto* item = dynamic_cast<panel::TObjectViewItem*>(&tile)) {
            const QString name = item->Name_s16p();
            // Queued, because sendPicture hides the list and lets go of it, which shouldn't happen
            // while the list's own double-click handler is still running. The name is copied, so
            // the tile isn't needed by then.
            QMetaObject::invokeMethod(this, [this, name] { sendPicture(name); }, Qt::QueuedConnection);
        }
    };
    ImageViewList_tc->show();
    ChooseOK_Button_tc->show();
    ChooseCancel_Button_tc->show();
    resize(kWidth, kChoosingHeight);
    // The form has just grown to 700, so its place is checked again against the main window.
    placeInsideMainForm(pos());
}

// The host is asked for again, since it may have changed or logged out while the list was open.
// Without a host, folder or name nothing is sent, yet the choosing ends and the form hides all the
// same.
void TSystemManagerForm::sendPicture(const QString& name) {
    const PZRPWInfo host = loggedHost();
    const std::u16string folder = host && settings_.pictureFolder ? settings_.pictureFolder(host) : std::u16string();
    if (host && !folder.empty() && !name.isEmpty())
        send(host, wallSettingCommand(537, host->LoginID_u64, countedStringBody(folder + name.toStdU16String()), 0, 0, 0,
                                      settings_.sender));
    endChoosing();
    hide();
}

void TSystemManagerForm::ChooseOK_Button_tcClick() {
    auto* item = ImageViewList_tc ? ImageViewList_tc->Selected() : nullptr;
    // With nothing selected the list stays open.
    if (!item) return;
    sendPicture(item->Name_s16p());
}

void TSystemManagerForm::ChooseCancel_Button_tcClick() {
    endChoosing();
    // endChoosing leaves the rows hidden and the height at 700; ShowForm reloads the rows and sets
    // the size.
    ShowForm();
}

// Harmless when no list is open. The caller decides what follows, ShowForm or hide, as the host
// rows are not shown again here.
void TSystemManagerForm::endChoosing() {
    if (!ImageViewList_tc) return;
    ImageViewList_tc->hide();
    // Deleted later, from the event loop, in case one of the list's events is still being handled;
    // the pointer is cleared at once so that Choosing() is already false.
    ImageViewList_tc->deleteLater();
    ImageViewList_tc = nullptr;
    ChooseOK_Button_tc->hide();
    ChooseCancel_Button_tc->hide();
    Language_ComboBox_tc->show();
    Close_Button_tc->show();
}

void TSystemManagerForm::Clocker_Use_CheckBox_tcChange(bool& checked) {
    if (beingSet(Clocker_Use_CheckBox_tc) || !settings_.clock) return;
    if (checked)
        settings_.clock->OpenLEDClocker();
    else
        settings_.clock->CloseLEDClocker();
}

void TSystemManagerForm::Weather_Use_CheckBox_tcChange(bool& checked) {
    if (beingSet(Weather_Use_CheckBox_tc) || !settings_.weather) return;
    if (!checked) {
        settings_.weather->CloseShower();
        return;
    }
    if (Weather_City_ComboBox_tc->currentIndex() < 0) {
        // The shower is opened by city name, so without a chosen city the tick is taken back.
        checked = false;
        return;
    }
    settings_.weather->OpenShower(Weather_City_ComboBox_tc->currentText().toStdU16String());
}

// Shared by both boxes, and the pair is sent together: with 100, 50 stored, an X of 120 gives 120,
// 50. Leaving a box unchanged, or with the clock off, sends nothing.
void TSystemManagerForm::Clocker_Position_tcExit() {
    if (!settings_.clock || !Clocker_Use_CheckBox_tc->isChecked()) return;
    const common::TPoint p{X_Clocker_NumberBox_tc->value(), Y_Clocker_NumberBox_tc->value()};
    const common::TPoint stored = settings_.clock->Position_rp();
    if (p.X != stored.X || p.Y != stored.Y) settings_.clock->SetPosition(p);
}

// Works as the clock's handler does, against the weather proxy's stored position.
void TSystemManagerForm::Weather_Position_tcExit() {
    if (!settings_.weather || !Weather_Use_CheckBox_tc->isChecked()) return;
    const common::TPoint p{X_Weather_NumberBox_tc->value(), Y_Weather_NumberBox_tc->value()};
    const common::TPoint stored = settings_.weather->Position_rp();
    if (p.X != stored.X || p.Y != stored.Y) settings_.weather->SetPosition(p);
}

void TSystemManagerForm::Clocker_BGAlphaBlend_TrackBar_tcChange(int32_t position) {
    if (beingSet(Clocker_BGAlphaBlend_TrackBar_tc) || !settings_.clock || !Clocker_Use_CheckBox_tc->isChecked())
        return;
    const auto alpha = static_cast<uint8_t>(255 - std::clamp(position, 0, 255));
    // Compared with the proxy's value, so a move that ends on the same alpha isn't sent again.
    if (alpha != settings_.clock->ClockerInfo_rp().AlphaBlend_u8) settings_.clock->SetAlphaBlendValue(alpha);
}

void TSystemManagerForm::Weather_BGAlphaBlend_TrackBar_tcChange(int32_t position) {
    if (beingSet(Weather_BGAlphaBlend_TrackBar_tc) || !settings_.weather || !Weather_Use_CheckBox_tc->isChecked())
        return;
    const auto alpha = static_cast<uint8_t>(255 - std::clamp(position, 0, 255));
    if (alpha != settings_.weather->ShowerInfo_rp().AlphaBlend_u8) settings_.weather->SetAlphaBlendValue(alpha);
}

void TSystemManagerForm::Weather_City_ComboBox_tcChange() {
    // With the weather off, a choice only stays in the box; OpenShower takes it from there when
    // the weather is ticked.
    if (beingSet(Weather_City_ComboBox_tc) || !settings_.weather || !Weather_Use_CheckBox_tc->isChecked()) return;
    if (Weather_City_ComboBox_tc->currentIndex() < 0) return;
    settings_.weather->SwitchCity(Weather_City_ComboBox_tc->currentText().toStdU16String());
}

// The window has no frame, so the title strip is drawn here. The caption is looked up at each
// paint and follows the language without being stored.
void TSystemManagerForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), panel::qColorFromTColor(kFormColor));
    p.fillRect(QRect(0, 0, width(), kStrip), panel::qColorFromTColor(kStripColor));
    p.setPen(Qt::white);
    p.drawText(QRect(kSide, 0, width() - 2 * kSide, kStrip), Qt::AlignVCenter | Qt::AlignLeft, text(1691));
}

void TSystemManagerForm::mousePressEvent(QMouseEvent* event) {
    // Kept in screen coordinates: the form moves under the mouse, so positions relative to it
    // would shift during the drag.
    if (event->button() == Qt::LeftButton) MousePoint_rm = event->globalPosition().toPoint();
    QWidget::mousePressEvent(event);
}

void TSystemManagerForm::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint now = event->globalPosition().toPoint();
    placeInsideMainForm(pos() + (now - MousePoint_rm));
    // Renewed at each move, so the next step is only the distance since this one. This happens
    // even when the main window's edge holds the form back, and the form follows as soon as the
    // mouse turns round.
    MousePoint_rm = now;
}

// Uses the present size, so a caller that resizes has to do so first.
void TSystemManagerForm::placeInsideMainForm(QPoint topLeft) { move(keptInside(settings_.mainForm, topLeft, size())); }

}  // namespace console
