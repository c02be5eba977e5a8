#include "host/panel/pages/app_dock_page.h"

#include "host/panel/kit/button.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/app_list_view.h"

namespace panel {
namespace {

constexpr int32_t kBarHeight = 32;
constexpr int32_t kRow = 40;
constexpr int32_t kLabelWidth = 160;

std::u16string textOf(const TEdit& edit) { return edit.text().toStdU16String(); }

}  // namespace

TAppDockPage::TAppDockPage(Links links, TAppListView& list, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), AppListView_tc(&list) {
    createControls();
    list.setParent(this);
    list.OnSelectItem = [this](TAppListItem* item, bool selected) { App_OnSelectItem(item, selected); };
    list.OnItemDblClick = [this](TViewTile& tile) { App_OnItemDblClick(static_cast<TAppListItem&>(tile)); };
    list.show();
    layOut();
}

// The list outlives the page: it goes back to the host, unparented.
TAppDockPage::~TAppDockPage() {
    if (AppListView_tc) {
        AppListView_tc->OnSelectItem = nullptr;
        AppListView_tc->OnItemDblClick = nullptr;
        AppListView_tc->setParent(nullptr);
    }
}

void TAppDockPage::createControls() {
    AppDock_Functions_Panel_tc = new TPanel(this);
    AppDock_Functions_Panel_tc->show();
    auto* f = AppDock_Functions_Panel_tc;
    AppDock_SimpleOnOff_Button_tc = new TButton(f);
    AppDock_SimpleOnOff_Button_tc->SetDrawKind_e8p(E_Button_DrawKind_SimpleOnOffBar);
    AppDock_SimpleOnOff_Button_tc->SetOwnerDraw_b8p(true);
    AppDock_SimpleOnOff_Button_tc->SetOpened_b8p(false);
    AppDock_Name_Edit_tc = new TEdit(f);
    AppDock_EXEFile_Edit_tc = new TEdit(f);
    AppDock_StartParam_Edit_tc = new TEdit(f);
    AppDock_AlarmContent_Edit_tc = new TEdit(f);
    Add_AppDock_Button_tc = new TButton(f);
    Del_AppDock_Button_tc = new TButton(f);
    DelAll_AppDock_Button_tc = new TButton(f);
    Modify_AppDock_Button_tc = new TButton(f);
    for (TButton* b : {Add_AppDock_Button_tc, Del_AppDock_Button_tc, DelAll_AppDock_Button_tc, Modify_AppDock_Button_tc})
        b->SetOwnerDraw_b8p(true);
    const int32_t fields[] = {97, 1744, 1745, 1809};
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new TLabel(f);
        captions_.add(labels_[i], fields[i], QStringLiteral(": "));
    }
    captions_.add(Add_AppDock_Button_tc, 321);
    captions_.add(Del_AppDock_Button_tc, 12);
    captions_.add(DelAll_AppDock_Button_tc, 385);
    captions_.add(Modify_AppDock_Button_tc, 586);
    ShowObjectCaption();
    QObject::connect(Add_AppDock_Button_tc, &QPushButton::clicked, this, [this] { Add_AppDock_Button_tcClick(); });
    QObject::connect(Del_AppDock_Button_tc, &QPushButton::clicked, this, [this] { Del_AppDock_Button_tcClick(); });
    QObject::connect(DelAll_AppDock_Button_tc, &QPushButton::clicked, this,
                     [this] { DelAll_AppDock_Button_tcClick(); });
    QObject::connect(Modify_AppDock_Button_tc, &QPushButton::clicked, this,
                     [this] { Modify_AppDock_Button_tcClick(); });
    QObject::connect(AppDock_SimpleOnOff_Button_tc, &QPushButton::clicked, this,
                     [this] { AppDock_SimpleOnOff_Button_tcClick(); });
}

void TAppDockPage::ShowObjectCaption() { captions_.apply(links_.text); }

void TAppDockPage::layOut() {
    const int32_t w = width();
    AppDock_SimpleOnOff_Button_tc->setGeometry(0, 0, w, kBarHeight);
    int32_t y = kBarHeight + 8;
    TEdit* const edits[] = {AppDock_Name_Edit_tc, AppDock_EXEFile_Edit_tc, AppDock_StartParam_Edit_tc,
                                  AppDock_AlarmContent_Edit_tc};
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setGeometry(8, y, kLabelWidth, 32);
        edits[i]->setGeometry(12 + kLabelWidth, y, std::max(0, w - 20 - kLabelWidth), 32);
        y += kRow;
    }
    const int32_t quarter = (w - 40) / 4;
    int32_t x = 8;
    for (TButton* b : {Add_AppDock_Button_tc, Del_AppDock_Button_tc, DelAll_AppDock_Button_tc,
                       Modify_AppDock_Button_tc}) {
        b->setGeometry(x, y, quarter, 36);
        x += quarter + 8;
    }
    const int32_t open = AppDock_SimpleOnOff_Button_tc->Opened_b8p() ? kBarHeight + 1 : y + 36 + 1;
    AppDock_Functions_Panel_tc->setGeometry(0, 0, w, open);
    if (AppListView_tc) AppListView_tc->setGeometry(0, open + 4, w, std::max(0, height() - open - 4));
}

void TAppDockPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void TAppDockPage::notice(uint16_t subType) {
    if (links_.sendToQFW) links_.sendToQFW(sourceChangeNotice(subType));
}

bool TAppDockPage::confirmed(int32_t tag) {
    if (tag < 0) return true;
    return links_.confirm && links_.confirm(kTextDeleteSource, kCaptionQuestion);
}

bool TAppDockPage::Add_AppDock_Button_tcClick() {
    auto* list = AppListView_tc.data();
    if (list == nullptr || AppDock_EXEFile_Edit_tc->text().isEmpty()) return false;
    list->Add_ViewItem(textOf(*AppDock_Name_Edit_tc), textOf(*AppDock_EXEFile_Edit_tc),
                       textOf(*AppDock_StartParam_Edit_tc), textOf(*AppDock_AlarmContent_Edit_tc),
                       TAppListView::kItemWidth, TAppListView::kItemHeight, true);
    for (TEdit* e : {AppDock_Name_Edit_tc, AppDock_EXEFile_Edit_tc, AppDock_StartParam_Edit_tc,
                     AppDock_AlarmContent_Edit_tc})
        e->clear();
    notice(kNoticeAppAdded);
    return true;
}

bool TAppDockPage::Del_AppDock_Button_tcClick(int32_t tag) {
    auto* list = AppListView_tc.data();
    if (list == nullptr || list->Selected() == nullptr) return false;
    if (!confirmed(tag)) return false;
    const int32_t index = list->ItemIndex_n32p();
    if (index < 0) return false;
    list->Del_ViewItem(index, true);
    notice(kNoticeAppDeleted);
    return true;
}

bool TAppDockPage::DelAll_AppDock_Button_tcClick(int32_t tag) {
    auto* list = AppListView_tc.data();
    if (list == nullptr || list->ItemCount_n32p() < 1) return false;
    if (!confirmed(tag)) return false;
    list->Clear_ViewItem(true);
    notice(kNoticeAppDeleted);
    return true;
}

bool TAppDockPage::Modify_AppDock_Button_tcClick() {
    auto* list = AppListView_tc.data();
    TAppListItem* item = list ? list->Selected() : nullptr;
    if (item == nullptr || AppDock_EXEFile_Edit_tc->text().isEmpty()) return false;
    RAppProgram program = item->Program();
    program.Name_s16 = textOf(*AppDock_Name_Edit_tc);
    program.EXE_s16 = textOf(*AppDock_EXEFile_Edit_tc);
    program.Param_s16 = textOf(*AppDock_StartParam_Edit_tc);
    program.AlarmContent_s16 = textOf(*AppDock_AlarmContent_Edit_tc);
    item->SetProgram(std::move(program));
    return list->Save();
}

void TAppDockPage::AppDock_SimpleOnOff_Button_tcClick() {
    foldFunctions(*AppDock_SimpleOnOff_Button_tc, *AppDock_Functions_Panel_tc, *Add_AppDock_Button_tc);
    layOut();
}

void TAppDockPage::App_OnSelectItem(TAppListItem* item, bool selected) {
    if (!selected || item == nullptr) return;
    const RAppProgram& p = item->Program();
    AppDock_Name_Edit_tc->setText(QString::fromStdU16String(p.Name_s16));
    AppDock_EXEFile_Edit_tc->setText(QString::fromStdU16String(p.EXE_s16));
    AppDock_StartParam_Edit_tc->setText(QString::fromStdU16String(p.Param_s16));
    AppDock_AlarmContent_Edit_tc->setText(QString::fromStdU16String(p.AlarmContent_s16));
}

bool TAppDockPage::App_OnItemDblClick(TAppListItem& item) {
    if (!links_.dockInCurrentViewer) return false;
    const RAppProgram& p = item.Program();
    return links_.dockInCurrentViewer(p.ID_u64, p.EXE_s16, p.Param_s16, p.AlarmContent_s16);
}

}  // namespace panel
