// Laying a saved case onto the wall: the viewers there are reused where their
// content fits, missing ones are made, the rest are freed, every viewer is
// placed from the case's fractions and its content is started again.
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>

#include "host/viewers/geometry/background.h"
#include "host/viewers/face/window_zorder.h"
#include "host/viewers/cases/case_layout.h"
#include "host/viewers/cases/preview_case_info.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/log.h"
#include "platform/text.h"

namespace viewers {

namespace {

const platform::Log gLog("cases");

// Case starts run one after another: each player start takes its time.
constexpr int kCasePlayGapMs = 250;

bool topLevel(const RPreviewCaseViewer& r) { return !isRealId(r.ParentID_u64); }
uint8_t kindOf(const RPreviewCaseViewer& r) { return r.PlayContext_r.Head_r.PlayKind_r.MainKind_u8; }
uint8_t kindOf(const TWindowViewer& v) { return v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8; }

// Takes the first viewer that fits out of the pool, so that no viewer can serve two records. The
// order of the pool decides between several that fit.
TWindowViewer* takeFromPool(std::vector<TWindowViewer*>& pool, bool (*fits)(const TWindowViewer&, const RPreviewCaseViewer&),
                            const RPreviewCaseViewer& r) {
    const auto it = std::find_if(pool.begin(), pool.end(), [&](TWindowViewer* v) { return fits(*v, r); });
    if (it == pool.end()) return nullptr;
    TWindowViewer* v = *it;
    pool.erase(it);
    return v;
}

bool samePicture(const TWindowViewer& v, const RPreviewCaseViewer& r) {
    return kindOf(v) == 1 && v.PlayContext_prp().Host_pc16 == r.PlayContext_r.Host_pc16;
}
bool anyPicture(const TWindowViewer& v, const RPreviewCaseViewer&) { return kindOf(v) == 1; }
bool anyWebPage(const TWindowViewer& v, const RPreviewCaseViewer&) { return kindOf(v) == 2; }
bool anyViewer(const TWindowViewer&, const RPreviewCaseViewer&) { return true; }

}  // namespace

// Open titles are closed before the viewers move, and the case's own titles are shown once the
// layout stands. Both flags stay set throughout and are cleared last. The info passed in is
// changed: layCase drops records from it and fills in their places.
void TWindowViewerFace::ShowPreviewCase(RPreviewCaseInfo& info, bool resetZOrder) {
    StopShowYUV_b8m = true;
    callLink(context_.unwired, context_.links.closeAllTitles, "scroll titler", "closing the titles for a case");
    GroupPreviewing_b8m = true;
    layCase(info, resetZOrder, CaseContents::Restart);
    if (!info.TitleIDs_pu8.empty())
        callLink(context_.unwired, context_.links.showCaseTitles, "scroll titler", "showing a case's titles",
                 info.TitleIDs_pu8);
    GroupPreviewing_b8m = false;
    StopShowYUV_b8m = false;
}

// Unlike ShowPreviewCase, leaves the open titles and StopShowYUV_b8m alone and does not refresh
// the z-order. The second parameter is ignored.
void TWindowViewerFace::ShowPreviewCase_Direct(RPreviewCaseInfo& info, bool) {
    GroupPreviewing_b8m = true;
    layCase(info, false, CaseContents::Restart);
    if (!info.TitleIDs_pu8.empty())
        callLink(context_.unwired, context_.links.showCaseTitles, "scroll titler", "showing a case's titles",
                 info.TitleIDs_pu8);
    GroupPreviewing_b8m = false;
}

// Lays out the viewers and starts their contents, but shows no titles and sets neither of the
// preview flags. The last parameter is ignored.
void TWindowViewerFace::ShowCaseViewer(RPreviewCaseInfo& info, bool resetZOrder, bool) {
    layCase(info, resetZOrder, CaseContents::Restart);
}

// Turns the template into a temporary case, so that splits and saved cases share one layout path.
// The cell fractions serve as both split and bounds, as a template has no floating windows.
void TWindowViewerFace::ShowSplitsTemplate(const RTemplate_SplitsPadInfo& t) {
    RPreviewCaseInfo layout;
    for (const RTemplate_SplitInfoNode& n : t.Splits) {
        RPreviewCaseViewer r;
        r.ParentID_u64 = n.ParentID_u64;
        r.ID_u64 = n.ID_u64;
        r.ManualCreate_b8 = n.ManualCreate_b8;
        r.FRect_Split_r = n.FRect_r;
        r.FRect_Bounds_r = n.FRect_r;
        layout.ViewerList_t.push_back(r);
    }
    // Keep leaves the background alone and starts no content. Cycles still end, because
    // rebuildFromRecords stops them on each viewer it pools.
    layCase(layout, true, CaseContents::Keep);
}

// The order matters: the viewers are rebuilt and placed, then sub-viewers go into parents that
// have their final size, then contents start, then the z-order is applied, and last the result is
// pushed to the peers.
void TWindowViewerFace::layCase(RPreviewCaseInfo& info, bool resetZOrder, CaseContents contents) {
    CaseShowing_b8m = true;
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (contents == CaseContents::Restart && v->Cycling_b8p()) v->StopCycle();
    ViewerListChanging_b8m = true;
    // The two lists run in parallel: placed[i] is the viewer for records[i]. The helpers below
    // rely on equal indexes.
    std::vector<TWindowViewer*> placed;
    std::vector<RPreviewCaseViewer*> records;
    // If the rebuild throws, placed stays empty. The later steps loop over its size and so do
    // nothing, and the flags are still cleared.
    try {
        if (contents == CaseContents::Restart) {
            const std::filesystem::path file(platform::toUtf8(info.BackgroundImageFile_pc16));
            // The same image is not loaded again; a case without one clears the background.
            if (file != background_.ImageFile_s16p()) {
                if (!file.empty()) background_.Show_Image(file);
                else background_.Clear_Image();
            }
        }
        const TRect client = background_.clientRect();
        dropUnlayableRecords(info.ViewerList_t, client);
        const TPoint origin = background_.ClientToScreen({0, 0});
        placeTopLevelRecords(info.ViewerList_t, client, List_Monitor_tm, origin);
        // Pointers into ViewerList_t are taken only once the unlayable records are gone, since an
        // erase would leave them dangling. The list must not be resized from here until layCase is
        // done.
        for (RPreviewCaseViewer& r : info.ViewerList_t) records.push_back(&r);
        placed = rebuildFromRecords(records);
    } catch (const std::exception& e) {
        gLog.error("case %llu: rebuilding the viewers failed: %s",
                   static_cast<unsigned long long>(info.Head_r.ID_u64), e.what());
    }
    ActiveWindowViewerCounts_n32m = static_cast<int32_t>(List_WindowViewer_tm.size());
    ViewerListChanging_b8m = false;
    attachSubViewers(placed, records);
    ActiveViewer(nullptr, false, -1);
    if (contents == CaseContents::Restart) restartCaseContents(placed, records);
    // Follows restartCaseContents, which gives the viewers the z-order stored in the case.
    if (resetZOrder) RefreshAllViewerZOrder();
    pushAllViewerInfo();
    CaseShowing_b8m = false;
}

// Colour and z-order first, shared desktops before the rest, then each
// content; the ones prepared for a case start go staggered.
void TWindowViewerFace::restartCaseContents(const std::vector<TWindowViewer*>& placed,
                                            std::vector<RPreviewCaseViewer*>& records) {
    bool counted = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i] || !records[i]) continue;
        if (!(records[i]->ManualCreate_b8 && !topLevel(*records[i]))) placed[i]->ShowColor(viewerColor());
        // Only stored here; layCase applies the stacking afterwards, if it was asked to.
        placed[i]->SetZOrder_n32p(records[i]->ZOrder_n32);
        // A cleared pointer marks the record as done, so the second loop skips it. Records that
        // startSharedDesktop turns down stay for startCaseContent.
        if (startSharedDesktop(placed[i], *records[i])) records[i] = nullptr;
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i] || !records[i]) continue;
        try {
            // The call stands left of the ||, so it runs for each viewer even when counted is
            // already true. Swapping the operands would leave all viewers after the first prepared
            // one without content.
            counted = startCaseContent(placed[i], *records[i]) || counted;
        } catch (const std::exception& e) {
            gLog.error("viewer %llu: case content failed: %s",
                       static_cast<unsigned long long>(placed[i]->ID_u64p()), e.what());
        }
    }
    if (counted) startPendingCasePlays();
}

