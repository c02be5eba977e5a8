#include "host/panel/pages/cycle_team_page.h"

#include <QResizeEvent>

#include "platform/log.h"

namespace panel {

namespace {

constexpr uint64_t kNoTeam = ~0ULL;
constexpr int32_t kWebImageOther = 6, kWebImageDefault = 8, kDesktopImage = 5, kCameraImage = 9;
constexpr uint32_t kDefaultUpdateSeconds = 30;

bool usableId(uint64_t id) { return id != 0 && id != kNoTeam; }

// Depot file types 0 .. 4 as the editor's entry kinds.
constexpr std::array<uint8_t, 5> kDepotEntryKinds{0, 1, 3, 4, 5};

// One row per source list, in ESource order: how many rows it has, the
// entry kind of a row and what the entry keeps of it.
struct SourceKind {
    size_t (*count)(const RCycleTeamSources&);
    std::optional<uint8_t> (*entryKind)(const RCycleTeamSources&, size_t);
    void (*fill)(TViewerCycleItem&, const RCycleTeamSources&, size_t);
};
constexpr std::array<SourceKind, 4> kSourceKinds{{
    {[](const RCycleTeamSources& s) { return s.depotFiles.size(); },
     [](const RCycleTeamSources& s, size_t i) -> std::optional<uint8_t> {
         const int32_t type = s.depotFiles[i].FileType_n32;
         if (type < 0 || type >= static_cast<int32_t>(kDepotEntryKinds.size())) return std::nullopt;
         return kDepotEntryKinds[static_cast<size_t>(type)];
     },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) { e.SetContext_s16p(s.depotFiles[i].FileName_s16); }},
    {[](const RCycleTeamSources& s) { return s.desktops.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kDesktopItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) { e.SetContext_s16p(s.desktops[i].SharerID_s16); }},
    {[](const RCycleTeamSources& s) { return s.webSites.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kWebItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) {
         const auto& w = s.webSites[i];
         e.SetItemSubKind_u8p(w.Browser_s16 != QStringLiteral("0") ? 1 : 0);
         e.SetTimedUpdate_b8p(w.TimedUpdate_s16 == QStringLiteral("1"));
         bool ok = false;
         const uint32_t seconds = w.UpdateTime_s16.toUInt(&ok);
         e.SetUpdateTime_u32p(ok ? seconds : kDefaultUpdateSeconds);
         e.SetContext_s16p(w.Address_s16);
     }},
    {[](const RCycleTeamSources& s) { return s.cameras.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kCameraItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) {
         const auto& c = s.cameras[i];
         e.SetItemSubKind_u8p(c.DeviceKind_u8);
         e.Tag_n32c = c.Channel_u16;
         e.SetContext_s16p(QString::number(c.DeviceID_u64));
     }},
}};

QString contentOf(const TListView& list, int row) {
    QStringList lines{list.Caption(row)};
    lines += list.SubItems(row);
    return lines.join(QLatin1Char('\n'));
}

const platform::Log& pageLog() {
    static const platform::Log log("cycle-team-page");
    return log;
}

}  // namespace

TViewerCycleTeamPage::TViewerCycleTeamPage(Links links, QWidget* parent, const TLanguageManager* language)
    : QWidget(parent), links_(std::move(links)), language_(language) {
    ViewerCycle_Teams_ListView_tc = new TListView(this);
    ViewerCycle_Teams_ListView_tc->AddColumn(QString(), 260);
    ViewerCycle_Teams_ListView_tc->AddColumn(QString(), 200);
    ViewerCycle_Teams_ListView_tc->OnSelectItem = [this](TListView&) { showItemsOf(selectedTeamId()); };
    ViewerCycle_Teams_ListView_tc->OnDblClick = [this](TListView&) { TeamDoubleClick(); };
    ViewerCycle_Items_ViewerCycleListView_tc = new TViewerCycleListView(this, language);
    ViewerCycle_Items_ViewerCycleListView_tc->OnItemDblClick = [this](QWidget&) { TeamDoubleClick(); };
    Editor_Panel_tc = new QWidget(this);
    Name_Edit_tc = new TEdit(Editor_Panel_tc);
    for (auto& list : Sources_tc) {
        list = new TListView(Editor_Panel_tc);
        list->AddColumn(QString(), 300);
        list->hide();
    }
    ViewerCycleTeam_Items_ViewerCycleListView_tc = new TViewerCycleListView(Editor_Panel_tc, language);
    ViewerCycleTeam_Items_ViewerCycleListView_tc->SetOnDragDrop([this](QWidget&, QWidget* source) {
        for (size_t k = 0; k < Sources_tc.size(); ++k)
            if (source == Sources_tc[k]) DropSource(static_cast<ESource>(k), Sources_tc[k]->ItemIndex());
    });
    Editor_Panel_tc->hide();
    resize(1200, 900);
    layOut();
    RefreshTeams();
}

