#pragma once
// The cycle-team page of the operator panel: the add, modify, delete and stop
// buttons over the teams, the items of the selected team below them, and the
// editor, which covers the page while it is open: the team's name, four source
// tabs over their lists, the drag sign, the team's item list and its buttons.
// A team is put together by dropping source rows on the item list, or by
// selecting a row and clicking the drag sign. The page keeps no teams of its
// own; it reads and changes them through its links (the host's cycle-team
// manager and viewers).
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/panel/kit/button.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/pages/cycle_team_kinds.h"
#include "host/panel/pages/cycle_team_sources.h"
#include "host/panel/pages/viewer_cycle_list_view.h"

class TLanguageManager;

namespace panel {

class TViewerCycleTeamPage : public QWidget {
public:
    struct Links {
        std::function<std::vector<viewers::RViewerCycleTeam>()> teams;  // in the manager's order
        std::function<bool(uint64_t teamId)> isCycling;                  // in any viewer
        std::function<bool(viewers::RViewerCycleTeam team)> addTeam;     // stores, then replaces its id's team
        std::function<bool(uint64_t teamId)> deleteTeam;
        std::function<void(uint64_t teamId)> stopTeam;                   // every viewer cycling it stops
        std::function<void(uint64_t teamId)> startInActiveViewer;
        std::function<uint64_t()> createId;
        std::function<bool(int32_t textItem)> ask;   // a question box; true: OK
        std::function<void(int32_t textItem)> tell;  // a box of caption 119
        DepotFolderFn depotFolder;
        std::function<RCycleTeamSources()> sources;
    };
    enum class ESource { Depot = 0, Desktop = 1, Web = 2, Camera = 3 };
    static constexpr int32_t kCyclingImage = 7;
    static constexpr int32_t kTextModifyCycling = 1761;
    static constexpr int32_t kTextDeleteCycling = 1759;
    static constexpr int32_t kTextDeleteAsk = 1760;
    static constexpr int32_t kEntryHeight = 158;
    static constexpr uint32_t kDefaultPlaySeconds = 10;
    static constexpr QSize kDragSignSize{56, 40};

    TViewerCycleTeamPage(Links links, QWidget* parent = nullptr, const TLanguageManager* language = nullptr);

    // The team rows anew from the manager.
    void RefreshTeams();
    // Picture 7 on the rows of the teams that cycle; also for the panel's timer.
    void RefreshCycleImages();
    void SelectTeam(int row);

    // The buttons of the page; false when nothing was done.
    bool AddTeam();
    bool ModifyTeam();
    bool DeleteTeam();
    bool StopTeam();
    bool TeamDoubleClick();
    // For the consoles' team rows: stop a team wherever it cycles; a team
    // stored or deleted elsewhere shows in the rows (a selected one reloaded).
    void StopViewerCycleTeam(uint64_t teamId);
    void Add_ViewerCycleTeam(uint64_t teamId);
    // A viewer clicked on the wall names its team: that row is selected and
    // scrolled into view. False without such a row.
    bool SelectTeamByID(uint64_t teamId);
    bool OK();
    void Cancel();
    bool EditorOpen() const { return !Editor_Panel_tc->isHidden(); }

    // The editor's source lists (FillViewerCycleTeamSources: on opening).
    void FillViewerCycleTeamSources();
    void ShowSource(ESource source);
    // A source row dropped on the item list; the drag sign drops the selected
    // row of the visible source list.
    bool DropSource(ESource source, int row);
    bool DragSignClick();
    // The editor's own item buttons: the selected entry goes, or every one.
    bool DeleteItem();
    void DeleteAllItems();
    // Every caption anew from the language library.
    void ShowObjectCaption();

    TListView& Teams() { return *ViewerCycle_Teams_ListView_tc; }
    TViewerCycleListView& Items() { return *ViewerCycle_Items_ViewerCycleListView_tc; }
    TViewerCycleListView& EditorItems() { return *ViewerCycleTeam_Items_ViewerCycleListView_tc; }
    TEdit& EditorName() { return *Name_Edit_tc; }
    TListView& SourceList(ESource source) { return *Sources_tc[static_cast<size_t>(source)]; }
    bool Modified() const { return Modified_b8m; }
    ESource ShownSource() const { return shownSource_; }
    TButton& AddButton() { return *ViewerCycle_Add_Button_tc; }
    TButton& ModifyButton() { return *ViewerCycle_Modify_Button_tc; }
    TButton& DeleteButton() { return *ViewerCycle_Del_Button_tc; }
    TButton& StopButton() { return *ViewerCycle_StopCycle_Button_tc; }
    TButton& SourceTab(ESource source) { return *Tabs_tc[static_cast<size_t>(source)]; }
    QWidget& DragSign() { return *DragSign_Panel_tc; }
    TButton& DeleteItemButton() { return *ViewerCycleTeam_DelItem_Button_tc; }
    TButton& DeleteAllItemsButton() { return *ViewerCycleTeam_DelAllItem_Button_tc; }
    TButton& OKButton() { return *ViewerCycleTeam_OK_Button_tc; }
    TButton& CancelButton() { return *ViewerCycleTeam_Cancel_Button_tc; }
    TLabel& NameLabel() { return *ViewerCycleTeam_Name_Label_tc; }
    QWidget& Editor() { return *Editor_Panel_tc; }

private:
    std::optional<uint64_t> selectedTeamId() const;
    int rowOf(uint64_t teamId) const;
    void showItemsOf(std::optional<uint64_t> teamId);
    void openEditor(std::optional<viewers::RViewerCycleTeam> team);
    void closeEditor();
    TViewerCycleItem* newEntry();
    void layOut();
    void layOutEditor();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QString text(int32_t item) const;

    Links links_;
    const TLanguageManager* language_;
    TButton* ViewerCycle_Add_Button_tc;
    TButton* ViewerCycle_Modify_Button_tc;
    TButton* ViewerCycle_Del_Button_tc;
    TButton* ViewerCycle_StopCycle_Button_tc;
    TListView* ViewerCycle_Teams_ListView_tc;
    TViewerCycleListView* ViewerCycle_Items_ViewerCycleListView_tc;
    QWidget* Editor_Panel_tc;  // ViewerCycleTeam_Panel_tc
    TLabel* ViewerCycleTeam_Name_Label_tc;
    TEdit* Name_Edit_tc;
    std::array<TButton*, 4> Tabs_tc{};  // in ESource order
    std::array<TListView*, 4> Sources_tc{};
    QWidget* DragSign_Panel_tc;
    TViewerCycleListView* ViewerCycleTeam_Items_ViewerCycleListView_tc;
    TButton* ViewerCycleTeam_DelItem_Button_tc;
    TButton* ViewerCycleTeam_DelAllItem_Button_tc;
    TButton* ViewerCycleTeam_OK_Button_tc;
    TButton* ViewerCycleTeam_Cancel_Button_tc;
    ESource shownSource_ = ESource::Depot;
    RCycleTeamSources sources_;  // what the source rows stand for, row by row
    std::optional<uint64_t> editingId_;
    bool Modified_b8m = false;
    QPointer<QWidget> watchedWindow_;  // the panel, whose closing cancels an open editor
};

}  // namespace panel
