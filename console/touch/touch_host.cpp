#include "console/touch/touch_host.h"

#include "common/base/message.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/screens.h"
#include "platform/text.h"

namespace console::touch {

TTouchHost::TTouchHost(Settings settings) : settings_(std::move(settings)) {
    console::TZRPWManager::Settings hostSettings;
    hostSettings.programDir = settings_.programDir;
    hostSettings.discovery = false;
    hostSettings.tick = std::chrono::milliseconds(0);
    hosts_ = std::make_unique<console::TZRPWManager>(hostSettings);
    // The list keeps its record from the last run: one host, never a second.
    record_ = hosts_->GetZRPWInfo(0);
    if (!record_) {
        record_ = std::make_shared<console::RZRPWInfo>();
        record_->Head_r.Port_u16 = console::kControlServerPort;
        hosts_->AddZRPW(record_);
    }
    console::TMaterialDepotManager::Settings depotSettings;
    depotSettings.programDir = settings_.programDir;
    depotSettings.sender = kComponentTouchConsole;
    depotSettings.hostFolders = false;
    // The one record is never removed; the thumbnails come with the start-up.
    depotSettings.freeTick = std::chrono::milliseconds(0);
    depotSettings.fetchPeriod = std::chrono::milliseconds(0);
    depot_ = std::make_unique<console::TMaterialDepotManager>(*hosts_, depotSettings);
}

TTouchHost::~TTouchHost() {
    depot_.reset();
    record_->ClientSocket_t.store(nullptr);
}

void TTouchHost::Sync() {
    auto* link = settings_.link;
    if (!link) return;
    {
        auto lock = hosts_->LockRecords();
        record_->Addr_pc16 = platform::toUtf16(link->Address());
        record_->Head_r.Port_u16 = link->Port();
        record_->UserName_pc16 = link->LocalInfo_rp().UserName_ac16;
        std::u16string* texts[] = {&record_->Version_pc16,          &record_->QDMX_EXEFile_pc16,
                                   &record_->QDMX_SystemPath_pc16,  &record_->QDMX_DepotPath_pc16,
                                   &record_->QDMX_WEBListFile_pc16, &record_->QDMX_CaseListFile_pc16,
                                   &record_->QDMX_ViewerCycleTeamsPath_pc16};
        for (size_t i = 0; i < std::size(texts); ++i) *texts[i] = link->HostText(i);
        if (const auto* align = settings_.align) {
            const auto desktop = platform::desktopRect();
            record_->Head_r.DesktopRect_r = {desktop.left, desktop.top, desktop.right, desktop.bottom};
            record_->Head_r.WorkArea_r = align->LimitWallRect_rp();
            record_->Head_r.LimitShow_b8 = align->LimitShow_b8p() ? 1 : 0;
        }
        record_->AppKind_u8 = link->AppKind_u8p();
        record_->DktKind_u8 = link->DktKind_u8p();
        record_->RegDevKind_u8 = link->RegDevKind_u8p();
        record_->HideSplitLine_b8 = link->HideSplitLine_b8p();
    }
    record_->ClientSocket_t.store(&link->ClientSocket_Login_tp());
    record_->CaseCycling_b8 = link->CaseCycling_b8p();
    record_->CaseCycleKind_u8 = link->CaseCycleKind_u8p();
    record_->ViewerColor_n32 = link->ViewerColor_n32p();
    record_->WallColor_n32 = link->WallColor_n32p();
    record_->LoginID_u64 = link->LoginID_u64p();
    record_->LoginReady_b8 = link->LoginReady_b8p();
    record_->Logined_b8 = link->Logined_b8p();
}

bool TTouchHost::DownloadDepot(const std::function<void(size_t done, size_t total)>& progress) {
    Sync();
    return depot_->Download_MaterialDepotInfo(record_, progress);
}

}  // namespace console::touch
