#include "console/multi/editor/viewer_visual_editor_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QWheelEvent>

#include <mutex>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "console/controls/skin.h"
#include "console/multi/live_stream.h"
#include "console/multi/live_stream_client.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/zrpw_manager.h"
#include "platform/input_injection.h"
#include "platform/qt_shift_state.h"
#include "platform/log.h"

namespace console {
namespace {

const platform::Log gLog("console.editor");
TViewerVisualEditorForm* gCurrentEditor = nullptr;

constexpr int kToolButtonWidth = 56;
constexpr int kToolButtonHeight = 40;
constexpr int kURLLineHeight = 38;
constexpr int kDesignClientWidth = 667;
constexpr int kDesignClientHeight = 592;
constexpr const char* kWebIcons[9] = {"WEB_Refresh", "WEB_LeftArrow", "WEB_RightArrow",
                                      "WEB_UpArrow", "WEB_DownArrow", "WEB_ZoomIn",
                                      "WEB_ZoomOut", "WEB_Lock",      "WEB_ScrollBar"};
constexpr const char* kWebCaptions[9] = {"\u21bb", "\u2190", "\u2192", "\u2191", "\u2193", "+", "-", "L", "S"};
constexpr uint8_t kPlayKindWeb = 2;
constexpr uint8_t kPlayKindOffice = 3;

int even(int v) { return v + (v & 1); }

uint16_t shiftState(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) { return platform::shiftStateOfQt(keys, buttons); }

uint8_t buttonCode(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; }

QPushButton* toolButton(QWidget* parent, const char* icon, const QString& caption) {
    auto* b = new QPushButton(parent);
    b->setFixedSize(kToolButtonWidth, kToolButtonHeight);
    b->setFocusPolicy(Qt::NoFocus);
    const QImage picture = skinPicture(QString::fromLatin1(icon));
    if (picture.isNull()) {
        b->setText(caption);
    } else {
        b->setIcon(QIcon(QPixmap::fromImage(picture)));
        b->setIconSize(QSize(kToolButtonWidth - 8, kToolButtonHeight - 8));
    }
    return b;
}

}  // namespace

// The black picture panel: the last picture stretched over it, and the
// operator's mouse handed to the form.
class TEditorPicturePanel : public QWidget {
public:
    TEditorPicturePanel(QWidget* parent, TViewerVisualEditorForm& form) : QWidget(parent), form_(form) {
        setMouseTracking(true);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
    }
    void show(QImage picture) {
        picture_ = std::move(picture);
        update();
    }
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (picture_.isNull()) p.fillRect(rect(), Qt::black);
        else p.drawImage(rect(), picture_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        form_.PanelMouse(EEditorMouse::Down, e->button(), e->buttons(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        form_.PanelMouse(EEditorMouse::Move, Qt::NoButton, e->buttons(), e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        form_.PanelMouse(EEditorMouse::Up, e->button(), e->buttons(), e->modifiers(), e->position().toPoint());
    }
    void wheelEvent(QWheelEvent* e) override {
        form_.PanelWheel(e->angleDelta().y(), e->buttons(), e->modifiers(), e->position().toPoint());
        e->accept();
    }
    void enterEvent(QEnterEvent*) override { form_.PanelEntered(); }
    void leaveEvent(QEvent*) override { form_.PanelLeft(); }

private:
    TViewerVisualEditorForm& form_;
    QImage picture_;
};

// White over the whole client area. Blended at 0 it lets the mouse through
// to the controls under it; at 1, while the picture stands above it with the
// keys, it is all but unseen and takes the mouse wherever the picture is not.
class TEditorCover : public QWidget {
public:
    TEditorCover(QWidget* parent, TViewerVisualEditorForm& form) : QWidget(parent), form_(form) {
        setFocusPolicy(Qt::NoFocus);
        SetAlphaBlendValue(0);
    }
    uint8_t AlphaBlendValue() const { return alpha_; }
    void SetAlphaBlendValue(uint8_t alpha) {
        alpha_ = alpha;
        setAttribute(Qt::WA_TransparentForMouseEvents, alpha == 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (alpha_ == 0) return;
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, alpha_));
    }
    void enterEvent(QEnterEvent*) override { form_.CoverMouse(QEvent::Enter); }
    void mousePressEvent(QMouseEvent*) override { form_.CoverMouse(QEvent::MouseButtonPress); }
    void mouseReleaseEvent(QMouseEvent*) override { form_.CoverMouse(QEvent::MouseButtonRelease); }

private:
    TViewerVisualEditorForm& form_;
    uint8_t alpha_ = 0;
};

// Where the stream's threads leave pictures and the stream's end: the form
// while it lives, nothing once its destruction began.
struct TViewerVisualEditorForm::RPictureSlot {
    std::mutex mutex;  // guards all below
    TViewerVisualEditorForm* form = nullptr;
    QImage picture;
    bool posted = false;  // at most one picture waits for the form
    uint64_t decoded = 0;
};

TViewerVisualEditorForm* TViewerVisualEditorForm::Current() { return gCurrentEditor; }

TViewerVisualEditorForm::TViewerVisualEditorForm(Settings settings)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      settings_(std::move(settings)),
      table_("console.editor"),
      slot_(std::make_shared<RPictureSlot>()) {
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setModal(true);
    resize(kDesignClientWidth, kDesignClientHeight);
    createControls();
    if (const auto host = currentHost()) LoginID_u64m = host->LoginID_u64;
    slot_->form = this;
    table_.route(kMsgEditorStreamClosed, [this](platform::MessageEvent&) { close(); });
    stream_ = std::make_unique<TLiveStreamClient>(kVisualEditorPicture, settings_.media, [slot = slot_](QImage p) {
        std::lock_guard lock(slot->mutex);
        if (!slot->form) return;
        ++slot->decoded;
        slot->picture = std::move(p);
        if (slot->posted) return;
        slot->posted = true;
        QMetaObject::invokeMethod(slot->form, [form = slot->form] { form->showPicture(); }, Qt::QueuedConnection);
    });
    stream_->SetOnClose([slot = slot_] {
        std::lock_guard lock(slot->mutex);
        if (slot->form) platform::postMessage(slot->form, kMsgEditorStreamClosed, 0, 0);
    });
    gCurrentEditor = this;
}

TViewerVisualEditorForm::~TViewerVisualEditorForm() {
    {
        std::lock_guard lock(slot_->mutex);
        slot_->form = nullptr;
    }
    CloseView();
    stream_.reset();
    // The panel and the cover call the form: they go while the form is whole.
    delete Play_ScrollBox_tc;
    Play_ScrollBox_tc = nullptr;
    Play_Panel_tc = nullptr;
    delete Conver_Panel_tc;
    Conver_Panel_tc = nullptr;
    if (gCurrentEditor == this) gCurrentEditor = nullptr;
}

void TViewerVisualEditorForm::createControls() {
    Play_ScrollBox_tc = new QScrollArea(this);
    Play_ScrollBox_tc->setFrameShape(QFrame::NoFrame);
    Play_ScrollBox_tc->setStyleSheet("background: black;");
    Play_ScrollBox_tc->setFocusPolicy(Qt::NoFocus);
    Play_Panel_tc = new TEditorPicturePanel(nullptr, *this);
    Play_ScrollBox_tc->setWidget(Play_Panel_tc);
    Play_ScrollBox_tc->setWidgetResizable(false);

    URL_Edit_tc = new QLineEdit(this);
    URL_Edit_tc->setFrame(false);
    URL_Edit_tc->setFont(QFont("Tahoma", 12));
    URL_Edit_tc->setStyleSheet("background: #DFE7FF;");  // the Part's 16773599, read as BGR

    ToolBar_WEB_Panel_tc = new QWidget(this);
    for (int tag = 0; tag < 9; ++tag) {
        auto* b = toolButton(ToolBar_WEB_Panel_tc, kWebIcons[tag], QString::fromUtf8(kWebCaptions[tag]));
        b->move(tag * kToolButtonWidth, 0);
        WebButtons[static_cast<size_t>(tag)] = b;
        connect(b, &QPushButton::pressed, this, [this, tag] {
            if (tag >= 1 && tag <= 7) sendToHost(webButton(false, static_cast<int16_t>(tag), Viewer_rm.ID_u64));
        });
        connect(b, &QPushButton::released, this, [this, tag] {
            sendToHost(tag == 0 ? webRefresh(URL_Edit_tc->text().toStdU16String(), Viewer_rm.ID_u64)
                                : webButton(true, static_cast<int16_t>(tag), Viewer_rm.ID_u64));
        });
    }
    ToolBar_WEB_Panel_tc->resize(9 * kToolButtonWidth, kToolButtonHeight);

    ToolBar_PPT_Panel_tc = new QWidget(this);
    SlideList_ComboBox_tc = new QComboBox(ToolBar_PPT_Panel_tc);
    SlideList_ComboBox_tc->setFont(QFont("Tahoma", 16));
    SlideList_ComboBox_tc->setFixedHeight(kToolButtonHeight);
    PreviousSlide_Button_tc = toolButton(ToolBar_PPT_Panel_tc, "WEB_UpArrow", QStringLiteral("\u2191"));
    NextSlide_Button_tc = toolButton(ToolBar_PPT_Panel_tc, "WEB_DownArrow", QStringLiteral("\u2193"));
    connect(PreviousSlide_Button_tc, &QPushButton::clicked, this,
            [this] { sendToHost(slideStep(false, Viewer_rm.ID_u64)); });
    connect(NextSlide_Button_tc, &QPushButton::clicked, this, [this] { sendToHost(slideStep(true, Viewer_rm.ID_u64)); });
    connect(SlideList_ComboBox_tc, &QComboBox::currentIndexChanged, this, [this](int i) { slideChosen(i); });

    ToolBar_WORDEXCEL_Panel_tc = new QWidget(this);
    ZoomIn_WORDEXCEL_Button_tc = toolButton(ToolBar_WORDEXCEL_Panel_tc, "WEB_ZoomIn", "+");
    ZoomOut_WORDEXCEL_Button_tc = toolButton(ToolBar_WORDEXCEL_Panel_tc, "WEB_ZoomOut", "-");
    ZoomOut_WORDEXCEL_Button_tc->move(0, kToolButtonHeight + 8);
    ToolBar_WORDEXCEL_Panel_tc->resize(kToolButtonWidth, 2 * kToolButtonHeight + 8);
    for (auto [button, in] : {std::pair{ZoomIn_WORDEXCEL_Button_tc, true}, {ZoomOut_WORDEXCEL_Button_tc, false}}) {
        connect(button, &QPushButton::clicked, this, [this, in = in] {
            if (auto m = officeZoom(in, Viewer_rm.PlayKind_Sub_u16, Viewer_rm.ID_u64)) sendToHost(*m);
        });
    }

    URL_Edit_tc->hide();
    ToolBar_WEB_Panel_tc->hide();
    ToolBar_PPT_Panel_tc->hide();
    ToolBar_WORDEXCEL_Panel_tc->hide();

    Conver_Panel_tc = new TEditorCover(this, *this);
    Conver_Panel_tc->setGeometry(rect());
    Conver_Panel_tc->raise();
}

PZRPWInfo TViewerVisualEditorForm::currentHost() const {
    return settings_.hosts ? settings_.hosts->ZRPWInfo_Current_prp() : nullptr;
}

QWidget* TViewerVisualEditorForm::PlayPanel() const { return Play_Panel_tc; }
QWidget* TViewerVisualEditorForm::CoverPanel() const { return Conver_Panel_tc; }
uint8_t TViewerVisualEditorForm::CoverAlpha_u8p() const {
    return Conver_Panel_tc ? Conver_Panel_tc->AlphaBlendValue() : 0;
}
QImage TViewerVisualEditorForm::LastPicture() const { return Play_Panel_tc->picture(); }

uint64_t TViewerVisualEditorForm::PicturesDecoded() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->decoded;
}

bool TViewerVisualEditorForm::StartView(const REditedViewer& viewer) {
    const auto host = currentHost();
    if ((!settings_.links && !settings_.send) || !host || !host->Logined_b8 || viewer.ID_u64 == 0) return false;
    const auto& bounds = viewer.WindowBoundsrect_QDMX_r;
    const QSize monitor = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    const auto size = editorPictureSize(bounds.Width(), bounds.Height(),
                                        {monitor.width(), monitor.height(),
                                         static_cast<int32_t>(9 * kToolButtonWidth), kEditorTitleHeight});
    if (!size) {
        gLog.warn("viewer %llu has no area (%dx%d): nothing to edit",
                  static_cast<unsigned long long>(viewer.ID_u64), bounds.Width(), bounds.Height());
        return false;
    }
    TClientSocket_TCP* link = host->ClientSocket_t.load();
    if (!link || !link->Active_b8p()) return false;
    Viewer_rm = viewer;
    LoginID_u64m = host->LoginID_u64;
    std::vector<uint8_t> answer(kEditorReplySize);
    if (!stream_->Open(link->IP_s8p(), link->Port_u16p(), editorStreamRequest(LoginID_u64m, viewer), answer,
                       kEditorAnswerTimeout)) {
        gLog.warn("viewer %llu: no answer to the stream request from %s:%u",
                  static_cast<unsigned long long>(viewer.ID_u64), link->IP_s8p().c_str(), link->Port_u16p());
        Viewer_rm = {};
        return false;
    }
    const auto head = RMessageHead_Head::read(answer);
    if (!head || head->SubType_e16 == kSubTypeEditorRefused) {
        gLog.warn("viewer %llu: the host refused its stream", static_cast<unsigned long long>(viewer.ID_u64));
        stream_->Close();
        Viewer_rm = {};
        return false;
    }
    common::ByteReader r(std::span<const uint8_t>(answer).subspan(kMessageHeadSize));
    RangeID_u64m = r.u64();
    pictureSize_ = *size;
    layoutFor(*size);
    if (settings_.centreOn) {
        const QRect owner = settings_.centreOn->geometry();
        move(owner.center() - rect().center());
    }
    return true;
}

void TViewerVisualEditorForm::layoutFor(const REditorPictureSize& size) {
    const int left = 16, top = kEditorTitleHeight + 8;
    Play_ScrollBox_tc->setGeometry(left, top, size.BoxWidth, size.BoxHeight);
    Play_Panel_tc->setGeometry(1, 1, size.Width, size.Height);
    Play_ScrollBox_tc->widget()->resize(size.Width, size.Height);
    if (Viewer_rm.PlayKind_Main_u8 == kPlayKindWeb) {
        layoutWeb(left, top);
    } else if (Viewer_rm.PlayKind_Main_u8 == kPlayKindOffice && Viewer_rm.PlayKind_Sub_u16 == 0) {
        layoutSlides(left, top);
    } else if (Viewer_rm.PlayKind_Main_u8 == kPlayKindOffice &&
               (Viewer_rm.PlayKind_Sub_u16 == 1 || Viewer_rm.PlayKind_Sub_u16 == 2)) {
        layoutZoom(left, top);
    } else {
        const QRect box = Play_ScrollBox_tc->geometry();
        Play_ScrollBox_tc->resize(even(box.width()), even(box.height()));
        setFixedSize(Play_ScrollBox_tc->geometry().right() + 1 + 16, Play_ScrollBox_tc->geometry().bottom() + 1 + 16);
    }
}

void TViewerVisualEditorForm::layoutWeb(int32_t left, int32_t top) {
    QRect box = Play_ScrollBox_tc->geometry();
    URL_Edit_tc->setGeometry(left, top, box.width(), kURLLineHeight);
    URL_Edit_tc->setText(QString::fromStdU16String(Viewer_rm.URL_s16));
    URL_Edit_tc->setEnabled(true);
    URL_Edit_tc->show();
    ToolBar_WEB_Panel_tc->move(URL_Edit_tc->x() + URL_Edit_tc->width() + 8, URL_Edit_tc->y() - 1);
    ToolBar_WEB_Panel_tc->setEnabled(true);
    ToolBar_WEB_Panel_tc->show();
    box.moveTop(URL_Edit_tc->y() + URL_Edit_tc->height() + 8);
    Play_ScrollBox_tc->setGeometry(box);
    int width = ToolBar_WEB_Panel_tc->x() + ToolBar_WEB_Panel_tc->width() + 16;
    int height = box.y() + box.height() + 16;
    const int barBottom = ToolBar_WEB_Panel_tc->y() + ToolBar_WEB_Panel_tc->height();
    if (height < barBottom + 16) {
        // A picture lower than the bar: the address line gives way instead.
        const int barWidth = ToolBar_WEB_Panel_tc->width();
        width = width * (barBottom + 16) / std::max(height, 1);
        URL_Edit_tc->resize(even(width - barWidth - 24), URL_Edit_tc->height());
        width = URL_Edit_tc->x() + URL_Edit_tc->width() + barWidth + 24;
        ToolBar_WEB_Panel_tc->move(URL_Edit_tc->x() + URL_Edit_tc->width() + 8, ToolBar_WEB_Panel_tc->y());
        height = barBottom + 16;
        box.setHeight(even(height - (URL_Edit_tc->y() + URL_Edit_tc->height() + 24)));
        Play_ScrollBox_tc->setGeometry(box);
    }
    URL_Edit_tc->setGeometry(URL_Edit_tc->x() - 1, URL_Edit_tc->y(), URL_Edit_tc->width() + 2, URL_Edit_tc->height());
    setFixedSize(width, height + 1);
}

void TViewerVisualEditorForm::layoutSlides(int32_t left, int32_t top) {
    QRect box = Play_ScrollBox_tc->geometry();
    const int barWidth = even(box.width());
    ToolBar_PPT_Panel_tc->setGeometry(left - 1, top, barWidth, kToolButtonHeight);
    NextSlide_Button_tc->move(barWidth - kToolButtonWidth, 0);
    PreviousSlide_Button_tc->move(NextSlide_Button_tc->x() - 16 - kToolButtonWidth, 0);
    SlideList_ComboBox_tc->setGeometry(0, 0, std::max(PreviousSlide_Button_tc->x() - 16, 40), kToolButtonHeight);
    ToolBar_PPT_Panel_tc->setEnabled(true);
    ToolBar_PPT_Panel_tc->show();
    box.moveTop(top + kToolButtonHeight + 8);
    Play_ScrollBox_tc->setGeometry(box);
    fillSlidesFromMainWindow();
    const int right = std::max(box.x() + box.width(), ToolBar_PPT_Panel_tc->x() + ToolBar_PPT_Panel_tc->width());
    setFixedSize(even(right + 16), even(box.y() + box.height() + 16));
}

void TViewerVisualEditorForm::layoutZoom(int32_t, int32_t top) {
    const QRect box = Play_ScrollBox_tc->geometry();
    ToolBar_WORDEXCEL_Panel_tc->move(box.x() + box.width() + 8, top - 1);
    ToolBar_WORDEXCEL_Panel_tc->setEnabled(true);
    ToolBar_WORDEXCEL_Panel_tc->show();
    const int right = ToolBar_WORDEXCEL_Panel_tc->x() + ToolBar_WORDEXCEL_Panel_tc->width();
    const int bottom = std::max(box.y() + box.height(), ToolBar_WORDEXCEL_Panel_tc->y() + ToolBar_WORDEXCEL_Panel_tc->height());
    setFixedSize(even(right + 16), even(bottom + 16));
}

void TViewerVisualEditorForm::fillSlidesFromMainWindow() {
    if (!settings_.SlidesOfViewer) return;
    const auto slides = settings_.SlidesOfViewer(Viewer_rm.ID_u64);
    if (!slides) return;
    fillingSlides_ = true;
    SlideList_ComboBox_tc->clear();
    for (const auto& t : slides->Titles) SlideList_ComboBox_tc->addItem(QString::fromStdU16String(t));
    SlideList_ComboBox_tc->setCurrentIndex(slides->Current_n32);
    fillingSlides_ = false;
}

void TViewerVisualEditorForm::DecodeSlides(std::u16string_view list, uint16_t current) {
    fillingSlides_ = true;
    SlideList_ComboBox_tc->clear();
    for (const auto& t : slideTitles(list)) SlideList_ComboBox_tc->addItem(QString::fromStdU16String(t));
    SlideList_ComboBox_tc->setCurrentIndex(current < SlideList_ComboBox_tc->count() ? current : -1);
    fillingSlides_ = false;
}

void TViewerVisualEditorForm::SetCurrentSlide(int32_t slide) {
    fillingSlides_ = true;
    SlideList_ComboBox_tc->setCurrentIndex(slide >= 0 && slide < SlideList_ComboBox_tc->count() ? slide : -1);
    fillingSlides_ = false;
}

void TViewerVisualEditorForm::slideChosen(int index) {
    if (fillingSlides_ || index < 0 || SlideList_ComboBox_tc->view()->isVisible()) return;
    sendToHost(slideSelect(static_cast<int16_t>(index), Viewer_rm.ID_u64));
}

void TViewerVisualEditorForm::CloseView() {
    if (stream_ && stream_->Alive() && RangeID_u64m != 0) {
        stream_->Send(editorStreamEnd(RangeID_u64m), kEditorInputTimeout);
        // The server ends the range before it sees the connection go.
        std::this_thread::sleep_for(kEditorEndWait);
    }
    if (stream_) stream_->Close();
    RangeID_u64m = 0;
}

void TViewerVisualEditorForm::showPicture() {
    QImage picture;
    {
        std::lock_guard lock(slot_->mutex);
        slot_->posted = false;
        picture = std::move(slot_->picture);
        slot_->picture = QImage();
    }
    if (picture.isNull()) return;
    ++picturesShown_;
    Play_Panel_tc->show(std::move(picture));
}

void TViewerVisualEditorForm::sendInput(const std::vector<uint8_t>& message) {
    // Input that does not go is not worth holding the operator for.
    if (stream_ && stream_->Alive()) stream_->Send(message, kEditorInputTimeout);
}

void TViewerVisualEditorForm::sendToHost(const std::vector<uint8_t>& message) {
    const auto host = currentHost();
    if ((!settings_.links && !settings_.send) || !host || !host->Logined_b8 || Viewer_rm.ID_u64 == 0) return;
    if (settings_.send) settings_.send(message);
    else settings_.links->SendDataToBXOG(host, message.data(), static_cast<uint32_t>(message.size()), true);
}

void TViewerVisualEditorForm::PanelMouse(EEditorMouse event, Qt::MouseButton button, Qt::MouseButtons held,
                                         Qt::KeyboardModifiers keys, QPoint at) {
    const auto host = currentHost();
    const common::TRect workArea = host ? host->Head_r.WorkArea_r : common::TRect{};
    REditorMouse m;
    m.Event_e = event;
    m.Button_u8 = buttonCode(button);
    m.Shift_e16 = shiftState(keys, held);
    m.PanelWidth_u16 = static_cast<uint16_t>(Play_Panel_tc->width());
    m.PanelHeight_u16 = static_cast<uint16_t>(Play_Panel_tc->height());
    m.Pos_r = editorHostPoint(workArea, Viewer_rm.WindowBoundsrect_QDMX_r, at.x(), at.y(), Play_Panel_tc->width(),
                              Play_Panel_tc->height());
    if (event == EEditorMouse::Move) {
        if (moved_ && m.Pos_r.X == MovePoint_rm.X && m.Pos_r.Y == MovePoint_rm.Y) return;
        moved_ = true;
        MovePoint_rm = m.Pos_r;
    }
    sendInput(editorMouseEvent(LoginID_u64m, Viewer_rm, m));
}

void TViewerVisualEditorForm::PanelWheel(int32_t delta, Qt::MouseButtons held, Qt::KeyboardModifiers keys,
                                         QPoint at) {
    const auto host = currentHost();
    REditorMouse m;
    m.Event_e = EEditorMouse::Wheel;
    m.WheelDelta_n32 = delta;
    m.Shift_e16 = shiftState(keys, held);
    m.PanelWidth_u16 = static_cast<uint16_t>(Play_Panel_tc->width());
    m.PanelHeight_u16 = static_cast<uint16_t>(Play_Panel_tc->height());
    // The server puts the pointer where every mouse message says, so the
    // wheel carries the mapped point too, not the console's screen point.
    m.Pos_r = editorHostPoint(host ? host->Head_r.WorkArea_r : common::TRect{}, Viewer_rm.WindowBoundsrect_QDMX_r,
                              at.x(), at.y(), Play_Panel_tc->width(), Play_Panel_tc->height());
    sendInput(editorMouseEvent(LoginID_u64m, Viewer_rm, m));
}

void TViewerVisualEditorForm::setToolBarsEnabled(bool enabled) {
    if (Viewer_rm.PlayKind_Main_u8 == kPlayKindWeb) {
        URL_Edit_tc->setEnabled(enabled);
        ToolBar_WEB_Panel_tc->setEnabled(enabled);
    } else if (Viewer_rm.PlayKind_Main_u8 == kPlayKindOffice && Viewer_rm.PlayKind_Sub_u16 == 0) {
        ToolBar_PPT_Panel_tc->setEnabled(enabled);
    }
}

// Over the picture the tool bars let go of the keys, so that they reach the
// form and go to the viewer; the cover then catches the mouse everywhere else,
// so that the first touch beside the picture gives the bars back rather than
// pressing one of them.
void TViewerVisualEditorForm::PanelEntered() {
    setToolBarsEnabled(false);
    if (Conver_Panel_tc) Conver_Panel_tc->SetAlphaBlendValue(1);
    if (Play_ScrollBox_tc) Play_ScrollBox_tc->raise();
    setFocus(Qt::MouseFocusReason);
}

void TViewerVisualEditorForm::PanelLeft() {
    if (settings_.focusEnd == EEditorFocusEnd::PictureLeave) endFocus();
}

void TViewerVisualEditorForm::CoverMouse(QEvent::Type type) {
    if (type == QEvent::MouseButtonRelease || settings_.focusEnd == EEditorFocusEnd::PictureLeave) endFocus();
}

void TViewerVisualEditorForm::enterEvent(QEnterEvent* e) {
    if (settings_.focusEnd == EEditorFocusEnd::PictureLeave) endFocus();
    QDialog::enterEvent(e);
}

void TViewerVisualEditorForm::endFocus() {
    setToolBarsEnabled(true);
    if (Conver_Panel_tc) Conver_Panel_tc->SetAlphaBlendValue(0);
}

void TViewerVisualEditorForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (Conver_Panel_tc) Conver_Panel_tc->setGeometry(rect());
}

void TViewerVisualEditorForm::keyPressEvent(QKeyEvent* e) {
    // Every key goes to the viewer; Escape does not close the form.
    e->accept();
    const auto key = platform::virtualKeyOfQtKey(e->key());
    if (!key) return;
    DownKey_u16m = *key;
    sendInput(editorKeyEvent(LoginID_u64m, Viewer_rm, EEditorKey::Down, *key, shiftState(e->modifiers(), {})));
}

void TViewerVisualEditorForm::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    if (DownKey_u16m == kKeyProcessedByInputMethod) return;
    const auto key = platform::virtualKeyOfQtKey(e->key());
    if (!key) return;
    sendInput(editorKeyEvent(LoginID_u64m, Viewer_rm, EEditorKey::Up, *key, shiftState(e->modifiers(), {})));
}

