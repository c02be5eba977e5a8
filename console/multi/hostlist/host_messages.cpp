#include "console/multi/hostlist/host_messages.h"

#include <chrono>

#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/host_wire.h"
#include "console/multi/zrpw_view_item.h"

namespace console {

namespace {

uint64_t tickCount() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

int32_t loginStatusHint(int32_t status) {
    switch (status) {
        case kLoginOk: return 0;
        case kLoginRefused: return 1861;
        case kLoginRefusedOther: return 1860;
        case kLoginProtocol: return 1483;
        case kLoginNoConnection:
        case kLoginDropped: return 1859;
        default: return -1;
    }
}

void OnLoginStatus(TZRPWListView& list, const PZRPWInfo& record, int32_t status, const PZRPWInfo& current,
                   const TextOf& text, const RLoginStatusActions& actions) {
    if (!record) return;
    const int32_t hint = loginStatusHint(status);
    if (hint < 0) return;
    if (status == kLoginOk) {
        record->LogoutTime_u64 = 0;
    } else {
        record->LogoutTime_u64 = tickCount();
        record->Logining_b8 = false;
    }
    if (status == kLoginDropped && !current && actions.ReleaseHostViews) actions.ReleaseHostViews();
    // Giving the tile its record again writes the name line (with the work
    // area's size while logged in) and clears the hint.
    if (TZRPWViewItem* item = list.FindItem(record)) {
        item->SetZRPWInfo_prp(record);
        if (hint > 0) item->SetErroHint_s16p(text ? text(hint) : QString());
    }
    if (status == kLoginOk && record == current && actions.ShowCurrentHost) actions.ShowCurrentHost();
}

RCaseButtons caseButtonsFor(const RZRPWInfo& record) {
    if (!record.CaseCycling_b8) return {11, true, 1836, true};
    if (record.CaseCycleKind_u8 != 0) return {11, false, 1837, true};
    return {185, true, 1836, false};
}

}  // namespace console