// Steps: pool the wall's viewers, reuse them by content, make the missing
// ones, place each from its record, free what is left. The returned viewers
// stand at the records' places (nullptr where none could be made).
std::vector<TWindowViewer*> TWindowViewerFace::rebuildFromRecords(std::vector<RPreviewCaseViewer*>& records) {
    std::vector<TWindowViewer*> byRecord(records.size(), nullptr);
    // A copy: taking viewers from the pool leaves the wall's own list alone until the new one
    // replaces it below.
    std::vector<TWindowViewer*> pool = List_WindowViewer_tm;
    // Each viewer loses its parent, its flags and its cycle first, because it may come back in a
    // quite different role.
    for (TWindowViewer* v : pool) {
        v->SetParentViewer(nullptr, false);
        v->SetManualCreate_b8p(false);
        v->SetFloating_b8p(false);
        v->StopCycle();
    }
    auto take = [&](size_t i, TWindowViewer* v) {
        // The viewer takes on the record's saved ID. attachSubViewers depends on this when it
        // compares parent IDs from the records with the IDs of viewers.
        v->ResetID(records[i]->ID_u64, 0);
        v->SetManualCreate_b8p(records[i]->ManualCreate_b8);
        byRecord[i] = v;
    };
    // Matching by content comes first for all records, and only then are leftovers handed out.
    // With one picture viewer on the wall, a video record followed by a picture record leaves that
    // viewer to the picture, and the video gets a new one. In a single loop the video could take
    // it and the picture would have to be loaded again.
    for (size_t i = 0; i < records.size(); ++i) {
        TWindowViewer* v = nullptr;
        if (kindOf(*records[i]) == 1)
            if (!(v = takeFromPool(pool, samePicture, *records[i]))) v = takeFromPool(pool, anyPicture, *records[i]);
        if (kindOf(*records[i]) == 2) v = takeFromPool(pool, anyWebPage, *records[i]);
        if (v) take(i, v);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (byRecord[i]) continue;
        TWindowViewer* v = takeFromPool(pool, anyViewer, *records[i]);
        // anyViewer accepts everything, so nullptr means the pool is empty. Four viewers and six
        // records thus give four reused and two new ones.
        if (!v) {
            v = new TWindowViewer(context_, records[i]->ID_u64, 0);
            adopt(v);
        }
        take(i, v);
    }
    const TRect client = background_.clientRect();
    for (size_t i = 0; i < records.size(); ++i) placeFromRecord(byRecord[i], *records[i], client);
    List_WindowViewer_tm = byRecord;
    // The leftovers are already out of List_WindowViewer_tm here, so code that walks the list does
    // not meet a viewer waiting to be freed.
    for (TWindowViewer* v : pool) queueForFreeing(v);
    Sort_AllViewer();
    CurrentViewerNum_n32m = -1;
    return byRecord;
}

