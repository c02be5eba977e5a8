#pragma once
// The viewer visual editor: a modal form on top of the console that shows
// one viewer of the current host's wall through a picture stream of its own
// and forwards the operator's mouse and keys to the content playing there
// (a web page, an office document, a docked window or application). Web
// pages get an address line and page buttons, presentations a slide list,
// Word and Excel documents zoom buttons; those commands go on the host's
// control link.
//
// One editor exists at a time; Current() finds it for the host messages that
// report slides. Threads: the main thread (form, tool bars, input sends), the
// stream connection's event thread (frames, acknowledgements, its close) and
// the stream's play thread (decoding); pictures reach the form as queued
// events, never by touching its widgets.
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/multi/editor/visual_editor_wire.h"
#include "console/multi/zrpw_info.h"
#include "platform/messages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace controlserver {
class TSDKInterface_FFMPEG_API;
}

namespace console {

class TLiveStreamClient;
class TQDMX_MessageManager;
class TZRPWManager;
class TEditorPicturePanel;
class TEditorCover;

// A server that ends the stream posts this to the form, which closes.
inline constexpr int kMsgEditorStreamClosed = 1124;
inline constexpr std::chrono::milliseconds kEditorAnswerTimeout{2000};
inline constexpr std::chrono::milliseconds kEditorInputTimeout{1000};
inline constexpr std::chrono::milliseconds kEditorEndWait{500};
inline constexpr int kEditorTitleHeight = 32;

// What gives the tool bars back once the picture has the keys: the mouse
// leaving the picture (a console with a mouse), or only a release on the
// cover (a touch screen, where nothing hovers).
enum class EEditorFocusEnd : uint8_t { PictureLeave, CoverRelease };

struct RSlideList {
    std::vector<std::u16string> Titles;
    int32_t Current_n32 = -1;
};

class TViewerVisualEditorForm : public QDialog {
public:
    struct Settings {
        TZRPWManager* hosts = nullptr;
        TQDMX_MessageManager* links = nullptr;
        controlserver::TSDKInterface_FFMPEG_API* media = nullptr;  // null: nothing is drawn
        // The slide list of the main window's presentation tile of that
        // viewer; empty or nullopt: none.
        std::function<std::optional<RSlideList>(uint64_t viewerId)> SlidesOfViewer;
        // Centred on it when given (the main window).
        QWidget* centreOn = nullptr;
        // A console whose one host has a link of its own sends the host's
        // messages there; the links' send path when empty.
        std::function<bool(std::span<const uint8_t> message)> send;
        EEditorFocusEnd focusEnd = EEditorFocusEnd::PictureLeave;
    };

    explicit TViewerVisualEditorForm(Settings settings);
    ~TViewerVisualEditorForm() override;
    TViewerVisualEditorForm(const TViewerVisualEditorForm&) = delete;
    TViewerVisualEditorForm& operator=(const TViewerVisualEditorForm&) = delete;

    // The one editor while it lives, else null (main thread).
    static TViewerVisualEditorForm* Current();
    // The one editor while it edits that viewer, else null (main thread):
    // for the host's reports of a viewer's slides.
    static TViewerVisualEditorForm* OfViewer(uint64_t viewerId) {
        auto* e = Current();
        return e && viewerId != 0 && e->ViewerID_u64p() == viewerId ? e : nullptr;
    }

    // True when the current host granted a stream of the viewer; false
    // leaves nothing open, and the caller frees the form.
    bool StartView(const REditedViewer& viewer);
    // Ends the stream (the server is told), the decoding and the drawing.
    void CloseView();
    // Titles each ended by CR LF; nothing is sent for the selection.
    void DecodeSlides(std::u16string_view SlideList_s16i, uint16_t CurrentIndex_u16i);
    void SetCurrentSlide(int32_t Slide_n32i);
    void ShowObjectCaption() {}
    uint64_t ViewerID_u64p() const { return Viewer_rm.ID_u64; }
    uint64_t RangeID_u64p() const { return RangeID_u64m; }

    // What the operator sees and uses, for the program's parts and tests.
    QWidget* PlayPanel() const;
    QImage LastPicture() const;
    uint64_t PicturesShown() const { return picturesShown_; }
    // Pictures the stream decoded; the form shows the last of those waiting.
    uint64_t PicturesDecoded() const;
    REditorPictureSize PictureSize() const { return pictureSize_; }
    QLineEdit* URL_Edit_tc = nullptr;
    QWidget* ToolBar_WEB_Panel_tc = nullptr;
    std::array<QPushButton*, 9> WebButtons{};  // by tag
    QWidget* ToolBar_PPT_Panel_tc = nullptr;
    QComboBox* SlideList_ComboBox_tc = nullptr;
    QPushButton* PreviousSlide_Button_tc = nullptr;
    QPushButton* NextSlide_Button_tc = nullptr;
    QWidget* ToolBar_WORDEXCEL_Panel_tc = nullptr;
    QPushButton* ZoomIn_WORDEXCEL_Button_tc = nullptr;
    QPushButton* ZoomOut_WORDEXCEL_Button_tc = nullptr;

    // The picture panel's mouse, in its own pixels (the panel calls them).
    void PanelMouse(EEditorMouse event, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers keys, QPoint at);
    void PanelWheel(int32_t delta, Qt::MouseButtons held, Qt::KeyboardModifiers keys, QPoint at);
    void PanelEntered();
    void PanelLeft();
    // The cover's mouse (enter, press, release; the cover calls it).
    void CoverMouse(QEvent::Type type);
    // The white cover over the client area and its blend, 0 (the mouse goes
    // through to the controls) or 1 (the picture has the focus).
    QWidget* CoverPanel() const;
    uint8_t CoverAlpha_u8p() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct RPictureSlot;
    void createControls();
    void layoutFor(const REditorPictureSize& size);
    void layoutWeb(int32_t boxLeft, int32_t boxTop);
    void layoutSlides(int32_t boxLeft, int32_t boxTop);
    void layoutZoom(int32_t boxLeft, int32_t boxTop);
    void fillSlidesFromMainWindow();
    void showPicture();
    void sendInput(const std::vector<uint8_t>& message);
    void sendToHost(const std::vector<uint8_t>& message);
    void setToolBarsEnabled(bool enabled);
    void endFocus();
    void slideChosen(int index);
    PZRPWInfo currentHost() const;
    uint64_t loginId() const;

    Settings settings_;
    platform::MessageTable table_;
    std::unique_ptr<TLiveStreamClient> stream_;
    std::shared_ptr<RPictureSlot> slot_;
    REditedViewer Viewer_rm;
    uint64_t RangeID_u64m = 0;
    uint64_t LoginID_u64m = 0;  // the current host's when the form was made
    REditorPictureSize pictureSize_;
    common::TPoint MovePoint_rm{-1, -1};
    bool moved_ = false;
    uint16_t DownKey_u16m = 0;
    QPoint MousePoint_rm;
    bool fillingSlides_ = false;
    QScrollArea* Play_ScrollBox_tc = nullptr;
    TEditorPicturePanel* Play_Panel_tc = nullptr;
    TEditorCover* Conver_Panel_tc = nullptr;
    uint64_t picturesShown_ = 0;
};

}  // namespace console
