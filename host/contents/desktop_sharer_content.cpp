#include "host/contents/desktop_sharer_content.h"

#include "host/viewers/viewer/play_context.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"

namespace contents {

void RMouseEvent::writeTo(common::ByteWriter& w) const {
    w.i32(Event_n32);
    w.u8(PlayKind_Main_u8);
    w.u8(PlayKind_Sub_u8);
    w.u16(0);
    w.u8(DevKind_u8);
    w.u8(Button_e8);
    w.u16(Shift_e16);
    w.i32(WheelDelta_n32);
    w.u32(0);
    w.u16(Width_u16);
    w.u16(Height_u16);
    w.i32(X_n32);
    w.i32(Y_n32);
}

void RKeyEvent::writeTo(common::ByteWriter& w) const {
    w.i32(Event_n32);
    w.u8(PlayKind_Main_u8);
    w.u8(PlayKind_Sub_u8);
    w.u8(DevKind_u8);
    w.u8(0);
    w.u32(0);
    w.u16(Key_u16);
    w.u16(Shift_e16);
}

bool TDesktopSharer::refuse(viewers::PlayResult why, std::u16string text) {
    refusal_ = why;
    failure_ = std::move(text);
    return false;
}

bool TDesktopSharer::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) {
    stop();
    const RDesktopSharer_Info* info = links_.Get_DesktopInfo ? links_.Get_DesktopInfo(request.text) : nullptr;
    if (request.text.empty() || !info) return refuse(viewers::PlayResult::BadArgument, u"The source is not known");
    id_ = request.text;
    viewerId_ = viewer.ID_u64p();
    window_ = static_cast<uint64_t>(viewer.winId());
    developer_ = info->Head_r.Developer_u8;
    alarm_ = info->AlarmContent_pc16;
    if (developer_ == kLocalCaptureInputDeveloper) {
        const uint32_t handle = links_.StartPreview ? links_.StartPreview(static_cast<int32_t>(info->Head_r.DtIP_u32), window_) : 0;
        if (handle == 0) return refuse(viewers::PlayResult::ContentFailed, u"The capture input did not open");
        preview_ = handle;
        if (links_.Run) links_.Run(handle);
        started_ = true;
        return true;
    }
    if (!links_.receiverPresent || !links_.receiverPresent())
        return refuse(viewers::PlayResult::ContentFailed, u"The share receiver is not running");
    if (!links_.StartConnect || !links_.StartConnect(id_, viewerId_, window_))
        return refuse(viewers::PlayResult::ContentFailed, u"The share receiver was not reached");
    started_ = true;
    return true;
}

void TDesktopSharer::stop() {
    editing_ = false;
    if (!started_) return;
    started_ = false;
    if (preview_ != 0) {
        if (links_.StopPreview) links_.StopPreview(preview_);
        preview_ = 0;
        return;
    }
    if (links_.StopConnect) links_.StopConnect(id_, viewerId_, window_);
}

bool TDesktopSharer::startClientEdit() {
    // A capture input has nobody at its other end to steer.
    if (!started_ || preview_ != 0) return false;
    editing_ = true;
    return true;
}

bool TDesktopSharer::stopClientEdit() {
    if (!editing_) return false;
    editing_ = false;
    return true;
}

void TDesktopSharer::remoteMouse(const viewers::RemoteMouse& m) {
    if (!editing_ || !links_.SendMouseEvent) return;
    RMouseEvent e;
    e.Event_n32 = m.event;
    e.PlayKind_Main_u8 = kContentKindSharedDesktop;
    e.PlayKind_Sub_u8 = static_cast<uint8_t>(viewers::kSubKindSharedDesktop & 0xFF);
    e.DevKind_u8 = developer_;
    e.Button_e8 = m.button;
    e.Shift_e16 = m.shift;
    e.WheelDelta_n32 = m.wheelDelta;
    e.Width_u16 = m.width;
    e.Height_u16 = m.height;
    e.X_n32 = m.x;
    e.Y_n32 = m.y;
    links_.SendMouseEvent(id_, viewerId_, e);
}

void TDesktopSharer::remoteKey(const viewers::RemoteKey& k) {
    if (!editing_ || !links_.SendKeyEvent) return;
    RKeyEvent e;
    e.Event_n32 = k.event;
    e.PlayKind_Main_u8 = kContentKindSharedDesktop;
    e.PlayKind_Sub_u8 = static_cast<uint8_t>(viewers::kSubKindSharedDesktop & 0xFF);
    e.DevKind_u8 = developer_;
    e.Key_u16 = k.key;
    e.Shift_e16 = k.shift;
    links_.SendKeyEvent(id_, viewerId_, e);
}

bool TDesktopSharer::AlarmSpeak() {
    if (alarm_.empty() || !links_.speak) return false;
    return links_.speak(alarm_);
}

void registerDesktopSharerContent(viewers::ContentMakers& makers, const DesktopSharerLinks& links) {
    makers.add(kContentKindSharedDesktop, [&links](viewers::TWindowViewer&) -> std::unique_ptr<viewers::ViewerContent> {
        return std::make_unique<TDesktopSharer>(links);
    });
}

}  // namespace contents
