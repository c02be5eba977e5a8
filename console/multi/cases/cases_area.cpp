#include "console/multi/cases/cases_area.h"

#include "common/config/language_manager.h"
#include "console/controls/number_box.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/viewer_commands.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/hostlist/host_messages.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/pages/viewer_cycle_list_view.h"

namespace console {
namespace {

constexpr int32_t kPlanRefusedText = 1838;
constexpr int32_t kCreateText = 14, kTitlesText = 1599, kAddText = 321, kModifyText = 586, kDeleteText = 12,
                  kDeleteAllText = 1850, kStopText = 185;
constexpr uint16_t kCaseEdit = 514;
constexpr uint8_t kWeekCheckKind = 2, kWeekTimeKind = 3;
constexpr auto kMarkSweep = std::chrono::milliseconds(500);

QString textOf(const TLanguageManager* language, int32_t number) {
    return language ? QString::fromStdU16String(language->GetItemName(number)) : QString();
}

QPushButton* button(QWidget* parent, QRect at, const QString& text, std::function<void()> click) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(at);
    QObject::connect(b, &QPushButton::clicked, b, std::move(click));
    return b;
}

}  // namespace

TCasesArea::TCasesArea(Settings settings) : s_(std::move(settings)) {
    CaseListView_tc = new TCaseListView(nullptr, *s_.pictures, s_.language);
    if (!s_.teamSources.cyclingTeams && s_.face)
        s_.teamSources.cyclingTeams = [face = s_.face] {
            std::vector<uint64_t> ids;
            for (auto* v : face->WindowViewerList_tp()) ids.push_back(v->CycleTeamID_u64p());
            return ids;
        };
    teams_ = new TCycleTeamsView(nullptr, s_.teamSources, s_.language);
    buildCaseButtons();
    buildTeamButtons();
    bindCommands();
    fillOwnTargets();
    ShowObjectCaption();
    marks_.setInterval(kMarkSweep);
    QObject::connect(&marks_, &QTimer::timeout, teams_, [this] { teams_->RefreshCycleMarks(); });
    marks_.start();
}

TCasesArea::~TCasesArea() {
    marks_.stop();
    // Lists that never joined a window are still ours.
    if (!CaseListView_tc->parent()) delete CaseListView_tc;
    if (!teams_->parent()) delete teams_;
}

void TCasesArea::buildCaseButtons() {
    QWidget* p = s_.casesFunctions;
    if (!p) return;
    NewCaseName_Edit_tc = new QLineEdit(p);
    NewCaseName_Edit_tc->setGeometry(8, 8, 200, 28);
    CrollTitle_CheckBox_tc = new panel::TCheckBox(p);
    CrollTitle_CheckBox_tc->setGeometry(8, 40, 200, 24);
    CreateCase_Button_tc = button(p, QRect(216, 8, 110, 28), {}, [this] { CreateCase(); });
    CycleCase_Button_tc = button(p, QRect(8, 72, 150, 32), {}, [this] { CycleCase(0); });
    PlanCase_Button_tc = button(p, QRect(166, 72, 150, 32), {}, [this] { CycleCase(1); });
}

void TCasesArea::buildTeamButtons() {
    QWidget* p = s_.cycleFunctions;
    if (!p) return;
    AddTeam_Button_tc = button(p, QRect(8, 8, 100, 30), {}, [this] { AddTeam(); });
    ModifyTeam_Button_tc = button(p, QRect(116, 8, 100, 30), {}, [this] { ModifyTeam(); });
    DeleteTeam_Button_tc = button(p, QRect(224, 8, 100, 30), {}, [this] { DeleteTeam(false); });
    DeleteAllTeams_Button_tc = button(p, QRect(8, 46, 100, 30), {}, [this] { DeleteTeam(true); });
    StopTeam_Button_tc = button(p, QRect(116, 46, 100, 30), {}, [this] { StopTeamCycle(); });
}

PZRPWInfo TCasesArea::loggedHost() const { return s_.link ? s_.link->LoggedInCurrentHost() : nullptr; }

bool TCasesArea::sendToCurrent(const std::vector<uint8_t>& command) const {
    return s_.link && s_.link->SendToCurrent(command);
}

