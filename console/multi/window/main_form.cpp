/*
 * Builds the console's main window and answers the clicks and posted messages that reach it. The
 * constructor first registers the message handlers and then runs FormCreate, which goes in a fixed
 * order: window place, layout, background image, panels, right bar, buttons; later steps use the
 * widgets and sizes the earlier ones made. The first show runs FormShow, which presses the
 * starting page and tab buttons through the same handlers a user's click takes. Clicks that
 * concern the wall go to mirror_, those that open other forms go to the hooks in settings_, and
 * both are tested at the moment of use because either may be unset. The event filter ties the
 * parts together: it keeps inner widgets fitted to resized panels and lets a single bottom list
 * stay visible.
 */
#include "console/multi/window/main_form.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWheelEvent>

#include <unistd.h>

#include <algorithm>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/controls/play_frame_zoom_bar.h"
#include "console/controls/png_button.h"
#include "console/controls/skin.h"
#include "console/multi/config_set.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/main_form_parts.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "platform/log.h"
#include "platform/screens.h"

// Outside any namespace, as Q_INIT_RESOURCE needs.
static void registerMainFormPictures() { Q_INIT_RESOURCE(main_form); }

namespace console {
using namespace window_parts;
namespace {

// Falls back to a 1920 by 1080 area at the origin when the monitor list cannot be read or names no
// primary one, so callers get a rectangle with a real size in any case.
platform::ScreenRect primaryMonitor() {
    if (const auto monitors = platform::attachedMonitors())
        for (const auto& m : *monitors)
            if (m.primary) return m.bounds;
    return {0, 0, 1920, 1080};
}

// Given bounds count only when both sides are positive; unset or empty ones give the primary
// monitor. FormCreate and FormShow both ask here, so the window is placed by the same rule when
// made and when shown.
platform::ScreenRect windowPlace(const std::optional<common::TRect>& bounds) {
    if (bounds && bounds->Width() > 0 && bounds->Height() > 0)
        return {bounds->Left, bounds->Top, bounds->Right, bounds->Bottom};
    return primaryMonitor();
}

// The pieces of one drawn frame; a side with several pieces shares its length
// among them in order.
struct RFramePieces {
    // These are picture names, not pictures: drawFrame looks them up when it paints. Empty
    // decoration names mean a frame without decorations.
    QString TopLeft, Top, TopRight;
    std::vector<QString> Left, Right;
    QString DecorateUp, DecorateDown;
    QString BottomLeft, Bottom, BottomRight, Middle;
};

// Builds the names from the frame's name. With "LeftFrame", one left and five right pieces this
// gives "LeftFrame_Left_Image" and "LeftFrame_Right_1_Image" to "LeftFrame_Right_5_Image"; the
// number appears only when a side has more than one piece.
RFramePieces framePieces(const QString& frame, int leftCount, int rightCount, bool decorated) {
    const auto n = [&](const char* piece) { return frame + QStringLiteral("_") + piece + QStringLiteral("_Image"); };
    // The values follow the order of the struct's fields; the four empty braces are Left, Right,
    // DecorateUp and DecorateDown, filled in below. A field added or moved in RFramePieces has to
    // be matched here.
    RFramePieces p{n("TopLeft"), n("Top"), n("TopRight"), {}, {}, {}, {}, n("BottomLeft"), n("Bottom"),
                   n("BottomRight"), n("Middle")};
    const auto side = [&](const char* name, int count, std::vector<QString>& out) {
        if (count == 1) out.push_back(n(name));
        else
            for (int i = 1; i <= count; ++i)
                out.push_back(frame + QStringLiteral("_") + name + QStringLiteral("_%1_Image").arg(i));
    };
    side("Left", leftCount, p.Left);
    side("Right", rightCount, p.Right);
    if (decorated) {
        p.DecorateUp = n("Decorate_Up");
        p.DecorateDown = n("Decorate_Down");
    }
    return p;
}

// Corners at their natural size, edges stretched between them, the middle
// stretched over the inside.
void drawFrame(QPainter& painter, const QRect& r, const RFramePieces& p) {
    // A name without a picture yields a null image of size zero, so that piece takes no room in
    // the sums below and draws nothing.
    const QImage tl = skinPicture(p.TopLeft), tr = skinPicture(p.TopRight);
    const QImage bl = skinPicture(p.BottomLeft), br = skinPicture(p.BottomRight);
    const QImage top = skinPicture(p.Top), bottom = skinPicture(p.Bottom);
    // The first piece stands for the width of the whole side, so the pieces of one side are
    // expected to be equally wide.
    const int leftW = p.Left.empty() ? 0 : skinPicture(p.Left.front()).width();
    const int rightW = p.Right.empty() ? 0 : skinPicture(p.Right.front()).width();
    // The inside is what the side widths and the edge heights leave. In a frame smaller than its
    // own borders it turns negative, which the isValid test below catches.
    const QRect inside(r.left() + leftW, r.top() + top.height(), r.width() - leftW - rightW,
                       r.height() - top.height() - bottom.height());
    if (const QImage middle = skinPicture(p.Middle); !middle.isNull() && inside.isValid())
        painter.drawImage(inside, middle);
    painter.drawImage(QRect(r.left() + tl.width(), r.top(), r.width() - tl.width() - tr.width(), top.height()), top);
    painter.drawImage(QRect(r.left() + bl.width(), r.bottom() + 1 - bottom.height(),
                            r.width() - bl.width() - br.width(), bottom.height()),
                      bottom);
    // Multiplying before dividing spreads the rounding, and each piece ends exactly where the next
    // starts. Five pieces over 0 to 103 get the borders 0, 20, 41, 61, 82 and 103, without a gap
    // or an overlap.
    const auto side = [&](const std::vector<QString>& pieces, int x, int from, int to) {
        const int count = static_cast<int>(pieces.size());
        for (int i = 0; i < count; ++i) {
            const QImage piece = skinPicture(pieces[static_cast<size_t>(i)]);
            const int y0 = from + (to - from) * i / count, y1 = from + (to - from) * (i + 1) / count;
            painter.drawImage(QRect(x, y0, piece.width(), y1 - y0), piece);
        }
    };
    // QRect's bottom() and right() name the last pixel inside, so the 1 is added to get the edge
    // just past it. The sides run between the corners, from below the top one to above the bottom
    // one.
    side(p.Left, r.left(), r.top() + tl.height(), r.bottom() + 1 - bl.height());
    side(p.Right, r.right() + 1 - rightW, r.top() + tr.height(), r.bottom() + 1 - br.height());
    painter.drawImage(r.topLeft(), tl);
    painter.drawImage(QPoint(r.right() + 1 - tr.width(), r.top()), tr);
    painter.drawImage(QPoint(r.left(), r.bottom() + 1 - bl.height()), bl);
    painter.drawImage(QPoint(r.right() + 1 - br.width(), r.bottom() + 1 - br.height()), br);
    // Both decorations are set together by framePieces, so testing the upper one is enough. They
    // are centred across the frame and painted last, over the edges.
    if (!p.DecorateUp.isEmpty()) {
        const QImage up = skinPicture(p.DecorateUp), down = skinPicture(p.DecorateDown);
        painter.drawImage(QPoint(r.left() + (r.width() - up.width()) / 2, r.top()), up);
        painter.drawImage(QPoint(r.left() + (r.width() - down.width()) / 2, r.bottom() + 1 - down.height()), down);
    }
}

// The panel is a child of the given parent and lives as long as it, which is why the window keeps
// plain pointers. Visibility is set explicitly, since Qt leaves a child made under an already
// visible parent hidden.
panel::TPanel* newPanel(QWidget* parent, int32_t color, const QRect& place, bool shown = true) {
    auto* p = new panel::TPanel(parent);
    p->SetColor(color);
    p->setGeometry(place);
    p->SetVisible(shown);
    return p;
}

}  // namespace

// The routes are entered before FormCreate runs, so a message posted to the window while it is
// being built finds its handler once the event loop delivers it.
TMainForm::TMainForm(Settings settings) : settings_(std::move(settings)), table_("console.window") {
    registerMainFormPictures();
    registerSkinPictures();
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    table_.route(kMsgConsoleMainPicture, [this](platform::MessageEvent& e) { onMainPicture(e); });
    // Left unrouted in variants whose workers do not hand their objects over; there the message
    // falls through to the plain widget handling in event().
    if (settings_.variant.FreesWorkerObjects)
        table_.route(kMsgFreeObject, [this](platform::MessageEvent& e) { freeObject(e); });
    // Another current host can bring another picture shape and another logo, so both are renewed
    // together.
    table_.route(kMsgConsoleCurrentHost, [this](platform::MessageEvent&) {
        FitLivePicture();
        LoadLogoImage();
    });
    table_.route(kMsgConsoleCurrentHostShown, [this](platform::MessageEvent&) { ShowPageButtonsByHostKind(); });
    table_.route(kMsgConsoleLogin, [this](platform::MessageEvent& e) {
        const auto* record = e.payloadAs<PZRPWInfo>();
        // Both the payload and the record inside it may be null; the hook is called only with a
        // real host. The login status travels in lParam.
        if (record && *record && settings_.hooks.LoginStatus)
            settings_.hooks.LoginStatus(*this, *record, static_cast<int32_t>(e.lParam()));
    });
    table_.route(kMsgConsoleHostMessage, [this](platform::MessageEvent& e) {
        // The event owns the copy and frees it after this, whatever it held.
        const auto* m = e.payloadAs<RHostMessage>();
        if (m && settings_.hooks.HostMessage) settings_.hooks.HostMessage(*this, m->Data, m->Host, e.lParam());
    });
    table_.route(kMsgConsoleSplitLines, [this](platform::MessageEvent& e) {
        // One message serves two purposes, told apart by lParam: -100, posted by FormShow, redraws
        // the split lines, while any other value, such as the 0 posted by the zoom bar, zooms the
        // live picture if the variant zooms by message.
        if (e.lParam() == -100) {
            if (mirror_) mirror_->DrawSplitLines_SplitLinesPanel();
        } else if (settings_.variant.ZoomByMessage) {
            ZoomLivePicture();
        }
    });
    FormCreate();
}

TMainForm::~TMainForm() = default;

// Ends the process at once: no destructors run, no exit handlers are called and buffered stdio
// output is not flushed. Whatever must be kept has to be written before this call.
void TMainForm::TerminateApplication() { ::_exit(0); }

QWidget* TMainForm::MirrorParent() const { return Play_Panel_tc; }

// Null both without a manager and when no host is current; callers treat the two alike.
PZRPWInfo TMainForm::currentHost() const {
    return settings_.manager ? settings_.manager->ZRPWInfo_Current_prp() : nullptr;
}

// Without a language manager the captions become empty strings, so the window can still be built.
QString TMainForm::text(int32_t number) const {
    return settings_.language ? QString::fromStdU16String(settings_.language->GetItemName(number)) : QString();
}

// The window's size has to be set first, because the background and the panels read width() and
// height(). The layout comes before whatever is placed by it, and the buttons come after the
// panels that carry them.
void TMainForm::FormCreate() {
    setWindowTitle(QStringLiteral("KWX_QDMX_touchconsole"));
    const platform::ScreenRect monitor = windowPlace(settings_.bounds);
    setGeometry(monitor.left, monitor.top, monitor.width(), monitor.height());
    const int32_t W = monitor.width(), H = monitor.height();
    // A missing bar picture has width 0; the bar then still counts as one pixel wide, so the
    // layout does not have to deal with a zero width.
    layout_ = mainLayout(W, H, std::max(skinPicture(QStringLiteral("RightFunctionBar_Image")).width(), 1));
    PlayFrame_Rect_rm = layout_.PlayFrame_Rect;
    handOver_.Done();

    if (settings_.variant.HostList) createSizeFrame();

    paintBackground();
    createPanels();
    createRightBar();
    createButtons();
    layoutFunctionBar();
    if (settings_.config) {
        // Setting the radio buttons from code does not write the choice back: the saving handler
        // listens to clicked, which Qt sends for a user's click and not for setChecked.
        const bool swap = settings_.config->ViewerSwitchMode_b8p();
        SwitchViewerMode_RadioButton_tc->setChecked(swap);
        DragViewerMode_RadioButton_tc->setChecked(!swap);
    }
    FitLivePicture();
    if (settings_.variant.LogoFile.empty()) LoadLogoImage();
    else loadLogoFile();
    panel::SetDisplayDragImage(this);
}

// Composes the whole backdrop once into BGFrame_tm, from bottom to top: form colour, background
// picture, texture, outlines, frames, title pictures. The order matters, as later layers cover
// earlier ones, and paintEvent then merely copies the result.
void TMainForm::paintBackground() {
    const int W = width(), H = height();
    BGFrame_tm = QImage(W, H, QImage::Format_RGB32);
    BGFrame_tm.fill(bgr(kFormColor));
    QPainter painter(&BGFrame_tm);
    if (const QImage back = skinPicture(QStringLiteral("Background_Image")); !back.isNull())
        painter.drawImage(QRect(0, 0, W, H), back);
    if (const QImage tile = skinPicture(QStringLiteral("Background_Texture_Image")); !tile.isNull()) {
        // Rounds up so that the last, partly visible tile is painted too. A width of 1920 with
        // tiles of 256 needs 7.5 of them: (1920 + 255) / 256 gives 8.
        const int columns = (W + tile.width() - 1) / tile.width(), rows = (H + tile.height() - 1) / tile.height();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                painter.drawImage(QPoint(column * tile.width(), row * tile.height()), tile);
    }
    painter.setPen(bgr(kEdgeColor));
    painter.setBrush(Qt::NoBrush);
    // With a one pixel pen drawRect covers one pixel more than the given width, so W - 1 ends
    // exactly on the last column. The second rectangle lies one pixel further in, which makes the
    // outline two pixels thick.
    painter.drawRect(0, 0, W - 1, H - 1);
    painter.drawRect(1, 1, W - 3, H - 3);
    // The piece counts must match the pictures in the skin: five on the right of the left frame,
    // five on both sides of the play frame, one per side at the bottom, where decorations are left
    // out too.
    drawFrame(painter, qrect(layout_.LeftFrame), framePieces(QStringLiteral("LeftFrame"), 1, 5, true));
    drawFrame(painter, qrect(PlayFrame_Rect_rm), framePieces(QStringLiteral("PlayFrame"), 5, 5, true));
    drawFrame(painter, qrect(layout_.BottomFrame), framePieces(QStringLiteral("BottomFrame"), 1, 1, false));
    const QImage title = skinPicture(QStringLiteral("Title_TopRight_Image"));
    painter.drawImage(QPoint(W - title.width() - 19, 0), title);
    const QImage light = skinPicture(QStringLiteral("Title_LightEffect_Image"));
    painter.drawImage(QPoint(W - light.width(), 0), light);
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A plain copy keeps repaints cheap; a change to the look of the backdrop shows only after
    // paintBackground has composed it again.
    painter.drawImage(0, 0, BGFrame_tm);
}

// Creates the containers, parents before children, and leaves most of their content to others: the
// buttons come from createButtons, the source and bottom lists from SetSourceView and
// SetBottomView.
void TMainForm::createPanels() {
    const int32_t W = width(), H = height();
    FunctionItems_Panel_tc = newPanel(this, kFormColor, qrect(layout_.FunctionItems));
    FunctionItems_Panel_tc->installEventFilter(this);
    const QRect pageRect(0, 0, layout_.FunctionItems.Width, layout_.FunctionItems.Height - 12);
    // Makes a page with its editor strip along the lower edge. The page starts hidden and showPage
    // brings it up; the editor is visible inside it, so showing the page is enough to show both.
    const auto editorPage = [&](panel::TPanel*& page, panel::TPanel*& editor) {
        page = newPanel(FunctionItems_Panel_tc, kFormColor, pageRect, false);
        editor = newPanel(page, kFormColor, QRect(0, pageRect.height() - kEditorHeight, pageRect.width(), kEditorHeight));
        editor->CutCorner_X_n32p = editor->CutCorner_Y_n32p = 8;
        editor->SetCutCorner_b8p(true);
        editor->SetBorderColor_n32p(kEditorBorderColor);
        editor->SetDrawBorder_b8p(true);
    };
    // These three pages are panels of their own because they carry an editor. The views of the
    // other pages sit directly on FunctionItems_Panel_tc.
    editorPage(WEB_Panel_tc, WEB_Editor_tc);
    editorPage(Desktops_Panel_tc, Desktops_Functions_Panel_tc);
    editorPage(AppDock_Panel_tc, AppDock_Editor_tc);

    PlayFrame_Panel_tc = newPanel(this, kBlack, qrect(layout_.PlayFrame_Panel));
    PlayFrame_Panel_tc->CutCorner_X_n32p = PlayFrame_Panel_tc->CutCorner_Y_n32p = 43;
    PlayFrame_Panel_tc->SetCutCorner_b8p(true);
    PlayFrame_Panel_tc->installEventFilter(this);
    // Set two pixels inside the play frame on each side, with a corner cut one pixel smaller, 42
    // against 43, so that a thin rim of the outer panel stays visible around it. eventFilter
    // repeats the same inset after a resize.
    PlayBG_Panel_tc = newPanel(PlayFrame_Panel_tc, kBlack,
                               QRect(2, 2, layout_.PlayFrame_Panel.Width - 4, layout_.PlayFrame_Panel.Height - 4));
    PlayBG_Panel_tc->CutCorner_X_n32p = PlayBG_Panel_tc->CutCorner_Y_n32p = 42;
    PlayBG_Panel_tc->SetCutCorner_b8p(true);
    Play_Panel_tc = newPanel(PlayBG_Panel_tc, kBlack, PlayBG_Panel_tc->rect());
    // The filter sees this panel's resizes and stretches the image over it again, so code that
    // resizes the panel need not touch the image.
    Play_Panel_tc->installEventFilter(this);
    Play_Image_tc = new panel::TImage(Play_Panel_tc);
    Play_Image_tc->SetStretch(true);
    Play_Image_tc->setGeometry(Play_Panel_tc->rect());
    Play_Image_tc->show();
    Play_Image_tc->OnMouseDown = [this](panel::TImage& s, QMouseEvent& e) { Play_Image_tcMouseDown(s, e); };
    Play_Image_tc->OnMouseMove = [this](panel::TImage& s, QMouseEvent& e) { Play_Image_tcMouseMove(s, e); };
    Play_Image_tc->OnMouseUp = [this](panel::TImage& s, QMouseEvent& e) { Play_Image_tcMouseUp(s, e); };
    // angleDelta is in eighths of a degree, so one notch of a usual wheel gives 120 or -120; the
    // sign tells the direction. The wheel over Mark_Panel_tc reaches the same method through
    // eventFilter.
    Play_Image_tc->OnMouseWheel = [this](panel::TImage&, QWheelEvent& e) { PlayImageMouseWheel(e.angleDelta().y()); };

    // A covering layer over the window, hidden at first. While shown it takes the mouse in place
    // of the picture, so its presses and moves are sent to the picture's own handlers.
    Mark_Panel_tc = newPanel(this, 0x00FFFFFF, rect(), false);
    Mark_Panel_tc->SetAlphaBlend_b8p(true);
    Mark_Panel_tc->SetAlphaBlendValue_u8p(1);
    Mark_Panel_tc->OnMouseDown = [this](panel::TPanel& s, QMouseEvent& e) { Play_Image_tcMouseDown(s, e); };
    Mark_Panel_tc->OnMouseMove = [this](panel::TPanel& s, QMouseEvent& e) { Play_Image_tcMouseMove(s, e); };
    Mark_Panel_tc->OnMouseEnter = [this](panel::TPanel&) { Mark_Panel_tcMouseEnter(); };
    Mark_Panel_tc->installEventFilter(this);  // its wheel

    FunctionBar_PlayFrame_Panel_tc = newPanel(this, kFormColor, qrect(layout_.FunctionBar));
    FunctionBar_PlayFrame_Panel_tc->OnMouseEnter = [this](panel::TPanel&) { FunctionBarEnter(); };
    FunctionBar_PlayFrame_Panel_tc->OnMouseLeave = [this](panel::TPanel&) { FunctionBarLeave(); };
    FunctionBar_PlayFrame_Panel_tc->installEventFilter(this);
    Logo_Image_tc = new panel::TImage(FunctionBar_PlayFrame_Panel_tc);
    Logo_Image_tc->SetStretch(true);
    // The logo starts with width 0 and so shows nothing until a picture is loaded into it; its
    // height and its vertical centre are already set.
    Logo_Image_tc->setGeometry(14, (layout_.FunctionBar.Height - kLogoHeight) / 2, 0, kLogoHeight);
    Logo_Image_tc->show();
    TrackCtrlBar_PlayFrameZoom_tc = new TTrackCtrlBar_PlayFrameZoom(FunctionBar_PlayFrame_Panel_tc);
    TrackCtrlBar_PlayFrameZoom_tc->move(14, 23);
    TrackCtrlBar_PlayFrameZoom_tc->SetVisible(false);
    // Moving from the bar onto this child leaves the bar itself, so the child reports the entry on
    // the bar's behalf.
    TrackCtrlBar_PlayFrameZoom_tc->OnMouseEnter = [this](panel::TPanel&) { FunctionBarEnter(); };
    if (settings_.variant.ZoomByMessage)
        TrackCtrlBar_PlayFrameZoom_tc->OnPositionChange = [this](TTrackCtrlBar_PlayFrameZoom&, int32_t position) {
            // A drag within one position zooms nothing.
            if (position == zoomPosted_) return;
            // Remembers the last position asked for, which the test above compares with. The zoom
            // is posted instead of called, so it runs after the slider's own handler has returned;
            // its lParam of 0 selects the zoom in the kMsgConsoleSplitLines route.
            zoomPosted_ = position;
            platform::postMessage(this, kMsgConsoleSplitLines, 0, 0);
        };

    // The bottom bar inside the bottom frame: tabs and editors at the left,
    // the one shown list in the middle, hosts and function buttons at the right.
    const QRect bottom(30, H - 252, W - 60, 222);
    Function_Bottom_Panel_tc = newPanel(this, kFormColor, bottom);
    Bottom_Functions_LeftFrame_Panel_tc = newPanel(Function_Bottom_Panel_tc, kFormColor, QRect(0, 0, 460, bottom.height()));
    // Room for three tabs at a step of 153 pixels, 51 high; createButtons places them at 0, 153
    // and 306.
    Bottom_FunctionBar_BG_Panel_tc = newPanel(Bottom_Functions_LeftFrame_Panel_tc, kFormColor, QRect(0, 0, 3 * 153, 51));
    // These three panels start hidden and without a size. TabButtonClick gives each its place when
    // its tab is chosen.
    Cases_Functions_Panel_tc = newPanel(Bottom_Functions_LeftFrame_Panel_tc, kFormColor, QRect(), false);
    ViewCycle_Functions_Panel_tc = newPanel(Bottom_Functions_LeftFrame_Panel_tc, kFormColor, QRect(), false);
    ViewCtrl_Functions_Panel_tc = newPanel(Bottom_Functions_LeftFrame_Panel_tc, kFormColor, QRect(), false);
    // Without a host list the panels below and the two host tabs are not made, so code that uses
    // them has to test the pointers first, as SetBottomView and TabButtonClick do.
    if (!settings_.variant.HostList) return;
    // The host area takes at most 830 pixels and never more than the left frame's 460 leave. A
    // window 1920 wide has a strip of 1860 and gives the full 830; one 1200 wide has 1140 and
    // gives 680; a very narrow one gives 0, not a negative width.
    const int hostsWidth = std::min(830, std::max(0, bottom.width() - 460));
    Multiconsole_BG_Panel_tc =
        newPanel(Function_Bottom_Panel_tc, kFormColor, QRect(bottom.width() - hostsWidth, 0, hostsWidth, bottom.height()));
    Multiconsole_Functions_LeftFrame_Panel_tc =
        newPanel(Multiconsole_BG_Panel_tc, kFormColor, QRect(0, 0, std::min(333, hostsWidth), bottom.height()));
    Multiconsole_FunctionBar_BG_Panel_tc =
        newPanel(Multiconsole_Functions_LeftFrame_Panel_tc, kFormColor, QRect(28, 0, 2 * 153, 51));
    // The two editors take turns under the tab strip.
    ZRPW_Functions_Panel_tc = newPanel(Multiconsole_Functions_LeftFrame_Panel_tc, kFormColor, QRect(), false);
    Multiconsole_Functions_Panel_tc = newPanel(Multiconsole_Functions_LeftFrame_Panel_tc, kFormColor, QRect(), false);
    Multiconsole_GroupBar_BG_Panel_tc = newPanel(Multiconsole_BG_Panel_tc, kFormColor, QRect(), false);
    // The list gets what the left part leaves of the host area: with 830 and 333 pixels that is
    // 497.
    ZRPWListView_tc = newPanel(Multiconsole_BG_Panel_tc, kFormColor,
                               QRect(Multiconsole_Functions_LeftFrame_Panel_tc->width(), 0,
                                     hostsWidth - Multiconsole_Functions_LeftFrame_Panel_tc->width(), bottom.height()));
    Multiconsole_BG_Panel_tc->setObjectName(QStringLiteral("Multiconsole_BG_Panel_tc"));
    ZRPWListView_tc->setObjectName(QStringLiteral("ZRPWListView_tc"));
}

// Places its controls by chaining: each one reads the geometry of the one above, so the order of
// the moves is part of the layout.
void TMainForm::createRightBar() {
    const RPlace& bar = layout_.RightFunctionBar;
    RightFunctionBar_Panel_tc = newPanel(this, kFormColor, qrect(bar));
    RightFunctionBar_Panel_tc->CutCorner_X_n32p = RightFunctionBar_Panel_tc->CutCorner_Y_n32p = 10;
    RightFunctionBar_Panel_tc->SetCutCorner_b8p(true);
    RightFunctionBar_Panel_tc->SetBorderColor_n32p(kEditorBorderColor);
    RightFunctionBar_Panel_tc->SetDrawBorder_b8p(true);
    RightFunctionBar_Image_tc = new panel::TImage(RightFunctionBar_Panel_tc);
    RightFunctionBar_Image_tc->SetStretch(true);
    loadSkin(*RightFunctionBar_Image_tc, QStringLiteral("RightFunctionBar_Image"));
    RightFunctionBar_Image_tc->setGeometry(0, 0, bar.Width, bar.Height);
    RightFunctionBar_Image_tc->show();
    // The button is also the context object of its connection, so Qt drops the handler together
    // with the button.
    const auto button = [&](std::function<void()> click) {
        auto* b = new panel::TButton(RightFunctionBar_Panel_tc);
        b->resize(bar.Width - 24, 40);
        b->show();
        QObject::connect(b, &QPushButton::clicked, b, std::move(click));
        return b;
    };
    // Every manager wants a host, but the system manager has local settings too.
    const auto withHost = [this](RMainFormHooks::Step RMainFormHooks::*hook) {
        // Keeps a pointer to the hook's member, not a copy of the hook, so the host and the hook
        // are both looked up at the time of the click. An unset hook makes the click do nothing.
        return [this, hook] {
            if ((currentHost() || !settings_.variant.ManagersNeedHost) && settings_.hooks.*hook)
                (settings_.hooks.*hook)(*this);
        };
    };
    ViewerManager_Button_tc = button(withHost(&RMainFormHooks::OpenWindowSpliter));
    ScrollTitle_Button_tc = button(withHost(&RMainFormHooks::OpenScrollTitles));
    MaterialDepotManager_Button_tc = button(withHost(&RMainFormHooks::OpenMaterialDepotManager));
    VideoDeviceManager_Button_tc = button(withHost(&RMainFormHooks::OpenVideoDeviceSettings));
    VideoDeviceManager_Button_tc->hide();
    // Not wrapped in withHost, so this one opens without a current host as well.
    SystemManager_Button_tc = button([this] {
        if (settings_.hooks.OpenSystemManager) settings_.hooks.OpenSystemManager(*this);
    });
    ViewerTemplates_Button_tc = button(withHost(&RMainFormHooks::OpenViewerTemplates));
    ViewerManager_Button_tc->move(12, kRightButtonGap);
    ScrollTitle_Button_tc->move(12, ViewerManager_Button_tc->geometry().bottom() + 1 + kRightButtonGap);
    MaterialDepotManager_Button_tc->move(12, ScrollTitle_Button_tc->geometry().bottom() + 1 + kRightButtonGap);
    VideoDeviceManager_Button_tc->move(12, MaterialDepotManager_Button_tc->geometry().bottom() + 1 + kRightButtonGap);
    // Placed below the depot button, at the very spot of the video device button, which is hidden
    // above. Showing that button in this arrangement would need a new place for one of the two.
    SystemManager_Button_tc->move(12, MaterialDepotManager_Button_tc->geometry().bottom() + 1 + kRightButtonGap);
    ViewerTemplates_Button_tc->move(12, SystemManager_Button_tc->geometry().bottom() + 1 + kRightButtonGap);
    // This variant overrides the chained places with fixed ones, where the video device button has
    // a row of its own at 208. It has to run after the moves above, or they would undo it, and
    // before the check box below, which is placed from ViewerTemplates_Button_tc.
    if (settings_.variant.FixedManagerPlaces) {
        for (const auto& [b, top] : {std::pair{ViewerTemplates_Button_tc, 62}, std::pair{ScrollTitle_Button_tc, 111},
                                     std::pair{MaterialDepotManager_Button_tc, 159},
                                     std::pair{VideoDeviceManager_Button_tc, 208},
                                     std::pair{SystemManager_Button_tc, 260}})
            b->setGeometry(12, top, 84, 32);
        ViewerTemplates_Button_tc->show();
    }
    SplitLines_CheckBox_tc = new panel::TCheckBox(RightFunctionBar_Panel_tc);
    SplitLines_CheckBox_tc->setGeometry(12, ViewerTemplates_Button_tc->geometry().bottom() + 1 + kRightButtonGap,
                                        bar.Width - 24, 24);
    SplitLines_CheckBox_tc->show();
    QObject::connect(SplitLines_CheckBox_tc, &QCheckBox::toggled, SplitLines_CheckBox_tc, [this] {
        // The mirror is given to the window after construction and taken away again before the
        // end, so the handler tests it at each toggle.
        if (mirror_) mirror_->DrawSplitLines_SplitLinesPanel();
    });
    Keyboard_Button_tc = new panel::TButton(RightFunctionBar_Panel_tc);
    Keyboard_Button_tc->setGeometry(12, SplitLines_CheckBox_tc->geometry().bottom() + 1 + kRightButtonGap, 48, 36);
    Keyboard_Button_tc->show();
    QObject::connect(Keyboard_Button_tc, &QPushButton::clicked, Keyboard_Button_tc, [this] { StartKeyboardLauncher(); });

    // Qt makes radio buttons with the same parent exclude one another, so a panel per pair is what
    // keeps the two choices independent. Putting the four on one parent would allow a single
    // choice among them.
    const auto modePanel = [&](panel::TRadioButton*& first, panel::TRadioButton*& second) {
        auto* p = newPanel(RightFunctionBar_Panel_tc, kFormColor, QRect(8, 0, 104, 52));
        first = new panel::TRadioButton(p);
        first->setGeometry(4, 2, 96, 24);
        first->show();
        second = new panel::TRadioButton(p);
        second->setGeometry(4, 26, 96, 24);
        second->show();
        return p;
    };
    // The view modes and the viewer switch modes are two groups of their own.
    ViewFrameMode_Panel_tc = modePanel(CtrlViewMode_RadioButton_tc, BrowserViewMode_RadioButton_tc);
    FrameMoveMode_Panel_tc = modePanel(SwitchViewerMode_RadioButton_tc, DragViewerMode_RadioButton_tc);
    ViewFrameMode_Panel_tc->SetVisible(false);
    // Checked before the handler is connected, so building the bar does not call SetControlMode.
    CtrlViewMode_RadioButton_tc->setChecked(true);
    QObject::connect(CtrlViewMode_RadioButton_tc, &QRadioButton::toggled, CtrlViewMode_RadioButton_tc,
                     [this](bool on) { SetControlMode(on); });
    for (auto* p : {ViewFrameMode_Panel_tc, FrameMoveMode_Panel_tc}) {
        p->OnMouseEnter = [this](panel::TPanel&) { FunctionBarEnter(); };
    }
    // The operator's choice of swapping or dragging viewers lasts.
    for (auto* radio : {SwitchViewerMode_RadioButton_tc, DragViewerMode_RadioButton_tc})
        QObject::connect(radio, &QRadioButton::clicked, radio, [this] {
            // Runs on a click on either button and stores the state of the swap button, so one
            // flag describes both: true for swapping, false for dragging.
            if (settings_.config) settings_.config->SetViewerSwitchMode_b8p(SwitchViewerMode_RadioButton_tc->isChecked());
        });
    placeModePanelsInFrame();
    RightFunctionBar_Panel_tc->BringToFront();
}

void TMainForm::placeModePanelsInFrame() {
    for (auto* p : {ViewFrameMode_Panel_tc, FrameMoveMode_Panel_tc}) {
        // Qt hides a widget when its parent is set, so the visibility is read before and put back
        // after. Without this the panels would vanish when they are moved into the bar.
        const bool shown = p->Visible();
        p->setParent(RightFunctionBar_Panel_tc);
        p->SetVisible(shown);
    }
    // Stacked upwards from the bar's lower edge. With a bar 600 high and panels of 52, the view
    // modes sit at 600 - 52 - 8 = 540 and the viewer modes at 540 - 52 - 8 = 480; the first keeps
    // its place even while hidden.
    ViewFrameMode_Panel_tc->move(8, RightFunctionBar_Panel_tc->height() - ViewFrameMode_Panel_tc->height() - 8);
    FrameMoveMode_Panel_tc->move(8, ViewFrameMode_Panel_tc->y() - FrameMoveMode_Panel_tc->height() - 8);
}

TPNGButton* TMainForm::pictureButton(QWidget* parent, const QString& normal, int w, int h) {
    auto* b = new TPNGButton(parent);
    b->resize(w, h);
    b->SetResourceName_s16p(normal);
    setLabelColor(*b, kLabelColor);
    b->show();
    return b;
}

// For buttons that stay selected after a click. Hovering changes the picture only while
// Selected_b8m is false, so the picture of the chosen one survives the mouse passing over it; the
// click handler sets the flag.
void TMainForm::bindTabLike(TPNGButton* b, const QString& normal, const QString& hover,
                            std::function<void(TPNGButton&)> click) {
    b->OnMouseEnter_fm = [hover](TPNGButton& s) {
        if (!s.Selected_b8m) s.SetResourceName_s16p(hover);
    };
    b->OnMouseLeave_fm = [normal](TPNGButton& s) {
        if (!s.Selected_b8m) s.SetResourceName_s16p(normal);
    };
    b->OnClick_fm = std::move(click);
}

// For buttons that act once and hold no selection: picture 1 at rest, 2 under the mouse, 3 while
// pressed. Releasing goes back to 2 and not 1, since the mouse is normally still over the button.
void TMainForm::bindFunctionButton(TPNGButton* b) {
    b->PNGRegion(QStringLiteral("MiddleFunc_1"), 0);
    setLabelFont(*b, 11);
    b->OnMouseEnter_fm = [this](TPNGButton& s) {
        s.SetResourceName_s16p(QStringLiteral("MiddleFunc_2"));
        // Entering and leaving a button is reported to the bar as well, just as the bar panel
        // reports its own, so the bar knows of the mouse while it is over a child.
        FunctionBarEnter();
    };
    b->OnMouseLeave_fm = [this](TPNGButton& s) {
        s.SetResourceName_s16p(QStringLiteral("MiddleFunc_1"));
        FunctionBarLeave();
    };
    b->OnMouseDown_fm = [](TPNGButton& s, QMouseEvent&) {
        s.SetResourceName_s16p(QStringLiteral("MiddleFunc_3"));
        setLabelColor(s, 0x00FFFFFF);
    };
    b->OnMouseUp_fm = [](TPNGButton& s, QMouseEvent&) {
        s.SetResourceName_s16p(QStringLiteral("MiddleFunc_2"));
        setLabelColor(s, kLabelColor);
    };
    b->OnClick_fm = [this](TPNGButton& s) { PreviewFunctionButtonClick(s); };
}

void TMainForm::createButtons() {
    const QString left1 = QStringLiteral("LeftFunc_1"), left2 = QStringLiteral("LeftFunc_2");
    // The buttons are 130 high but only 80 apart, at 18, 98, 178 and so on, so neighbours overlap
    // by 50 pixels.
    int top = 18;
    for (size_t i = 0; i < kSourcePages; ++i, top += 80) {
        auto* b = pictureButton(this, left1, 70, 130);
        b->move(18, top);
        b->PNGRegion(left2, 0);
        setLabelFont(*b, i == static_cast<size_t>(ESourcePage::Web) ? 10 : 11);
        b->Caption_tp()->setGeometry(4, 54, 60, 20);
        // The index in PageButtons is the value of ESourcePage, which showPage relies on to find
        // the page of a button.
        bindTabLike(b, left1, left2, [this](TPNGButton& s) { SourcePageButtonClick(s); });
        PageButtons[i] = b;
    }
    auto* bar = FunctionBar_PlayFrame_Panel_tc;
    const QString middle1 = QStringLiteral("MiddleFunc_1");
    // Taken by address, so one loop makes the six buttons and fills their members. They get no
    // position here; layoutFunctionBar sets it afterwards.
    for (auto** b : {&FullScreenSwitch_Button_tc, &ViewEdit_Button_tc, &StopAllPreview_Button_tc,
                     &StopPreview_Button_tc, &CloseAllSound_Button_tc, &OpenAllSound_Button_tc}) {
        *b = pictureButton(bar, middle1, kFunctionButtonWidth, kFunctionButtonHeight);
        (*b)->Caption_tp()->setGeometry(44, 24, kFunctionButtonWidth - 82, 18);
        bindFunctionButton(*b);
    }
    const QString tab1 = QStringLiteral("Bottom_FunctionBar_Botton_1"), tab2 = QStringLiteral("Bottom_FunctionBar_Botton_2");
    const auto tab = [&](QWidget* parent, int left, const char* overlay) {
        auto* b = pictureButton(parent, tab1, 152, 51);
        b->move(left, 0);
        b->SetOverlyingResourceName_s16p(QString::fromLatin1(overlay));
        b->OverlyOffset_Top_n32m = 6;
        bindTabLike(b, tab1, tab2, [this](TPNGButton& s) { TabButtonClick(s); });
        return b;
    };
    CaseManager_Button_tc = tab(Bottom_FunctionBar_BG_Panel_tc, 0, "Bottom_CaseManager");
    ViewCycle_Button_tc = tab(Bottom_FunctionBar_BG_Panel_tc, 153, "Bottom_ViewCycle");
    ViewCtrl_Button_tc = tab(Bottom_FunctionBar_BG_Panel_tc, 306, "Bottom_ViewCtrl");
    // The given name is the stem of the pictures: _1 at rest and _2 under the mouse here, _3 when
    // chosen in ControllerButtonClick. That method holds the same three stems, so a rename has to
    // be made in both places.
    const auto controller = [&](int left, const char* name) {
        const QString base = QString::fromLatin1(name);
        auto* b = pictureButton(ViewCtrl_Functions_Panel_tc, base + QStringLiteral("_1"), 147, 143);
        b->move(left, 0);
        setLabelFont(*b, 12);
        b->Caption_tp()->setGeometry(10, 88, 128, 24);
        bindTabLike(b, base + QStringLiteral("_1"), base + QStringLiteral("_2"),
                    [this](TPNGButton& s) { ControllerButtonClick(s); });
        return b;
    };
    VideoCtrl_Button_tc = controller(0, "VideoCtrl");
    WEBCtrl_Button_tc = controller(148, "WebCtrl");
    // Three buttons of 147 pixels at 0, 148 and 296 end at 443, the width TabButtonClick gives to
    // their panel.
    PPTCtrl_Button_tc = controller(296, "PPTCtrl");
    if (settings_.variant.HostList) {
        PlayManager_Button_tc = tab(Multiconsole_FunctionBar_BG_Panel_tc, 0, "Bottom_PlayManager");
        DeviceManager_Button_tc = tab(Multiconsole_FunctionBar_BG_Panel_tc, 153, "Bottom_DeviceManager");
        PlayManager_Button_tc->setObjectName(QStringLiteral("PlayManager_Button_tc"));
        DeviceManager_Button_tc->setObjectName(QStringLiteral("DeviceManager_Button_tc"));
    }

    const auto corner = [&](panel::TImage*& image, const char* name, int fromRight, std::function<void()> click) {
        const QString base = QString::fromLatin1(name);
        image = new panel::TImage(this);
        image->SetAutoSize(true);
        loadSkin(*image, base + QStringLiteral("_1"));
        // The place is counted from the right edge with the picture's own width, so the picture
        // has to be loaded with auto size on before this line.
        image->move(width() - image->width() - fromRight, 19);
        image->OnMouseDown = [base](panel::TImage& s, QMouseEvent&) { loadSkin(s, base + QStringLiteral("_3")); };
        image->OnMouseEnter = [base](panel::TImage& s) { loadSkin(s, base + QStringLiteral("_2")); };
        image->OnMouseLeave = [base](panel::TImage& s) { loadSkin(s, base + QStringLiteral("_1")); };
        image->OnMouseUp = [base](panel::TImage& s, QMouseEvent&) { loadSkin(s, base + QStringLiteral("_1")); };
        image->OnClick = [click = std::move(click)](panel::TImage&) { click(); };
        image->show();
        // Raised above its siblings, so that panels made earlier cannot cover it.
        image->raise();
    };
    corner(FormMinimize_Image_tc, "MainMinisize", 119, [this] { showMinimized(); });
    corner(FormClose_Image_tc, "MainClose", 50, [this] { close(); });
}

// Lays the buttons out from right to left, each from the x of its right neighbour. It runs once at
// creation and again whenever the bar is resized.
void TMainForm::layoutFunctionBar() {
    auto* bar = FunctionBar_PlayFrame_Panel_tc;
    const int top = bar->height() - kFunctionButtonHeight;
    FullScreenSwitch_Button_tc->move(bar->width() - kFunctionButtonWidth - 17, top);
    ViewEdit_Button_tc->move(FullScreenSwitch_Button_tc->x() - kFunctionButtonStep, top);
    // When the view edit button is hidden, the rest move up and close the gap. isVisibleTo answers
    // as if the bar were shown, so this also works before the window is on screen, when isVisible
    // would be false.
    const int stopAllFrom =
        ViewEdit_Button_tc->isVisibleTo(bar) ? ViewEdit_Button_tc->x() : FullScreenSwitch_Button_tc->x();
    StopAllPreview_Button_tc->move(stopAllFrom - kFunctionButtonStep, top);
    StopPreview_Button_tc->move(StopAllPreview_Button_tc->x() - kFunctionButtonStep, top);
    CloseAllSound_Button_tc->move(StopPreview_Button_tc->x() - kFunctionButtonStep, top);
    OpenAllSound_Button_tc->move(CloseAllSound_Button_tc->x() - kFunctionButtonStep, top);
    Logo_Image_tc->move(Logo_Image_tc->x(), (bar->height() - Logo_Image_tc->height()) / 2);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // Before the window is visible the resize is left alone, as FormShow lays the views out
        // itself. The bar's branch tests a button pointer because createButtons runs after the
        // filter is installed, and the play frame's branch applies only while the background panel
        // is its child.
        if (watched == FunctionItems_Panel_tc && isVisible()) layoutSourceViews();
        else if (watched == FunctionBar_PlayFrame_Panel_tc && FullScreenSwitch_Button_tc) layoutFunctionBar();
        else if (watched == PlayFrame_Panel_tc && PlayBG_Panel_tc->parentWidget() == PlayFrame_Panel_tc)
            PlayBG_Panel_tc->setGeometry(2, 2, PlayFrame_Panel_tc->width() - 4, PlayFrame_Panel_tc->height() - 4);
        else if (watched == Play_Panel_tc)
            Play_Image_tc->setGeometry(Play_Panel_tc->rect());
    } else if (event->type() == QEvent::Wheel && watched == Mark_Panel_tc) {
        // Returning true ends the event here, so the wheel does not also travel on to the parent
        // widgets.
        PlayImageMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    } else if (event->type() == QEvent::Show) {
        // However a bottom list is made visible, by a tab, a controller button or outside code, it
        // passes here, and bottomViewShown then hides its rivals. Hiding sends no Show event, so
        // this does not call itself in a circle.
        for (QWidget* view : bottomViews_)
            if (view == watched) bottomViewShown(view);
    }
    return QWidget::eventFilter(watched, event);
}

