// What the local peers learn of the viewer set, and the collection's small
// services.
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>

#include "common/base/message.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/face/window_zorder.h"
#include "platform/log.h"

namespace viewers {

namespace {

const platform::Log gLog("viewers");

}  // namespace

AllViewerInfo TWindowViewerFace::allViewerInfo() {
    AllViewerInfo all;
    all.autoAlign = context_.config.autoAlign();
    for (size_t i = 0; i < List_WindowViewer_tm.size(); ++i) {
        TWindowViewer* v = List_WindowViewer_tm[i];
        const RPlayContext& pc = v->PlayContext_prp();
        RWindowViwerInfo r;
        r.ParentID_u64 = v->ParentID_u64p();
        r.ID_u64 = v->ID_u64p();
        r.CycleTeamID_u64 = v->CycleTeamID_u64p();
        r.Index_n32 = static_cast<int32_t>(i);
        r.Active_b8 = static_cast<int32_t>(i) == CurrentViewerNum_n32m;
        r.ManualCreate_b8 = v->ManualCreate_b8p();
        r.ViewerState_u8 = static_cast<uint8_t>(v->ViewerState_n32p() & 0xFF);
        r.Floating_b8 = v->Floating_b8p();
        r.Playing_b8 = v->ShowsContent_b8p();  // a kept request that does not show is no play
        r.Cycling_b8 = v->Cycling_b8p();
        r.PlayKind_Main_u8 = pc.Head_r.PlayKind_r.MainKind_u8;
        r.PlayKind_Sub_u16 = pc.Head_r.PlayKind_r.SubKind_u16;
        r.Sound_b8 = v->SoundPlaying_b8p();
        r.Volume_u8 = pc.Head_r.Volume_u8;
        r.FRect_Bounds_r = v->FRect_Bounds_rp();
        r.FRect_Split_r = v->FRect_Split_rp();
        r.ZOrder_n32 = GetWindowZOrder(v);
        all.viewers.push_back({r, pc.Host_pc16});
    }
    return all;
}

std::vector<uint8_t> TWindowViewerFace::GetAllViewerInfo_QFW(bool IncludeMsgHead_b8i) {
    return allViewerInfoMessage(allViewerInfo(), IncludeMsgHead_b8i, kComponentSubController);
}

void TWindowViewerFace::Do_AllViewerInfo_ToQFW() {
    const auto m = allViewerInfoMessage(allViewerInfo(), true, kComponentSubController);
    callLink(context_.unwired, context_.links.sendToQFW, "sub-controller link",
             "the viewer set for the sub-controller", int32_t{-1}, std::span<const uint8_t>(m));
}

void TWindowViewerFace::Do_AllViewerInfo_ToBXOG() {
    auto all = allViewerInfo();
    const auto m = allViewerInfoMessage(all, true, kComponentControlServer);
    {
        std::lock_guard lock(infoMutex_);
        lastInfo_ = std::move(all);
    }
    callLink(context_.unwired, context_.links.sendToBXOG, "control-server link",
             "the viewer set for the control server", int32_t{-1}, std::span<const uint8_t>(m));
}

void TWindowViewerFace::pushAllViewerInfo() {
    Do_AllViewerInfo_ToQFW();
    Do_AllViewerInfo_ToBXOG();
}

std::vector<uint8_t> TWindowViewerFace::lastAllViewerInfo(uint16_t receiver) const {
    std::lock_guard lock(infoMutex_);
    return allViewerInfoMessage(lastInfo_, true, receiver);
}

// The viewers belong to the main thread: the asking thread posts the question
// and waits for the answer. The last push is no answer by itself: changes
// that push nothing (an activation, a wheel zoom) would be missing from it.
std::vector<uint8_t> TWindowViewerFace::currentAllViewerInfo(uint16_t receiver, std::chrono::milliseconds timeout) {
    if (QThread::currentThread() == thread()) return allViewerInfoMessage(allViewerInfo(), true, receiver);
    auto answer = std::make_shared<std::promise<std::vector<uint8_t>>>();
    auto asked = answer->get_future();
    QMetaObject::invokeMethod(
        this, [this, answer, receiver] { answer->set_value(allViewerInfoMessage(allViewerInfo(), true, receiver)); },
        Qt::QueuedConnection);
    if (asked.wait_for(timeout) == std::future_status::ready) {
        try {
            return asked.get();
        } catch (const std::future_error&) {
            // the question was dropped with the collection: answer from the last push
        }
    }
    ++staleAnswers_;
    gLog.warnEvery(std::chrono::seconds(30), "the main thread gave no viewer set within %lld ms, last push sent",
                   static_cast<long long>(timeout.count()));
    return lastAllViewerInfo(receiver);
}

bool TWindowViewerFace::AddHDCount() {
    std::lock_guard lock(HDCS_tm);
    if (HDCounts_u8m >= context_.config.hdCount()) return false;
    ++HDCounts_u8m;
    return true;
}

void TWindowViewerFace::DecHDCount() {
    std::lock_guard lock(HDCS_tm);
    if (HDCounts_u8m > 0) --HDCounts_u8m;
}

void TWindowViewerFace::RefreshViewerColor() {
    const int32_t color = viewerColor();
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (v->isTopLevel() && !v->ManualCreate_b8p()) v->ShowColor(color);
}

TWindowViewer* TWindowViewerFace::FindScreencasterVeiwer(const std::u16string& id) {
    for (TWindowViewer* v : visited()) {
        const RPlayContext& pc = v->PlayContext_prp();
        if (pc.Head_r.Started_b8 && pc.Head_r.PlayKind_r.MainKind_u8 == kMainKindSharedDesktop &&
            pc.Head_r.PlayKind_r.SubKind_u16 == kSubKindSharedDesktop && pc.Host_pc16 == id)
            return v;
    }
    return nullptr;
}

bool TWindowViewerFace::FindWORDFilePlaying(const std::u16string& file) {
    for (TWindowViewer* v : visited()) {
        const RPlayContext& pc = v->PlayContext_prp();
        if (pc.Head_r.PlayKind_r.MainKind_u8 == kMainKindOffice && pc.Host_pc16 == file) return true;
    }
    return false;
}

}  // namespace viewers