void TCasesArea::bindCommands() {
    RCaseCommands c;
    c.loggedIn = [this] { return loggedHost() != nullptr; };
    c.casesCycling = [this] {
        const auto host = s_.link ? s_.link->CurrentHost() : nullptr;
        return host && host->CaseCycling_b8.load();
    };
    c.checked = [this](uint64_t id, bool on) {
        if (s_.face) s_.face->CaseCheckedChange(id, on);
    };
    c.playTime = [this](uint64_t id, uint16_t seconds) {
        if (s_.face) s_.face->CasePlayTimeChange(id, seconds);
    };
    c.weekChecked = [this](uint64_t id, uint8_t week, bool on) {
        const auto host = loggedHost();
        if (!host) return;
        auto m = TMirrorCommand::withLogin(kCaseEdit, false, host->LoginID_u64, kWeekCheckKind, on ? 1 : 0, week);
        m.w().u64(id);
        sendToCurrent(m.take());
    };
    c.weekTime = [this](uint64_t id, uint8_t week, uint32_t seconds) {
        const auto host = loggedHost();
        if (!host) return;
        auto m = TMirrorCommand::withLogin(kCaseEdit, false, host->LoginID_u64, kWeekTimeKind, week,
                                           static_cast<int32_t>(seconds));
        m.w().u64(id);
        sendToCurrent(m.take());
    };
    c.refused = [this](QWidget& list) {
        if (s_.refused) {
            s_.refused(list);
            return;
        }
        const QRect screen(list.mapToGlobal(QPoint(0, 0)), list.size());
        TMessageBoxForm box(textOf(s_.language, kPlanRefusedText) + QStringLiteral(": 10(s)"), {}, s_.language,
                            {screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1}, &list);
        box.SetKind_u8p(TMessageBoxForm::KindOk);
        box.adjustSize();
        box.SetLeft(screen.center().x() - box.width() / 2);
        box.SetTop(screen.center().y() - box.height() / 2);
        box.ShowModal();
    };
    c.startDrag = [](TCaseViewItem& tile) {
        if (panel::DragStarter* starter = panel::dragStarter()) starter->StartDrag(&tile, false);
    };
    CaseListView_tc->SetCommands(std::move(c));
    CaseListView_tc->OnItemClick = [this](TCaseViewItem&) {
        if (NewCaseName_Edit_tc && NewCaseName_Edit_tc->isEnabled() && NewCaseName_Edit_tc->isVisible())
            NewCaseName_Edit_tc->setFocus();
    };
    CaseListView_tc->OnItemDblClick = [this](TCaseViewItem& tile) {
        if (s_.face) s_.face->ShowPreviewCase(tile.ID_u64p());
    };
    teams_->OnTeamDblClick = [this] { CycleOnCurrentViewer(); };
    if (!s_.face) return;
    // A tile dropped on the mirror shows its case; a team's items cycle the team there.
    s_.face->RegisterDragSource(&CaseListView_tc->Strip(), EDragSourceKind::Case);
    s_.face->RegisterDragSource(&teams_->Items(), EDragSourceKind::CycleTeam, [this](QWidget*) {
        std::optional<RDropContent> c;
        if (const auto id = teams_->SelectedTeamID()) c = RDropContent{.ID = *id};
        return c;
    });
    s_.face->Surroundings().caseDoubleClick = [face = s_.face](QWidget* item) {
        if (auto* tile = dynamic_cast<TCaseViewItem*>(item)) face->ShowPreviewCase(tile->ID_u64p());
    };
}

void TCasesArea::ShowHost(const PZRPWInfo& host) {
    const uint64_t id = host ? host->Head_r.ID_u64 : 0;
    if (id != CaseListView_tc->ID_ZRPW_u64p()) teams_->Clear();
    CaseListView_tc->SetID_ZRPW_u64p(id);
    RefreshCaseButtons(host);
}

void TCasesArea::Clear() {
    CaseListView_tc->Clear_ViewItem();
    teams_->Clear();
}

void TCasesArea::RefreshCaseButtons(const PZRPWInfo& host) {
    if (!CycleCase_Button_tc || !PlanCase_Button_tc) return;
    RZRPWInfo none;
    const RCaseButtons b = caseButtonsFor(host ? *host : none);
    CycleCase_Button_tc->setText(textOf(s_.language, b.CycleText));
    CycleCase_Button_tc->setEnabled(b.CycleEnabled);
    PlanCase_Button_tc->setText(textOf(s_.language, b.PlanText));
    PlanCase_Button_tc->setEnabled(b.PlanEnabled);
}

