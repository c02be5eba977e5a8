#pragma once
// What the viewer visual editor sends and computes without a window: its
// stream, input and tool-bar messages, the size of the picture it asks for
// and the mapping of a point on its picture to the host's screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/base/rect.h"

namespace console {

// The editor signs its stream and input messages as the touch console does,
// in both consoles; only the office zoom carries the multi-host console's.
inline constexpr uint16_t kEditorSender = 30015;
inline constexpr uint16_t kOfficeZoomSender = 30019;
inline constexpr uint16_t kSubTypeEditorStream = 553;
inline constexpr uint16_t kSubTypeEditorStreamEnd = 554;
inline constexpr uint16_t kSubTypeEditorMouse = 555;
inline constexpr uint16_t kSubTypeEditorKey = 556;
inline constexpr uint16_t kSubTypeEditorRefused = 1999;
inline constexpr uint16_t kSubTypeWebButton = 517;
inline constexpr uint16_t kSubTypeSlidePrevious = 754;
inline constexpr uint16_t kSubTypeSlideNext = 755;
inline constexpr uint16_t kSubTypeSlideSelect = 756;
inline constexpr uint16_t kSubTypeOfficeZoom = 757;
inline constexpr size_t kEditorRequestSize = 56;
inline constexpr size_t kEditorReplySize = 32;
inline constexpr size_t kEditorMouseSize = 72;
inline constexpr size_t kEditorKeySize = 56;
// An input-method key-down: its characters follow as character events.
inline constexpr uint16_t kKeyProcessedByInputMethod = 229;
inline constexpr uint16_t kCharacterShift = 512;
inline constexpr int16_t kOfficeZoomStep = 20;
inline constexpr uint16_t kOfficeZoomWord = 30020;
inline constexpr uint16_t kOfficeZoomExcel = 30021;

// What the editor reads of the viewer it edits.
struct REditedViewer {
    uint64_t ID_u64 = 0;
    uint8_t PlayKind_Main_u8 = 0;  // 2 web page, 3 office document
    uint16_t PlayKind_Sub_u16 = 0;  // office: 0 presentation, 1 Word, 2 Excel
    uint8_t DevKind_u8 = 0;
    std::u16string URL_s16;
    common::TRect WindowBoundsrect_QDMX_r;  // relative to the host's work area
};

std::vector<uint8_t> editorStreamRequest(uint64_t loginId, const REditedViewer& viewer);
std::vector<uint8_t> editorStreamEnd(uint64_t rangeId);

enum class EEditorMouse : uint8_t { Down = 0, Move = 1, Up = 2, Wheel = 3 };
enum class EEditorKey : uint8_t { Down = 0, Character = 1, Up = 2 };

struct REditorMouse {
    EEditorMouse Event_e = EEditorMouse::Move;
    uint8_t Button_u8 = 0;  // 0 left, 1 right, 2 middle (down and up only)
    uint16_t Shift_e16 = 0;
    int32_t WheelDelta_n32 = 0;
    uint16_t PanelWidth_u16 = 0;
    uint16_t PanelHeight_u16 = 0;
    common::TPoint Pos_r;  // on the host's screen
};
std::vector<uint8_t> editorMouseEvent(uint64_t loginId, const REditedViewer& viewer, const REditorMouse& mouse);
std::vector<uint8_t> editorKeyEvent(uint64_t loginId, const REditedViewer& viewer, EEditorKey event, uint16_t key,
                                    uint16_t shift);

// The tool bars' commands, sent on the host's control link.
std::vector<uint8_t> slideStep(bool next, uint64_t viewerId);
std::vector<uint8_t> slideSelect(int16_t index, uint64_t viewerId);
// nullopt for a viewer that shows no Word or Excel document.
std::optional<std::vector<uint8_t>> officeZoom(bool zoomIn, uint16_t officeSubKind, uint64_t viewerId);
std::vector<uint8_t> webButton(bool released, int16_t tag, uint64_t viewerId);
std::vector<uint8_t> webRefresh(std::u16string_view url, uint64_t viewerId);

// The picture the editor asks for and the scroll box that shows it.
struct REditorPictureSize {
    int32_t Width = 0, Height = 0;
    int32_t BoxWidth = 0, BoxHeight = 0;
};
// What the box may take of the primary monitor.
struct REditorScreen {
    int32_t MonitorWidth = 0, MonitorHeight = 0;
    int32_t WebToolBarWidth = 0;
    int32_t TitleHeight = 0;
};
// nullopt for a viewer without area (nothing to show or scale).
std::optional<REditorPictureSize> editorPictureSize(int32_t viewerWidth, int32_t viewerHeight,
                                                    const REditorScreen& screen);

// A point of the picture panel on the host's screen: the host's work area
// and the viewer's place in it, scaled from the panel to the viewer.
common::TPoint editorHostPoint(const common::TRect& workArea, const common::TRect& viewer, int32_t x, int32_t y,
                               int32_t panelWidth, int32_t panelHeight);

// The titles of a slide list: each ends in CR LF; a rest without one is not a title.
std::vector<std::u16string> slideTitles(std::u16string_view list);

}  // namespace console
