#include "console/multi/editor/visual_editor_wire.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace console {
namespace {

constexpr size_t kToolBarMessageSize = 48;
constexpr int32_t kLongSideLimit = 1440;
constexpr int32_t kExtremeSideLimit = 720;
constexpr int32_t kExtremeSide = 2560;

RMessageHead_Head editorHead(uint16_t subType, uint8_t kind, size_t size) {
    auto head = ::makeHead(kMainCommand, subType, kEditorSender, kComponentControlServer,
                           static_cast<uint32_t>(size));
    head.Session_u16 = 0;
    head.Head_r.Kind_u8 = kind;
    return head;
}

void writeRect(common::ByteWriter& w, const common::TRect& r) {
    w.i32(r.Left);
    w.i32(r.Top);
    w.i32(r.Right);
    w.i32(r.Bottom);
}

// The tool bars' 48 bytes: the head, 16 zero bytes, the viewer.
std::vector<uint8_t> toolBarMessage(RMessageHead_Head head, uint64_t viewerId) {
    common::ByteWriter w;
    head.writeTo(w);
    w.zeros(16);
    w.u64(viewerId);
    return w.take();
}

RMessageHead_Head toolBarHead(uint16_t subType, uint16_t sender, uint32_t size = kToolBarMessageSize) {
    return ::makeHead(kMainCommand, subType, sender, kComponentControlServer, size);
}

int32_t downTo16(int64_t v) { return static_cast<int32_t>(v - v % 16); }

}  // namespace

std::vector<uint8_t> editorStreamRequest(uint64_t loginId, const REditedViewer& viewer) {
    auto head = editorHead(kSubTypeEditorStream, 0, kEditorRequestSize);
    head.ACK_b8 = 1;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    w.u64(viewer.ID_u64);
    writeRect(w, viewer.WindowBoundsrect_QDMX_r);
    return w.take();
}

std::vector<uint8_t> editorStreamEnd(uint64_t rangeId) {
    common::ByteWriter w;
    editorHead(kSubTypeEditorStreamEnd, 0, 32).writeTo(w);
    w.u64(rangeId);
    return w.take();
}

std::vector<uint8_t> editorMouseEvent(uint64_t loginId, const REditedViewer& viewer, const REditorMouse& mouse) {
    const bool button = mouse.Event_e == EEditorMouse::Down || mouse.Event_e == EEditorMouse::Up;
    const bool wheel = mouse.Event_e == EEditorMouse::Wheel;
    auto head = editorHead(kSubTypeEditorMouse, static_cast<uint8_t>(mouse.Event_e), kEditorMouseSize);
    head.Value_n16 = button ? mouse.Button_u8 : 0;
    head.Value_n32 = wheel ? mouse.WheelDelta_n32 : 0;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    w.u64(viewer.ID_u64);
    w.i32(static_cast<int32_t>(mouse.Event_e));
    w.u8(viewer.PlayKind_Main_u8);
    w.u8(static_cast<uint8_t>(viewer.PlayKind_Sub_u16 & 0xFF));
    w.u16(0);
    w.u8(viewer.DevKind_u8);
    w.u8(button ? mouse.Button_u8 : 2);
    w.u16(mouse.Shift_e16);
    w.i32(wheel ? mouse.WheelDelta_n32 : 0);
    w.u32(0);
    w.u16(mouse.PanelWidth_u16);
    w.u16(mouse.PanelHeight_u16);
    w.i32(mouse.Pos_r.X);
    w.i32(mouse.Pos_r.Y);
    return w.take();
}

std::vector<uint8_t> editorKeyEvent(uint64_t loginId, const REditedViewer& viewer, EEditorKey event, uint16_t key,
                                    uint16_t shift) {
    auto head = editorHead(kSubTypeEditorKey, static_cast<uint8_t>(event), kEditorKeySize);
    head.Value_n16 = static_cast<int16_t>(key);
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    w.u64(viewer.ID_u64);
    w.i32(static_cast<int32_t>(event));
    w.u8(viewer.PlayKind_Main_u8);
    w.u8(static_cast<uint8_t>(viewer.PlayKind_Sub_u16 & 0xFF));
    w.u8(viewer.DevKind_u8);
    w.u8(0);
    w.u32(0);
    w.u16(key);
    w.u16(shift);
    return w.take();
}

std::vector<uint8_t> slideStep(bool next, uint64_t viewerId) {
    return toolBarMessage(toolBarHead(next ? kSubTypeSlideNext : kSubTypeSlidePrevious, kEditorSender), viewerId);
}

