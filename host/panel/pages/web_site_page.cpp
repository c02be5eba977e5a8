#include "host/panel/pages/web_site_page.h"

#include <QCheckBox>

#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/smart_address.h"
#include "platform/log.h"

namespace panel {
namespace {

const platform::Log gLog("panel");
constexpr int32_t kBarHeight = 32;
constexpr int32_t kRow = 40;
constexpr int32_t kLabelWidth = 100;

std::u16string textOf(const TEdit& edit) { return edit.text().toStdU16String(); }

}  // namespace

TWebSitePage::TWebSitePage(Links links, TWebsiteListView& list, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), WebsiteListView_tc(&list) {
    createControls();
    list.setParent(this);
    list.OnSelectItemEvent = [this](TTileBox&, TViewTile* tile, bool selected) {
        WebsiteListView_OnSelectItem(static_cast<TWebsiteListItem*>(tile), selected);
    };
    list.OnItemDblClick = [this](TViewTile& tile) {
        WebsiteListView_OnItemDblClick(static_cast<TWebsiteListItem&>(tile));
    };
    list.show();
    layOut();
}

// The list outlives the page: it goes back to the host, unparented.
TWebSitePage::~TWebSitePage() {
    if (WebsiteListView_tc) {
        WebsiteListView_tc->OnSelectItemEvent = nullptr;
        WebsiteListView_tc->OnItemDblClick = nullptr;
        WebsiteListView_tc->setParent(nullptr);
    }
}

void TWebSitePage::createControls() {
    WEB_Functions_Panel_tc = new TPanel(this);
    WEB_Functions_Panel_tc->show();
    auto* f = WEB_Functions_Panel_tc;
    WEB_SimpleOnOff_Button_tc = new TButton(f);
    WEB_SimpleOnOff_Button_tc->SetDrawKind_e8p(E_Button_DrawKind_SimpleOnOffBar);
    WEB_SimpleOnOff_Button_tc->SetOwnerDraw_b8p(true);
    WEB_SimpleOnOff_Button_tc->SetOpened_b8p(false);
    Name_WEB_Edit_tc = new TEdit(f);
    URL_WEB_Edit_tc = new TEdit(f);
    AudoAddr_WEB_CheckBox_tc = new TCheckBox(f);
    AudoAddr_WEB_CheckBox_tc->setChecked(true);
    Kernel_WEB_ComboBox_tc = new TComboBox(f);
    Kernel_WEB_ComboBox_tc->addItems({QStringLiteral("Edge"), QStringLiteral("IE")});
    Kernel_WEB_ComboBox_tc->setCurrentIndex(0);
    AutoLogin_WEB_CheckBox_tc = new TCheckBox(f);
    UserName_WEB_Edit_tc = new TEdit(f);
    Password_WEB_Edit_tc = new TEdit(f);
    Password_WEB_Edit_tc->setEchoMode(QLineEdit::Password);
    TimeUpdate_WEB_CheckBox_tc = new TCheckBox(f);
    TimeUpdate_WEB_SpinEdit_tc = new TSpinEdit(f);
    TimeUpdate_WEB_SpinEdit_tc->setRange(1, kMaxUpdateSeconds);
    TimeUpdate_WEB_SpinEdit_tc->SetValue(static_cast<int32_t>(kDefaultUpdateTime));
    Add_WEB_Button_tc = new TButton(f);
    Del_WEB_Button_tc = new TButton(f);
    DelAll_WEB_Button_tc = new TButton(f);
    auto label = [f, this](int32_t item, const char* after) {
        auto* l = new TLabel(f);
        captions_.add(l, item, QString::fromLatin1(after));
        return l;
    };
    Name_WEB_Label_tc = label(97, ": ");
    Addr_WEB_Label_tc = label(1757, ": ");
    Kernel_WEB_Label_tc = label(1824, ": ");
    UserName_WEB_Label_tc = label(391, ":");
    Password_WEB_Label_tc = label(104, ":");
    captions_.add(AudoAddr_WEB_CheckBox_tc, 1811);
    captions_.add(TimeUpdate_WEB_CheckBox_tc, 1887);
    captions_.add(AutoLogin_WEB_CheckBox_tc, 1834);
    captions_.add(Add_WEB_Button_tc, 321);
    captions_.add(Del_WEB_Button_tc, 12);
    captions_.add(DelAll_WEB_Button_tc, 385);
    ShowObjectCaption();
    for (TButton* b : {Add_WEB_Button_tc, Del_WEB_Button_tc, DelAll_WEB_Button_tc}) b->SetOwnerDraw_b8p(true);
    QObject::connect(Add_WEB_Button_tc, &QPushButton::clicked, this, [this] { Add_WEB_Button_tcClick(); });
    QObject::connect(Del_WEB_Button_tc, &QPushButton::clicked, this, [this] { Del_WEB_Button_tcClick(); });
    QObject::connect(DelAll_WEB_Button_tc, &QPushButton::clicked, this, [this] { DelAll_WEB_Button_tcClick(); });
    QObject::connect(WEB_SimpleOnOff_Button_tc, &QPushButton::clicked, this, [this] { WEB_SimpleOnOff_Button_tcClick(); });
}

void TWebSitePage::ShowObjectCaption() { captions_.apply(links_.text); }

void TWebSitePage::layOut() {
    const int32_t w = width();
    const int32_t half = (w - 24) / 2;
    WEB_SimpleOnOff_Button_tc->setGeometry(0, 0, w, kBarHeight);
    int32_t y = kBarHeight + 8;
    Name_WEB_Label_tc->setGeometry(8, y, kLabelWidth, 32);
    Name_WEB_Edit_tc->setGeometry(12 + kLabelWidth, y, std::max(0, half - kLabelWidth - 4), 32);
    Kernel_WEB_Label_tc->setGeometry(16 + half, y, kLabelWidth + 40, 32);
    Kernel_WEB_ComboBox_tc->setGeometry(60 + half + kLabelWidth, y, std::max(0, half - kLabelWidth - 44), 32);
    y += kRow;
    Addr_WEB_Label_tc->setGeometry(8, y, kLabelWidth, 32);
    URL_WEB_Edit_tc->setGeometry(12 + kLabelWidth, y, std::max(0, w - 28 - 160 - kLabelWidth), 32);
    AudoAddr_WEB_CheckBox_tc->setGeometry(w - 168, y, 160, 32);
    y += kRow;
    AutoLogin_WEB_CheckBox_tc->setGeometry(8, y, 152, 32);
    const int32_t login = std::max(0, (w - 168 - 8 - 2 * (kLabelWidth + 4) - 8) / 2);
    UserName_WEB_Label_tc->setGeometry(168, y, kLabelWidth, 32);
    UserName_WEB_Edit_tc->setGeometry(172 + kLabelWidth, y, login, 32);
    Password_WEB_Label_tc->setGeometry(180 + kLabelWidth + login, y, kLabelWidth, 32);
    Password_WEB_Edit_tc->setGeometry(184 + 2 * kLabelWidth + login, y, login, 32);
    y += kRow;
    TimeUpdate_WEB_CheckBox_tc->setGeometry(8, y, 152, 32);
    TimeUpdate_WEB_SpinEdit_tc->setGeometry(168, y, 160, 32);
    y += kRow;
    const int32_t third = (w - 32) / 3;
    Add_WEB_Button_tc->setGeometry(8, y, third, 36);
    Del_WEB_Button_tc->setGeometry(16 + third, y, third, 36);
    DelAll_WEB_Button_tc->setGeometry(24 + 2 * third, y, third, 36);
    const int32_t open = WEB_SimpleOnOff_Button_tc->Opened_b8p() ? kBarHeight + 1 : y + 36 + 1;
    WEB_Functions_Panel_tc->setGeometry(0, 0, w, open);
    if (WebsiteListView_tc)
        WebsiteListView_tc->setGeometry(0, open + 4, w, std::max(0, height() - open - 4));
}

void TWebSitePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void TWebSitePage::notice(uint16_t subType) {
    if (links_.sendToQFW) links_.sendToQFW(sourceChangeNotice(subType));
}

bool TWebSitePage::confirmed(int32_t tag) {
    if (tag < 0) return true;
    return links_.confirm && links_.confirm(kTextDeleteSource, kCaptionQuestion);
}

bool TWebSitePage::Add_WEB_Button_tcClick() {
    auto* list = WebsiteListView_tc.data();
    std::u16string address = textOf(*URL_WEB_Edit_tc);
    if (list == nullptr || address.empty()) return false;
    if (AudoAddr_WEB_CheckBox_tc->isChecked()) address = smartAddress(address);
    list->LockChangeEvent();
    auto* item = list->Add_ViewItem(textOf(*Name_WEB_Edit_tc), address,
                                    static_cast<uint8_t>(std::max(0, Kernel_WEB_ComboBox_tc->currentIndex())),
                                    TWebsiteListView::kItemWidth, TWebsiteListView::kItemHeight, false);
    RWebsiteSite site = item->Site();
    site.TimedUpdate_b8 = TimeUpdate_WEB_CheckBox_tc->isChecked();
    site.UpdateTime_u32 = static_cast<uint32_t>(TimeUpdate_WEB_SpinEdit_tc->Value());
    site.AutoLogon_b8 = AutoLogin_WEB_CheckBox_tc->isChecked();
    site.UserName_s16 = textOf(*UserName_WEB_Edit_tc);
    site.Password_s16 = textOf(*Password_WEB_Edit_tc);
    item->SetSite(std::move(site));
    // A site the file could not keep would be gone at the next start while
    // the consoles were told of it: it is taken back instead.
    if (!list->Save()) {
        list->Del_ViewItem(list->ItemCount_n32p() - 1, false);
        list->UnlockChangeEvent(false);
        gLog.warn("web site %s not added: the list could not be saved", URL_WEB_Edit_tc->text().toUtf8().constData());
        return false;
    }
    list->UnlockChangeEvent(true);
    Name_WEB_Edit_tc->clear();
    URL_WEB_Edit_tc->clear();
    notice(kNoticeSiteAdded);
    return true;
}

bool TWebSitePage::Del_WEB_Button_tcClick(int32_t tag) {
    auto* list = WebsiteListView_tc.data();
    if (list == nullptr || list->Selected() == nullptr) return false;
    if (!confirmed(tag)) return false;
    const int32_t index = list->ItemIndex_n32p();
    if (index < 0) return false;
    list->Del_ViewItem(index, true);
    notice(kNoticeSiteDeleted);
    return true;
}

bool TWebSitePage::DelAll_WEB_Button_tcClick(int32_t tag) {
    auto* list = WebsiteListView_tc.data();
    if (list == nullptr || list->ItemCount_n32p() < 1) return false;
    if (!confirmed(tag)) return false;
    list->Clear_ViewItem(true);
    notice(kNoticeSiteDeleted);
    return true;
}

void TWebSitePage::WEB_SimpleOnOff_Button_tcClick() {
    foldFunctions(*WEB_SimpleOnOff_Button_tc, *WEB_Functions_Panel_tc, *Add_WEB_Button_tc);
    layOut();
}

void TWebSitePage::WebsiteListView_OnSelectItem(TWebsiteListItem* item, bool selected) {
    if (!selected || item == nullptr) {
        Name_WEB_Edit_tc->clear();
        URL_WEB_Edit_tc->clear();
        UserName_WEB_Edit_tc->clear();
        Password_WEB_Edit_tc->clear();
        AutoLogin_WEB_CheckBox_tc->setChecked(false);
        return;
    }
    const RWebsiteSite& site = item->Site();
    Name_WEB_Edit_tc->setText(QString::fromStdU16String(site.Name_s16));
    URL_WEB_Edit_tc->setText(QString::fromStdU16String(site.Site_s16));
    Kernel_WEB_ComboBox_tc->setCurrentIndex(site.Browser_u8 != 0 ? 1 : 0);
    AutoLogin_WEB_CheckBox_tc->setChecked(site.AutoLogon_b8);
    UserName_WEB_Edit_tc->setText(QString::fromStdU16String(site.UserName_s16));
    Password_WEB_Edit_tc->setText(QString::fromStdU16String(site.Password_s16));
    TimeUpdate_WEB_CheckBox_tc->setChecked(site.TimedUpdate_b8);
    TimeUpdate_WEB_SpinEdit_tc->SetValue(static_cast<int32_t>(std::min<uint32_t>(site.UpdateTime_u32, kMaxUpdateSeconds)));
}

bool TWebSitePage::WebsiteListView_OnItemDblClick(TWebsiteListItem& item) {
    if (!links_.showInCurrentViewer) return false;
    const RWebsiteSite& site = item.Site();
    std::u16string text = site.Site_s16;
    if (site.AutoLogon_b8 && links_.autoLoginText)
        text += links_.autoLoginText(site.Site_s16, site.UserName_s16, site.Password_s16);
    return links_.showInCurrentViewer(text, site.Browser_u8, site.UpdateTime_u32, site.TimedUpdate_b8);
}

}  // namespace panel
