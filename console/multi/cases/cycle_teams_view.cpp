/*
 * Shows decoded teams as tree rows and the selected team's items beside them. DecodeTeamList
 * replaces teams_ and brings the rows into step with it, so a row index finds its record; the
 * selection signal then drives fillItems, which rebuilds the item list from scratch. Cycling marks
 * are computed from the injected source when RefreshCycleMarks runs, and differences from the
 * previous set go to OnCycleMarkChanged. Pointers returned by Team and SelectedTeam lead into
 * teams_ and last until the next decode.
 */
#include "console/multi/cases/cycle_teams_view.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <iterator>

#include "host/panel/pages/viewer_cycle_item.h"
#include "host/panel/pages/viewer_cycle_list_view.h"

namespace console {
namespace {

// Image 0 of the rows: the sign of a team some viewer cycles.
const QIcon& cyclingIcon() {
    // Built on the first call and shared by later ones; QPixmap needs a running QGuiApplication,
    // so the icon cannot be a namespace-scope constant.
    static const QIcon icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(QColor(0x2E, 0xC8, 0x86));
        g.setPen(Qt::NoPen);
        g.drawEllipse(2, 2, 12, 12);
        return QIcon(p);
    }();
    return icon;
}

}  // namespace

TCycleTeamsView::TCycleTeamsView(QWidget* parent, Sources sources, const TLanguageManager* language)
    : QWidget(parent), sources_(std::move(sources)) {
    ViewerCycle_Teams_ListView_tc = new QTreeWidget(this);
    ViewerCycle_Teams_ListView_tc->setColumnCount(2);
    ViewerCycle_Teams_ListView_tc->setRootIsDecorated(false);
    ViewerCycle_Teams_ListView_tc->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewerCycle_Teams_ListView_tc->header()->hide();
    QPalette selection = ViewerCycle_Teams_ListView_tc->palette();
    // The colour keeps red in its low byte: 5843206 unpacks to red 6, green 41, blue 89.
    selection.setColor(QPalette::Highlight,
                       QColor(kSelectionColor & 0xFF, (kSelectionColor >> 8) & 0xFF, (kSelectionColor >> 16) & 0xFF));
    ViewerCycle_Teams_ListView_tc->setPalette(selection);
    ViewerCycle_Items_ViewerCycleListView_tc = new panel::TViewerCycleListView(this, language);
    QObject::connect(ViewerCycle_Teams_ListView_tc, &QTreeWidget::itemSelectionChanged, this, [this] { fillItems(); });
    QObject::connect(ViewerCycle_Teams_ListView_tc, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnTeamDblClick) OnTeamDblClick();
    });
    ViewerCycle_Items_ViewerCycleListView_tc->OnItemDblClick = [this](QWidget&) {
        if (OnTeamDblClick) OnTeamDblClick();
    };
    ViewerCycle_Items_ViewerCycleListView_tc->OnStartDraging = [this](panel::TViewerCycleListView& list) {
        return SelectedTeam() && list.ItemCount_n32p() > 0;
    };
}

void TCycleTeamsView::resizeEvent(QResizeEvent*) {
    ViewerCycle_Teams_ListView_tc->setGeometry(0, 0, kTeamsWidth, height());
    // Leaves a gap of 4 pixels: a width of 500 puts the items at 304 with 196 to fill. The clamp
    // keeps a narrow widget from passing a negative width.
    ViewerCycle_Items_ViewerCycleListView_tc->setGeometry(kTeamsWidth + 4, 0, std::max(0, width() - kTeamsWidth - 4),
                                                          height());
}

