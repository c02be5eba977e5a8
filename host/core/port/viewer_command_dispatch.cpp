#include "host/core/port/viewer_command_dispatch.h"

#include <algorithm>
#include <cmath>

#include "host/core/port/wall_command.h"
#include "host/viewers/geometry/coordinate_reach.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/viewer/window_viewer.h"

using namespace viewers;

namespace {

constexpr uint64_t kAll = ~0ULL;

// Consoles put their login id between the head and the body.
size_t bodyOffsetFor(uint16_t sender) {
    return sender == kComponentTouchConsole || sender == kComponentMultiConsole ? 32 : kMessageHeadSize;
}

std::optional<std::u16string> countedString(common::ByteReader& r) { return readCountedString(r); }

}  // namespace


// The panel's own lists (web sites, applications, desktop sharers) and the
// shared-desktop connection join with the parts that keep them.
const ViewerCommandDispatch::Row ViewerCommandDispatch::kRows[] = {
    {501, &ViewerCommandDispatch::activate},
    {503, &ViewerCommandDispatch::doubleClick},
    {504, &ViewerCommandDispatch::split},
    {505, &ViewerCommandDispatch::manualViewer},
    {506, &ViewerCommandDispatch::viewerInViewer},
    {507, &ViewerCommandDispatch::free},
    {508, &ViewerCommandDispatch::freeInRect},
    {509, &ViewerCommandDispatch::move},
    {510, &ViewerCommandDispatch::resize},
    {511, &ViewerCommandDispatch::caseCycle},
    {512, &ViewerCommandDispatch::createCase},
    {513, &ViewerCommandDispatch::deleteCase},
    {514, &ViewerCommandDispatch::casePlan},
    {515, &ViewerCommandDispatch::showCase},
    {519, &ViewerCommandDispatch::play},
    {520, &ViewerCommandDispatch::stop},
    {522, &ViewerCommandDispatch::teamOnViewer},
    {523, &ViewerCommandDispatch::addTeam},
    {524, &ViewerCommandDispatch::modifyTeam},
    {525, &ViewerCommandDispatch::deleteTeam},
    {526, &ViewerCommandDispatch::sound},
    {527, &ViewerCommandDispatch::swap},
    {529, &ViewerCommandDispatch::addWebSite},
    {530, &ViewerCommandDispatch::deleteWebSite},
    {531, &ViewerCommandDispatch::addApplication},
    {532, &ViewerCommandDispatch::deleteApplication},
    {533, &ViewerCommandDispatch::dockWindow},
    {534, &ViewerCommandDispatch::dockApplication},
    {535, &ViewerCommandDispatch::splitLines},
    {537, &ViewerCommandDispatch::backgroundPicture},
    {538, &ViewerCommandDispatch::clearBackgroundPicture},
    {539, &ViewerCommandDispatch::splitTemplate},
    {540, &ViewerCommandDispatch::moveToRect},
    {541, &ViewerCommandDispatch::modifyDesktop},
    {542, &ViewerCommandDispatch::createTitle},
    {543, &ViewerCommandDispatch::modifyTitle},
    {544, &ViewerCommandDispatch::deleteTitle},
    {545, &ViewerCommandDispatch::workArea},
    {546, &ViewerCommandDispatch::zOrder},
    {547, &ViewerCommandDispatch::colours},
    {548, &ViewerCommandDispatch::screensOn},
    {549, &ViewerCommandDispatch::power},
    {601, &ViewerCommandDispatch::replayMedia},
    {802, &ViewerCommandDispatch::connectDesktop},
    {804, &ViewerCommandDispatch::sharedDesktopEnded},
    {811, &ViewerCommandDispatch::connectDesktop},
    {855, &ViewerCommandDispatch::reloadVideoDevices},
    {1000, &ViewerCommandDispatch::clockClose},
    {1001, &ViewerCommandDispatch::clockOpen},
    {1002, &ViewerCommandDispatch::clockLineWide},
    {1003, &ViewerCommandDispatch::clockColor},
    {1004, &ViewerCommandDispatch::clockAlpha},
    {1005, &ViewerCommandDispatch::clockPosition},
    {1050, &ViewerCommandDispatch::weatherClose},
    {1051, &ViewerCommandDispatch::weatherOpen},
    {1052, &ViewerCommandDispatch::weatherCity},
    {1053, &ViewerCommandDispatch::weatherColor},
    {1054, &ViewerCommandDispatch::weatherAlpha},
    {1055, &ViewerCommandDispatch::weatherPosition},
};

ViewerCommandDispatch::ViewerCommandDispatch(ViewerEngine& engine, TAutoAlignSplicing* geometry, Links links)
    : engine_(engine), geometry_(geometry), links_(std::move(links)) {}

