// The rows of the viewer-command table that start and stop contents, dock,
// and reach the background, the work area and the screens.
#include <cmath>
#include <filesystem>

#include "host/core/port/viewer_command_dispatch.h"

#include "common/base/window_messages.h"
#include "host/viewers/geometry/coordinate_reach.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/text.h"

using namespace viewers;

namespace {

constexpr uint64_t kAll = ~0ULL;

uint8_t kindOf(const TWindowViewer& v) { return v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8; }

// One kind of 519: reads its part of the body (false: short) and starts it
// in the viewer when there is one. An empty file or URL leaves the viewer as it was.
using PlayKind = bool (*)(TWindowViewerFace&, TWindowViewer*, common::ByteReader&, const RMessageHead_Head&);

bool playMedia(TWindowViewerFace& face, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head&) {
    const auto file = readCountedString(r);
    if (!file) return false;
    if (!v || file->empty()) return true;
    v->StopPlay(true);
    v->StartPlay_MediaFile(*file, face.AddHDCount(), false, 0, false);
    return true;
}

bool playPicture(TWindowViewerFace&, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head&) {
    const auto file = readCountedString(r);
    if (!file) return false;
    if (!v || file->empty()) return true;
    if (kindOf(*v) != 1 || v->Cycling_b8p()) v->StopPlay(true);
    v->ShowPicture(*file, false);
    return true;
}

bool playWeb(TWindowViewerFace&, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head& h) {
    const uint8_t kernel = r.u8();
    const auto url = readCountedString(r);
    if (!url) return false;
    if (!v || url->empty()) return true;
    if (kindOf(*v) != 2) v->StopPlay(true);
    v->Start_WebViewer(*url, kernel, h.Value_n16 >= 1, static_cast<uint32_t>(h.Value_n32), false);
    return true;
}

bool playOffice(TWindowViewerFace& face, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head&) {
    const uint8_t type = r.u8();
    const auto file = readCountedString(r);
    if (!file) return false;
    if (!v || file->empty()) return true;
    v->StopPlay(true);
    v->StartPlay_OfficeFile(type, *file, false, face.FindWORDFilePlaying(*file));
    return true;
}

bool playDesktop(TWindowViewerFace&, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head&) {
    const auto id = readCountedString(r);
    if (!id) return false;
    if (!v || id->empty()) return true;
    v->StopPlay(true);
    v->StartPlayScreencaster(*id, 0, false);
    return true;
}

bool playCamera(TWindowViewerFace&, TWindowViewer* v, common::ByteReader& r, const RMessageHead_Head& h) {
    const uint64_t device = r.u64();
    if (r.failed()) return false;
    if (!v) return true;
    v->StopPlay(true);
    v->StartPlay_Camera(device, static_cast<uint16_t>(h.Value_n16), false);
    return true;
}

struct PlayRow {
    uint8_t kind;  // Kind_u8 of the head
    PlayKind play;
};
constexpr PlayRow kPlayKinds[] = {
    {0, playMedia}, {1, playPicture}, {2, playWeb}, {3, playOffice}, {4, playDesktop}, {6, playCamera},
};

}  // namespace

