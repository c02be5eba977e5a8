#include "host/panel/pages/cases_page.h"

#include <QCursor>
#include <QResizeEvent>

#include <algorithm>

#include "host/panel/kit/button.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "platform/log.h"

namespace panel {

namespace {

constexpr int32_t kTextName = 97, kTextCreate = 14, kTextDelete = 12, kTextDeleteAll = 385;
constexpr int kRowHeight = 32, kGap = 6, kButtonWidth = 140;

const platform::Log& pageLog() {
    static const platform::Log log("cases-page");
    return log;
}

TButton* flatButton(QWidget* parent) {
    auto* b = new TButton(parent);
    b->SetDrawKind_e8p(E_Button_DrawKind_Flat);
    b->SetOwnerDraw_b8p(true);
    return b;
}

// Only a caption that differs is written: a rewrite repaints the button.
void setCaption(TButton& b, const QString& caption, bool enabled) {
    if (b.text() != caption) b.setText(caption);
    if (b.isEnabled() != enabled) b.setEnabled(enabled);
}

}  // namespace

TCasesPage::TCasesPage(Links links, TPreviewCaseListView& list, const TLanguageManager* language, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), list_(list), language_(language) {
    Case_Name_Label_tc = new TLabel(this);
    NewCase_Edit_tc = new TEdit(this);
    CreateCase_Button_tc = flatButton(this);
    DeleteCase_Button_tc = flatButton(this);
    DeleteAllCase_Button_tc = flatButton(this);
    CycleCase_Button_tc = flatButton(this);
    PlanCase_Button_tc = flatButton(this);
    list_.setParent(this);
    list_.OnItemDblClick = [this](TViewTile&) { PreviewCasesView_OnItemDblClick(list_.ItemIndex_n32p()); };
    connect(CreateCase_Button_tc, &QPushButton::clicked, this, [this] { CreateCase_Button_tcClick(); });
    connect(DeleteCase_Button_tc, &QPushButton::clicked, this, [this] { DeleteCase_Button_tcClick(0); });
    connect(DeleteAllCase_Button_tc, &QPushButton::clicked, this, [this] { DeleteAllCase_Button_tcClick(0); });
    connect(CycleCase_Button_tc, &QPushButton::clicked, this, [this] { CycleCase_Button_tcClick(); });
    connect(PlanCase_Button_tc, &QPushButton::clicked, this, [this] { PlanCase_Button_tcClick(); });
    resize(756, 700);
    layOut();
    list_.show();
    ShowObjectCaption();
}

QString TCasesPage::text(int32_t item) const { return languageText(language_, item); }

void TCasesPage::layOut() {
    Case_Name_Label_tc->setGeometry(kGap, kGap, 80, kRowHeight);
    NewCase_Edit_tc->setGeometry(90, kGap, width() - 90 - kButtonWidth - 2 * kGap, kRowHeight);
    CreateCase_Button_tc->setGeometry(width() - kButtonWidth - kGap, kGap, kButtonWidth, kRowHeight);
    const int second = 2 * kGap + kRowHeight;
    int left = kGap;
    for (TButton* b : {DeleteCase_Button_tc, DeleteAllCase_Button_tc, CycleCase_Button_tc, PlanCase_Button_tc}) {
        b->setGeometry(left, second, kButtonWidth, kRowHeight);
        left += kButtonWidth + kGap;
    }
    const int top = second + kRowHeight + kGap;
    list_.setGeometry(0, top, width(), std::max(0, height() - top));
}

void TCasesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void TCasesPage::ShowObjectCaption() {
    Case_Name_Label_tc->setText(text(kTextName));
    CreateCase_Button_tc->setText(text(kTextCreate));
    DeleteCase_Button_tc->setText(text(kTextDelete));
    DeleteAllCase_Button_tc->setText(text(kTextDeleteAll));
    FollowCycler();
}

void TCasesPage::FollowCycler() {
    const auto kind = CycleKind();
    const bool plain = kind && *kind == kCyclePlain;
    const bool plan = kind && *kind != kCyclePlain;
    setCaption(*CycleCase_Button_tc, text(plain ? kTextCycling : kTextCycle), !plan);
    setCaption(*PlanCase_Button_tc, text(plan ? kTextPlanning : kTextPlan), !plain);
}

bool TCasesPage::CreateCase_Button_tcClick() {
    const QString name = NewCase_Edit_tc->text().trimmed();
    // A case without a name could not be told apart on any console.
    if (name.isEmpty() || !links_.createCase) return false;
    if (!links_.createCase(name.toStdU16String())) {
        pageLog().warn("case \"%s\": not stored", name.toUtf8().constData());
        return false;
    }
    NewCase_Edit_tc->clear();
    // The set tells nobody of a case added: the tiles, and the control server's list with them, follow here.
    list_.Refresh();
    return true;
}

bool TCasesPage::SelectCase(uint64_t caseId) {
    const int index = list_.IndexOfID(caseId);
    list_.SetItemIndex_n32p(index);
    return index >= 0;
}

bool TCasesPage::SelectCaseAt(int index) {
    if (index < 0 || index >= list_.ItemCount_n32p()) return false;
    list_.SetItemIndex_n32p(index);
    return true;
}

std::optional<uint8_t> TCasesPage::CycleKind() const {
    return links_.cycleKind ? links_.cycleKind() : std::nullopt;
}

bool TCasesPage::DeleteCase_Button_tcClick(int32_t tag) {
    const TPreviewCaseViewItem* item = list_.Get_ObjectViewItem(list_.ItemIndex_n32p());
    if (item == nullptr || !links_.deleteCase) return false;
    const uint64_t id = item->ID_u64p;
    if (tag >= 0 && (!links_.confirm || !links_.confirm(kTextDeleteAsk, kCaptionAsk, QCursor::pos()))) return false;
    list_.SetItemIndex_n32p(-1);
    const bool deleted = links_.deleteCase(id);
    list_.Refresh();
    return deleted;
}

bool TCasesPage::DeleteAllCase_Button_tcClick(int32_t tag) {
    if (list_.ItemCount_n32p() == 0 || !links_.deleteAllCases) return false;
    if (tag >= 0 && (!links_.confirm || !links_.confirm(kTextDeleteAsk, kCaptionAsk, QCursor::pos()))) return false;
    list_.SetItemIndex_n32p(-1);
    const bool deleted = links_.deleteAllCases();
    list_.Refresh();
    return deleted;
}

// A press on the button of the running kind stops it; any other press stops
// what runs and starts its own kind.
void TCasesPage::pressCycle(uint8_t kind) {
    const auto running = CycleKind();
    if (running && links_.stopCycle) links_.stopCycle();
    if ((!running || *running != kind) && links_.startCycle) links_.startCycle(kind);
    FollowCycler();
}

void TCasesPage::CycleCase_Button_tcClick() { pressCycle(kCyclePlain); }
void TCasesPage::PlanCase_Button_tcClick() { pressCycle(kCyclePlan); }

bool TCasesPage::PreviewCasesView_OnItemDblClick(int index) {
    list_.SetItemIndex_n32p(index);
    const TPreviewCaseViewItem* item = list_.Get_ObjectViewItem(list_.ItemIndex_n32p());
    if (item == nullptr || !links_.showCase) return false;
    links_.showCase(item->ID_u64p);
    return true;
}

}  // namespace panel