std::vector<uint16_t> ViewerCommandDispatch::subTypes() {
    std::vector<uint16_t> out;
    for (const Row& r : kRows) out.push_back(r.subType);
    return out;
}

void ViewerCommandDispatch::unwired(std::string_view link, std::string_view neededFor) {
    unwired_.note(link, neededFor);
}

void ViewerCommandDispatch::handle(platform::MessageEvent& message) {
    const RWallCommand* command = message.payloadAs<RWallCommand>();
    if (!command) {
        ++stats_.Ignored;
        log_.warnEvery(std::chrono::seconds(30), "a viewer command without its datagram, dropped");
        return;
    }
    dispatch(command->Data_pu8);
}

bool ViewerCommandDispatch::dispatch(std::span<const uint8_t> data) {
    const auto head = RMessageHead_Head::read(data);
    if (!head || head->MainType_e8 != kMainCommand) {
        ++stats_.Ignored;
        return false;
    }
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [&](const Row& r) { return r.subType == head->SubType_e16; });
    if (row == std::end(kRows)) {
        ++stats_.Ignored;
        return false;
    }
    const size_t bodyAt = bodyOffsetFor(head->Sender_e16);
    if (head->Head_r.Size_u32 != data.size() || data.size() < bodyAt) {
        ++stats_.Malformed;
        log_.warnEvery(std::chrono::seconds(10), "command %u from %u: size %u, %zu bytes received, dropped",
                       head->SubType_e16, head->Sender_e16, head->Head_r.Size_u32, data.size());
        return false;
    }
    const Command command{*head, data, bodyAt};
    bool ok = false;
    try {
        ok = (this->*(row->run))(command);
    } catch (const std::exception& e) {
        log_.error("command %u: %s", head->SubType_e16, e.what());
        return false;
    }
    if (!ok) {
        ++stats_.Malformed;
        log_.warnEvery(std::chrono::seconds(10),
                       "command %u from %u: body of %zu bytes too short or a value out of reach, dropped",
                       head->SubType_e16, head->Sender_e16, data.size() - bodyAt);
        return false;
    }
    ++stats_.Handled;
    return true;
}

// --- rows: each reads its whole body first and acts only when it was whole.

bool ViewerCommandDispatch::activate(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    // Id 0, or one no viewer has: none is active and the notice says -1.
    face.ActiveViewer(id == 0 ? nullptr : face.GetWindowViewerByID(id), true, static_cast<int8_t>(c.kind()));
    return true;
}

bool ViewerCommandDispatch::doubleClick(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    engine_.face().Do_ViewerDblClick(engine_.face().GetWindowViewerByID(id), true);
    return true;
}

bool ViewerCommandDispatch::split(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const int32_t rows = r.i32();
    const int32_t columns = r.i32();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    // A split whose counts the face refuses leaves no undo step behind.
    const bool countsValid = viewers::splitCountsValid(rows, columns);
    if (id == kAll) {
        const auto band = readRectInReach(r);
        if (!band) return false;
        if (countsValid) recordUndo();
        splitBand(pixelsRounded(*band, engine_.background().clientRect()), rows, columns);
    } else if (id == 0) {
        face.Do_SplitWindow(true, rows, columns);  // records its own undo point
    } else {
        TWindowViewer* v = face.GetWindowViewerByID(id);
        if (v && countsValid) recordUndo();
        face.SplitViewer(v, rows, columns);
    }
    return true;
}

// A band from a console snaps to whole split viewers, and its corners to the
// viewers they fall in, before what it covers is replaced by the grid.
void ViewerCommandDispatch::splitBand(TRect band, int32_t rows, int32_t columns) {
    TWindowViewerFace& face = engine_.face();
    TBackground& bg = engine_.background();
    face.Update_SplitJoint_Rect(band);
    if (TWindowViewer* v = face.Get_WindowViewer(bg.ClientToScreen({band.Left + 2, band.Top + 2}), false)) {
        const TRect b = face.clientBoundsOf(v);
        band.Left = b.Left;
        band.Top = b.Top;
    }
    if (TWindowViewer* v = face.Get_WindowViewer(bg.ClientToScreen({band.Right - 2, band.Bottom - 2}), false)) {
        const TRect b = face.clientBoundsOf(v);
        band.Right = b.Right;
        band.Bottom = b.Bottom;
    }
    face.FreeAndSplit(band, rows, columns, false);
}