void TViewerCycleTeamPage::layOut() {
    const int half = width() / 2;
    ViewerCycle_Teams_ListView_tc->setGeometry(0, 0, half, height() / 2);
    ViewerCycle_Items_ViewerCycleListView_tc->setGeometry(0, height() / 2, half, height() - height() / 2);
    Editor_Panel_tc->setGeometry(half, 0, width() - half, height());
    Name_Edit_tc->setGeometry(0, 0, Editor_Panel_tc->width(), 40);
    for (TListView* list : Sources_tc) list->setGeometry(0, 44, Editor_Panel_tc->width(), height() / 2 - 44);
    ViewerCycleTeam_Items_ViewerCycleListView_tc->setGeometry(0, height() / 2, Editor_Panel_tc->width(),
                                                              height() - height() / 2);
}

void TViewerCycleTeamPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void TViewerCycleTeamPage::RefreshTeams() {
    const auto keep = selectedTeamId();
    TListView& rows = *ViewerCycle_Teams_ListView_tc;
    rows.Clear();
    if (links_.teams)
        for (const auto& team : links_.teams()) {
            if (!usableId(team.TeamID_u64)) continue;
            const int row = rows.AddItem(QString::fromStdU16String(team.TeamName_pc16));
            rows.SetSubItems(row, {QString::number(team.TeamID_u64)});
        }
    RefreshCycleImages();
    if (keep) SelectTeam(rowOf(*keep));
    showItemsOf(selectedTeamId());
}

void TViewerCycleTeamPage::RefreshCycleImages() {
    TListView& rows = *ViewerCycle_Teams_ListView_tc;
    for (int row = 0; row < rows.Count(); ++row) {
        const uint64_t id = rows.SubItems(row).value(0).toULongLong();
        const bool cycling = links_.isCycling && links_.isCycling(id);
        rows.SetImageIndex(row, cycling ? kCyclingImage : -1);
    }
}

void TViewerCycleTeamPage::SelectTeam(int row) {
    ViewerCycle_Teams_ListView_tc->SetItemIndex(row);
    showItemsOf(selectedTeamId());
}

std::optional<uint64_t> TViewerCycleTeamPage::selectedTeamId() const {
    const int row = ViewerCycle_Teams_ListView_tc->ItemIndex();
    if (row < 0) return std::nullopt;
    bool ok = false;
    const uint64_t id = ViewerCycle_Teams_ListView_tc->SubItems(row).value(0).toULongLong(&ok);
    if (!ok || !usableId(id)) return std::nullopt;
    return id;
}

int TViewerCycleTeamPage::rowOf(uint64_t teamId) const {
    return ViewerCycle_Teams_ListView_tc->FindBySubItem(0, QString::number(teamId));
}

void TViewerCycleTeamPage::showItemsOf(std::optional<uint64_t> teamId) {
    TViewerCycleListView& items = *ViewerCycle_Items_ViewerCycleListView_tc;
    items.Clear_ViewItem();
    if (!teamId || !links_.teams) return;
    for (const auto& team : links_.teams()) {
        if (team.TeamID_u64 != *teamId) continue;
        for (const auto& item : team.Items_t) {
            TViewerCycleItem* entry = items.Add_ViewItem(items.width() - 20, kEntryHeight);
            if (entry && !fillEntry(*entry, item, links_.depotFolder)) items.Del_ViewItem(entry->Index_n32p());
        }
    }
}