std::vector<uint8_t> slideSelect(int16_t index, uint64_t viewerId) {
    auto head = toolBarHead(kSubTypeSlideSelect, kEditorSender);
    head.Value_n16 = index;
    return toolBarMessage(head, viewerId);
}

std::optional<std::vector<uint8_t>> officeZoom(bool zoomIn, uint16_t officeSubKind, uint64_t viewerId) {
    if (officeSubKind != 1 && officeSubKind != 2) return std::nullopt;
    auto head = toolBarHead(kSubTypeOfficeZoom, kOfficeZoomSender);
    head.Value_n16 = zoomIn ? kOfficeZoomStep : -kOfficeZoomStep;
    head.Value_n32 = officeSubKind == 1 ? kOfficeZoomWord : kOfficeZoomExcel;
    return toolBarMessage(head, viewerId);
}

std::vector<uint8_t> webButton(bool released, int16_t tag, uint64_t viewerId) {
    auto head = toolBarHead(kSubTypeWebButton, kEditorSender);
    head.Head_r.Kind_u8 = released ? 1 : 0;
    head.Value_n16 = tag;
    return toolBarMessage(head, viewerId);
}

std::vector<uint8_t> webRefresh(std::u16string_view url, uint64_t viewerId) {
    auto head = toolBarHead(kSubTypeWebButton, kEditorSender,
                            static_cast<uint32_t>(kToolBarMessageSize + countedStringSize(url)));
    head.Head_r.Kind_u8 = 1;
    head.Value_n16 = 0;
    auto out = toolBarMessage(head, viewerId);
    common::ByteWriter w(out);
    writeCountedString(w, url);
    return out;
}

std::optional<REditorPictureSize> editorPictureSize(int32_t W, int32_t H, const REditorScreen& screen) {
    if (W <= 0 || H <= 0) return std::nullopt;
    REditorPictureSize s;
    if (W >= kExtremeSide && W / H >= 2) {
        s.Height = std::min(H, kExtremeSideLimit);
        s.Width = downTo16(int64_t{W} * s.Height / H);
        s.BoxWidth = s.Width + 2;
        s.BoxHeight = s.Height + 2;
        if (screen.MonitorWidth <= s.Width) {
            s.BoxWidth = screen.MonitorWidth - screen.WebToolBarWidth - 40;
            s.BoxHeight += 16;
        }
        return s;
    }
    if (H >= kExtremeSide && H / W >= 2) {
        s.Width = std::min(W, kExtremeSideLimit);
        s.Height = downTo16(int64_t{H} * s.Width / W);
        s.BoxWidth = s.Width + 2;
        s.BoxHeight = s.Height + 2;
        if (screen.MonitorHeight <= s.Height) {
            s.BoxHeight = screen.MonitorHeight - (screen.TitleHeight + 8) - 16;
            s.BoxWidth += 16;
        }
        return s;
    }
    if (H > W && H > kLongSideLimit) {
        s.Width = downTo16(int64_t{W} * kLongSideLimit / H);
        s.Height = kLongSideLimit;
    } else if (H <= W && W > kLongSideLimit) {
        s.Height = downTo16(int64_t{H} * kLongSideLimit / W);
        s.Width = kLongSideLimit;
    } else {
        s.Width = W;
        s.Height = H;
    }
    s.BoxWidth = s.Width + 2;
    s.BoxHeight = s.Height + 2;
    return s;
}

common::TPoint editorHostPoint(const common::TRect& workArea, const common::TRect& viewer, int32_t x, int32_t y,
                               int32_t panelWidth, int32_t panelHeight) {
    common::TPoint p{workArea.Left + viewer.Left, workArea.Top + viewer.Top};
    if (panelWidth > 0) p.X += static_cast<int32_t>(int64_t{viewer.Width()} * x / panelWidth);
    if (panelHeight > 0) p.Y += static_cast<int32_t>(int64_t{viewer.Height()} * y / panelHeight);
    return p;
}

std::vector<std::u16string> slideTitles(std::u16string_view list) {
    std::vector<std::u16string> titles;
    for (size_t start = 0;;) {
        const size_t end = list.find(u"\r\n", start);
        if (end == std::u16string_view::npos) break;
        titles.emplace_back(list.substr(start, end - start));
        start = end + 2;
    }
    return titles;
}

}  // namespace console