bool ViewerCommandDispatch::manualViewer(const Command& c) {
    auto r = c.body();
    const auto f = readRectInReach(r);
    if (!f) return false;
    std::optional<std::u16string> content;
    if (c.fromConsole() && c.kind() == 255 && c.head.Head_r.Size_u32 > 64) {
        auto at = c.from(64);
        content = countedString(at);
        if (!content) return false;
    }
    const TRect rect = pixelsRounded(*f, engine_.background().clientRect());
    TWindowViewerFace& face = engine_.face();
    recordUndo();
    if (!c.fromConsole()) {
        face.Create_ManualViewer(rect, 1, 1, true);
        return true;
    }
    auto login = c.from(kMessageHeadSize);
    TWindowViewer* v = face.Create_ManualViewer(login.u64(), rect, true);
    if (v && content && !content->empty())
        v->StartPlay_ByContent(*content, static_cast<uint8_t>(c.head.Value_n16 & 0xFF),
                               static_cast<uint8_t>(c.head.Value_n32 & 0xFF));
    return true;
}

bool ViewerCommandDispatch::viewerInViewer(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const auto f = readRectInReach(r);
    if (!f) return false;
    TWindowViewerFace& face = engine_.face();
    if (TWindowViewer* parent = face.GetWindowViewerByID(id)) {
        recordUndo();
        face.Create_ViewerInViewer(parent, pixelsRounded(*f, parent->clientRect()), false);
    }
    return true;
}

bool ViewerCommandDispatch::free(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    if (id == 0 || id == kAll) {
        recordUndo();
        face.FreeAllViewers();
    } else if (TWindowViewer* v = face.GetWindowViewerByID(id)) {
        recordUndo();
        face.FreeViewer(v);
    }
    return true;
}

bool ViewerCommandDispatch::freeInRect(const Command& c) {
    auto r = c.body();
    const auto f = readRectInReach(r);
    if (!f) return false;
    recordUndo();
    engine_.face().FreeViewersInRect(pixelsRounded(*f, engine_.background().clientRect()), c.kind() == 1);
    return true;
}

TRect ViewerCommandDispatch::baseOf(const TWindowViewer* v) const {
    if (const TWindowViewer* parent = v->ParentViewer_tp()) return parent->clientRect();
    if (const QWidget* on = v->parentWidget()) return {0, 0, on->width(), on->height()};
    return engine_.background().clientRect();
}

bool ViewerCommandDispatch::placeViewer(TWindowViewer* v, const TRect& bounds) {
    v->SetBoundsRect(bounds);
    if (v->ManualCreate_b8p()) v->Refresh_BoundRect();
    else v->SetFloating_b8p(true);
    engine_.face().ActiveViewer(v, true, -1);
    return true;
}

bool ViewerCommandDispatch::move(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const double x = r.f64();
    const double y = r.f64();
    if (r.failed() || !fractionInReach(x) || !fractionInReach(y)) return false;
    TWindowViewerFace& face = engine_.face();
    TWindowViewer* v = face.GetWindowViewerByID(id);
    if (!v) return true;
    recordUndo();
    const TRect base = baseOf(v);
    const int32_t left = roundHalfEven(base.Width() * x), top = roundHalfEven(base.Height() * y);
    const TRect b = v->BoundsRect();
    placeViewer(v, {left, top, left + b.Width(), top + b.Height()});
    face.Do_AllViewerInfo_ToQFW();
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::resize(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const auto f = readRectInReach(r);
    if (!f) return false;
    TWindowViewerFace& face = engine_.face();
    TWindowViewer* v = face.GetWindowViewerByID(id);
    if (!v) return true;
    recordUndo();
    const TRect base = baseOf(v);
    placeViewer(v, pixelsRounded(*f, {0, 0, base.Width(), base.Height()}));
    face.Do_AllViewerInfo_ToBXOG();
    sendViewerInfoReply(c.head, v);
    return true;
}

void ViewerCommandDispatch::sendViewerInfoReply(const RMessageHead_Head& received, TWindowViewer* v) {
    const auto info = engine_.face().viewerInfoOf(v);
    if (!info) return;
    RMessageHead_Head head = received;
    head.Head_r.Size_u32 = static_cast<uint32_t>(kMessageHeadSize + kWindowViwerInfoSize);
    head.ACK_b8 = 0;
    head.Sender_e16 = kComponentHost;
    head.Recevier_e16 = kComponentSubController;
    common::ByteWriter w;
    head.writeTo(w);
    writeWindowViwerInfo(w, *info);
    auto m = w.take();
    auto& links = engine_.face().context().links;
    if (links.sendToQFW) links.sendToQFW(m);
    head.Recevier_e16 = kComponentControlServer;
    common::ByteWriter again;
    head.writeTo(again);
    writeWindowViwerInfo(again, *info);
    if (links.sendToBXOG) links.sendToBXOG(again.take());
}