bool TViewerCycleTeamPage::AddTeam() {
    openEditor(std::nullopt);
    return true;
}

bool TViewerCycleTeamPage::ModifyTeam() {
    const auto id = selectedTeamId();
    if (!id || !links_.teams) return false;
    if (links_.isCycling && links_.isCycling(*id)) {
        if (links_.tell) links_.tell(kTextModifyCycling);
        return false;
    }
    for (const auto& team : links_.teams())
        if (team.TeamID_u64 == *id) {
            openEditor(team);
            return true;
        }
    return false;
}

void TViewerCycleTeamPage::openEditor(std::optional<viewers::RViewerCycleTeam> team) {
    closeEditor();
    FillViewerCycleTeamSources();
    ShowSource(ESource::Depot);
    Modified_b8m = true;
    TViewerCycleListView& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    if (team) {
        editingId_ = team->TeamID_u64;
        Name_Edit_tc->setText(QString::fromStdU16String(team->TeamName_pc16));
        for (const auto& item : team->Items_t) {
            TViewerCycleItem* entry = newEntry();
            if (entry && !fillEntry(*entry, item, links_.depotFolder)) items.Del_ViewItem(entry->Index_n32p());
        }
    }
    Editor_Panel_tc->show();
}

void TViewerCycleTeamPage::closeEditor() {
    Editor_Panel_tc->hide();
    ViewerCycleTeam_Items_ViewerCycleListView_tc->Clear_ViewItem();
    Name_Edit_tc->clear();
    editingId_.reset();
    Modified_b8m = false;
}

void TViewerCycleTeamPage::FillViewerCycleTeamSources() {
    sources_ = links_.sources ? links_.sources() : RCycleTeamSources{};
    for (TListView* list : Sources_tc) list->Clear();
    TListView& depot = SourceList(ESource::Depot);
    for (const auto& f : sources_.depotFiles) {
        const int row = depot.AddItem(f.FileName_s16);
        depot.SetGroupID(row, f.FileType_n32);
        depot.SetImageIndex(row, f.FileType_n32);
    }
    TListView& desktops = SourceList(ESource::Desktop);
    for (const auto& d : sources_.desktops) desktops.SetImageIndex(desktops.AddItem(d.Name_s16), kDesktopImage);
    TListView& web = SourceList(ESource::Web);
    for (const auto& w : sources_.webSites) {
        const int row = web.AddItem(w.Name_s16);
        web.SetSubItems(row, {w.Address_s16, w.Browser_s16, w.TimedUpdate_s16, w.UpdateTime_s16});
        web.SetImageIndex(row, w.Browser_s16 != QStringLiteral("0") ? kWebImageOther : kWebImageDefault);
    }
    TListView& cameras = SourceList(ESource::Camera);
    for (const auto& c : sources_.cameras) {
        const int row = cameras.AddItem(c.DeviceName_s16);
        cameras.SetSubItems(row, {QStringLiteral("%1 [%2]").arg(c.Host_s16).arg(c.Channel_u16)});
        cameras.SetImageIndex(row, kCameraImage);
    }
}

void TViewerCycleTeamPage::ShowSource(ESource source) {
    shownSource_ = source;
    for (size_t k = 0; k < Sources_tc.size(); ++k) Sources_tc[k]->setVisible(k == static_cast<size_t>(source));
}

TViewerCycleItem* TViewerCycleTeamPage::newEntry() {
    TViewerCycleListView& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    TViewerCycleItem* entry = items.Add_ViewItem(items.width() - 20, kEntryHeight);
    if (entry == nullptr) return nullptr;
    entry->SetCanModify_b8p(true);
    entry->SetCanDrop_b8p(true);
    entry->SetPlayTime_u32p(kDefaultPlaySeconds);
    entry->SetCanSound_b8p(false);  // media entries switch it on
    return entry;
}

