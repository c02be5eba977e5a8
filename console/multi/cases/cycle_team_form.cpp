#include "console/multi/cases/cycle_team_form.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

#include "common/config/language_manager.h"
#include "console/controls/png_button.h"
#include "console/multi/cases/case_list_view.h"
#include "host/panel/pages/viewer_cycle_item.h"
#include "host/panel/pages/viewer_cycle_list_view.h"

namespace console {
namespace {

constexpr int32_t kTabTexts[4] = {1734, 1756, 1713, 1822};
constexpr int32_t kNameText = 97, kDeleteText = 12, kDeleteAllText = 1850, kOkText = 32, kCancelText = 33;
constexpr int kFormW = 900, kFormH = 560, kTabW = 120, kTabH = 36;
constexpr int kRoleFileType = Qt::UserRole, kRoleIndex = Qt::UserRole + 1;
const QString kTabNormal = QStringLiteral("CycleTeam_FunctionBar_Botton_1");
const QString kTabHovered = QStringLiteral("CycleTeam_FunctionBar_Botton_2");
const QString kTabSelected = QStringLiteral("CycleTeam_FunctionBar_Botton_3");

QString textOf(const TLanguageManager* language, int32_t number) {
    return language ? QString::fromStdU16String(language->GetItemName(number)) : QString();
}

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

TViewerCycleTeamForm::TViewerCycleTeamForm(QWidget* mainForm, RTeamFormSources sources, const RViewerCycleTeam* team,
                                           const TLanguageManager* language)
    : QDialog(mainForm, Qt::FramelessWindowHint | Qt::Dialog), sources_(std::move(sources)), language_(language) {
    registerCasePictures();
    setModal(true);
    resize(kFormW, kFormH);
    buildControls(language);
    if (!sources_.loggedIn || sources_.loggedIn()) fillLists();
    SelectTab(Depot);
    if (!team) return;
    editedId_ = team->TeamID_u64;
    Name_Edit_tc->setText(q(team->TeamName_pc16));
    for (const auto& item : team->Items_t)
        if (auto entry = entryOfTeamItem(item, sharers_, cameras_)) append(std::move(*entry));
}

TViewerCycleTeamForm::~TViewerCycleTeamForm() = default;

void TViewerCycleTeamForm::ShowObjectCaption() {
    for (size_t t = 0; t < tabs_.size(); ++t)
        if (tabs_[t]) tabs_[t]->Caption_tp()->setText(textOf(language_, kTabTexts[t]));
    if (nameLabel_) nameLabel_->setText(textOf(language_, kNameText));
    const std::pair<QPushButton*, int32_t> buttons[] = {{Delete_Button_tc, kDeleteText},
                                                        {DeleteAll_Button_tc, kDeleteAllText},
                                                        {OK_Button_tc, kOkText},
                                                        {Cancel_Button_tc, kCancelText}};
    for (const auto& [b, number] : buttons)
        if (b) b->setText(textOf(language_, number));
}

void TViewerCycleTeamForm::buildControls(const TLanguageManager* language) {
    for (int t = 0; t < 4; ++t) {
        auto* b = new TPNGButton(this);
        b->setGeometry(8 + t * (kTabW + 4), 40, kTabW, kTabH);
        b->Caption_tp()->setText(textOf(language, kTabTexts[t]));
        b->OnClick_fm = [this, t](TPNGButton&) { SelectTab(static_cast<ETab>(t)); };
        b->OnMouseEnter_fm = [](TPNGButton& s) {
            if (!s.Selected_b8m) s.SetResourceName_s16p(kTabHovered);
        };
        b->OnMouseLeave_fm = [](TPNGButton& s) {
            if (!s.Selected_b8m) s.SetResourceName_s16p(kTabNormal);
        };
        tabs_[t] = b;
        auto* list = new QTreeWidget(this);
        // A drag that names only its source finds the list by this name.
        static constexpr const char* kListNames[4] = {"MaterialDepot_ListView_tc", "WEB_ListView_tc",
                                                      "Desktops_ListView_tc", "VideoDevices_ListView_tc"};
        list->setObjectName(QString::fromLatin1(kListNames[t]));
        list->setGeometry(8, 40 + kTabH + 4, 4 * (kTabW + 4) - 4, kFormH - 40 - kTabH - 4 - 56);
        list->setColumnCount(2);
        list->setRootIsDecorated(t == Depot);
        list->header()->hide();
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setDragEnabled(true);
        lists_[t] = list;
    }
    const int right = 8 + 4 * (kTabW + 4) + 8;
    auto* nameLabel = nameLabel_ = new QLabel(textOf(language, kNameText), this);
    nameLabel->setGeometry(right, 8, 80, 28);
    Name_Edit_tc = new QLineEdit(this);
    Name_Edit_tc->setGeometry(right + 84, 8, kItemWidth - 84, 28);
    ViewerCycleTeam_Items_ViewerCycleListView_tc = new panel::TViewerCycleListView(this, language);
    ViewerCycleTeam_Items_ViewerCycleListView_tc->setGeometry(right, 40, kItemWidth + 24, kFormH - 40 - 56);
    ViewerCycleTeam_Items_ViewerCycleListView_tc->SetOnDragDrop([this](QWidget&, QWidget* source) {
        for (int t = 0; t < 4; ++t)
            if (source && (source == lists_[t] || lists_[t]->isAncestorOf(source))) addCurrentOf(static_cast<ETab>(t));
    });
    const int bottom = kFormH - 44;
    auto button = [this, bottom](int x, int w, const QString& text, auto click) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(x, bottom, w, 32);
        QObject::connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    Add_Button_tc = button(8, 4 * (kTabW + 4) - 4, QStringLiteral("+"), [this] { AddSelected(); });
    Delete_Button_tc = button(right, 90, textOf(language, kDeleteText), [this] { DeleteSelected(); });
    DeleteAll_Button_tc = button(right + 94, 90, textOf(language, kDeleteAllText), [this] { DeleteAll(); });
    OK_Button_tc = button(kFormW - 196, 90, textOf(language, kOkText), [this] { Confirm(); });
    Cancel_Button_tc = button(kFormW - 100, 90, textOf(language, kCancelText), [this] { reject(); });
}

void TViewerCycleTeamForm::fillLists() {
    auto* depot = lists_[Depot];
    for (uint8_t type = 0; type < 5; ++type) {
        auto* group = new QTreeWidgetItem(depot, {QString::number(type)});
        group->setData(0, kRoleFileType, -1);
        for (const auto& name : sources_.depotFiles ? sources_.depotFiles(type) : std::vector<std::u16string>{}) {
            auto* row = new QTreeWidgetItem(group, {q(name)});
            row->setData(0, kRoleFileType, int(type));
        }
    }
    depot->expandAll();
    const auto sites = sources_.websites ? sources_.websites() : std::vector<panel::RWebsiteSite>{};
    for (const auto& s : sites) {
        auto* row = new QTreeWidgetItem(lists_[Web], {q(s.Name_s16), q(s.Site_s16), s.TimedUpdate_b8 ? "1" : "0",
                                                      QString::number(s.UpdateTime_u32)});
        // The row's image tells the kernel: 7 for Edge (kernel 0), 6 for the other.
        row->setData(0, kRoleIndex, s.Browser_u8 == 0 ? 7 : 6);
    }
    lists_[Web]->setColumnCount(4);
    sharers_ = sources_.sharers ? sources_.sharers() : std::vector<RDesktopSharer>{};
    for (const auto& s : sharers_) new QTreeWidgetItem(lists_[Desktops], {q(s.Alias_s16), q(s.Address_s16)});
    cameras_ = sources_.cameras ? sources_.cameras() : std::vector<RCameraChannel>{};
    for (const auto& c : cameras_)
        new QTreeWidgetItem(lists_[Cameras],
                            {q(c.Name_s16), q(c.Address_s16) + " [" + QString::number(c.Channel_u16) + "]"});
}

void TViewerCycleTeamForm::SelectTab(ETab tab) {
    tab_ = tab;
    for (int t = 0; t < 4; ++t) {
        const bool on = t == tab;
        tabs_[t]->Selected_b8m = on;
        tabs_[t]->SetResourceName_s16p(on ? kTabSelected : kTabNormal);
        lists_[t]->setVisible(on);
        lists_[t]->setEnabled(on);
    }
}

bool TViewerCycleTeamForm::AddSelected() { return tab_ != Cameras && addCurrentOf(tab_); }

bool TViewerCycleTeamForm::addCurrentOf(ETab tab) {
    auto* list = lists_[tab];
    QTreeWidgetItem* row = list->currentItem();
    if (!row) return false;
    if (tab == Depot) {
        const int type = row->data(0, kRoleFileType).toInt();
        if (type < 0) return false;
        append(depotEntry(static_cast<uint8_t>(type), row->text(0).toStdU16String()));
        return true;
    }
    return AddRow(tab, list->indexOfTopLevelItem(row));
}

bool TViewerCycleTeamForm::AddRow(ETab tab, int index) {
    auto* list = lists_[tab];
    QTreeWidgetItem* row = list->topLevelItem(index);
    if (!row) return false;
    switch (tab) {
        case Depot: return false;  // its rows sit in their type's group
        case Web:
            append(webEntry(row->text(0).toStdU16String(), row->text(1).toStdU16String(),
                            row->data(0, kRoleIndex).toInt() == 7 ? 0 : 1, row->text(2) == "1",
                            row->text(3).toStdU16String()));
            return true;
        case Desktops:
            if (static_cast<size_t>(index) >= sharers_.size()) return false;
            append(desktopEntry(sharers_[static_cast<size_t>(index)]));
            return true;
        case Cameras:
            if (static_cast<size_t>(index) >= cameras_.size()) return false;
            append(cameraEntry(cameras_[static_cast<size_t>(index)]));
            return true;
    }
    return false;
}

void TViewerCycleTeamForm::append(REditorEntry entry) {
    auto* item = ViewerCycleTeam_Items_ViewerCycleListView_tc->Add_ViewItem(kItemWidth, kItemHeight);
    if (item) showEntry(*item, entry);
    entries_.push_back(std::move(entry));
}

void TViewerCycleTeamForm::showEntry(panel::TViewerCycleItem& item, const REditorEntry& e) {
    item.SetCanModify_b8p(true);
    item.SetItemKind_u8p(e.ItemKind_u8);
    item.SetItemSubKind_u8p(e.SubKind_u8);
    item.SetPlayTime_u32p(e.PlayTime_u32);
    item.SetVolume_u8p(e.Volume_u8);
    item.SetSound_b8p(e.Sound_b8);
    item.SetCanSound_b8p(e.ItemKind_u8 == 0);
    item.SetTimedUpdate_b8p(e.TimedUpdate_b8);
    item.SetUpdateTime_u32p(e.UpdateTime_u32);
    item.SetContent_s16p(q(e.Content_s16));
    item.SetContext_s16p(q(e.Context_s16));
}

// The play time and sound the operator set on the entries.
void TViewerCycleTeamForm::takeEntryEdits() {
    auto& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (auto* item = items.Get_ViewItem(static_cast<int32_t>(i))) {
            entries_[i].PlayTime_u32 = item->PlayTime_u32p();
            entries_[i].Sound_b8 = item->Sound_b8p();
            entries_[i].Volume_u8 = item->Volume_u8p();
        }
}

void TViewerCycleTeamForm::DeleteSelected() {
    auto& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    const int32_t index = items.ItemIndex_n32p();
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
    takeEntryEdits();
    items.Del_ViewItem(index);
    entries_.erase(entries_.begin() + index);
}

void TViewerCycleTeamForm::DeleteAll() {
    ViewerCycleTeam_Items_ViewerCycleListView_tc->Clear_ViewItem();
    entries_.clear();
}

std::optional<RViewerCycleTeam> TViewerCycleTeamForm::BuildTeam() const {
    const auto name = Name_Edit_tc->text().toStdU16String();
    if (name.empty() || entries_.empty()) return std::nullopt;
    RViewerCycleTeam team;
    team.TeamID_u64 = editedId_ ? *editedId_ : (sources_.newId ? sources_.newId() : 0);
    team.TeamName_pc16 = name;
    for (const auto& e : entries_)
        if (auto item = teamItemOfEntry(e, sources_.depotFolder)) team.Items_t.push_back(std::move(*item));
    if (team.Items_t.empty()) return std::nullopt;
    return team;
}

bool TViewerCycleTeamForm::Confirm() {
    if (!sources_.loggedIn || !sources_.loggedIn() || !sources_.send) return false;
    takeEntryEdits();
    const auto team = BuildTeam();
    if (!team) return false;
    const auto command = teamCommand(editedId_ ? kTeamChanged : kTeamNew, sources_.loginId ? sources_.loginId() : 0, *team);
    if (command.empty() || !sources_.send(command)) return false;
    accept();
    return true;
}

void TViewerCycleTeamForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) MousePoint_rm = event->globalPosition().toPoint() - pos();
}

void TViewerCycleTeamForm::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    QPoint to = event->globalPosition().toPoint() - MousePoint_rm;
    if (QWidget* owner = parentWidget()) {
        const QRect bounds(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        to.setX(std::clamp(to.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - width())));
        to.setY(std::clamp(to.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - height())));
    }
    move(to);
}

}  // namespace console
