/*
 * Turns the live wall into one case record and lays such a record out as a wall again. Capturing
 * copies each viewer's identity, flags, rectangles and play context. Laying drops records that
 * cannot be placed, frees the old viewers, then creates top-level viewers, sub-viewers and finally
 * their contents, each stage finding the viewers of the one before by id. Places are computed from
 * the stored fractions, not the stored pixels, so a record also fits a client area of another
 * size.
 */
#include "host/core/work_state_capture.h"

#include <algorithm>
#include <cmath>

#include "host/viewers/background.h"
#include "host/viewers/viewer_engine.h"
#include "host/viewers/window_zorder.h"
#include "platform/text.h"

using namespace viewers;

namespace {

RPreviewCaseViewer recordOf(const TWindowViewer& v) {
    RPreviewCaseViewer r;
    r.ParentID_u64 = v.ParentID_u64p();
    r.ID_u64 = v.ID_u64p();
    r.TeamID_u64 = v.CycleTeamID_u64p();
    r.ManualCreate_b8 = v.ManualCreate_b8p();
    r.Playing_b8 = v.Playing_b8p();
    // Only the low byte of the state fits the record: a state of 0x102 is kept as 2.
    r.State_u8 = static_cast<uint8_t>(v.ViewerState_n32p() & 0xFF);
    r.Floating_b8 = v.Floating_b8p();
    r.ZOrder_n32 = GetWindowZOrder(&v);
    r.FRect_Split_r = v.FRect_Split_rp();
    r.FRect_Bounds_r = v.FRect_Bounds_rp();
    r.Rect_Split_r = v.WindowRect_Split_rp();
    r.Rect_Bounds_r = v.BoundsRect();
    r.PlayContext_r = v.PlayContext_prp();
    return r;
}

// Gives an edge in pixels, with the fraction cut off: origin 100, size 1001 and fraction 0.5 make
// 500.5, so 600. NaN or infinity falls back to the origin. The clamp comes before the cast because
// converting a double outside the int32_t range is undefined.
int32_t truncated(int32_t origin, int32_t size, double fraction) {
    const double v = std::trunc(static_cast<double>(size) * fraction);
    if (!std::isfinite(v)) return origin;
    return origin + static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

bool hasParent(const RPreviewCaseViewer& r) { return isRealId(r.ParentID_u64); }

// Records that give no viewer on this wall (an empty rectangle, a parent that
// is not in the record) are left out, as the case show leaves them.
std::vector<RPreviewCaseViewer> placeable(const RPreviewCaseInfo& record, const TRect& client) {
    std::vector<RPreviewCaseViewer> kept;
    for (const auto& r : record.ViewerList_t) {
        // The split rectangle is what is tested, also for records that are later placed by their
        // bounds. Truncation counts: a very thin strip can shrink to zero width on a small client
        // area and is then left out.
        const TRect split = casePixels(r.FRect_Split_r, client);
        if (split.Width() > 0 && split.Height() > 0) kept.push_back(r);
    }
    std::erase_if(kept, [&](const RPreviewCaseViewer& r) {
        return hasParent(r) && std::none_of(kept.begin(), kept.end(), [&](const RPreviewCaseViewer& p) {
                   return p.ID_u64 == r.ParentID_u64;
               });
    });
    return kept;
}

// SplitViewer's result is not used to find the new viewer; it is the one in the list afterwards
// that was not there before. The earlier list must be a copy for this comparison to work.
TWindowViewer* newSplitViewer(TWindowViewerFace& face, const TRect& split) {
    const auto before = face.WindowViewerList_tp();
    face.SplitViewer(split, 1, 1, nullptr);
    for (TWindowViewer* v : face.WindowViewerList_tp())
        if (std::find(before.begin(), before.end(), v) == before.end()) return v;
    return nullptr;  // refused: over the split limit
}

// Three cases: a manual viewer is created directly at its bounds with its id; a floating one is
// split off at its split rectangle and then moved to its bounds; a plain one stays on its split
// rectangle, whatever bounds the record holds.
TWindowViewer* makeTopLevel(TWindowViewerFace& face, const RPreviewCaseViewer& r, const TRect& client) {
    const TRect split = casePixels(r.FRect_Split_r, client);
    const TRect bounds = r.Floating_b8 || r.ManualCreate_b8 ? casePixels(r.FRect_Bounds_r, client) : split;
    if (r.ManualCreate_b8) return face.Create_ManualViewer(r.ID_u64, bounds, false);
    TWindowViewer* v = newSplitViewer(face, split);
    if (!v) return nullptr;
    // The recorded id replaces the new viewer's own, since sub-viewers and contents look their
    // viewer up by the recorded id.
    if (isRealId(r.ID_u64)) v->ResetID(r.ID_u64, 0);
    if (r.Floating_b8) v->SetBoundsRect(bounds);
    return v;
}

// Fractions of a sub-viewer refer to its parent's size, not to the client area, so the parent must
// already have its final size. In a parent 800 wide, a left edge of 0.25 is pixel 200.
TWindowViewer* makeSubViewer(TWindowViewerFace& face, const RPreviewCaseViewer& r, TWindowViewer& parent) {
    const TRect rect = pixelsTruncated(r.FRect_Bounds_r, parent.width(), parent.height());
    TWindowViewer* v = face.Create_ViewerInViewer(&parent, rect, false);
    if (v && isRealId(r.ID_u64)) v->ResetID(r.ID_u64, r.ParentID_u64);
    return v;
}

// Sub-viewers come after their parents, at any depth: each pass places those
// whose parent exists by now.
void makeSubViewers(TWindowViewerFace& face, std::vector<const RPreviewCaseViewer*> left) {
    // If C lies in B, B in A, and only A exists, a list of C, B takes two passes: the first places
    // B, the second C. A pass that finds no parent ends the loop, so records whose parent was
    // never created cannot keep it running.
    for (bool placed = true; placed && !left.empty();) {
        placed = false;
        std::erase_if(left, [&](const RPreviewCaseViewer* r) {
            TWindowViewer* parent = face.GetWindowViewerByID(r->ParentID_u64);
            if (!parent) return false;
            // Set before the viewer is made: a record whose creation fails is dropped too and not
            // tried again.
            placed = true;
            if (TWindowViewer* v = makeSubViewer(face, *r, *parent)) v->SetZOrder_n32p(r->ZOrder_n32);
            return true;
        });
    }
}

using StartRecorded = PlayResult (*)(TWindowViewerFace&, TWindowViewer&, const RPlayContext&);

PlayResult startMedia(TWindowViewerFace& face, TWindowViewer& v, const RPlayContext& pc) {
    return v.StartPlay_MediaFile(pc.Host_pc16, face.AddHDCount(), pc.Head_r.Sound_b8, pc.Head_r.Volume_u8, false);
}
PlayResult startPicture(TWindowViewerFace&, TWindowViewer& v, const RPlayContext& pc) {
    return v.ShowPicture(pc.Host_pc16, false);
}
PlayResult startWeb(TWindowViewerFace&, TWindowViewer& v, const RPlayContext& pc) {
    return v.Start_WebViewer(pc.Host_pc16, static_cast<uint8_t>(pc.Head_r.PlayKind_r.SubKind_u16 & 0xFF),
                             pc.Head_r.BakBool_b8, pc.Head_r.BakValue_u16, false);
}
PlayResult startOffice(TWindowViewerFace& face, TWindowViewer& v, const RPlayContext& pc) {
    return v.StartPlay_OfficeFile(static_cast<uint8_t>(pc.Head_r.PlayKind_r.SubKind_u16), pc.Host_pc16, false,
                                  face.FindWORDFilePlaying(pc.Host_pc16));
}
PlayResult startDesktop(TWindowViewerFace&, TWindowViewer& v, const RPlayContext& pc) {
    // Other desktop sub-kinds are turned down without touching the viewer.
    if (pc.Head_r.PlayKind_r.SubKind_u16 != kSubKindSharedDesktop) return PlayResult::BadArgument;
    return v.StartPlayScreencaster(pc.Host_pc16, pc.Head_r.Volume_u8, false);
}
PlayResult startCamera(TWindowViewerFace&, TWindowViewer& v, const RPlayContext& pc) {
    return v.StartPlay_Camera(pc.Head_r.ID_u64, pc.Head_r.Channel_u16, false);
}
// A docked window's handle does not outlive the process that docked it; only
// an application, named by its lines, can be started again.
PlayResult startDocked(TWindowViewerFace&, TWindowViewer& v, const RPlayContext& pc) {
    if (pc.Host_pc16.find(u"\r\n") == std::u16string::npos) return PlayResult::BadArgument;
    constexpr uint8_t kByContentApplication = 21;
    return v.StartPlay_ByContent(pc.Host_pc16, kByContentApplication, 0);
}

struct RecordedKind {
    uint8_t kind;  // MainKind_u8 of the play context
    StartRecorded start;
};
// A kind without a row here starts nothing, and its viewer comes back empty.
constexpr RecordedKind kRecordedKinds[] = {
    {0, startMedia},   {1, startPicture}, {2, startWeb},    {3, startOffice},
    {4, startDesktop}, {6, startCamera},  {254, startDocked},
};

// The start's result is dropped, so one content that fails leaves its viewer in place and does not
// hold up the others.
void startContent(TWindowViewerFace& face, TWindowViewer& v, const RPreviewCaseViewer& r) {
    if (!r.Playing_b8) return;
    const uint8_t kind = r.PlayContext_r.Head_r.PlayKind_r.MainKind_u8;
    for (const RecordedKind& row : kRecordedKinds)
        if (row.kind == kind) row.start(face, v, r.PlayContext_r);
}

void layBackground(TBackground& bg, const std::u16string& file) {
    const std::filesystem::path wanted(platform::toUtf8(file));
    // The same picture is not loaded again, and two empty paths count as the same.
    if (wanted == bg.ImageFile_s16p()) return;
    if (file.empty()) bg.Clear_Image();
    else bg.Show_Image(wanted);
}

}  // namespace

TRect casePixels(const RCoordinateRect& f, const TRect& c) {
    const int32_t w = c.Width(), h = c.Height();
    TRect r{truncated(c.Left, w, f.Left_f64), truncated(c.Top, h, f.Top_f64), truncated(c.Left, w, f.Right_f64),
            truncated(c.Top, h, f.Bottom_f64)};
    // Closes the gaps that truncation leaves at the border. On a client area from 0 to 1920, a
    // right edge of 0.999 gives 1918, which is put on 1920; a left edge of 0.001 gives 1, which is
    // put on 0.
    if (r.Left <= c.Left + 2) r.Left = c.Left;
    if (r.Top <= c.Top + 2) r.Top = c.Top;
    if (r.Right >= c.Right - 2) r.Right = c.Right;
    if (r.Bottom >= c.Bottom - 2) r.Bottom = c.Bottom;
    return r;
}

RPreviewCaseInfo captureWallState(ViewerEngine& engine, bool checked) {
    RPreviewCaseInfo record;
    record.Head_r.Checked_b8 = checked;
    record.BackgroundImageFile_pc16 = platform::toUtf16(engine.background().ImageFile_s16p().string());
    for (const TWindowViewer* v : engine.face().WindowViewerList_tp()) record.ViewerList_t.push_back(recordOf(*v));
    return record;
}

void layWallState(ViewerEngine& engine, const RPreviewCaseInfo& record) {
    TWindowViewerFace& face = engine.face();
    layBackground(engine.background(), record.BackgroundImageFile_pc16);
    const TRect client = engine.background().clientRect();
    const auto records = placeable(record, client);
    // From here the old wall is gone, even if no record was placeable: an empty record leaves an
    // empty wall.
    face.StopAllPreview();
    face.FreeAllViewers();
    std::vector<const RPreviewCaseViewer*> subs;
    for (const auto& r : records) {
        if (hasParent(r)) {
            // These pointers lead into records, which is const and outlives their use.
            subs.push_back(&r);
        } else if (TWindowViewer* v = makeTopLevel(face, r, client)) {
            v->SetFloating_b8p(r.Floating_b8);
            v->SetZOrder_n32p(r.ZOrder_n32);
        }
    }
    makeSubViewers(face, std::move(subs));
    face.Sort_AllViewer();
    // Contents start only when the whole layout stands. A viewer that was refused is not found by
    // its id and is skipped.
    for (const auto& r : records)
        if (TWindowViewer* v = face.GetWindowViewerByID(r.ID_u64)) startContent(face, *v, r);
    face.ActiveViewer(nullptr, false, -1);
    face.Do_AllViewerInfo_ToQFW();
    face.Do_AllViewerInfo_ToBXOG();
}