// A commit of the input method is its key-down of 229 and the characters
// after it; nothing of the composing goes.
void TViewerVisualEditorForm::inputMethodEvent(QInputMethodEvent* e) {
    e->accept();
    const QString text = e->commitString();
    if (text.isEmpty()) return;
    DownKey_u16m = kKeyProcessedByInputMethod;
    for (const QChar c : text)
        sendInput(editorKeyEvent(LoginID_u64m, Viewer_rm, EEditorKey::Character, c.unicode(), kCharacterShift));
}

void TViewerVisualEditorForm::mousePressEvent(QMouseEvent* e) {
    setToolBarsEnabled(true);
    if (e->button() == Qt::LeftButton && e->position().y() < kEditorTitleHeight)
        MousePoint_rm = e->globalPosition().toPoint();
}

void TViewerVisualEditorForm::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || MousePoint_rm.isNull()) return;
    const QPoint now = e->globalPosition().toPoint();
    move(pos() + (now - MousePoint_rm));
    MousePoint_rm = now;
}

void TViewerVisualEditorForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x28, 0x38));
    p.fillRect(QRect(0, 0, width(), kEditorTitleHeight), QColor(0x30, 0x3C, 0x54));
}

bool TViewerVisualEditorForm::event(QEvent* e) {
    if (table_.dispatch(e)) return true;
    if (e->type() == QEvent::MouseButtonRelease) MousePoint_rm = QPoint();
    return QDialog::event(e);
}

void TViewerVisualEditorForm::closeEvent(QCloseEvent* e) {
    CloseView();
    QDialog::closeEvent(e);
}

}  // namespace console
