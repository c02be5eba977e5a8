#pragma once
// The host list's edits and buttons beside the strip: adding, modifying and
// deleting hosts (kept in the host list file), the tiles' power buttons and
// the power buttons for all hosts. The window's edits come in as text; what
// the window does when the current host goes comes in as actions. Main
// thread only.
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>

#include "console/multi/zrpw_info.h"

namespace console {

class TQDMX_MessageManager;
class TZRPWListView;
class TZRPWManager;
class TZRPWViewItem;

// The four edits.
struct RHostEdits {
    QString Addr, Name, MAC, Password;
    bool operator==(const RHostEdits&) const = default;
};

// The power operations on one host; each returns whether it was sent.
struct RHostPower {
    using Operation = std::function<bool(const PZRPWInfo&)>;
    Operation WakeOnLan, ShutdownPC, ScreensOn, ScreensOff;
};
RHostPower powerOf(TQDMX_MessageManager& links);

class THostListPanel {
public:
    struct Settings {
        TZRPWListView* list = nullptr;
        TZRPWManager* hosts = nullptr;
        std::u16string userName = u"admin";  // the console's login name for every host
        RHostPower power;
        std::function<void(const PZRPWInfo&)> Logout;
        // The current host stops being current: its main stream stops (and,
        // on deletion, its logout is posted to the window).
        std::function<void(const PZRPWInfo&, bool deleted)> CurrentHostDropped;
        // A host goes: its sub stream stops.
        std::function<void(const PZRPWInfo&)> StopSubView;
        // After a deletion: the mirror's viewers freed, the mirror hidden,
        // the live picture emptied.
        std::function<void()> ReleaseMirror;
        // Making a host current: the source lists take the host's id (0:
        // none), the main stream stops, the mirror is shown, the host's
        // cached lists are posted to the window again, the live picture is
        // painted black.
        std::function<void(uint64_t hostId)> BindSourceLists;
        std::function<void()> StopMainView;
        std::function<void()> ShowMirror;
        std::function<void(const PZRPWInfo&)> ReplayCaches;
        std::function<void()> BlackenPicture;
        // The pause after the former host is let go, and the time after a
        // change in which no other is taken.
        std::chrono::milliseconds releasePause{200};
        std::chrono::milliseconds settleTime{1000};
    };

    explicit THostListPanel(Settings settings);

    // A tile for every saved host, in the list's order.
    void FillFromHosts();
    // The edits' texts for a tile (empty for none, a deselection or a tile
    // without a host).
    static RHostEdits EditsFor(const TZRPWViewItem* item, bool selected);

    TZRPWViewItem* AddHost(const RHostEdits& edits);
    void DeleteSelected();
    // False when nothing is selected or nothing differs.
    bool ModifySelected(const RHostEdits& edits);

    // The double-click: a logged-in host other than the current one becomes
    // current, after a pause when another was. False when nothing happens.
    bool MakeCurrent(const TZRPWViewItem& item);
    bool Changing() const { return changing_; }

    // A tile's button by its tag; nothing for a tile without a host.
    void ItemButtonClick(int32_t tag, TZRPWViewItem& item);
    void StartupAll();  // every host, logged in or not
    void ShutdownAll();
    void StartupAllScreens();
    void ShutdownAllScreens();

private:
    void forLoggedIn(const RHostPower::Operation& operation);
    void dropIfCurrent(const PZRPWInfo& record, bool deleted);
    void takeCurrent(const PZRPWInfo& record);

    Settings settings_;
    bool changing_ = false;
    // Guards the timers' steps against a panel that went meanwhile.
    std::shared_ptr<THostListPanel*> alive_ = std::make_shared<THostListPanel*>(this);
};

}  // namespace console
