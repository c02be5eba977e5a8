#pragma once
// The cases and cycle teams of the current host in the main window's bottom
// bar: the case strip with the buttons that save a case and start case
// cycling or the weekly plan, and the team rows with theirs (add, modify,
// delete, delete all, stop). Every command goes through the wall mirror's
// commands or its link, and only while the current host is logged in. The
// window reaches it through main_form_cases.h. Main thread only.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "console/multi/cases/case_list_view.h"
#include "console/multi/cases/cycle_team_form.h"
#include "console/multi/cases/cycle_teams_view.h"
#include "console/multi/sources/host_message_dispatch.h"

class TLanguageManager;

namespace panel {
class TCheckBox;
}

namespace console {

class TMirrorLink;
class TVideoPreviewCaseSet;
class TWindowViewerFace;

class TCasesArea {
public:
    struct Settings {
        QWidget* casesFunctions = nullptr;  // where the case buttons go
        QWidget* cycleFunctions = nullptr;  // where the team buttons go
        QWidget* mainForm = nullptr;        // the editor stays inside it
        TMirrorLink* link = nullptr;
        TWindowViewerFace* face = nullptr;
        TVideoPreviewCaseSet* pictures = nullptr;
        const TLanguageManager* language = nullptr;
        // The lists the team rows and the editor read; the viewers' cycle
        // team ids default to the mirror's.
        TCycleTeamsView::Sources teamSources;
        RTeamFormSources formSources;
        // Shows the editor modally; the form's own exec() when empty.
        std::function<void(TViewerCycleTeamForm&)> runForm;
        // The refusal of a weekday check; the message box over the list when empty.
        std::function<void(QWidget& list)> refused;
        // Starts or stops the case cycle (mode 0) or the weekly plan (1) for a
        // console with a link of its own; the logged-in current host's when empty.
        std::function<void(uint8_t mode)> cycleCase;
    };

    explicit TCasesArea(Settings settings);
    ~TCasesArea();
    TCasesArea(const TCasesArea&) = delete;
    TCasesArea& operator=(const TCasesArea&) = delete;

    TCaseListView& Cases() const { return *CaseListView_tc; }
    TCycleTeamsView& Teams() const { return *teams_; }

    // The current host is shown (nullptr: none); another host empties both lists.
    void ShowHost(const PZRPWInfo& host);
    // The window's clear of the host's views.
    void Clear();
    // The case buttons' captions and states after a case list (message
    // 44051's step): start or stop, and which one may be pressed.
    void RefreshCaseButtons(const PZRPWInfo& host);
    // The buttons' captions in the current language, the strip's too.
    void ShowObjectCaption();

    void CreateCase();
    void CycleCase(uint8_t mode);  // 0 cycling, 1 weekly plan
    void AddTeam();
    void ModifyTeam();
    void DeleteTeam(bool all);
    void StopTeamCycle();
    void CycleOnCurrentViewer();

    // The dispatch's rows of the case strip and the team rows.
    void FillTargets(THostMessageDispatch::Targets& targets);
    // The same rows, filled once with the area.
    const THostMessageDispatch::Targets& Targets() const { return targets_; }

    QLineEdit* NewCaseName_Edit_tc = nullptr;
    panel::TCheckBox* CrollTitle_CheckBox_tc = nullptr;
    QPushButton* CreateCase_Button_tc = nullptr;
    QPushButton* CycleCase_Button_tc = nullptr;
    QPushButton* PlanCase_Button_tc = nullptr;
    QPushButton* AddTeam_Button_tc = nullptr;
    QPushButton* ModifyTeam_Button_tc = nullptr;
    QPushButton* DeleteTeam_Button_tc = nullptr;
    QPushButton* DeleteAllTeams_Button_tc = nullptr;
    QPushButton* StopTeam_Button_tc = nullptr;

private:
    void buildCaseButtons();
    void buildTeamButtons();
    void bindCommands();
    void fillOwnTargets();
    void openEditor(const RViewerCycleTeam* team);
    PZRPWInfo loggedHost() const;
    bool sendToCurrent(const std::vector<uint8_t>& command) const;

    Settings s_;
    THostMessageDispatch::Targets targets_;
    TCaseListView* CaseListView_tc;
    TCycleTeamsView* teams_;
    QTimer marks_;
};

}  // namespace console