bool ViewerCommandDispatch::play(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    TWindowViewer* v = face.GetWindowViewerByID(id);
    for (const PlayRow& row : kPlayKinds)
        if (row.kind == c.kind() && !row.play(face, v, r, c.head)) return false;
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::stop(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    if (id == 0 || id == kAll) face.StopAllPreview();
    else face.StopPreviewByID(id);
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::sound(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    const auto volume = static_cast<uint8_t>(c.head.Value_n16 & 0xFF);
    if (id == kAll) {
        if (volume != 0) face.OpenAllSound();
        else face.CloseAllSound();
    } else if (TWindowViewer* v = face.GetWindowViewerByID(id)) {
        v->SetVolume_MediaFile(c.kind() != 0, volume);
    }
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::swap(const Command& c) {
    auto r = c.body();
    const uint64_t a = r.u64();
    const uint64_t b = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    if (a != b && face.GetWindowViewerByID(a) && face.GetWindowViewerByID(b)) recordUndo();
    face.SwitchWindowViewer(b, a);
    return true;
}

bool ViewerCommandDispatch::dockWindow(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const uint32_t handle = r.u32();
    if (r.failed()) return false;
    if (TWindowViewer* v = engine_.face().GetWindowViewerByID(id)) v->DockWindow(handle);
    engine_.face().Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::dockApplication(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const uint64_t app = r.u64();
    const auto file = readCountedString(r);
    const auto commandLine = file ? readCountedString(r) : std::nullopt;
    const auto alarm = commandLine ? readCountedString(r) : std::nullopt;
    if (!alarm) return false;
    if (TWindowViewer* v = engine_.face().GetWindowViewerByID(id)) v->DockApp(app, *file, *commandLine, *alarm);
    engine_.face().Do_AllViewerInfo_ToBXOG();
    return true;
}

bool ViewerCommandDispatch::splitLines(const Command&) {
    if (!links_.hideSplitLine || !links_.setHideSplitLine) {
        unwired("split-line setting", "showing or hiding the split lines");
        return true;
    }
    links_.setHideSplitLine(!links_.hideSplitLine());
    TWindowViewerFace& face = engine_.face();
    for (TWindowViewer* v : face.WindowViewerList_tp())
        if (!v->ManualCreate_b8p() && v->ViewerState_n32p() == kStateSplit && !v->Floating_b8p())
            v->SetViewerState_n32p(kStateSplit);
    return true;
}

bool ViewerCommandDispatch::backgroundPicture(const Command& c) {
    auto r = c.body();
    const auto file = readCountedString(r);
    if (!file) return false;
    // The background takes only a regular, readable picture file.
    engine_.background().Show_Image(std::filesystem::path(platform::toUtf8(*file)));
    return true;
}

bool ViewerCommandDispatch::clearBackgroundPicture(const Command&) {
    engine_.background().Clear_Image();
    return true;
}

bool ViewerCommandDispatch::moveToRect(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    const TRect rect{r.i32(), r.i32(), r.i32(), r.i32()};
    if (r.failed() || !pixelsInReach(rect, engine_.background().MaxBoundsRect_rp())) return false;
    TWindowViewer* v = engine_.face().GetWindowViewerByID(id);
    if (v) recordUndo();
    engine_.face().MoveWindowViewer(v, rect);
    return true;
}

// The work-area editor's OK without its confirmation: store the limit, lay
// the background on it and tell the main window.
bool ViewerCommandDispatch::workArea(const Command& c) {
    auto r = c.body();
    const TRect rect{r.i32(), r.i32(), r.i32(), r.i32()};
    if (r.failed()) return false;
    if (!geometry_) {
        unwired("wall geometry", "changing the work area");
        return true;
    }
    // Kept in the limit file and laid out again at every start.
    if (!pixelsInReach(rect, geometry_->MaxWallBoundsrect_rp())) return false;
    if (links_.workAreaByPanel) {
        links_.workAreaByPanel(c.head.Value_n16 >= 1, rect);
        return true;
    }
    if (links_.caseCycling && links_.caseCycling()) {
        log_.warn("work area not changed: cases are cycling");
        return true;
    }
    const bool on = geometry_->LimitShow_b8p();
    const bool wanted = c.head.Value_n16 >= 1;
    if (wanted == on && (!on || rect == geometry_->LimitRect_rp())) return true;
    if (!geometry_->SaveLimitShowInfo({wanted, rect})) return true;
    engine_.background().InitWorkArea(true);
    if (links_.postToMainWindow) links_.postToMainWindow(kMsgWorkAreaChanged, 0, 0);
    else unwired("main-window poster", "re-laying the viewers on the new work area");
    return true;
}

bool ViewerCommandDispatch::zOrder(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    engine_.face().ResetWindowZOrder(engine_.face().GetWindowViewerByID(id), c.head.Value_n16);
    return true;
}

bool ViewerCommandDispatch::colours(const Command& c) {
    const int32_t colour = c.head.Value_n32;
    if (c.kind() != 0) {
        if (links_.setViewerColor) links_.setViewerColor(colour);
        else unwired("viewer colour setting", "a new viewer colour");
        engine_.face().RefreshViewerColor();
    } else {
        if (links_.setWallColor) links_.setWallColor(colour);
        engine_.background().SetColor(colour);
    }
    return true;
}

bool ViewerCommandDispatch::screensOn(const Command&) {
    if (links_.screensOn) links_.screensOn();
    else unwired("screen power", "switching the screens on");
    return true;
}

bool ViewerCommandDispatch::power(const Command& c) {
    if (c.kind() == 0) {
        if (links_.postToMainWindow) links_.postToMainWindow(kMsgShutdown, 0, 0);
        if (links_.powerOff) links_.powerOff();
        else unwired("power control", "switching the PC off");
    } else if (c.kind() == 1) {
        if (links_.screensOff) links_.screensOff();
        else unwired("screen power", "switching the screens off");
    }
    return true;
}

bool ViewerCommandDispatch::sharedDesktopEnded(const Command& c) {
    auto r = c.from(32);
    const uint32_t handle = r.u32();
    r.skip(4);
    if (!readCountedString(r)) return false;
    for (TWindowViewer* v : engine_.face().WindowViewerList_tp()) {
        if (static_cast<uint32_t>(v->winId()) != handle || kindOf(*v) != kMainKindSharedDesktop) continue;
        if (links_.postToMainWindow)
            links_.postToMainWindow(kMsgSharedDesktopEnded, reinterpret_cast<int64_t>(v), 0);
        break;
    }
    return true;
}

void ViewerCommandDispatch::recordUndo() {
    auto& context = engine_.face().context();
    callLink(context.unwired, context.links.writeDownUndo, "undo steps", "the undo point before a console's edit");
}

bool ViewerCommandDispatch::reloadVideoDevices(const Command&) {
    if (!links_.reloadVideoDevices) {
        unwired("video device manager", "the camera reload (855)");
        return true;
    }
    links_.reloadVideoDevices();
    return true;
}