// A split cell keeps to the client area and, with hidden split lines, covers
// the line to its left and above; a free viewer goes where it was.
void TWindowViewerFace::placeFromRecord(TWindowViewer* v, const RPreviewCaseViewer& r, const TRect& client) {
    v->StopCycle();
    // s is the split cell and b the rectangle the window really takes; they differ for a floating
    // viewer and where hidden split lines are covered.
    TRect s = r.Rect_Split_r;
    TRect b = r.Floating_b8 ? r.Rect_Bounds_r : s;
    if (r.ManualCreate_b8) {
        // A sub-viewer gets no rectangle here, since its place depends on the size of its parent;
        // attachSubViewers sets it.
        if (topLevel(r)) {
            v->SetBoundsRect(b);
            v->SetWindowRect_Split_rp(b);
        }
    } else {
        s = clampedToClient(s, client);
        if (!r.Floating_b8) b = s;
        v->SetWindowRect_Split_rp(s);
        // Only the window grows, not the stored cell: with Left 960 and Top 0 the window starts at
        // 959 and 0, while the split rectangle keeps 960. An edge at 0 stays, so the window does
        // not leave the client area.
        if (!r.Floating_b8 && context_.config.hideSplitLine()) {
            if (b.Left > 0) --b.Left;
            if (b.Top > 0) --b.Top;
        }
        v->SetBoundsRect(b);
    }
    v->SetFloating_b8p(r.Floating_b8);
    if (v->ViewerState_n32p() != kStateSplit) v->SetViewerState_Ex_n32p(kStateSplit);
    v->SetManualCreate_b8p(r.ManualCreate_b8);
    v->show();
    // Free viewers lie over the grid, so they are raised above the cells placed before them.
    if (r.Floating_b8 || r.ManualCreate_b8) v->raise();
}