bool TMainForm::event(QEvent* event) {
    // Posted messages go to the routing table first; what it does not take gets the normal widget
    // handling.
    if (table_.dispatch(event)) return true;
    return QWidget::event(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns,
    // and must not reset the chosen page and tab. With ShowOnce, a completed FormShow is not
    // repeated for later shows either.
    if (!event->spontaneous() && !(settings_.variant.ShowOnce && Showed_b8m)) FormShow();
}

void TMainForm::FormShow() {
    try {
        const platform::ScreenRect monitor = windowPlace(settings_.bounds);
        setGeometry(monitor.left, monitor.top, monitor.width(), monitor.height());
        // Goes through the click handler so that button picture, selection flag and visible page
        // are set together.
        SourcePageButtonClick(*PageButtons[static_cast<size_t>(ESourcePage::Media)]);
        if (mirror_) mirror_->RefreshViewerBounds();
        layoutSourceViews();
        TabButtonClick(*CaseManager_Button_tc);
        // Variants without ShowOnce pass here at each show asked for by the program and end with
        // the return below, so the host list and function group steps do not apply to them.
        if (!settings_.variant.ShowOnce) {
            ShowPageButtonsByHostKind();
            Keyboard_Button_tc->setIcon(QIcon(QPixmap::fromImage(skinPicture(QStringLiteral("Keyboard")))));
            panel::SetDisplayDragImage(this);
            // Posted so that the lines are drawn once the show has finished and control is back in
            // the event loop.
            platform::postMessage(this, kMsgConsoleSplitLines, 0, -100);
            ShowObjectCaption();
            return;
        }
        // The button is null without a host list, and then there is no such tab to choose.
        if (PlayManager_Button_tc) TabButtonClick(*PlayManager_Button_tc);
        ShowPageButtonsByHostKind();
        panel::SetDisplayDragImage(this);
        if (settings_.hooks.OnOffBarShown) settings_.hooks.OnOffBarShown(*this);
        if (settings_.hooks.FillHostList) settings_.hooks.FillHostList(*this);
        Play_Panel_tc->setGeometry(PlayBG_Panel_tc->rect());
        Keyboard_Button_tc->setIcon(QIcon(QPixmap::fromImage(skinPicture(QStringLiteral("Keyboard")))));
        if (settings_.hooks.BuildFunctionGroups) settings_.hooks.BuildFunctionGroups(*this);
        // Set near the end on purpose: if a step above throws, the flag stays false and the next
        // show tries the whole sequence again.
        Showed_b8m = true;
        ShowObjectCaption();
    } catch (const std::exception& e) {
        // Qt does not support exceptions that leave an event handler, so a failure stops here; the
        // steps done so far remain and the window stays usable in part.
        log().warn("main window shown only in part: %s", e.what());
    }
}

void TMainForm::SetSourceView(ESourcePage page, QWidget* view) {
    QWidget* parent = FunctionItems_Panel_tc;
    if (page == ESourcePage::Web) parent = WEB_Panel_tc;
    else if (page == ESourcePage::Input) parent = Desktops_Panel_tc;
    else if (page == ESourcePage::DockApp) parent = AppDock_Panel_tc;
    // A null view clears the page's slot; layoutSourceViews and showPage both cope with an empty
    // one.
    if (view) {
        view->setParent(parent);
        // setParent has hidden the view, so its state is chosen anew. A view inside an editor page
        // is made visible and follows its page; on the shared panel only the media view is, as
        // that is the page FormShow opens.
        view->setVisible(parent != FunctionItems_Panel_tc || page == ESourcePage::Media);
        // Kept at the bottom of the stack, so the editor strip of the same page stays in front of
        // it.
        view->lower();
    }
    sourceViews_[static_cast<size_t>(page)] = view;
    layoutSourceViews();
}

void TMainForm::SetBottomView(EBottomView which, QWidget* view) {
    if (view) {
        view->setParent(Function_Bottom_Panel_tc);
        const int left = Bottom_Functions_LeftFrame_Panel_tc->width();
        // The list fills the room between the left frame and the host area, or up to the strip's
        // end without one. In a window 1920 wide that is from 460 to 1860 - 830 = 1030, so 570
        // pixels.
        const int right = Multiconsole_BG_Panel_tc ? Multiconsole_BG_Panel_tc->x() : Function_Bottom_Panel_tc->width();
        view->setGeometry(left, 0, right - left, Function_Bottom_Panel_tc->height());
        // Starts hidden; the tabs decide what is seen. The filter installed next reports later
        // shows to bottomViewShown.
        view->hide();
        view->installEventFilter(this);
    }
    bottomViews_[static_cast<size_t>(which)] = view;
}

// The three pages with an editor give their view the height above it, the others the full panel.
// Slots still empty are passed over, so it may be called before the views are set.
void TMainForm::layoutSourceViews() {
    const int w = FunctionItems_Panel_tc->width() + 20, h = FunctionItems_Panel_tc->height();
    for (size_t i = 0; i < kSourcePages; ++i) {
        QWidget* view = sourceViews_[i];
        if (!view) continue;
        const auto page = static_cast<ESourcePage>(i);
        // The extra 20 pixels push each view's scroll bar out of sight.
        if (page == ESourcePage::Web) view->setGeometry(0, 0, WEB_Panel_tc->width() + 20, WEB_Panel_tc->height() - WEB_Editor_tc->height());
        else if (page == ESourcePage::Input)
            view->setGeometry(0, 0, Desktops_Panel_tc->width() + 20,
                              Desktops_Panel_tc->height() - Desktops_Functions_Panel_tc->height());
        else if (page == ESourcePage::DockApp)
            view->setGeometry(0, 0, AppDock_Panel_tc->width() + 20, AppDock_Panel_tc->height() - AppDock_Editor_tc->height());
        else view->setGeometry(0, 0, w, h);
    }
}

void TMainForm::selectIn(const std::vector<TPNGButton*>& group, TPNGButton& sender, const QString& selected,
                         const QString& normal) {
    // Nothing to change for a button already chosen. Callers still show their page after this, so
    // a second click brings it up again.
    if (sender.Selected_b8m) return;
    for (TPNGButton* b : group) {
        if (b == &sender || !b->Selected_b8m) continue;
        b->Selected_b8m = false;
        b->SetResourceName_s16p(normal);
        setLabelColor(*b, kLabelColor);
        // At most one button of a group is selected, so the search can stop at the first one
        // found. Code that sets Selected_b8m elsewhere has to keep to this.
        break;
    }
    sender.Selected_b8m = true;
    sender.SetResourceName_s16p(selected);
    setLabelColor(sender, 0x00FFFFFF);
}

void TMainForm::SourcePageButtonClick(TPNGButton& Sender) {
    const auto at = std::find(PageButtons.begin(), PageButtons.end(), &Sender);
    if (at == PageButtons.end()) return;
    selectIn({PageButtons.begin(), PageButtons.end()}, Sender, QStringLiteral("LeftFunc_3"), QStringLiteral("LeftFunc_1"));
    showPage(&Sender);
}

// The button must be one of PageButtons, as its position there is the page number;
// SourcePageButtonClick checks this before calling.
void TMainForm::showPage(TPNGButton* page) {
    const auto index = static_cast<size_t>(std::find(PageButtons.begin(), PageButtons.end(), page) - PageButtons.begin());
    // Gives what has to be shown or hidden for a page: the panel with its editor for three of
    // them, the view itself for the rest, which is null until SetSourceView has set it.
    const auto pageWidget = [this](size_t i) -> QWidget* {
        switch (static_cast<ESourcePage>(i)) {
        case ESourcePage::Web: return WEB_Panel_tc;
        case ESourcePage::Input: return Desktops_Panel_tc;
        case ESourcePage::DockApp: return AppDock_Panel_tc;
        default: return sourceViews_[i];
        }
    };
    for (size_t i = 0; i < kSourcePages; ++i)
        if (i != index)
            if (QWidget* w = pageWidget(i)) w->hide();
    if (QWidget* w = pageWidget(index)) {
        if (static_cast<ESourcePage>(index) == ESourcePage::Web || static_cast<ESourcePage>(index) == ESourcePage::Input ||
            static_cast<ESourcePage>(index) == ESourcePage::DockApp)
            layoutSourceViews();
        w->show();
        w->raise();
    }
}

void TMainForm::PreviewFunctionButtonClick(TPNGButton& Sender) {
    if (&Sender == OpenAllSound_Button_tc) {
        if (mirror_) mirror_->OpenAllSound();
    } else if (&Sender == CloseAllSound_Button_tc) {
        if (mirror_) mirror_->CloseAllSound();
    } else if (&Sender == StopAllPreview_Button_tc) {
        if (mirror_) mirror_->StopAllPlay();
    } else if (&Sender == StopPreview_Button_tc) {
        try {
            if (mirror_) mirror_->StopCurrentViewer();
        } catch (const std::exception& e) {
            log().warn("stopping the current viewer failed: %s", e.what());
        }
    } else if (&Sender == ViewEdit_Button_tc) {
        if (settings_.hooks.OpenViewEditor) settings_.hooks.OpenViewEditor(*this);
    } else if (&Sender == FullScreenSwitch_Button_tc) {
        // There is no flag for full screen: the preview counts as such when its background panel
        // is as wide as the window. It has to be read before the switch, which changes that width,
        // and it also picks the button's new caption.
        const bool leave = PlayBG_Panel_tc->width() == width();
        SwitchFullScreenPreview(!leave);
        FullScreenSwitch_Button_tc->Caption_tp()->setText(text(leave ? 1704 : 1865));
        FitLivePicture();
        if (Mark_Panel_tc->Visible()) {
            // The covering layer belongs to the window while the preview sits deeper in the tree,
            // so the position is translated into window coordinates to cover the preview at its
            // new place and size.
            Mark_Panel_tc->setGeometry(QRect(PlayBG_Panel_tc->mapTo(this, QPoint(0, 0)), PlayBG_Panel_tc->size()));
            Mark_Panel_tc->show();
            Mark_Panel_tc->raise();
        }
        // Comes after the layer is raised; in the other order the layer would lie over the bar and
        // take its clicks.
        FunctionBar_PlayFrame_Panel_tc->raise();
    }
}

// Serves two independent tab groups, hosts on the right and cases, cycles and controllers on the
// left. A click changes only its own group, and the local helpers accept null widgets because
// lists may not be set yet.
void TMainForm::TabButtonClick(TPNGButton& Sender) {
    const QString tab3 = QStringLiteral("Bottom_FunctionBar_Botton_3"), tab1 = QStringLiteral("Bottom_FunctionBar_Botton_1");
    const auto hide = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (w) w->hide();
    };
    const auto front = [](QWidget* w) {
        if (!w) return;
        w->show();
        w->raise();
    };
    if (PlayManager_Button_tc && (&Sender == PlayManager_Button_tc || &Sender == DeviceManager_Button_tc)) {
        selectIn({PlayManager_Button_tc, DeviceManager_Button_tc}, Sender, tab3, tab1);
        auto* frame = Multiconsole_Functions_LeftFrame_Panel_tc;
        const int stripBottom = Multiconsole_FunctionBar_BG_Panel_tc->geometry().bottom() + 1;
        // The editor takes the space under the tabs. With a frame of 333 by 222 and tabs 51 high
        // it is 305 by 171, starting at 28, 51.
        const QRect editor(28, stripBottom, frame->width() - 28, frame->height() - Multiconsole_FunctionBar_BG_Panel_tc->height());
        if (&Sender == PlayManager_Button_tc) {
            ZRPW_Functions_Panel_tc->setGeometry(editor);
            front(ZRPW_Functions_Panel_tc);
            front(ZRPWListView_tc);
            hide({Multiconsole_Functions_Panel_tc, Multiconsole_GroupBar_BG_Panel_tc});
        } else {
            Multiconsole_Functions_Panel_tc->setGeometry(editor);
            front(Multiconsole_Functions_Panel_tc);
            // right() is the last pixel inside, 332 for a frame 333 wide, so the group bar starts
            // at 333 and in an area of 830 gets 830 - 332 - 1 = 497 pixels.
            Multiconsole_GroupBar_BG_Panel_tc->setGeometry(frame->geometry().right() + 1, 0,
                                                           Multiconsole_BG_Panel_tc->width() - frame->geometry().right() - 1,
                                                           Multiconsole_BG_Panel_tc->height());
            front(Multiconsole_GroupBar_BG_Panel_tc);
            hide({ZRPW_Functions_Panel_tc, ZRPWListView_tc});
        }
        return;
    }
    if (&Sender != CaseManager_Button_tc && &Sender != ViewCycle_Button_tc && &Sender != ViewCtrl_Button_tc) return;
    selectIn({CaseManager_Button_tc, ViewCycle_Button_tc, ViewCtrl_Button_tc}, Sender, tab3, tab1);
    auto* strip = Bottom_FunctionBar_BG_Panel_tc;
    const QRect editor(0, strip->geometry().bottom() + 1, strip->width(),
                       Bottom_Functions_LeftFrame_Panel_tc->height() - strip->height());
    QWidget* cases = BottomView(EBottomView::Cases);
    QWidget* cycles = BottomView(EBottomView::CycleItems);
    if (&Sender == CaseManager_Button_tc) {
        Cases_Functions_Panel_tc->setGeometry(editor);
        front(Cases_Functions_Panel_tc);
        // Showing the list also sends a Show event through the filter, which hides the controller
        // lists; that is why they are missing from the hide call below.
        front(cases);
        hide({ViewCycle_Functions_Panel_tc, ViewCtrl_Functions_Panel_tc, cycles});
    } else if (&Sender == ViewCycle_Button_tc) {
        ViewCycle_Functions_Panel_tc->setGeometry(editor);
        front(ViewCycle_Functions_Panel_tc);
        front(cycles);
        hide({Cases_Functions_Panel_tc, ViewCtrl_Functions_Panel_tc, cases});
    } else {
        // Right-aligned to the tabs, whose strip is 459 wide: 459 - 443 puts the panel at 16. Its
        // size is that of the three buttons side by side.
        ViewCtrl_Functions_Panel_tc->setGeometry(strip->width() - 443, 69, 443, 143);
        front(ViewCtrl_Functions_Panel_tc);
        hide({Cases_Functions_Panel_tc, ViewCycle_Functions_Panel_tc, cases, cycles});
        // Coming back to this tab reopens the controller used last, or the video one the first
        // time. Both arrive as if clicked, which is what shows the list hidden in the line above.
        ControllerButtonClick(lastController_ ? *lastController_ : *VideoCtrl_Button_tc);
    }
}