void TCycleTeamsView::DecodeTeamList(int32_t count, std::span<const uint8_t> data) {
    // Must come before teams_ changes: clearing a selection emits itemSelectionChanged, and
    // fillItems then still finds rows and records that match.
    ViewerCycle_Teams_ListView_tc->clearSelection();
    teams_ = decodeTeamList(count, data);
    auto* list = ViewerCycle_Teams_ListView_tc;
    for (size_t i = 0; i < teams_.size(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(static_cast<int>(i));
        if (!row) {
            row = new QTreeWidgetItem();
            list->addTopLevelItem(row);
        }
        row->setText(0, QString::fromStdU16String(teams_[i].TeamName_pc16));
        row->setText(1, QString::number(teams_[i].TeamID_u64));
    }
    // takeTopLevelItem hands over ownership, so the row is deleted here. Afterwards row and record
    // counts agree, which RefreshCycleMarks relies on when it walks the rows.
    while (list->topLevelItemCount() > static_cast<int>(teams_.size()))
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    RefreshCycleMarks();
    // Called directly because clearSelection emits nothing when no row was selected.
    fillItems();
}

// An empty list also drops the marks, so OnCycleMarkChanged, when set, reports false for each team
// that was marked.
void TCycleTeamsView::Clear() { DecodeTeamList(0, {}); }

bool TCycleTeamsView::cycles(uint64_t teamId) const {
    if (teamId == 0 || teamId == kAllTeams || !sources_.cyclingTeams) return false;
    const auto ids = sources_.cyclingTeams();
    return std::find(ids.begin(), ids.end(), teamId) != ids.end();
}

void TCycleTeamsView::RefreshCycleMarks() {
    std::vector<uint64_t> marked;
    for (int i = 0; i < TeamCount(); ++i) {
        const bool on = RowCycles(i);
        ViewerCycle_Teams_ListView_tc->topLevelItem(i)->setIcon(0, on ? cyclingIcon() : QIcon());
        if (on) marked.push_back(Team(i)->TeamID_u64);
    }
    // set_difference needs sorted input, and unique folds rows that share an id.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    if (marked == marked_) return;
    // With marked_ {3, 5} and marked {5, 8}, came is {8} and went is {3}.
    std::vector<uint64_t> came, went;
    std::set_difference(marked.begin(), marked.end(), marked_.begin(), marked_.end(), std::back_inserter(came));
    std::set_difference(marked_.begin(), marked_.end(), marked.begin(), marked.end(), std::back_inserter(went));
    // Stored before the callbacks, so a handler that refreshes again compares with the new set and
    // does not repeat these changes.
    marked_ = std::move(marked);
    if (!OnCycleMarkChanged) return;
    for (uint64_t id : went) OnCycleMarkChanged(id, false);
    for (uint64_t id : came) OnCycleMarkChanged(id, true);
}

const RViewerCycleTeam* TCycleTeamsView::Team(int row) const {
    return row >= 0 && static_cast<size_t>(row) < teams_.size() ? &teams_[static_cast<size_t>(row)] : nullptr;
}

bool TCycleTeamsView::RowCycles(int row) const {
    const auto* team = Team(row);
    return team && cycles(team->TeamID_u64);
}

void TCycleTeamsView::SelectRow(int row) {
    auto* item = ViewerCycle_Teams_ListView_tc->topLevelItem(row);
    if (item) ViewerCycle_Teams_ListView_tc->setCurrentItem(item);
    else ViewerCycle_Teams_ListView_tc->clearSelection();
}

std::optional<uint64_t> TCycleTeamsView::SelectedTeamID() const {
    const auto selected = ViewerCycle_Teams_ListView_tc->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return teamIdOfText(selected.front()->text(1).toStdU16String());
}

const RViewerCycleTeam* TCycleTeamsView::SelectedTeam() const {
    const auto selected = ViewerCycle_Teams_ListView_tc->selectedItems();
    if (selected.isEmpty()) return nullptr;
    return Team(ViewerCycle_Teams_ListView_tc->indexOfTopLevelItem(selected.front()));
}

bool TCycleTeamsView::SelectedTeamCycles() const {
    const auto* team = SelectedTeam();
    return team && cycles(team->TeamID_u64);
}

void TCycleTeamsView::fillItems() {
    auto& items = *ViewerCycle_Items_ViewerCycleListView_tc;
    items.Clear_ViewItem();
    const auto* team = SelectedTeam();
    if (!team) return;
    // Fetched once per fill, after a team is known to be selected; an unset source counts as an
    // empty list.
    const auto sharers = sources_.sharers ? sources_.sharers() : std::vector<RDesktopSharer>{};
    const auto cameras = sources_.cameras ? sources_.cameras() : std::vector<RCameraChannel>{};
    // Half of the height left after 24 pixels: 324 gives 150, unless kMinHeight is larger. A later
    // resize does not change it until the next fill.
    const int itemHeight = std::max(panel::TViewerCycleItem::kMinHeight, (height() - 24) / 2);
    for (const auto& item : team->Items_t) {
        const auto shown = shownTeamItem(item, sharers, cameras);
        // Skipped kinds leave no gap, so an entry's index can differ from its index in Items_t.
        if (!shown) continue;
        auto* entry = items.Add_ViewItem(kItemWidth, itemHeight);
        if (!entry) break;
        entry->SetCanModify_b8p(false);
        entry->SetItemKind_u8p(shown->ItemKind_u8);
        entry->SetItemSubKind_u8p(shown->SubKind_u8);
        entry->SetPlayTime_u32p(shown->PlayTime_u32);
        entry->SetCanSound_b8p(shown->CanSound_b8);
        entry->SetSound_b8p(shown->Sound_b8);
        entry->SetContent_s16p(QString::fromStdU16String(shown->Content_s16));
        entry->SetContext_s16p(QString::fromStdU16String(shown->Context_s16));
    }
}

}  // namespace console
