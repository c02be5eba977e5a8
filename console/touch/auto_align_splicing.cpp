#include "console/touch/auto_align_splicing.h"

#include "common/base/message.h"
#include "console/multi/host_fetch.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/screens.h"

namespace console::touch {
namespace {

common::TRect toRect(const platform::ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

TAutoAlignSplicing::TAutoAlignSplicing() {
    if (const auto monitors = platform::attachedMonitors()) {
        for (const auto& m : *monitors) {
            if (!m.primary) continue;
            BoundsRect_SubControlor_rm = toRect(m.bounds);
            break;
        }
    }
}

void TAutoAlignSplicing::Align(const TQDMX_MessageManager& link) {
    std::optional<WorkAreaAnswer> answer;
    try {
        if (link.Logined_b8p())
            answer = queryWorkArea(kComponentTouchConsole, link.Address(), link.Port(), link.LoginID_u64p());
    } catch (const std::exception&) {
        answer.reset();
    }
    if (answer) LimitShow_b8m = answer->LimitShow_b8;
    if (answer && answer->WorkArea_r.Width() > 0)
        LimitWallRect_rm = answer->WorkArea_r;
    else
        LimitWallRect_rm = toRect(platform::desktopRect());
}

uint32_t GetServerLanguageID(const TQDMX_MessageManager& link) {
    if (!link.Logined_b8p()) return 0xFFFFFFFFu;
    try {
        return queryServerLanguage(kComponentTouchConsole, link.Address(), link.Port(), link.LoginID_u64p());
    } catch (const std::exception&) {
        return 0xFFFFFFFFu;
    }
}

}  // namespace console::touch
