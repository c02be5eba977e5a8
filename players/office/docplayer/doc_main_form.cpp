/*
 * Converts one office document to PDF on a worker thread and shows it in a form placed inside the
 * host's play window. Control runs through posted messages: start() posts the play, play() starts
 * the worker, and the worker queues converted() back to the form's thread, which fills the view,
 * starts the manager and posts the fit. A stop halts the converter, joins the worker, closes under
 * a mutex shared between players and then posts the end of the event loop. The slide list is
 * shared with the link thread and written under its own mutex.
 */
#include "players/office/docplayer/doc_main_form.h"

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <thread>

#include "common/base/player_exit.h"
#include "common/config/language_manager.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/window_painter.h"
#include "players/office/docplayer/document_manager_thread.h"
#include "players/office/docplayer/office_messages.h"
#include "players/office/docplayer/office_wire.h"
#include "players/office/docplayer/office_zoom.h"
#include "players/office/docplayer/page_view.h"
#include "players/office/docplayer/ppt_player.h"
#include "players/office/docplayer/slide_titles.h"

namespace docplayer {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const platform::Log gLog("docplayer");

// What differs between a text document and a workbook.
struct DocumentRole {
    uint8_t kind;
    uint16_t manager;       // component of the manager thread
    uint16_t registration;  // its registration with the control server
    int zoomMax;
    const char* closeMutex;
};
// Kind 0, the presentation, has no row: documentRole() returns null for it, so it gets no
// TThread_DocumentManager and ignores zoom commands. Callers have to test the pointer.
constexpr DocumentRole kDocumentRoles[] = {
    {1, kComponentTextManager, 491, kZoomMaxText, "KWX_Office_WORD"},
    {2, kComponentWorkbookManager, 492, kZoomMaxWorkbook, "KWX_Office_EXCEL"},
};
const DocumentRole* documentRole(uint8_t kind) {
    for (const auto& r : kDocumentRoles)
        if (r.kind == kind) return &r;
    return nullptr;
}
constexpr char kPresentationCloseMutex[] = "KWX_Office_PPT";
constexpr char kWorkbookOpenMutex[] = "KWX_Office_Open_EXCEL";

// The converter's check on a PDF: one that does not load, asks for a password or has no pages
// counts as unusable.
bool pdfOpens(const fs::path& file) {
    auto d = Poppler::Document::load(QString::fromStdString(file.string()));
    return d && !d->isLocked() && d->numPages() > 0;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

std::optional<platform::NamedMutex> waitForMutex(std::string_view name, std::chrono::milliseconds limit,
                                                 std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The claim comes before the deadline test, so even a limit of 0 tries once. With a limit
        // of 60 ms and steps of 25 ms it tries at about 0, 25, 50 and 75 ms, then gives up.
        if (auto m = platform::NamedMutex::claim(name)) return m;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(step);
    }
}

TMainForm::TMainForm(Settings settings, ROfficeCommandLine line, std::optional<platform::NamedMutex> startupGate)
    : settings_(std::move(settings)), line_(std::move(line)), startupGate_(std::move(startupGate)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setWindowTitle(QString::fromStdString(line_.Caption_s16m));
    // Takes no user input until a kStartPlayEdit message with a wParam above 0 enables it.
    setEnabled(false);
    resize(0, 0);
    // winId() creates the native window right here. The link and manager threads need the handle
    // when they are set up, and embed() relies on windowHandle() being there.
    formHandle_ = static_cast<uint32_t>(winId());
    presence_ = platform::WindowPresence::claim(line_.Caption_s16m, this);
    language_ = std::make_unique<TLanguageManager>(settings_.hostDir);
    language_->SetCurrentLanguageID_u32p(line_.LanguageID_u32m);
    const fs::path office = settings_.hostDir / "System" / "Office";
    TOfficeConverter::Settings c;
    c.systemDir = settings_.hostDir / "System";
    c.cacheDir = office / "Cache";
    c.profileDir = office / "Engine";
    c.check = pdfOpens;
    converter_ = std::make_unique<TOfficeConverter>(std::move(c));
    view_ = new TPageView(this);
    // A presentation shows whole slides; text documents and workbooks fill the width.
    view_->setFit(line_.OfficeFileKind_u8m == 0 ? TPageView::EFit::Page : TPageView::EFit::Width);
    TThread_OfficeManager::Settings link;
    link.viewer = line_.ViewerID_u64m;
    link.kind = line_.OfficeFileKind_u8m;
    link.userData = line_.UserData_u32m;
    link.form = formHandle_;
    link.heartEvery = settings_.heartEvery;
    link_ = std::make_unique<TThread_OfficeManager>(this, link, slides_);
    slideTimer_.setInterval(500);
    connect(&slideTimer_, &QTimer::timeout, this, [this] { onSlideTimer(); });
}

TMainForm::~TMainForm() {
    // The worker uses converter_ and this form, so it is stopped and joined before any member
    // goes; destroying a joinable std::thread would end the program. The objects reset next were
    // given the form or its view and must go while both still exist.
    converter_->stop();
    if (convertThread_.joinable()) convertThread_.join();
    ppt_.reset();
    documentManager_.reset();
    link_.reset();
    // Detached from the host's window before it goes, so that only the form dies.
    if (playWindow_ && windowHandle()) windowHandle()->setParent(nullptr);
    delete playWindow_;
}

void TMainForm::start() {
    lower();
    // From here on a non-null ppt_ is the mark of a presentation, which the other methods test.
    if (line_.OfficeFileKind_u8m == 0) ppt_ = std::make_unique<TPPTPlayer>(*this, *view_, *language_);
    // The parser refuses 0, so this catches a handle of 1: the program then idles in its event
    // loop.
    if (line_.PlayWindowHandle_u32m < 2) return;  // nothing plays, nothing is sent
    platform::postMessage(this, kMsgStartPlay, 0, kStartPlayPlay);
    link_->setReady();
}

int TMainForm::zoom() const { return view_->zoom(); }

bool TMainForm::event(QEvent* e) {
    if (auto* m = dynamic_cast<platform::MessageEvent*>(e)) {
        // Exceptions stop here because Qt does not support throwing through its event dispatch.
        // The message counts as handled even when it failed or its number is unknown.
        try {
            if (m->message() == kMsgStartPlay) StartPlayMsg(*m);
            else if (m->message() == kMsgSlideControl) SlideControlMsg(*m);
            else if (m->message() == kMsgFitPlayWindow) FitPlayWindowMsg();
        } catch (const std::exception& ex) {
            gLog.error("message %d: %s", m->message(), ex.what());
        }
        return true;
    }
    return QWidget::event(e);
}

void TMainForm::resizeEvent(QResizeEvent*) { view_->setGeometry(rect()); if (ppt_) ppt_->Resize(); }

void TMainForm::StartPlayMsg(platform::MessageEvent& m) {
    switch (m.lParam()) {
        case kStartPlayPlay: play(); break;
        case kStartPlayFit: fit(); break;
        case kStartPlayLanguage:
            language_->SetCurrentLanguageID_u32p(static_cast<uint32_t>(m.wParam()));
            if (ppt_) ppt_->ShowObjectCaption();
            break;
        case kStartPlayEdit:
            setEnabled(m.wParam() > 0);
            if (ppt_) ppt_->Hide_FunctionsPanel();
            break;
        case kStartPlayToBack: lower(); fit(); break;
        case kStartPlayStop:
            // Set before stopPlayer() joins the worker, which may already have queued converted();
            // that call then sees the flag and builds nothing.
            Terminated_b8m = true;
            stopPlayer();
            platform::postMessage(this, kMsgStartPlay, 0, kStartPlayEnd);
            break;
        case kStartPlayEnd: QCoreApplication::exit(0); break;
        default: break;
    }
}

// The conversion runs off the main thread: the link keeps its heartbeat and
// a stop (750) is obeyed while the engine works.
void TMainForm::play() {
    // A repeated play message is ignored: the thread is joinable while converting, and playing_ is
    // set once converted() has joined it.
    if (convertThread_.joinable() || playing_) return;
    const fs::path document = line_.OfficeFileName_s16m;
    const bool titles = line_.OfficeFileKind_u8m == 0;
    const bool workbookGate = line_.OfficeFileKind_u8m == 2 && line_.IsWPS_b8m;
    convertThread_ = std::thread([this, document, titles, workbookGate] {
        // Workbooks open one at a time across players; never waited for without end.
        std::optional<platform::NamedMutex> opening;
        // The mutex is held in a local of the worker, so it stays taken until both the conversion
        // and the queueing of its result are done.
        if (workbookGate && !(opening = waitForMutex(kWorkbookOpenMutex, settings_.mutexLimit)))
            gLog.warn("%s stayed taken: opening anyway", kWorkbookOpenMutex);
        auto pdf = converter_->convert(document, "pdf");
        std::optional<fs::path> titleFile;
        if (pdf && titles) {
            // A second conversion, made just for the slide titles. Its failure does not stop
            // playing: titleFile stays empty and so does the title list.
            auto flat = converter_->convert(document, "fodp");
            if (flat) titleFile = flat.file;
        }
        // Widgets may be touched on the form's thread only, hence the queued call. The results are
        // captured by value because the worker's locals are gone when it runs.
        QMetaObject::invokeMethod(this, [this, pdf, titleFile] { converted(pdf, titleFile); }, Qt::QueuedConnection);
    });
}

void TMainForm::converted(TOfficeConverter::Result pdf, std::optional<fs::path> titles) {
    // The worker has nothing left to do but return, so this join is short; it also makes the
    // thread object free for a later play().
    if (convertThread_.joinable()) convertThread_.join();
    if (Terminated_b8m) return;
    if (!pdf) {
        gLog.error("'%s' does not convert (%s: %s): ending", line_.OfficeFileName_s16m.c_str(),
                   std::string(outcomeName(pdf.outcome)).c_str(), pdf.why.c_str());
        QCoreApplication::exit(common::kExitCannotShow);  // the host shows why instead of trying again
        return;
    }
    gLog.info("'%s' %s as %s", line_.OfficeFileName_s16m.c_str(), std::string(outcomeName(pdf.outcome)).c_str(),
              pdf.file.c_str());
    auto document = Poppler::Document::load(QString::fromStdString(pdf.file.string()));
    std::vector<std::u16string> titleList;
    if (titles) titleList = slideTitles(*titles);
    view_->setDocument(std::move(document));
    // The manager thread needs both a table row and suite flag Y; a text document without the flag
    // is shown but not registered.
    if (const DocumentRole* role = documentRole(line_.OfficeFileKind_u8m); role && line_.IsWPS_b8m) {
        TThread_DocumentManager::Settings s;
        s.sender = role->manager;
        s.registration = role->registration;
        s.form = formHandle_;
        s.viewer = line_.ViewerID_u64m;
        s.document = platform::toUtf16(line_.OfficeFileName_s16m);
        s.heartEvery = settings_.heartEvery;
        documentManager_ = std::make_unique<TThread_DocumentManager>(this, s);
    }
    if (ppt_) {
        // Play() takes the titles first, so that publishSlides() hands the link thread a filled
        // list.
        ppt_->Play(titleList);
        publishSlides();
        ppt_->StartManager();
        slideTimer_.start();
    }
    playing_ = true;
    // The next office player may start now.
    startupGate_.reset();
    embed();
    platform::postMessage(this, kMsgStartPlay, 0, kStartPlayFit);
    if (!ppt_) platform::postMessage(this, kMsgFitPlayWindow, 0, 0);
}

// The form becomes a child of the host's play window (X only; headless there
// is no window to go into).
void TMainForm::embed() {
    if (!onX11() || playWindow_) return;
    playWindow_ = QWindow::fromWinId(static_cast<WId>(line_.PlayWindowHandle_u32m));
    if (!playWindow_) return;
    // Reparented before show(), so the form does not first appear as a window of its own.
    windowHandle()->setParent(playWindow_);
    move(0, 0);
    show();
}

void TMainForm::fit() {
    if (!onX11()) return;
    auto painter = platform::WindowPainter::open(line_.PlayWindowHandle_u32m);
    // A play window that cannot be opened or measured leaves the form's geometry as it was.
    const auto size = painter ? painter->clientSize() : std::nullopt;
    if (!size) return;
    setGeometry(0, 0, size->width, size->height);
}

void TMainForm::FitPlayWindowMsg() {
    if (!line_.IsWPS_b8m) return fit();
    // With suite flag Y the first message makes the count 1, fits and posts a second; that one
    // makes it 2, waits 200 ms and fits again without posting. Later messages each wait and fit
    // once. The wait blocks the form's thread.
    ++ResizeCount_n32m;
    if (ResizeCount_n32m >= 2) std::this_thread::sleep_for(200ms);
    fit();
    if (ResizeCount_n32m < 2) platform::postMessage(this, kMsgFitPlayWindow, 0, 0);
}

void TMainForm::SlideControlMsg(platform::MessageEvent& m) {
    if (m.wParam() == kZoomCommand) {
        // TThread_DocumentManager posts its zoom steps in this form, with the command in wParam
        // and the step in lParam.
        const DocumentRole* role = documentRole(line_.OfficeFileKind_u8m);
        if (!role) return;
        const int next = zoomAfterStep(view_->zoom(), static_cast<int>(m.lParam()), role->zoomMax);
        view_->setZoom(next);
        gLog.info("zoom %d", next);
        return;
    }
    if (!ppt_) return;
    ppt_->control(m.lParam(), m.wParam());
    publishSlides();
}

// Closing waits for the suite's close mutex (bounded), so that two players
// never close at once; the document itself is never written.
void TMainForm::stopPlayer() {
    converter_->stop();
    if (convertThread_.joinable()) convertThread_.join();
    const DocumentRole* role = documentRole(line_.OfficeFileKind_u8m);
    const char* closeMutex = ppt_ ? kPresentationCloseMutex : role ? role->closeMutex : nullptr;
    // playing_ is set at the end of a successful conversion, so a stop during the conversion
    // returns here without waiting for a mutex.
    if (!playing_ || !closeMutex) return;
    // The local keeps the mutex until the function returns, so the whole closing below is covered.
    auto held = waitForMutex(closeMutex, settings_.mutexLimit);
    if (!held) gLog.warn("%s stayed taken for %lld ms: closing anyway", closeMutex,
                         static_cast<long long>(settings_.mutexLimit.count()));
    slideTimer_.stop();
    if (ppt_) ppt_->Stop();
    documentManager_.reset();
    view_->setDocument(nullptr);
    playing_ = false;
}

void TMainForm::publishSlides() {
    if (!ppt_) return;
    const int32_t index = ppt_->CurrentSlideIndex();
    // List and index change under one lock, so a reader that takes it sees a matching pair.
    std::lock_guard lock(slides_.mutex);
    slides_.presentation = true;
    slides_.list = ppt_->slideListText();
    slides_.index = index;
}

}  // namespace docplayer

namespace docplayer {

// The slide shown is reported when it changed, whoever paged.
void TMainForm::onSlideTimer() {
    if (!ppt_) return;
    const int32_t index = ppt_->CurrentSlideIndex();
    // The stored index starts at -1, so slide 0 is reported on the first tick that sees it. Ticks
    // reading 0, 0, 1 send two reports, at the first and the third.
    if (index < 0 || index == CurrentSlideIndex_n32m) return;
    CurrentSlideIndex_n32m = index;
    ppt_->Update_Slide_CurrentIndex(index);
    publishSlides();
    const auto report = slideReport(index, formHandle_, line_.ViewerID_u64m);
    ClientSocket_tm.SendBuffer("127.0.0.1", kControlServerPort, report.data(), static_cast<int32_t>(report.size()));
}

}  // namespace docplayer
