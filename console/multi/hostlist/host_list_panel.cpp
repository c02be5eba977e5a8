#include "console/multi/hostlist/host_list_panel.h"

#include <QTimer>

#include <algorithm>

#include "common/base/window_messages.h"
#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/zrpw_manager.h"
#include "console/multi/zrpw_view_item.h"
#include "platform/messages.h"

namespace console {

namespace {

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

RHostPower powerOf(TQDMX_MessageManager& links) {
    return {[&links](const PZRPWInfo& r) { return links.WakeonLan_ZRPW(r); },
            [&links](const PZRPWInfo& r) { return links.ShutdownZRPW(r); },
            [&links](const PZRPWInfo& r) { return links.StartupZRPW_Screen(r); },
            [&links](const PZRPWInfo& r) { return links.ShutdownZRPW_Screen(r); }};
}

THostListPanel::THostListPanel(Settings settings) : settings_(std::move(settings)) {}

void THostListPanel::FillFromHosts() {
    for (const PZRPWInfo& record : settings_.hosts->List_ZRPWInfo_tp()) {
        TZRPWViewItem* item = settings_.list->Add_ViewItem();
        item->SetID_u64p(record->Head_r.ID_u64);
        item->SetZRPWInfo_prp(record);
    }
}

RHostEdits THostListPanel::EditsFor(const TZRPWViewItem* item, bool selected) {
    if (!item || !selected || !item->ZRPWInfo_prp()) return {};
    const RZRPWInfo& r = *item->ZRPWInfo_prp();
    return {q(r.Addr_pc16), q(r.Name_pc16), q(r.MAC_pc16), q(r.Password_pc16)};
}

TZRPWViewItem* THostListPanel::AddHost(const RHostEdits& edits) {
    TZRPWViewItem* item = settings_.list->Add_ViewItem();
    auto record = std::make_shared<RZRPWInfo>();
    record->Head_r.DeviceKind_e16 = 30006;
    record->Head_r.Port_u16 = kControlServerPort;
    record->Addr_pc16 = edits.Addr.toStdU16String();
    record->MAC_pc16 = edits.MAC.toStdU16String();
    record->Name_pc16 = edits.Name.toStdU16String();
    record->UserName_pc16 = settings_.userName;
    record->Password_pc16 = edits.Password.toStdU16String();
    item->SetZRPWInfo_prp(record);
    settings_.hosts->AddZRPW(record);
    return item;
}

void THostListPanel::dropIfCurrent(const PZRPWInfo& record, bool deleted) {
    if (settings_.hosts->ZRPWInfo_Current_prp() != record) return;
    settings_.hosts->SetZRPWInfo_Current_prp(nullptr);
    if (settings_.CurrentHostDropped) settings_.CurrentHostDropped(record, deleted);
}

void THostListPanel::DeleteSelected() {
    TZRPWListView& list = *settings_.list;
    TZRPWViewItem* item = list.Selected();
    if (!item) return;
    if (const PZRPWInfo record = item->ZRPWInfo_prp()) {
        dropIfCurrent(record, true);
        if (settings_.StopSubView) settings_.StopSubView(record);
        settings_.hosts->DelZRPW_ByIndex(record->Index_n32);
    }
    list.Del_ViewItem(item->Index_n32p());
    if (settings_.ReleaseMirror) settings_.ReleaseMirror();
}

bool THostListPanel::ModifySelected(const RHostEdits& edits) {
    TZRPWViewItem* item = settings_.list->Selected();
    if (!item || !item->ZRPWInfo_prp()) return false;
    const PZRPWInfo record = item->ZRPWInfo_prp();
    bool relogin = false;
    {
        auto lock = settings_.hosts->LockRecords();
        RZRPWInfo& r = *record;
        if (RHostEdits{q(r.Addr_pc16), q(r.Name_pc16), q(r.MAC_pc16), q(r.Password_pc16)} == edits) return false;
        relogin = q(r.Addr_pc16) != edits.Addr || q(r.Password_pc16) != edits.Password ||
                  r.UserName_pc16 != settings_.userName;
        r.Addr_pc16 = edits.Addr.toStdU16String();
        r.Name_pc16 = edits.Name.toStdU16String();
        r.MAC_pc16 = edits.MAC.toStdU16String();
        r.Password_pc16 = edits.Password.toStdU16String();
        r.UserName_pc16 = settings_.userName;
    }
    item->SetZRPWInfo_prp(record);
    settings_.hosts->Save();
    if (relogin) {
        dropIfCurrent(record, false);
        if (record->Logined_b8 && settings_.Logout) settings_.Logout(record);
        settings_.list->SetItemIndex_n32p(-1);
    }
    return true;
}

bool THostListPanel::MakeCurrent(const TZRPWViewItem& item) {
    const PZRPWInfo record = item.ZRPWInfo_prp();
    if (changing_ || !record || !record->Logined_b8) return false;
    TZRPWManager& hosts = *settings_.hosts;
    const PZRPWInfo former = hosts.ZRPWInfo_Current_prp();
    if (former == record) return false;
    changing_ = true;
    if (!former) {
        takeCurrent(record);
        return true;
    }
    hosts.SetZRPWInfo_Current_prp(nullptr);
    if (settings_.BindSourceLists) settings_.BindSourceLists(0);
    if (settings_.StopMainView) settings_.StopMainView();
    hosts.SetZRPWInfo_Current_prp(nullptr);
    // The former host's streams and posts wind down before the new one starts.
    std::weak_ptr<THostListPanel*> alive = alive_;
    QTimer::singleShot(settings_.releasePause, [alive, record] {
        if (const auto panel = alive.lock()) (*panel)->takeCurrent(record);
    });
    return true;
}

void THostListPanel::takeCurrent(const PZRPWInfo& record) {
    TZRPWManager& hosts = *settings_.hosts;
    // A host deleted or logged out during the pause stays as it is.
    const auto listed = hosts.List_ZRPWInfo_tp();
    if (record->Logined_b8 && std::find(listed.begin(), listed.end(), record) != listed.end()) {
        hosts.SetZRPWInfo_Current_prp(record);
        if (settings_.ShowMirror) settings_.ShowMirror();
        if (settings_.BindSourceLists) settings_.BindSourceLists(record->Head_r.ID_u64);
        if (settings_.ReplayCaches) settings_.ReplayCaches(record);
        platform::postMessage(hosts.MainForm(), kMsgConsoleSplitLines, 0, -100);
        if (settings_.BlackenPicture) settings_.BlackenPicture();
    }
    std::weak_ptr<THostListPanel*> alive = alive_;
    QTimer::singleShot(settings_.settleTime, [alive] {
        if (const auto panel = alive.lock()) (*panel)->changing_ = false;
    });
}

void THostListPanel::ItemButtonClick(int32_t tag, TZRPWViewItem& item) {
    const PZRPWInfo record = item.ZRPWInfo_prp();
    if (!record) return;
    const RHostPower& p = settings_.power;
    const RHostPower::Operation* operation = nullptr;
    switch (tag) {
        case TZRPWViewItem::kStartupPC: operation = &p.WakeOnLan; break;
        case TZRPWViewItem::kShutdownPC: operation = &p.ShutdownPC; break;
        case TZRPWViewItem::kStartupScreens: operation = &p.ScreensOn; break;
        case TZRPWViewItem::kShutdownScreens: operation = &p.ScreensOff; break;
        default: return;
    }
    if (*operation) (*operation)(record);
}

void THostListPanel::StartupAll() {
    if (!settings_.power.WakeOnLan) return;
    for (int32_t i = 0; i < settings_.list->ItemCount_n32p(); ++i) {
        if (const PZRPWInfo record = settings_.list->Get_ZRPWViewItem(i)->ZRPWInfo_prp())
            settings_.power.WakeOnLan(record);
    }
}

void THostListPanel::forLoggedIn(const RHostPower::Operation& operation) {
    if (!operation) return;
    for (int32_t i = 0; i < settings_.list->ItemCount_n32p(); ++i) {
        const PZRPWInfo record = settings_.list->Get_ZRPWViewItem(i)->ZRPWInfo_prp();
        if (record && record->Logined_b8) operation(record);
    }
}

void THostListPanel::ShutdownAll() { forLoggedIn(settings_.power.ShutdownPC); }
void THostListPanel::StartupAllScreens() { forLoggedIn(settings_.power.ScreensOn); }
void THostListPanel::ShutdownAllScreens() { forLoggedIn(settings_.power.ScreensOff); }

}  // namespace console