// Sub-viewers take their places inside their parents, as fractions of them.
void TWindowViewerFace::attachSubViewers(const std::vector<TWindowViewer*>& viewers,
                                         const std::vector<RPreviewCaseViewer*>& records) {
    // Walks down from the top-level viewers, parents before children, because a child's rectangle
    // is computed from the width and height its parent has by then. A record whose parent is not
    // found stays unattached.
    std::vector<bool> attached(viewers.size(), false);
    std::function<void(TWindowViewer*)> attachChildren = [&](TWindowViewer* parent) {
        for (size_t i = 0; i < viewers.size(); ++i) {
            const RPreviewCaseViewer* r = records[i];
            if (attached[i] || !viewers[i] || !r || !r->ManualCreate_b8 || topLevel(*r) ||
                r->ParentID_u64 != parent->ID_u64p())
                continue;
            // Marked before going deeper, so that repeated IDs or records naming each other as
            // parent cannot make the recursion endless.
            attached[i] = true;
            TWindowViewer* child = viewers[i];
            child->SetParentViewer(parent, true);
            const TRect b = subViewerRect(r->FRect_Bounds_r, parent->width(), parent->height());
            child->SetBoundsRect(b);
            child->SetWindowRect_Split_rp(b);
            child->show();
            attachChildren(child);
        }
    };
    for (size_t i = 0; i < viewers.size(); ++i)
        if (viewers[i] && records[i] && topLevel(*records[i])) attachChildren(viewers[i]);
}

// A sharer that another viewer shows already moves here by swapping the two.
bool TWindowViewerFace::startSharedDesktop(TWindowViewer* v, const RPreviewCaseViewer& r) {
    // False leaves the record to startCaseContent: viewers that cycle a team, viewers that were
    // not playing and other kinds of content. True means the record is dealt with.
    if (isRealId(r.TeamID_u64) || !r.Playing_b8 || kindOf(r) != kMainKindSharedDesktop) return false;
    const std::u16string& id = r.PlayContext_r.Host_pc16;
    if (TWindowViewer* other = FindScreencasterVeiwer(id)) {
        // Swapping the viewers keeps the running picture, so the sharer need not be stopped and
        // started again. If it is already in the right viewer, nothing is done.
        if (other != v) SwitchWindowViewer(v, other);
        return true;
    }
    if (v->Playing_b8p()) v->StopPlay(true);
    if (r.PlayContext_r.Head_r.PlayKind_r.SubKind_u16 == kSubKindSharedDesktop)
        v->StartPlayScreencaster(id, r.PlayContext_r.Head_r.Volume_u8, true);
    return true;
}

