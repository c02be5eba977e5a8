#include "console/multi/mirror/window_viewer.h"

#include <algorithm>

#include "common/base/message.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/viewer_commands.h"
#include "host/viewers/geometry/coordinate_rect.h"

namespace console {

namespace {

constexpr uint64_t kAllOnes = ~0ULL;

bool topLevelId(uint64_t parentId) { return parentId == 0 || parentId == kAllOnes; }

QRect toQRect(const common::TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

TWindowViewer::TWindowViewer(QWidget* panel, const TMirrorLink& link)
    : QWidget(panel), panel_(panel), link_(link), Parent_tm(panel) {
    // Shows nothing of its own: the wall picture behind it is the content.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMouseTracking(false);
}

TWindowViewer::~TWindowViewer() {
    if (auto* p = ParentViewer()) p->Remove_SubViewer(this);
    for (auto* s : List_SubViewer_tm)
        if (s->Parent_tm == this) s->Parent_tm = s->panel_;
}

void TWindowViewer::SetParent(QWidget* parent) {
    if (auto* old = ParentViewer(); old && old != parent) old->Remove_SubViewer(this);
    Parent_tm = parent ? parent : panel_;
    if (auto* p = ParentViewer()) p->Add_SubViewer(this);
}

TWindowViewer* TWindowViewer::ParentViewer() const {
    return Parent_tm == panel_ ? nullptr : static_cast<TWindowViewer*>(Parent_tm);
}

bool TWindowViewer::TopLevel() const { return topLevelId(ParentID_u64p()); }

void TWindowViewer::SetViwerInfoEx(const viewers::ViewerInfoEntry& info) {
    info_ = info;
    Resize();
    WindowBoundsrect_QDMX_rm_ = BoundsRect_QDMX_rp();
}

void TWindowViewer::SetInfo(const viewers::RWindowViwerInfo& info) {
    viewers::ViewerInfoEntry e{info, info_ ? info_->host : std::u16string()};
    SetViwerInfoEx(e);
}

common::TRect TWindowViewer::BoundsRect() const {
    const QRect g = geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void TWindowViewer::SetBoundsRect(const common::TRect& r) { setGeometry(toQRect(r)); }

void TWindowViewer::Resize() {
    if (!info_) return;
    common::TRect reference{0, 0, Parent_tm->width(), Parent_tm->height()};
    if (auto* p = ParentViewer()) reference = p->BoundsRect();
    WindowRect_Split_rm = viewers::pixelsRounded(info_->info.FRect_Split_r, reference);
    SetBoundsRect(viewers::pixelsRounded(info_->info.FRect_Bounds_r, reference));
    if (OnResize_fm) OnResize_fm(*this);
    ResizeSubViewers();
}

void TWindowViewer::ResizeSubViewers() {
    std::erase_if(List_SubViewer_tm, [this](TWindowViewer* s) { return s->Parent_tm != this; });
    const auto subs = List_SubViewer_tm;
    for (auto* s : subs) s->Resize();
}

common::TRect TWindowViewer::BoundsRect_QDMX_rp() const {
    if (!info_) return {};
    if (auto* p = ParentViewer()) {
        const auto b = p->BoundsRect();
        return viewers::pixelsRounded(info_->info.FRect_Bounds_r, {0, 0, b.Width(), b.Height()});
    }
    common::TRect wall;
    if (const auto host = link_.CurrentHost()) {
        auto lock = link_.Hosts().LockRecords();
        wall = host->Head_r.WorkArea_r;
    }
    return viewers::pixelsRounded(info_->info.FRect_Bounds_r, {0, 0, wall.Width(), wall.Height()});
}

void TWindowViewer::Add_SubViewer(TWindowViewer* v) {
    if (v && std::find(List_SubViewer_tm.begin(), List_SubViewer_tm.end(), v) == List_SubViewer_tm.end())
        List_SubViewer_tm.push_back(v);
}

void TWindowViewer::Remove_SubViewer(TWindowViewer* v) { std::erase(List_SubViewer_tm, v); }

bool TWindowViewer::play(bool needsRecord, uint16_t subType, int16_t value16, int32_t value32,
                         const std::function<void(common::ByteWriter&)>& body) {
    const auto host = link_.LoggedInCurrentHost();
    if (!host || (needsRecord && !info_)) return false;
    auto c = TMirrorCommand::withLogin(subType, false, host->LoginID_u64, 0, value16, value32);
    c.w().u64(ID_u64p());
    if (body) body(c.w());
    return link_.SendTo(host, c.take());
}

namespace {
// 519 carries the content's kind in the head's Kind byte.
constexpr uint16_t kSubPlay = 519;
}  // namespace

bool TWindowViewer::depotPlay(uint8_t kind, std::u16string_view folder, const std::u16string& item, bool officeType,
                              uint8_t officeFileType) {
    if (item.empty()) return false;
    const auto host = link_.LoggedInCurrentHost();
    if (!host || !info_) return false;
    std::u16string depot;
    {
        auto lock = link_.Hosts().LockRecords();
        depot = host->QDMX_DepotPath_pc16;
    }
    auto c = TMirrorCommand::withLogin(kSubPlay, false, host->LoginID_u64, kind);
    c.w().u64(ID_u64p());
    if (officeType) c.w().u8(officeFileType);
    writeCountedString(c.w(), hostDepotFile(depot, folder, item));
    return link_.SendTo(host, c.take());
}

bool TWindowViewer::StartPlay_MediaFile(const std::u16string& MediaFile_s16i) {
    return depotPlay(0, u"Video", MediaFile_s16i, false, 0);
}

bool TWindowViewer::ShowPicture(const std::u16string& PictureFile_s16i) {
    return depotPlay(1, u"Image", PictureFile_s16i, false, 0);
}

bool TWindowViewer::StartPlay_OfficeFile(uint8_t OfficeFileType_u8i, const std::u16string& OfficeFile_s16i) {
    return depotPlay(3, u"Office", OfficeFile_s16i, true, OfficeFileType_u8i);
}

bool TWindowViewer::Start_WebViewer(const std::u16string& URL_s16i, uint8_t Kernel_u8i, bool TimedUpdate_b8i,
                                    uint32_t UpdateTime_u32i) {
    if (URL_s16i.empty()) return false;
    const auto host = link_.LoggedInCurrentHost();
    if (!host || !info_) return false;
    auto c = TMirrorCommand::withLogin(kSubPlay, false, host->LoginID_u64, 2, TimedUpdate_b8i ? 1 : 0,
                                       static_cast<int32_t>(UpdateTime_u32i));
    c.w().u64(ID_u64p());
    c.w().u8(Kernel_u8i);
    writeCountedString(c.w(), URL_s16i);
    return link_.SendTo(host, c.take());
}

bool TWindowViewer::StartPlayScreencaster(const std::u16string& ID_s16i) {
    if (ID_s16i.empty()) return false;
    const auto host = link_.LoggedInCurrentHost();
    if (!host || !info_) return false;
    auto c = TMirrorCommand::withLogin(kSubPlay, false, host->LoginID_u64, 4);
    c.w().u64(ID_u64p());
    writeCountedString(c.w(), ID_s16i);
    return link_.SendTo(host, c.take());
}

bool TWindowViewer::StartPlayCamera(uint64_t ID_u64i, uint16_t Channel_u16) {
    if (ID_u64i == 0) return false;
    const auto host = link_.LoggedInCurrentHost();
    if (!host || !info_) return false;
    auto c = TMirrorCommand::withLogin(kSubPlay, false, host->LoginID_u64, 6, static_cast<int16_t>(Channel_u16));
    c.w().u64(ID_u64p());
    c.w().u64(ID_u64i);
    return link_.SendTo(host, c.take());
}

bool TWindowViewer::StopPlay(bool StopCycle_b8i) {
    return play(false, 520, 0, 0, [&](common::ByteWriter& w) { w.u8(StopCycle_b8i ? 1 : 0); });
}

bool TWindowViewer::StartCycle(uint64_t CycleTeamID_u64i) {
    return play(false, 522, 0, 0, [&](common::ByteWriter& w) { w.u64(CycleTeamID_u64i); });
}

bool TWindowViewer::OpenSound() { return play(false, 526, 100, 0, {}); }
bool TWindowViewer::CloseSound() { return play(false, 526, 0, 0, {}); }
bool TWindowViewer::SetVolume_MediaFile(uint8_t Volume_u8i) { return play(true, 526, Volume_u8i, 0, {}); }

bool TWindowViewer::DockWindow(uint32_t WindowHandle_u32i) {
    if (WindowHandle_u32i == 0) return false;
    return play(true, 533, 0, 0, [&](common::ByteWriter& w) { w.u32(WindowHandle_u32i); });
}

bool TWindowViewer::DockApp(uint64_t AppID_u64i, const std::u16string& AppFile_s16i, const std::u16string& CmdLine_s16i,
                            const std::u16string& AlarmContent_s16i) {
    if (AppFile_s16i.empty()) return false;
    return play(true, 534, 0, 0, [&](common::ByteWriter& w) {
        w.u64(AppID_u64i);
        writeCountedString(w, AppFile_s16i);
        writeCountedString(w, CmdLine_s16i);
        writeCountedString(w, AlarmContent_s16i);
    });
}

}  // namespace console
