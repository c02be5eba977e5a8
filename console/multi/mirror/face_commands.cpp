// The mirror's commands to the current host: each goes out only while that
// host is logged in, and a refused one sends nothing.
#include <algorithm>

#include "common/base/message.h"
#include "console/multi/mirror/viewer_commands.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "host/viewers/viewer/rectangle_frame.h"

namespace console {

namespace {
constexpr uint64_t kAllOnes = ~0ULL;
bool realId(uint64_t id) { return id != 0 && id != kAllOnes; }
}  // namespace

uint64_t TWindowViewerFace::loginId() const {
    const auto h = link_.LoggedInCurrentHost();
    return h ? h->LoginID_u64.load() : 0;
}

bool TWindowViewerFace::send(std::vector<uint8_t> bytes) { return link_.SendToCurrent(bytes); }

void TWindowViewerFace::ResetWindowZOrder(uint64_t ViewerID, int16_t ZOrder_n16) {
    if (!realId(ViewerID) || !link_.LoggedInCurrentHost()) return;
    const int16_t z = std::clamp<int16_t>(ZOrder_n16, -2, 1);
    auto c = TMirrorCommand::withLogin(546, true, loginId(), 0, z);
    c.w().u64(ViewerID);
    send(c.take());
}

void TWindowViewerFace::SplitViewer_QDMX(uint64_t ViewerID, int32_t Rows, int32_t Columns) {
    if (Rows < 1 || Rows > 16 || Columns < 1 || Columns > 16 || !link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(504, false, loginId());
    c.w().u64(ViewerID);
    c.w().i32(Rows);
    c.w().i32(Columns);
    send(c.take());
}

void TWindowViewerFace::SplitViewer_QDMX(int32_t Rows, int32_t Columns) {
    if (Rows < 1 || Rows > 16 || Columns < 1 || Columns > 16 || !link_.LoggedInCurrentHost() || !Parent_tm) return;
    const bool bandVisible = SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p();
    if (SplitJoin_BeginViewer_tm && SplitJoin_EndViewer_tm && !bandVisible) return;
    viewers::TRectangleFrame* area = DrawRectFrame_tm ? DrawRectFrame_tm.get() : SplitJoinFrame_tm.get();
    if (!area) return;
    const common::TRect r = area->BoundsRect_rp();
    const int32_t W = Parent_tm->width(), H = Parent_tm->height();
    auto c = TMirrorCommand::withLogin(504, false, loginId());
    c.w().u64(kAllOnes);
    c.w().i32(Rows);
    c.w().i32(Columns);
    writeFractions(c.w(), {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, W, H);
    send(c.take());
}

void TWindowViewerFace::SwitchViewer_QDMX(uint64_t ViewerID_A, uint64_t ViewerID_B) {
    if (!realId(ViewerID_A) || !realId(ViewerID_B) || !link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(527, true, loginId());
    c.w().u64(ViewerID_A);
    c.w().u64(ViewerID_B);
    send(c.take());
}

void TWindowViewerFace::ResetViewerBounds_QDMX(uint64_t ViewerID, const common::TRect& NewBoundsRect) {
    if (!realId(ViewerID) || !link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(540, true, loginId());
    c.w().u64(ViewerID);
    common::writeRectFields(c.w(), NewBoundsRect);
    send(c.take());
}

void TWindowViewerFace::CreateManualViewer_QDMX() {
    if (!DrawRectFrame_tm || !DrawRectFrame_tm->Visible_b8p() || !Parent_tm || !link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(505, false, loginId());
    writeFractions(c.w(), DrawRectFrame_tm->BoundsRect_rp(), Parent_tm->width(), Parent_tm->height());
    send(c.take());
}

void TWindowViewerFace::CreateViewerInViewer_QDMX(TWindowViewer* ParentViewer) {
    if (!ParentViewer || !SplitJoinFrame_tm || !SplitJoinFrame_tm->Visible_b8p() || !link_.LoggedInCurrentHost())
        return;
    const common::TRect p = ParentViewer->BoundsRect();
    common::TRect band = SplitJoinFrame_tm->BoundsRect_rp();
    band = {band.Left - p.Left, band.Top - p.Top, band.Right - p.Left, band.Bottom - p.Top};
    auto c = TMirrorCommand::withLogin(506, true, loginId());
    c.w().u64(ParentViewer->ID_u64p());
    writeFractions(c.w(), band, p.Width(), p.Height());
    send(c.take());
}

void TWindowViewerFace::CloseViewer_QDMX() {
    if (!link_.LoggedInCurrentHost() || !Parent_tm) return;
    if (DrawRectFrame_tm && DrawRectFrame_tm->Visible_b8p()) {
        auto c = TMirrorCommand::withLogin(508, true, loginId());
        writeFractions(c.w(), DrawRectFrame_tm->BoundsRect_rp(), Parent_tm->width(), Parent_tm->height());
        send(c.take());
        return;
    }
    auto* current = CurrentWindowViewer_tp();
    if (!current) return;
    auto c = TMirrorCommand::withLogin(507, true, loginId());
    c.w().u64(current->ID_u64p());
    send(c.take());
}

void TWindowViewerFace::CloseAllViewer_QDMX() {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(507, true, loginId());
    c.w().u64(kAllOnes);
    send(c.take());
}

void TWindowViewerFace::DoVisible_SplitLine_QDMX() {
    if (!link_.LoggedInCurrentHost()) return;
    send(TMirrorCommand::withLogin(535, false, loginId()).take());
}

void TWindowViewerFace::OpenAllSound() {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(526, false, loginId(), 0, 100);
    c.w().u64(kAllOnes);
    send(c.take());
}

void TWindowViewerFace::CloseAllSound() {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(526, false, loginId());
    c.w().u64(kAllOnes);
    send(c.take());
}

void TWindowViewerFace::StopAllPlay() {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(520, false, loginId());
    c.w().u64(kAllOnes);
    c.w().u8(1);
    send(c.take());
}

void TWindowViewerFace::ShowPreviewCase(uint64_t ID) {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(515, false, loginId());
    c.w().u64(ID);
    send(c.take());
}

void TWindowViewerFace::CreatePreviewCase(const std::u16string& CaseName, bool ScrollTitle_b8) {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(512, false, loginId(), 0, ScrollTitle_b8 ? 1 : 0);
    writeCountedString(c.w(), CaseName);
    send(c.take());
}

void TWindowViewerFace::DeletePreviewCase(uint64_t ID) {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(513, false, loginId());
    c.w().u64(ID);
    send(c.take());
}

void TWindowViewerFace::CaseCheckedChange(uint64_t ID, bool Checked_b8) {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(514, false, loginId(), 0, Checked_b8 ? 1 : 0);
    c.w().u64(ID);
    send(c.take());
}

void TWindowViewerFace::CasePlayTimeChange(uint64_t ID, uint16_t PlayTime_u16) {
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(514, false, loginId(), 1, static_cast<int16_t>(PlayTime_u16));
    c.w().u64(ID);
    send(c.take());
}

void TWindowViewerFace::CycleCase(uint64_t LoginID, bool Start_b8, uint8_t Kind_u8) {
    const auto host = link_.Hosts().GetLoginedZRPW(LoginID);
    if (!host || !host->Logined_b8) return;
    link_.SendTo(host, TMirrorCommand::withLogin(511, false, LoginID, Start_b8 ? 1 : 0, Kind_u8).take());
}

void TWindowViewerFace::CycleCase(bool Start_b8, uint8_t Kind_u8) {
    const auto host = link_.CurrentHost();
    if (!host) return;
    link_.SendTo(host, TMirrorCommand::withLogin(511, false, host->LoginID_u64, Start_b8 ? 1 : 0, Kind_u8).take());
}

void TWindowViewerFace::SetViewerColor_QDMX(int32_t color) {
    const auto host = link_.LoggedInCurrentHost();
    if (!host) return;
    host->ViewerColor_n32 = color;
    send(TMirrorCommand::withLogin(547, false, host->LoginID_u64, 1, 0, color).take());
}

void TWindowViewerFace::ApplySplitTemplate_QDMX(int32_t index) {
    if (index < 0 || !link_.LoggedInCurrentHost()) return;
    send(TMirrorCommand::withLogin(539, false, loginId(), 0, static_cast<int16_t>(index & 0xFFFF)).take());
}

}  // namespace console