// True when the content was prepared for the staggered case start.
bool TWindowViewerFace::startCaseContent(TWindowViewer* v, const RPreviewCaseViewer& r) {
    // A team takes precedence over the stored content, which is only the item that was showing
    // when the case was saved.
    if (isRealId(r.TeamID_u64)) {
        v->StartCycle(r.TeamID_u64);
        return false;
    }
    if (!r.Playing_b8) {
        v->StopPlay(true);
        return false;
    }
    const RPlayHead& h = r.PlayContext_r.Head_r;
    const std::u16string& text = r.PlayContext_r.Host_pc16;
    switch (h.PlayKind_r.MainKind_u8) {
    case 0:
        if (v->Playing_b8p()) v->StopPlay(true);
        v->StartPlay_MediaFile(text, AddHDCount(), h.Sound_b8, h.Volume_u8, true);
        return true;
    case 1:
        if (v->Playing_b8p() && kindOf(*v) != 1) v->StopPlay(true);
        v->ShowPicture(text, true);
        return true;
    case 2: {
        // Only the low byte is the kernel: 0x0102 gives 2.
        const auto kernel = static_cast<uint8_t>(h.PlayKind_r.SubKind_u16 & 0xFF);
        v->ContextStr_s16c = text;
        // A viewer that already shows a web page opens the new one at once and needs no staggered
        // start. Any other is stopped and prepared, and the last argument of Start_WebViewer
        // differs accordingly.
        if (kindOf(*v) == 2) {
            v->Start_WebViewer(text, kernel, h.BakBool_b8, h.BakValue_u16, false);
            return false;
        }
        if (v->Playing_b8p()) v->StopPlay(true);
        v->Start_WebViewer(text, kernel, h.BakBool_b8, h.BakValue_u16, true);
        return true;
    }
    case kMainKindOffice:
        // On the main thread already: no need to defer the document through the main window.
        v->ContextStr_s16c = text;
        if (v->Playing_b8p()) v->StopPlay(true);
        v->StartPlay_OfficeFile(static_cast<uint8_t>(h.PlayKind_r.SubKind_u16), text, false, FindWORDFilePlaying(text));
        return false;
    case 6:
        if (v->Playing_b8p()) v->StopPlay(true);
        v->StartPlay_Camera(h.ID_u64, h.Channel_u16, true);
        return true;
    case kMainKindDocked:
        // With another sub-kind nothing is started and the viewer is left as it is.
        if (h.PlayKind_r.SubKind_u16 == kSubKindDockedApp) {
            v->ContextStr_s16c = text;
            v->StartPlay_ByContent(text, 21, 0);
        }
        return false;
    default:
        // An unknown kind just ends what was playing. Returning true is harmless, since
        // startPendingCasePlays counts the waiting viewers itself.
        if (v->Playing_b8p()) v->StopPlay(true);
        return true;
    }
}

// Player starts are staggered on the main thread, which owns the windows the
// players draw into; a viewer freed meanwhile is simply not found any more.
void TWindowViewerFace::startPendingCasePlays() {
    // One timer is set for each waiting viewer: three of them start after 0, 250 and 500 ms.
    int pending = 0;
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (v && v->WaitCasePlay_b8p()) ++pending;
    for (int i = 0; i < pending; ++i) {
        // The shot captures no viewer but looks for the next waiting one when it fires. With this
        // as the context object, Qt drops the shot if the face is destroyed first.
        QTimer::singleShot(i * kCasePlayGapMs, this, [this] {
            TWindowViewer* v = GetCasePlayViewer();
            if (!v) return;
            // A viewer that failed to start and still waits would be found again by each later
            // shot and keep the others from their turn, so it is stopped.
            if (!isStarted(v->Start_CasePlay()) && v->WaitCasePlay_b8p()) v->StopPlay(false);
        });
    }
}

// Gives the first waiting viewer in list order. The queue moves on only because a viewer stops
// waiting once it has been started or stopped.
TWindowViewer* TWindowViewerFace::GetCasePlayViewer() {
    std::lock_guard lock(CS_CasePlay_tm);
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (v && v->WaitCasePlay_b8p()) return v;
    return nullptr;
}

// The counterpart of layCase: writes down the wall as records from which it can be laid out again.
// Places are kept both as fractions and in pixels.
std::vector<RPreviewCaseViewer> TWindowViewerFace::caseViewers() {
    std::vector<RPreviewCaseViewer> out;
    for (TWindowViewer* v : List_WindowViewer_tm) {
        if (!v) continue;
        RPreviewCaseViewer r;
        r.ParentID_u64 = v->ParentID_u64p();
        r.ID_u64 = v->ID_u64p();
        // For a cycling viewer this makes a later restart resume the team's cycle instead of the
        // single item showing now.
        r.TeamID_u64 = v->CycleTeamID_u64p();
        r.ManualCreate_b8 = v->ManualCreate_b8p();
        r.Playing_b8 = v->Playing_b8p();
        r.State_u8 = static_cast<uint8_t>(v->ViewerState_n32p());
        r.Floating_b8 = v->Floating_b8p();
        r.ZOrder_n32 = GetWindowZOrder(v);  // the stacking as it is on the wall
        r.FRect_Split_r = v->FRect_Split_rp();
        r.FRect_Bounds_r = v->FRect_Bounds_rp();
        r.Rect_Split_r = v->WindowRect_Split_rp();
        r.Rect_Bounds_r = v->BoundsRect();
        r.PlayContext_r = v->PlayContext_prp();
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace viewers