bool TViewerCycleTeamPage::DropSource(ESource source, int row) {
    TListView& list = SourceList(source);
    const SourceKind& rows = kSourceKinds[static_cast<size_t>(source)];
    if (row < 0 || row >= list.Count() || static_cast<size_t>(row) >= rows.count(sources_)) return false;
    const auto index = static_cast<size_t>(row);
    const auto kind = rows.entryKind(sources_, index);
    if (!kind) return false;
    TViewerCycleItem* entry = newEntry();
    if (entry == nullptr) return false;
    entry->SetItemKind_u8p(*kind);
    entry->SetContent_s16p(contentOf(list, row));
    if (*kind == kMediaItemKind) {
        entry->SetCanSound_b8p(true);
        entry->SetSound_b8p(true);
        entry->SetVolume_u8p(TViewerCycleItem::kSoundVolume);
    }
    rows.fill(*entry, sources_, index);
    return true;
}

bool TViewerCycleTeamPage::DragSignClick() { return DropSource(shownSource_, SourceList(shownSource_).ItemIndex()); }

bool TViewerCycleTeamPage::OK() {
    TViewerCycleListView& entries = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    const QString name = Name_Edit_tc->text();
    if (name.isEmpty() || entries.ItemCount_n32p() == 0 || !links_.addTeam) return false;
    viewers::RViewerCycleTeam team;
    team.TeamID_u64 = editingId_ ? *editingId_ : (links_.createId ? links_.createId() : 0);
    if (!usableId(team.TeamID_u64)) return false;
    team.TeamName_pc16 = name.toStdU16String();
    for (int32_t k = 0; k < entries.ItemCount_n32p(); ++k)
        if (auto item = teamItemOf(*entries.Get_ViewItem(k), links_.depotFolder)) team.Items_t.push_back(*item);
    const uint64_t id = team.TeamID_u64;
    // The manager stores the team before it replaces the old one, so a team
    // that cannot be saved stays as it was, in its row and on disk.
    const bool stored = links_.addTeam(std::move(team));
    if (!stored) pageLog().warn("team %llu: not stored, the team before is kept", static_cast<unsigned long long>(id));
    closeEditor();
    RefreshTeams();
    SelectTeam(rowOf(id));
    if (const int row = rowOf(id); row >= 0)
        if (auto* item = ViewerCycle_Teams_ListView_tc->topLevelItem(row)) ViewerCycle_Teams_ListView_tc->scrollToItem(item);
    return stored;
}

void TViewerCycleTeamPage::Cancel() { closeEditor(); }

bool TViewerCycleTeamPage::DeleteTeam() {
    const auto id = selectedTeamId();
    if (!id) return false;
    if (links_.isCycling && links_.isCycling(*id)) {
        if (links_.tell) links_.tell(kTextDeleteCycling);
        return false;
    }
    if (!links_.ask || !links_.ask(kTextDeleteAsk)) return false;
    if (!links_.deleteTeam || !links_.deleteTeam(*id)) return false;
    ViewerCycle_Teams_ListView_tc->DeleteItem(rowOf(*id));
    showItemsOf(selectedTeamId());
    return true;
}

bool TViewerCycleTeamPage::StopTeam() {
    const auto id = selectedTeamId();
    if (!id || !links_.stopTeam) return false;
    links_.stopTeam(*id);
    ViewerCycle_Teams_ListView_tc->SetImageIndex(rowOf(*id), -1);
    return true;
}

void TViewerCycleTeamPage::StopViewerCycleTeam(uint64_t teamId) {
    if (!usableId(teamId) || !links_.stopTeam) return;
    links_.stopTeam(teamId);
    RefreshCycleImages();
}

void TViewerCycleTeamPage::Add_ViewerCycleTeam(uint64_t) { RefreshTeams(); }

bool TViewerCycleTeamPage::SelectTeamByID(uint64_t teamId) {
    if (teamId == 0) return false;
    const int row = rowOf(teamId);
    if (row < 0) return false;
    SelectTeam(row);
    ViewerCycle_Teams_ListView_tc->setFocus();
    // Centred, so the row stands well clear of the list's bottom edge.
    if (auto* item = ViewerCycle_Teams_ListView_tc->topLevelItem(row))
        ViewerCycle_Teams_ListView_tc->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

bool TViewerCycleTeamPage::TeamDoubleClick() {
    const auto id = selectedTeamId();
    if (!id || !links_.startInActiveViewer) return false;
    links_.startInActiveViewer(*id);
    RefreshCycleImages();
    return true;
}

}  // namespace panel
