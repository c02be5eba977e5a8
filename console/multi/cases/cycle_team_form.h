#pragma once
// The editor of one cycle team of the current host: a borderless modal form,
// dragged inside the main window, with four tabs of read-only source lists
// (depot files by type, web sites, desktop sharers, camera channels) and the
// team's entries. OK sends the whole team to the host (523 for a new team,
// 524 for the edited one). Main thread only.
#include <QDialog>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "console/multi/cases/cycle_team_entries.h"
#include "host/panel/lists/website_list_file.h"

class QLabel;
class TLanguageManager;

namespace panel {
class TViewerCycleItem;
class TViewerCycleListView;
}  // namespace panel

namespace console {

class TPNGButton;

// What the form reads and where it sends; read when the form opens.
struct RTeamFormSources {
    std::function<bool()> loggedIn;  // the current host
    std::function<uint64_t()> loginId;
    std::function<std::vector<std::u16string>(uint8_t fileType)> depotFiles;  // bare names, types 0..4
    HostDepotFolder depotFolder;
    std::function<std::vector<panel::RWebsiteSite>()> websites;
    std::function<std::vector<RDesktopSharer>()> sharers;
    std::function<std::vector<RCameraChannel>()> cameras;
    std::function<uint64_t()> newId;
    std::function<bool(const std::vector<uint8_t>& command)> send;
};

class TViewerCycleTeamForm : public QDialog {
public:
    enum ETab { Depot, Web, Desktops, Cameras };
    static constexpr int kItemWidth = 400, kItemHeight = 100;

    // team: the edited team, or null for a new one.
    TViewerCycleTeamForm(QWidget* mainForm, RTeamFormSources sources, const RViewerCycleTeam* team,
                         const TLanguageManager* language = nullptr);
    ~TViewerCycleTeamForm() override;

    void SelectTab(ETab tab);
    ETab SelectedTab() const { return tab_; }
    QTreeWidget& SourceList(ETab tab) const { return *lists_[tab]; }
    // The add strip: the selected row of the visible list (depot, web or
    // desktops) as a new entry; false when none is selected. A drop from a
    // list adds its selected row, cameras too.
    bool AddSelected();
    // A top-level row of the web, desktop or camera list as a new entry.
    bool AddRow(ETab tab, int row);
    void DeleteSelected();
    void DeleteAll();
    // True when the team went to the host (the form then closes).
    bool Confirm();
    std::optional<RViewerCycleTeam> BuildTeam() const;
    // The captions again, in the language now current.
    void ShowObjectCaption();

    QLineEdit& NameEdit() const { return *Name_Edit_tc; }
    panel::TViewerCycleListView& Items() const { return *ViewerCycleTeam_Items_ViewerCycleListView_tc; }
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    const REditorEntry& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildControls(const TLanguageManager* language);
    void fillLists();
    bool addCurrentOf(ETab tab);
    void append(REditorEntry entry);
    void showEntry(panel::TViewerCycleItem& item, const REditorEntry& entry);
    void takeEntryEdits();

    RTeamFormSources sources_;
    std::optional<uint64_t> editedId_;
    ETab tab_ = Depot;
    QPoint MousePoint_rm;
    const TLanguageManager* language_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    std::array<TPNGButton*, 4> tabs_{};
    std::array<QTreeWidget*, 4> lists_{};
    QLineEdit* Name_Edit_tc = nullptr;
    panel::TViewerCycleListView* ViewerCycleTeam_Items_ViewerCycleListView_tc = nullptr;
    QPushButton* Add_Button_tc = nullptr;
    QPushButton* Delete_Button_tc = nullptr;
    QPushButton* DeleteAll_Button_tc = nullptr;
    QPushButton* OK_Button_tc = nullptr;
    QPushButton* Cancel_Button_tc = nullptr;
    // Parallel to the item list's entries.
    std::vector<REditorEntry> entries_;
    std::vector<RDesktopSharer> sharers_;
    std::vector<RCameraChannel> cameras_;
};

}  // namespace console
