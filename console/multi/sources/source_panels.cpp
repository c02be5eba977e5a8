#include "console/multi/sources/source_panels.h"

#include <QCheckBox>
#include <QColor>
#include <QPalette>

#include <algorithm>

#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/edit.h"
#include "console/controls/memo.h"
#include "console/controls/number_box.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"

namespace console {

namespace {

constexpr int kRow = 26;     // one row of the strips
constexpr int kMargin = 8;
constexpr int kFoldBarWidth = 60, kFoldBarHeight = 20;
constexpr int kFirstRow = kFoldBarHeight + 4;
// The source kind of the host's own capture inputs, which have no OS or stop-edit time.
constexpr uint8_t kLocalCaptureKind = 100;
constexpr size_t kCtrlOSOffset = 9;
constexpr int32_t kMaxUpdateTime = 268435454;
const QColor kListColor(0x09, 0x2C, 0x60);  // the main window's face

std::u16string u16(const QString& s) { return s.toStdU16String(); }
QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

template <class Control>
Control* place(QWidget* strip, int x, int y, int w, int h) {
    auto* c = new Control(strip);
    c->setGeometry(x, y, w, h);
    c->show();
    return c;
}

TButton* button(QWidget* strip, int x, int y, int w, std::function<void()> click) {
    auto* b = place<TButton>(strip, x, y, w, kRow);
    QObject::connect(b, &QPushButton::clicked, b, std::move(click));
    return b;
}

}  // namespace

TSourcePanels::TSourcePanels(Links links, Strips strips, const TLanguageManager* language)
    : links_(std::move(links)),
      language_(language),
      edits_({links_.currentHost, links_.send, links_.sender, links_.webSiteWhileLoggedOut}),
      play_(links_.currentViewer),
      inputs_(new TConsoleInputList()),
      websites_(new TConsoleWebsiteList()),
      windows_(new TConsoleWindowList()),
      apps_(new TConsoleAppList()) {
    if (strips.web) createWebStrip(strips.web);
    if (strips.apps) createAppStrip(strips.apps);
    if (strips.desktops) createDesktopsStrip(strips.desktops);
    createFoldBar(EStrip::Web, strips.web, websites_);
    createFoldBar(EStrip::Apps, strips.apps, apps_);
    createFoldBar(EStrip::Desktops, strips.desktops, inputs_);
    // The lists lie on the window's own colour, their tiles in theirs.
    for (panel::TTileBox* list : std::initializer_list<panel::TTileBox*>{inputs_, websites_, windows_, apps_})
        for (QWidget* w : {static_cast<QWidget*>(list->viewport()), list->Content()}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, kListColor);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
    bindLists();
    ShowObjectCaption();
}

TSourcePanels::~TSourcePanels() {
    for (QWidget* list : std::initializer_list<QWidget*>{inputs_, websites_, windows_, apps_})
        if (list && !list->parent()) delete list;
}

QString TSourcePanels::text(int32_t number) const {
    return language_ ? QString::fromStdU16String(language_->GetItemName(number)) : QString();
}

void TSourcePanels::createWebStrip(QWidget* strip) {
    const int w = strip->width() - 2 * kMargin;
    int y = kFirstRow;
    Name_WEB_Edit_tc = place<TEdit>(strip, kMargin, y, w, kRow);
    y += kRow + 4;
    URL_WEB_Memo_tc = place<TMemo>(strip, kMargin, y, w, 2 * kRow);
    y += 2 * kRow + 4;
    Browser_WEB_ComboBox_tc = place<TComboBox>(strip, kMargin, y, 80, kRow);
    Browser_WEB_ComboBox_tc->addItems({QStringLiteral("Edge"), QStringLiteral("IE")});
    Browser_WEB_ComboBox_tc->setCurrentIndex(0);
    AudoAddr_WEB_CheckBox_tc = place<QCheckBox>(strip, kMargin + 88, y, 90, kRow);
    AudoAddr_WEB_CheckBox_tc->setChecked(true);
    TimedUpdate_WEB_CheckBox_tc = place<QCheckBox>(strip, kMargin + 180, y, 90, kRow);
    UpdateTime_WEB_NumberBox_tc = new TNumberBox();
    UpdateTime_WEB_NumberBox_tc->setRange(1, kMaxUpdateTime);
    UpdateTime_WEB_NumberBox_tc->setValue(int(panel::kDefaultUpdateTime));
    UpdateTime_WEB_NumberBox_tc->SetParent(strip);
    UpdateTime_WEB_NumberBox_tc->SetBoundsRect(QRect(kMargin + 272, y, std::max(60, w - 272), kRow));
    UpdateTime_WEB_NumberBox_tc->Show();
    y += kRow + 4;
    const int third = (w - 8) / 3;
    Add_WEB_Button_tc = button(strip, kMargin, y, third, [this] { AddWebSite(); });
    Del_WEB_Button_tc = button(strip, kMargin + third + 4, y, third, [this] { DeleteWebSite(); });
    DelAll_WEB_Button_tc = button(strip, kMargin + 2 * (third + 4), y, third, [this] { DeleteAllWebSites(); });
}

void TSourcePanels::createAppStrip(QWidget* strip) {
    const int w = strip->width() - 2 * kMargin;
    int y = kFirstRow;
    AppDock_Name_Edit_tc = place<TEdit>(strip, kMargin, y, w, kRow);
    y += kRow + 4;
    AppDock_EXEFile_Memo_tc = place<TMemo>(strip, kMargin, y, w, kRow);
    y += kRow + 4;
    AppDock_StartParam_Memo_tc = place<TMemo>(strip, kMargin, y, w, kRow);
    y += kRow + 4;
    const int third = (w - 8) / 3;
    Add_AppDock_Button_tc = button(strip, kMargin, y, third, [this] { AddApp(); });
    Del_AppDock_Button_tc = button(strip, kMargin + third + 4, y, third, [this] { DeleteApp(); });
    DelAll_AppDock_Button_tc = button(strip, kMargin + 2 * (third + 4), y, third, [this] { DeleteAllApps(); });
}

void TSourcePanels::createDesktopsStrip(QWidget* strip) {
    const int w = strip->width() - 2 * kMargin;
    int y = kFirstRow;
    // The name and the modify button share the first row; OS and stop-edit time below.
    const int buttonWidth = 80;
    Name_Desktops_Edit_tc = place<TEdit>(strip, kMargin, y, w - buttonWidth - 4, kRow);
    Modify_Desktops_Button_tc = button(strip, kMargin + w - buttonWidth, y, buttonWidth, [this] { ModifySharer(); });
    y += kRow + 4;
    Kind_Desktops_ComboBox_tc = place<TComboBox>(strip, kMargin, y, 100, kRow);
    Kind_Desktops_ComboBox_tc->addItems({QStringLiteral("Windows"), QStringLiteral("Other")});
    Kind_Desktops_ComboBox_tc->setCurrentIndex(0);
    Desktops_StopEditTime_NumberBox_tc = new TNumberBox();
    // Its signed 16-bit field on the wire, as the host's own page keeps it.
    Desktops_StopEditTime_NumberBox_tc->setRange(kMinStopEditTime, kMaxStopEditTime);
    Desktops_StopEditTime_NumberBox_tc->setValue(int(edits_.StopEditTimes_MouseStatic_u32m));
    Desktops_StopEditTime_NumberBox_tc->SetParent(strip);
    Desktops_StopEditTime_NumberBox_tc->SetBoundsRect(QRect(kMargin + 108, y, std::max(60, w - 108), kRow));
    Desktops_StopEditTime_NumberBox_tc->Show();
}

void TSourcePanels::createFoldBar(EStrip which, QWidget* strip, QWidget* list) {
    if (!strip) return;
    RFold& f = fold(which);
    f.Strip = strip;
    f.List = list;
    f.Bar = place<panel::TImage>(strip, (strip->width() - kFoldBarWidth) / 2, 0, kFoldBarWidth, kFoldBarHeight);
    f.Bar->SetStretch(true);
    const auto face = [this, which](panel::TImage& image, int n) {
        const char* stem = fold(which).Tag != 0 ? "Deploy_V_%1" : "Retract_V_%1";
        image.LoadPNGFromResourceName(QString::fromLatin1(stem).arg(n));
    };
    f.Bar->OnMouseEnter = [face](panel::TImage& i) { face(i, 2); };
    f.Bar->OnMouseLeave = [face](panel::TImage& i) { face(i, 1); };
    f.Bar->OnMouseDown = [face](panel::TImage& i, QMouseEvent&) { face(i, 3); };
    f.Bar->OnMouseUp = [face](panel::TImage& i, QMouseEvent&) { face(i, 1); };
    f.Bar->OnClick = [this, which](panel::TImage&) { FoldBarClick(which); };
    face(*f.Bar, 1);
    placeStrip(which, openHeight(which));
}

int TSourcePanels::openHeight(EStrip which) const {
    const auto bottom = [](const QWidget* w) { return w ? w->geometry().bottom() + 1 : 0; };
    switch (which) {
        case EStrip::Web: return bottom(Add_WEB_Button_tc) + 16;
        case EStrip::Apps: return bottom(Add_AppDock_Button_tc) + 16;
        case EStrip::Desktops: {
            const bool timeShown = Desktops_StopEditTime_NumberBox_tc && Desktops_StopEditTime_NumberBox_tc->Visible();
            const QRect time = timeShown ? Desktops_StopEditTime_NumberBox_tc->BoundsRect() : QRect();
            return (timeShown ? time.bottom() + 1 : bottom(Modify_Desktops_Button_tc)) + 16;
        }
    }
    return 0;
}

void TSourcePanels::placeStrip(EStrip which, int height) {
    RFold& f = fold(which);
    if (!f.Strip) return;
    QWidget* page = f.Strip->parentWidget();
    const int pageHeight = page ? page->height() : f.Strip->y() + f.Strip->height();
    f.Strip->setGeometry(f.Strip->x(), pageHeight - height, f.Strip->width(), height);
    // The extra 20 pixels push the list's scroll bar out of sight.
    if (f.List && page && f.List->parentWidget() == page)
        f.List->setGeometry(0, 0, page->width() + 20, pageHeight - height);
}

void TSourcePanels::FoldBarClick(EStrip which) {
    RFold& f = fold(which);
    if (!f.Strip) return;
    f.Tag = f.Tag != 0 ? 0 : 1;
    const bool open = f.Tag == 0;
    std::vector<QWidget*> nameRow;
    switch (which) {
        case EStrip::Web: nameRow = {Name_WEB_Edit_tc}; break;
        case EStrip::Apps: nameRow = {AppDock_Name_Edit_tc}; break;
        case EStrip::Desktops: nameRow = {Name_Desktops_Edit_tc, Modify_Desktops_Button_tc}; break;
    }
    for (QWidget* w : nameRow)
        if (w) w->setVisible(open);
    placeStrip(which, open ? openHeight(which) : 2 * f.Bar->height());
    f.Bar->LoadPNGFromResourceName(QString::fromLatin1(open ? "Retract_V_1" : "Deploy_V_1"));
}

void TSourcePanels::bindLists() {
    websites_->OnSelectItemEvent = [this](panel::TTileBox&, panel::TViewTile* tile, bool selected) {
        WebSelected(static_cast<panel::TWebsiteListItem*>(tile), selected);
    };
    apps_->OnSelectItemEvent = [this](panel::TTileBox&, panel::TViewTile* tile, bool selected) {
        AppSelected(static_cast<panel::TAppListItem*>(tile), selected);
    };
    inputs_->OnSelectItemEvent = [this](panel::TTileBox&, panel::TViewTile* tile, bool selected) {
        InputSelected(static_cast<panel::TInputerViewItem*>(tile), selected);
    };
    websites_->OnItemDblClick = [this](panel::TViewTile& t) { WebDblClick(static_cast<panel::TWebsiteListItem*>(&t)); };
    windows_->OnItemDblClick = [this](panel::TViewTile& t) { WindowDblClick(static_cast<panel::TWindowListItem*>(&t)); };
    apps_->OnItemDblClick = [this](panel::TViewTile& t) { AppDblClick(static_cast<panel::TAppListItem*>(&t)); };
    inputs_->OnItemDblClick = [this](panel::TViewTile&) { InputDblClick(); };
}

void TSourcePanels::Bind(uint64_t hostId, THostMessageDispatch* dispatch) {
    inputs_->SetID_ZRPW_u64p(hostId);
    websites_->SetID_ZRPW_u64p(hostId);
    windows_->SetID_ZRPW_u64p(hostId);
    apps_->SetID_ZRPW_u64p(hostId);
    if (!dispatch) return;
    for (ESourceList list : {ESourceList::Inputs, ESourceList::Websites, ESourceList::Windows, ESourceList::Apps})
        dispatch->SetListHost(list, hostId);
}

void TSourcePanels::FillTargets(THostMessageDispatch::Targets& t) {
    t.inputs = [this](int16_t stopEditTime, std::vector<panel::RInputerTile> list) {
        if (TakeStopEditTime(stopEditTime)) ShowStopEditTime();
        inputs_->Show(list);
    };
    t.websites = [this](std::vector<panel::RWebsiteSite> list) { websites_->Show(list); };
    t.windows = [this](std::vector<panel::WindowListEntry> list) { windows_->Show(list); };
    t.apps = [this](std::vector<panel::RAppProgram> list) { apps_->Show(list); };
    t.inputAlias = [this](int16_t stopEditTime, const std::u16string& id, const std::u16string& alias, uint8_t os) {
        if (stopEditTimeTaken(stopEditTime) && Desktops_StopEditTime_NumberBox_tc)
            Desktops_StopEditTime_NumberBox_tc->setValue(stopEditTime);
        inputs_->SetAlias(id, alias, os);
    };
}

// The host keeps the time in a signed field.
bool TSourcePanels::TakeStopEditTime(int16_t seconds) {
    if (!stopEditTimeTaken(seconds)) return false;
    edits_.StopEditTimes_MouseStatic_u32m = uint32_t(seconds);
    return true;
}

void TSourcePanels::ShowStopEditTime() {
    if (Desktops_StopEditTime_NumberBox_tc)
        Desktops_StopEditTime_NumberBox_tc->setValue(int(edits_.StopEditTimes_MouseStatic_u32m));
}

void TSourcePanels::HideStopEditTime() {
    if (!Desktops_StopEditTime_NumberBox_tc) return;
    Desktops_StopEditTime_NumberBox_tc->Hide();
    if (!Folded(EStrip::Desktops)) placeStrip(EStrip::Desktops, openHeight(EStrip::Desktops));
}

void TSourcePanels::RegisterDragSources(TWindowViewerFace& face) {
    // A tile lies on its list's content, on its viewport: the viewport stands for the list.
    const auto source = [&face](panel::TTileBox* list, EDragSourceKind kind, TDropReader read) {
        list->SetCanDragItem_b8p(true);
        face.RegisterDragSource(list->viewport(), kind, std::move(read));
    };
    source(websites_, EDragSourceKind::WebSite, [](QWidget* item) -> std::optional<RDropContent> {
        const auto* tile = dynamic_cast<const panel::TWebsiteListItem*>(item);
        if (!tile) return std::nullopt;
        const panel::RWebsiteSite& s = tile->Site();
        RDropContent c;
        c.Name = s.Site_s16;
        c.SubKind = s.Browser_u8;
        c.Timed = s.TimedUpdate_b8;
        c.Number = s.UpdateTime_u32;
        return c;
    });
    source(windows_, EDragSourceKind::Window, [](QWidget* item) -> std::optional<RDropContent> {
        const auto* tile = dynamic_cast<const panel::TWindowListItem*>(item);
        if (!tile) return std::nullopt;
        RDropContent c;
        c.Number = tile->Entry().handle;
        return c;
    });
    source(apps_, EDragSourceKind::Application, [](QWidget* item) -> std::optional<RDropContent> {
        const auto* tile = dynamic_cast<const panel::TAppListItem*>(item);
        if (!tile) return std::nullopt;
        const panel::RAppProgram& p = tile->Program();
        RDropContent c;
        c.ID = p.ID_u64;
        c.Name = p.EXE_s16;
        c.Params = p.Param_s16;
        c.Alarm = p.AlarmContent_s16;
        return c;
    });
    source(inputs_, EDragSourceKind::Input, [](QWidget* item) -> std::optional<RDropContent> {
        const auto* tile = dynamic_cast<const panel::TInputerViewItem*>(item);
        if (!tile || !tile->Source_r) return std::nullopt;
        RDropContent c;
        c.Name = tile->Source_r->ID_s16;
        return c;
    });
}

void TSourcePanels::ShowObjectCaption() {
    const auto caption = [this](auto* control, int32_t number) {
        if (control) control->setText(text(number));
    };
    caption(AudoAddr_WEB_CheckBox_tc, 1811);
    caption(TimedUpdate_WEB_CheckBox_tc, 1887);
    caption(Add_WEB_Button_tc, 321);
    caption(Add_AppDock_Button_tc, 321);
    caption(Del_WEB_Button_tc, 12);
    caption(Del_AppDock_Button_tc, 12);
    caption(DelAll_WEB_Button_tc, 1850);
    caption(DelAll_AppDock_Button_tc, 1850);
    caption(Modify_Desktops_Button_tc, 586);
}

void TSourcePanels::WebSelected(const panel::TWebsiteListItem* item, bool selected) {
    if (!Name_WEB_Edit_tc) return;
    if (selected && item) {
        const panel::RWebsiteSite& s = item->Site();
        Name_WEB_Edit_tc->setText(q(s.Name_s16));
        URL_WEB_Memo_tc->setPlainText(q(s.Site_s16));
        Browser_WEB_ComboBox_tc->setCurrentIndex(s.Browser_u8 != 0 ? 1 : 0);
        webAutoLogon_ = s.AutoLogon_b8;
        webUserName_ = s.UserName_s16;
        webPassword_ = s.Password_s16;
        TimedUpdate_WEB_CheckBox_tc->setChecked(s.TimedUpdate_b8);
        UpdateTime_WEB_NumberBox_tc->setValue(int(std::min<uint32_t>(s.UpdateTime_u32, kMaxUpdateTime)));
        return;
    }
    Name_WEB_Edit_tc->clear();
    URL_WEB_Memo_tc->clear();
    webAutoLogon_ = false;
    webUserName_.clear();
    webPassword_.clear();
    AudoAddr_WEB_CheckBox_tc->setChecked(false);
    TimedUpdate_WEB_CheckBox_tc->setChecked(false);
    UpdateTime_WEB_NumberBox_tc->setValue(int(panel::kDefaultUpdateTime));
}

void TSourcePanels::AppSelected(const panel::TAppListItem* item, bool selected) {
    if (!AppDock_Name_Edit_tc) return;
    const panel::RAppProgram none;
    const panel::RAppProgram& p = selected && item ? item->Program() : none;
    AppDock_Name_Edit_tc->setText(q(p.Name_s16));
    AppDock_EXEFile_Memo_tc->setPlainText(q(p.EXE_s16));
    AppDock_StartParam_Memo_tc->setPlainText(q(p.Param_s16));
}

void TSourcePanels::InputSelected(const panel::TInputerViewItem* item, bool selected) {
    if (!Name_Desktops_Edit_tc) return;
    Desktops_StopEditTime_NumberBox_tc->setValue(int(edits_.StopEditTimes_MouseStatic_u32m));
    const bool sharer = selected && item && item->Source_r;
    if (!sharer) {
        Name_Desktops_Edit_tc->clear();
        Kind_Desktops_ComboBox_tc->setCurrentIndex(0);
    } else {
        Name_Desktops_Edit_tc->setText(q(item->Source_r->Name_s16));
        Kind_Desktops_ComboBox_tc->setCurrentIndex(item->Source_r->Head_au8[kCtrlOSOffset] != 0 ? 1 : 0);
    }
    // The host's own capture inputs have no OS and no stop-edit time.
    const bool withTime = sharer && item->Developer_u8p() != kLocalCaptureKind;
    Kind_Desktops_ComboBox_tc->setVisible(withTime);
    if (withTime) Desktops_StopEditTime_NumberBox_tc->Show();
    else Desktops_StopEditTime_NumberBox_tc->Hide();
    if (!Folded(EStrip::Desktops)) placeStrip(EStrip::Desktops, openHeight(EStrip::Desktops));
}

bool TSourcePanels::WebDblClick(const panel::TWebsiteListItem* clicked) {
    TWindowViewer* viewer = links_.currentViewer ? links_.currentViewer() : nullptr;
    if (!viewer || !clicked || !websites_->Selected()) return false;
    const panel::RWebsiteSite& s = clicked->Site();
    return viewer->Start_WebViewer(s.Site_s16, s.Browser_u8, s.TimedUpdate_b8, s.UpdateTime_u32);
}

bool TSourcePanels::WindowDblClick(const panel::TWindowListItem* clicked) {
    return play_.Window(windows_->Selected() != nullptr, clicked ? &clicked->Entry() : nullptr);
}

bool TSourcePanels::AppDblClick(const panel::TAppListItem* clicked) {
    return play_.App(apps_->Selected() != nullptr, clicked ? &clicked->Program() : nullptr);
}

bool TSourcePanels::InputDblClick() {
    const panel::TInputerViewItem* selected = inputs_->Selected();
    return play_.Input(selected && selected->Source_r ? &*selected->Source_r : nullptr);
}

bool TSourcePanels::CameraDblClick(const panel::TVideoDeviceViewItem* selected) {
    if (!selected || !selected->Camera_r) return play_.Camera(nullptr);
    const RCameraChoice channel{selected->Camera_r->DeviceID_u64, selected->Camera_r->Channel_u16};
    return play_.Camera(&channel);
}

bool TSourcePanels::AddWebSite() {
    if (!Name_WEB_Edit_tc) return false;
    RWebSiteEdit e;
    e.Name_s16 = u16(Name_WEB_Edit_tc->text());
    e.Site_s16 = u16(URL_WEB_Memo_tc->toPlainText());
    e.Browser_u8 = uint8_t(std::max(0, Browser_WEB_ComboBox_tc->currentIndex()));
    e.SmartAddress_b8 = AudoAddr_WEB_CheckBox_tc->isChecked();
    e.AutoLogon_b8 = webAutoLogon_;
    e.UserName_s16 = webUserName_;
    e.Password_s16 = webPassword_;
    e.TimedUpdate_b8 = TimedUpdate_WEB_CheckBox_tc->isChecked();
    e.UpdateTime_n32 = UpdateTime_WEB_NumberBox_tc->value();
    return edits_.AddWebSite(e);
}

namespace {
template <class List>
std::optional<int32_t> selectedIndex(const List& list) {
    const auto* tile = list.Selected();
    return tile ? std::optional(tile->Index_n32p()) : std::nullopt;
}
}  // namespace

bool TSourcePanels::DeleteWebSite() { return edits_.DeleteWebSite(selectedIndex(*websites_)); }
bool TSourcePanels::DeleteAllWebSites() { return edits_.DeleteAllWebSites(size_t(websites_->ItemCount_n32p())); }

bool TSourcePanels::AddApp() {
    if (!AppDock_Name_Edit_tc) return false;
    std::u16string name = u16(AppDock_Name_Edit_tc->text()), program = u16(AppDock_EXEFile_Memo_tc->toPlainText()),
                   commandLine = u16(AppDock_StartParam_Memo_tc->toPlainText());
    if (!edits_.AddApp(name, program, commandLine)) return false;
    AppDock_Name_Edit_tc->clear();
    AppDock_EXEFile_Memo_tc->clear();
    AppDock_StartParam_Memo_tc->clear();
    return true;
}

bool TSourcePanels::DeleteApp() { return edits_.DeleteApp(selectedIndex(*apps_)); }
bool TSourcePanels::DeleteAllApps() { return edits_.DeleteAllApps(size_t(apps_->ItemCount_n32p())); }

bool TSourcePanels::ModifySharer() {
    if (!Name_Desktops_Edit_tc) return false;
    const panel::TInputerViewItem* item = inputs_->Selected();
    std::optional<RSharerRecord> sharer;
    if (item && item->Source_r) {
        const panel::RInputerTile& s = *item->Source_r;
        sharer = RSharerRecord{s.ID_s16, s.Name_s16, s.Description_s16, s.Head_au8[kCtrlOSOffset]};
    }
    return edits_.ModifySharer(sharer ? &*sharer : nullptr, u16(Name_Desktops_Edit_tc->text()),
                               uint8_t(std::max(0, Kind_Desktops_ComboBox_tc->currentIndex())),
                               Desktops_StopEditTime_NumberBox_tc->value());
}

}  // namespace console