// Unlike selectIn it does not stop when the button is already selected: the selection outlasts a
// change of tab while the list does not, so the list has to be shown again.
void TMainForm::ControllerButtonClick(TPNGButton& Sender) {
    const std::array<std::pair<TPNGButton*, EBottomView>, 3> controllers = {
        std::pair{VideoCtrl_Button_tc, EBottomView::MediaControlers},
        std::pair{WEBCtrl_Button_tc, EBottomView::WebControlers}, std::pair{PPTCtrl_Button_tc, EBottomView::PPTControlers}};
    const std::array<const char*, 3> names = {"VideoCtrl", "WebCtrl", "PPTCtrl"};
    size_t index = controllers.size();
    for (size_t i = 0; i < controllers.size(); ++i)
        if (controllers[i].first == &Sender) index = i;
    // A button outside the three leaves index at the array's size and is ignored.
    if (index == controllers.size()) return;
    for (size_t i = 0; i < controllers.size(); ++i) {
        TPNGButton* b = controllers[i].first;
        if (i == index || !b->Selected_b8m) continue;
        b->Selected_b8m = false;
        b->SetResourceName_s16p(QString::fromLatin1(names[i]) + QStringLiteral("_1"));
        // One controller at most is selected, so there is no other left to reset.
        break;
    }
    Sender.SetResourceName_s16p(QString::fromLatin1(names[index]) + QStringLiteral("_3"));
    Sender.Selected_b8m = true;
    lastController_ = &Sender;
    if (QWidget* list = BottomView(controllers[index].second)) {
        // The Show event of this list makes bottomViewShown hide the case list, the cycle list and
        // the other two controllers.
        list->show();
        list->raise();
    }
}

// One list under the picture at a time: the case list, or one of the four others.
void TMainForm::bottomViewShown(QWidget* view) {
    const auto hide = [this](EBottomView which) {
        if (QWidget* w = BottomView(which)) w->hide();
    };
    // The case list replaces the four others, and any of them replaces it and the remaining three.
    // Slots without a widget are skipped by the helper.
    if (view == BottomView(EBottomView::Cases)) {
        for (auto w : {EBottomView::CycleItems, EBottomView::MediaControlers, EBottomView::WebControlers,
                       EBottomView::PPTControlers})
            hide(w);
        return;
    }
    hide(EBottomView::Cases);
    for (auto w : {EBottomView::CycleItems, EBottomView::MediaControlers, EBottomView::WebControlers,
                   EBottomView::PPTControlers})
        if (BottomView(w) != view) hide(w);
}


}  // namespace console