void TCasesArea::ShowObjectCaption() {
    const auto caption = [this](QAbstractButton* b, int32_t text) {
        if (b) b->setText(textOf(s_.language, text));
    };
    caption(CreateCase_Button_tc, kCreateText);
    caption(CrollTitle_CheckBox_tc, kTitlesText);
    caption(AddTeam_Button_tc, kAddText);
    caption(ModifyTeam_Button_tc, kModifyText);
    caption(DeleteTeam_Button_tc, kDeleteText);
    caption(DeleteAllTeams_Button_tc, kDeleteAllText);
    caption(StopTeam_Button_tc, kStopText);
    CaseListView_tc->ShowObjectCaption();
    RefreshCaseButtons(s_.link ? s_.link->CurrentHost() : nullptr);
}

void TCasesArea::CreateCase() {
    if (!NewCaseName_Edit_tc || !s_.face) return;
    const auto name = NewCaseName_Edit_tc->text().toStdU16String();
    if (name.empty() || CaseListView_tc->HasCaseNamed(name)) return;
    s_.face->CreatePreviewCase(name, CrollTitle_CheckBox_tc && CrollTitle_CheckBox_tc->isChecked());
}

void TCasesArea::CycleCase(uint8_t mode) {
    if (s_.cycleCase) {
        s_.cycleCase(mode);
        return;
    }
    const auto host = loggedHost();
    if (!host || !s_.face) return;
    s_.face->CycleCase(host->LoginID_u64, !host->CaseCycling_b8.load(), mode);
}

void TCasesArea::openEditor(const RViewerCycleTeam* team) {
    TViewerCycleTeamForm form(s_.mainForm, s_.formSources, team, s_.language);
    if (s_.runForm) s_.runForm(form);
    else form.exec();
}

void TCasesArea::AddTeam() { openEditor(nullptr); }

void TCasesArea::ModifyTeam() {
    const auto* team = teams_->SelectedTeam();
    if (!team || teams_->SelectedTeamCycles()) return;
    const RViewerCycleTeam copy = *team;  // a push while the form is open replaces the rows
    openEditor(&copy);
}

void TCasesArea::DeleteTeam(bool all) {
    const auto host = loggedHost();
    if (!host) return;
    if (all) {
        sendToCurrent(deleteTeamCommand(host->LoginID_u64, kAllTeams));
        return;
    }
    if (const auto id = teams_->SelectedTeamID()) sendToCurrent(deleteTeamCommand(host->LoginID_u64, *id));
}

void TCasesArea::StopTeamCycle() {
    const auto host = loggedHost();
    const auto id = teams_->SelectedTeamID();
    if (host && id) sendToCurrent(stopTeamCycleCommand(host->LoginID_u64, *id));
}

void TCasesArea::CycleOnCurrentViewer() {
    const auto id = teams_->SelectedTeamID();
    TWindowViewer* viewer = s_.face ? s_.face->CurrentWindowViewer_tp() : nullptr;
    if (id && viewer) viewer->StartCycle(*id);
}

void TCasesArea::FillTargets(THostMessageDispatch::Targets& targets) {
    targets.cases = targets_.cases;
    targets.caseButtons = targets_.caseButtons;
    targets.clearCases = targets_.clearCases;
    targets.deleteCase = targets_.deleteCase;
    targets.cycleTeams = targets_.cycleTeams;
    targets.caseCreated = targets_.caseCreated;
}

void TCasesArea::fillOwnTargets() {
    auto& targets = targets_;
    targets.cases = [this](int32_t count, std::span<const uint8_t> data) {
        const bool shown = !CaseListView_tc->isHidden();
        CaseListView_tc->hide();
        CaseListView_tc->DecodeItemListData(count, data);
        if (shown) CaseListView_tc->show();
    };
    targets.caseButtons = [this](const PZRPWInfo& host) { RefreshCaseButtons(host); };
    targets.clearCases = [this] { CaseListView_tc->Clear_ViewItem(); };
    targets.deleteCase = [this](uint64_t id) { CaseListView_tc->Del_ViewItemByID(id); };
    targets.cycleTeams = [this](int32_t count, std::span<const uint8_t> data) { teams_->DecodeTeamList(count, data); };
    targets.caseCreated = [this](uint64_t hostId, std::span<const uint8_t> body) {
        CaseListView_tc->DecodeItemData(hostId, body);
    };
}

}  // namespace console
