#pragma once
// The current host's four pushed source lists with their editors, as the
// main window shows them: the input, web site, window and application lists,
// the edit strips under the web site, application and input lists, the
// selection fillers and the double-clicks that play in the mirror's current
// viewer. Window-free: the window gives the strips' panels and takes the
// lists as its source views. Main thread only.
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "console/multi/sources/console_source_lists.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/sources/source_edits.h"
#include "console/multi/sources/source_play.h"
#include "console/multi/zrpw_info.h"
#include "host/panel/tiles/video_device_list_view.h"

class QCheckBox;
class TLanguageManager;

namespace panel {
class TImage;
}

namespace console {

class TButton;
class TComboBox;
class TEdit;
class TMemo;
class TNumberBox;
class TWindowViewer;
class TWindowViewerFace;

class TSourcePanels {
public:
    struct Links {
        std::function<PZRPWInfo()> currentHost;
        // The one send path to a host (the message manager's).
        std::function<int64_t(const PZRPWInfo&, std::span<const uint8_t>)> send;
        // The wall mirror's current viewer; none while no viewer is current.
        std::function<TWindowViewer*()> currentViewer;
        // The edit commands' sender and their web-site rule (TSourceEdits).
        uint16_t sender = kComponentMultiConsole;
        bool webSiteWhileLoggedOut = false;
    };
    struct Strips {
        QWidget* web = nullptr;       // under the web site list
        QWidget* apps = nullptr;      // under the application list
        QWidget* desktops = nullptr;  // under the input list
    };

    // The lists are made without a parent, for the window to adopt; the
    // controls go on the strips.
    TSourcePanels(Links links, Strips strips, const TLanguageManager* language = nullptr);
    // Frees the lists no window adopted.
    ~TSourcePanels();
    TSourcePanels(const TSourcePanels&) = delete;
    TSourcePanels& operator=(const TSourcePanels&) = delete;

    TConsoleInputList* Inputs() const { return inputs_; }
    TConsoleWebsiteList* Websites() const { return websites_; }
    TConsoleWindowList* Windows() const { return windows_; }
    TConsoleAppList* Apps() const { return apps_; }

    // The lists show this host (0: none); the dispatch's list checks follow.
    void Bind(uint64_t hostId, THostMessageDispatch* dispatch);
    // The dispatch's targets of the four lists and the input alias.
    void FillTargets(THostMessageDispatch::Targets& targets);
    void ShowObjectCaption();
    // The lists' tiles dragged onto a viewer of the mirror play there.
    void RegisterDragSources(TWindowViewerFace& face);

    // Selection fillers.
    void WebSelected(const panel::TWebsiteListItem* item, bool selected);
    void AppSelected(const panel::TAppListItem* item, bool selected);
    void InputSelected(const panel::TInputerViewItem* item, bool selected);
    // Double-clicks; true when a command went out.
    bool WebDblClick(const panel::TWebsiteListItem* clicked);
    bool WindowDblClick(const panel::TWindowListItem* clicked);
    bool AppDblClick(const panel::TAppListItem* clicked);
    bool InputDblClick();
    // The camera page's double-click plays its selected tile, not the clicked one.
    bool CameraDblClick(const panel::TVideoDeviceViewItem* selected);
    // The strips' buttons; true when a command went out.
    bool AddWebSite();
    bool DeleteWebSite();
    bool DeleteAllWebSites();
    bool AddApp();
    bool DeleteApp();
    bool DeleteAllApps();
    bool ModifySharer();

    TSourceEdits& Edits() { return edits_; }
    // The host-wide stop-edit time its input list came with, stored for the
    // modify button's no-change test; a time it cannot be is not taken.
    bool TakeStopEditTime(int16_t seconds);
    // The stop-edit box shows the stored time.
    void ShowStopEditTime();
    // The stop-edit box goes from the strip (a host without inputs).
    void HideStopEditTime();

    // The fold bars over the strips: folded (Tag 1), a strip keeps only its
    // bar; open (Tag 0), it shows its rows. Each click turns it over and lays
    // the page out again: the list above, the strip at the page's bottom.
    enum class EStrip { Web, Apps, Desktops };
    void FoldBarClick(EStrip strip);
    bool Folded(EStrip strip) const { return fold(strip).Tag != 0; }
    panel::TImage* FoldBar(EStrip strip) const { return fold(strip).Bar; }

    // The controls, by their design names.
    TEdit* Name_WEB_Edit_tc = nullptr;
    TMemo* URL_WEB_Memo_tc = nullptr;
    TComboBox* Browser_WEB_ComboBox_tc = nullptr;
    QCheckBox* AudoAddr_WEB_CheckBox_tc = nullptr;
    QCheckBox* TimedUpdate_WEB_CheckBox_tc = nullptr;
    TNumberBox* UpdateTime_WEB_NumberBox_tc = nullptr;
    TButton* Add_WEB_Button_tc = nullptr;
    TButton* Del_WEB_Button_tc = nullptr;
    TButton* DelAll_WEB_Button_tc = nullptr;
    TEdit* AppDock_Name_Edit_tc = nullptr;
    TMemo* AppDock_EXEFile_Memo_tc = nullptr;
    TMemo* AppDock_StartParam_Memo_tc = nullptr;
    TButton* Add_AppDock_Button_tc = nullptr;
    TButton* Del_AppDock_Button_tc = nullptr;
    TButton* DelAll_AppDock_Button_tc = nullptr;
    TEdit* Name_Desktops_Edit_tc = nullptr;
    TComboBox* Kind_Desktops_ComboBox_tc = nullptr;
    TNumberBox* Desktops_StopEditTime_NumberBox_tc = nullptr;
    TButton* Modify_Desktops_Button_tc = nullptr;

private:
    struct RFold {
        QWidget* Strip = nullptr;
        panel::TImage* Bar = nullptr;
        int32_t Tag = 0;
        QWidget* List = nullptr;
    };
    RFold& fold(EStrip s) { return folds_[size_t(s)]; }
    const RFold& fold(EStrip s) const { return folds_[size_t(s)]; }
    void createFoldBar(EStrip which, QWidget* strip, QWidget* list);
    // The strip's height while open: its lowest shown row + 16.
    int openHeight(EStrip which) const;
    void placeStrip(EStrip which, int height);
    void createWebStrip(QWidget* strip);
    void createAppStrip(QWidget* strip);
    void createDesktopsStrip(QWidget* strip);
    void bindLists();
    QString text(int32_t number) const;
    // The web site edits stay as typed, the password included: the console
    // keeps no list of its own.
    std::u16string webUserName_, webPassword_;
    bool webAutoLogon_ = false;

    Links links_;
    const TLanguageManager* language_;
    TSourceEdits edits_;
    TSourcePlay play_;
    QPointer<TConsoleInputList> inputs_;
    QPointer<TConsoleWebsiteList> websites_;
    QPointer<TConsoleWindowList> windows_;
    QPointer<TConsoleAppList> apps_;
    std::array<RFold, 3> folds_{};
};

}  // namespace console
