#include "host/viewers/cases/case_show_messages.h"

#include <charconv>
#include <exception>
#include <optional>

#include "common/base/window_messages.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/log.h"
#include "platform/text.h"

namespace viewers {

namespace {

const platform::Log gLog("cases");

void showCase(TWindowViewerFace& face, const RCaseShowRequest& request) {
    if (request.CaseInfo_pr) {
        RPreviewCaseInfo& info = *request.CaseInfo_pr;
        info.Showing_b8 = true;
        try {
            face.ShowPreviewCase(info, false);
            face.ShowAllViewerByZOrder();
        } catch (const std::exception& e) {
            gLog.error("case %llu not shown: %s", static_cast<unsigned long long>(info.Head_r.ID_u64), e.what());
        }
        info.Showing_b8 = false;
    }
    // Also after a failed show: the cycler's wait must end.
    if (request.Showing_b8) request.Showing_b8->store(false);
}

}  // namespace

void routeCaseLaying(platform::MessageTable& table, TWindowViewerFace& face, TVideoPreviewCaseSet& cases) {
    table.route(kMsgShowCase, [&face, &cases](platform::MessageEvent& m) {
        if (m.lParam() == kReloadCases) return cases.Refresh();
        if (const auto* request = m.payloadAs<RCaseShowRequest>()) showCase(face, *request);
    });
}

void routeCaseShow(platform::MessageTable& table, TWindowViewerFace& face, TVideoPreviewCaseSet& cases,
                   std::function<void(int32_t)> caseMarked) {
    routeCaseLaying(table, face, cases);
    table.route(kMsgCaseShown, [marked = std::move(caseMarked)](platform::MessageEvent& m) {
        if (marked) marked(static_cast<int32_t>(m.lParam()));
    });
}

void routeCycleItems(platform::MessageTable& table, TWindowViewerFace& face) {
    table.route(kMsgCycleItem, [&face](platform::MessageEvent& m) {
        if (const auto* play = m.payloadAs<RCycleItemPlay>()) playCycleItem(face, *play);
    });
}

bool playCycleItem(TWindowViewerFace& face, const RCycleItemPlay& play) {
    const RViewerCycleTeam_ItemInfo& item = play.Item_r;
    const RViewerCycleTeam_ItemHead& h = item.Head_r;
    if (item.Host_pc16.empty()) return false;
    TWindowViewer* v = face.GetWindowViewerByID(play.ViewerID_u64);
    if (!v) return false;
    const uint8_t kind = h.PlayKind_r.MainKind_u8;
    // The viewer stays in its team while it moves from item to item.
    if (!(kind == 1 && v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 == 1)) v->StopPlay(false);
    switch (kind) {
    case 0: return isStarted(v->StartPlay_MediaFile(item.Host_pc16, face.AddHDCount(), h.Sound_b8, h.Volume_u8, false));
    case 1: return isStarted(v->ShowPicture(item.Host_pc16, false));
    case 2:
        v->ContextStr_s16c = item.Host_pc16;
        return isStarted(v->Start_WebViewer(item.Host_pc16, static_cast<uint8_t>(h.PlayKind_r.SubKind_u16 & 0xFF),
                                            h.BakBool_b8, h.BakValue_u16, false));
    case kMainKindOffice:
        return isStarted(v->StartPlay_OfficeFile(static_cast<uint8_t>(h.PlayKind_r.SubKind_u16), item.Host_pc16, false,
                                                 face.FindWORDFilePlaying(item.Host_pc16)));
    case kMainKindSharedDesktop:
        if (h.PlayKind_r.SubKind_u16 != kSubKindSharedDesktop) return false;
        return isStarted(v->StartPlayScreencaster(item.Host_pc16, h.Volume_u8, false));
    case 6: {
        const auto device = platform::parseDecimal(item.Host_pc16);
        if (!device) return false;
        return isStarted(v->StartPlay_Camera(*device, h.PlayKind_r.SubKind_u16, false));
    }
    default: return false;
    }
}

}  // namespace viewers
