#pragma once
// The current host's cycle teams in the bottom bar: one row per team the host
// pushed (name, id, a mark while a mirrored viewer cycles it) and, beside
// them, the selected team's items, read-only. Main thread only.
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "console/multi/cases/cycle_teams.h"

class TLanguageManager;

namespace panel {
class TViewerCycleListView;
}

namespace console {

class TCycleTeamsView : public QWidget {
public:
    static constexpr int kItemWidth = 340;
    static constexpr int kTeamsWidth = 300;
    static constexpr int32_t kSelectionColor = 5843206;

    struct Sources {
        std::function<std::vector<RDesktopSharer>()> sharers;
        std::function<std::vector<RCameraChannel>()> cameras;
        // The team ids the mirrored viewers carry as cycle team.
        std::function<std::vector<uint64_t>()> cyclingTeams;
    };

    TCycleTeamsView(QWidget* parent, Sources sources, const TLanguageManager* language = nullptr);

    // The pushed list (1 / 203): rows reused in order, extra ones removed
    // from the end; the selection is cleared.
    void DecodeTeamList(int32_t count, std::span<const uint8_t> data);
    void Clear();
    // Marks the teams some viewer cycles now.
    void RefreshCycleMarks();

    QTreeWidget& Teams() const { return *ViewerCycle_Teams_ListView_tc; }
    panel::TViewerCycleListView& Items() const { return *ViewerCycle_Items_ViewerCycleListView_tc; }
    int TeamCount() const { return ViewerCycle_Teams_ListView_tc->topLevelItemCount(); }
    const RViewerCycleTeam* Team(int row) const;
    bool RowCycles(int row) const;
    void SelectRow(int row);
    // The selected row's team id as its text reads; nullopt for none, 0 or all ones.
    std::optional<uint64_t> SelectedTeamID() const;
    const RViewerCycleTeam* SelectedTeam() const;
    bool SelectedTeamCycles() const;

    std::function<void()> OnTeamDblClick;
    // A team's mark came or went (the team id, whether a viewer cycles it now).
    std::function<void(uint64_t teamId, bool cycling)> OnCycleMarkChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillItems();
    bool cycles(uint64_t teamId) const;

    Sources sources_;
    QTreeWidget* ViewerCycle_Teams_ListView_tc;
    panel::TViewerCycleListView* ViewerCycle_Items_ViewerCycleListView_tc;
    std::vector<RViewerCycleTeam> teams_;  // row i's record
    std::vector<uint64_t> marked_;         // the teams last marked
};

}  // namespace console
