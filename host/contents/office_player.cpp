/*
 * Shows an office document in a viewer by running docplayer as a separate process that draws into
 * a window of the Frame. Play() checks path, kind and first bytes, builds the Frame, and passes
 * its window handles in a ';'-joined command line. Each player enters itself in a
 * TOfficePlayerSet, whose heartbeat() finds the player by viewer id and hands it window and
 * address through takeHeartbeat(); until then send() drops commands. A well-formed heartbeat that
 * no player accepts is answered with a quit. Stop() ends the process and takes the Frame down.
 */
#include "host/contents/office_player.h"

#include <QEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cwctype>
#include <fstream>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/contents/content_cover.h"
#include "host/core/port/wall_command.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {

namespace {

const platform::Log gLog("office");

constexpr char kProgram[] = "Bin/HApp/docplayer";
constexpr char kCaptionPrefix[] = "qvrOffice_";
constexpr uint16_t kQuit = 750, kEdit = 751, kFit = 752, kLanguage = 753;
constexpr int kEditBarHeight = 32;

struct KindByEnding {
    std::u16string_view ending;
    EOfficeFileKind kind;
};
// As the depot lists them (".ppt;.pptx;.pps;.ppsx", ".doc;.docx", ".xls;.xlsx;.xlsm"),
// with the open formats LibreOffice writes.
constexpr KindByEnding kKindsByEnding[] = {
    {u".ppt", EOfficeFileKind::Presentation}, {u".pptx", EOfficeFileKind::Presentation},
    {u".pps", EOfficeFileKind::Presentation}, {u".ppsx", EOfficeFileKind::Presentation},
    {u".odp", EOfficeFileKind::Presentation}, {u".doc", EOfficeFileKind::Text},
    {u".docx", EOfficeFileKind::Text},        {u".odt", EOfficeFileKind::Text},
    {u".rtf", EOfficeFileKind::Text},         {u".xls", EOfficeFileKind::Workbook},
    {u".xlsx", EOfficeFileKind::Workbook},    {u".xlsm", EOfficeFileKind::Workbook},
    {u".ods", EOfficeFileKind::Workbook},
};

// The dot must lie in the last path part: "/a/Talk.PPTX" gives ".pptx", "/a.b/talk" gives nothing.
// Other than ASCII letters stay as they are, since std::tolower() is not defined for every
// char16_t value.
std::u16string lowerEnding(const std::u16string& file) {
    const auto dot = file.find_last_of(u'.');
    const auto slash = file.find_last_of(u'/');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    std::u16string e = file.substr(dot);
    for (auto& c : e)
        if (c < 128) c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
    return e;
}

std::string decimal(uint64_t v) { return std::to_string(v); }

struct SignatureByEnding {
    std::u16string_view ending;
    std::string_view signature;
};
constexpr std::string_view kZip("PK\x03\x04", 4);
constexpr std::string_view kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr SignatureByEnding kSignatures[] = {
    {u".docx", kZip},      {u".xlsx", kZip},      {u".xlsm", kZip},      {u".pptx", kZip},
    {u".ppsx", kZip},      {u".odt", kZip},       {u".ods", kZip},       {u".odp", kZip},
    {u".doc", kCompound},  {u".xls", kCompound},  {u".ppt", kCompound},  {u".pps", kCompound},
    {u".rtf", "{\\rtf"}, {u".pdf", "%PDF"},
};

}  // namespace

// Empty means no objection, which is also the answer for an ending without a row. A file that
// cannot be opened or is shorter than the signature yields too few bytes and is a mismatch; for
// ".docx" the text is "not a docx document".
std::u16string officeSignatureMismatch(const std::u16string& file) {
    const std::u16string ending = lowerEnding(file);
    for (const auto& row : kSignatures) {
        if (row.ending != ending) continue;
        std::ifstream in(platform::toUtf8(file), std::ios::binary);
        std::string head(row.signature.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        if (in.gcount() == static_cast<std::streamsize>(head.size()) && head == row.signature) return {};
        return u"not a " + ending.substr(1) + u" document";
    }
    return {};
}

// The ending decides before the type. Without a known ending, types 2 to 4 map to enum values 0 to
// 2 and types 0 and 1 to themselves, so 3 and 1 give the same kind; from 5 on there is none.
std::optional<EOfficeFileKind> officeFileKindOf(const std::u16string& file, uint16_t type) {
    const std::u16string ending = lowerEnding(file);
    for (const auto& row : kKindsByEnding)
        if (row.ending == ending) return row.kind;
    if (type >= 2 && type <= 4) return static_cast<EOfficeFileKind>(type - 2);
    if (type <= 1) return static_cast<EOfficeFileKind>(type);
    return std::nullopt;
}

// The play window docplayer draws into, the cover above it and the edit bar,
// all in the viewer, kept at its size.
class TOfficePlayer::Frame : public QObject {
public:
    // The play window gets its native handle before the cover is made over it, and the resize
    // filter comes last, when all that layout() touches exists.
    Frame(TOfficePlayer& owner, viewers::TWindowViewer& viewer) : owner_(owner), viewer_(viewer) {
        play_ = new QWidget(&viewer);
        play_->setAttribute(Qt::WA_NativeWindow);
        play_->setAutoFillBackground(true);
        bar_ = new QWidget(&viewer);
        bar_->setAttribute(Qt::WA_NativeWindow);
        bar_->setAutoFillBackground(true);
        auto* done = new QToolButton(bar_);
        done->setText(QStringLiteral("\u2713"));
        done->setGeometry(4, 4, kEditBarHeight - 8, kEditBarHeight - 8);
        QObject::connect(done, &QToolButton::clicked, this, [this] { owner_.StopClientEdit(); });
        layout();
        play_->show();
        bar_->hide();
        (void)play_->winId();
        cover_ = std::make_unique<TContentCover>(viewer, play_);
        viewer.installEventFilter(this);
    }
    ~Frame() override {
        // The filter goes first, so no resize reaches half-deleted windows; the cover was made on
        // play_ and goes before it.
        viewer_.removeEventFilter(this);
        cover_.reset();
        delete bar_;
        delete play_;
    }
    uint32_t playHandle() const { return static_cast<uint32_t>(play_->winId()); }
    // Headless there is no cover window: the viewer's stands for it.
    uint32_t coverHandle() const {
        return static_cast<uint32_t>(cover_->window() ? cover_->window() : uint64_t(viewer_.winId()));
    }
    // While editing, the cover is hidden so that the pointer reaches the document. layout() runs
    // last because it reads the bar's visibility.
    void setEditing(bool on) {
        cover_->setShown(!on);
        bar_->setVisible(on);
        if (on) bar_->raise();
        layout();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The windows are laid out before docplayer is told to fit, so it finds the new size.
        // False leaves the event to the viewer.
        if (watched == &viewer_ && e->type() == QEvent::Resize) {
            layout();
            owner_.ResizeToPPT();
        }
        return false;
    }

private:
    // In a viewer of 800 x 600 a visible bar takes 800 x 32 and the document 800 x 568 below it;
    // with the bar hidden, the document gets everything. A viewer lower than 32 gives all its
    // height to the bar.
    void layout() {
        const QRect all(0, 0, viewer_.width(), viewer_.height());
        const int top = bar_->isVisible() ? std::min(kEditBarHeight, all.height()) : 0;
        bar_->setGeometry(0, 0, all.width(), top);
        play_->setGeometry(all.adjusted(0, top, 0, 0));
    }

    TOfficePlayer& owner_;
    viewers::TWindowViewer& viewer_;
    QWidget* play_ = nullptr;
    QWidget* bar_ = nullptr;
    std::unique_ptr<TContentCover> cover_;
};

TOfficePlayer::TOfficePlayer(TOfficePlayerSet& set)
    : set_(set),
      keeper_(set.links().launcher, {"docplayer", "the document does not convert", [this] { return relaunch(); }},
              reportsToViewer([this] { return viewer_; }, this)) {
    // The set keeps a bare pointer, which the destructor takes out again: the set must outlive its
    // players.
    set_.add(this);
}

TOfficePlayer::~TOfficePlayer() {
    Stop();
    set_.remove(this);
}

bool TOfficePlayer::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) {
    return Play(viewer, request.subKind, request.readOnly, request.text);
}

void TOfficePlayer::stop() { Stop(); }
bool TOfficePlayer::startClientEdit() { return StartClientEdit(); }
bool TOfficePlayer::stopClientEdit() { return StopClientEdit(); }

bool TOfficePlayer::Play(viewers::TWindowViewer& viewer, uint16_t type, bool readOnly, const std::u16string& file) {
    Stop();
    failure_.clear();
    // docplayer cuts its command line at ';': such a path would shift every
    // later field, so it is never passed.
    if (file.find(u';') != std::u16string::npos) {
        gLog.warn("viewer %llu: office file '%s' has a ';' in its path, not started",
                  static_cast<unsigned long long>(viewer.ID_u64p()), platform::toUtf8(file).c_str());
        return false;
    }
    const auto kind = officeFileKindOf(file, type);
    const auto& links = set_.links();
    if (!kind || !links.launcher) {
        gLog.warn("viewer %llu: '%s' (type %u) is no office document", static_cast<unsigned long long>(viewer.ID_u64p()),
                  platform::toUtf8(file).c_str(), unsigned{type});
        return false;
    }
    failure_ = officeSignatureMismatch(file);
    if (!failure_.empty()) {
        gLog.warn("viewer %llu: '%s' not started: %s", static_cast<unsigned long long>(viewer.ID_u64p()),
                  platform::toUtf8(file).c_str(), platform::toUtf8(failure_).c_str());
        return false;
    }
    viewer_ = &viewer;
    // Made before the start, because the command line carries the handles of its windows.
    frame_ = std::make_unique<Frame>(*this, viewer);
    viewerId_ = viewer.ID_u64p();
    file_ = file;
    counter_ = links.counter ? links.counter() : 0;
    caption_ = kCaptionPrefix + decimal(counter_);
    userToken_ = links.launcher->nextUserToken();
    const viewers::TRect r = viewer.BoundsRect();
    // The line begins with ';', so the first field is empty and the caption is the second. The
    // rectangle is one field of left, top, width and height: edges 100, 50, 900, 650 give
    // "100,50,800,600".
    commandLine_ = ";" + caption_ + ";" + decimal(viewerId_) + ";" + decimal(frame_->playHandle()) + ";" +
                   decimal(frame_->coverHandle()) + ";" + platform::fileNameFromUtf16(file) + ";" +
                   decimal(static_cast<uint8_t>(*kind)) + ";" + (readOnly ? "1" : "0") + ";" + decimal(userToken_) +
                   ";" + (viewer.ManualCreate_b8p() ? "1" : "0") + ";" + std::to_string(r.Left) + "," +
                   std::to_string(r.Top) + "," + std::to_string(r.Right - r.Left) + "," +
                   std::to_string(r.Bottom - r.Top) + ";" + decimal(links.regKind ? links.regKind() : 0) + ";" +
                   decimal(links.languageId ? links.languageId() : 0) + ";Y;";
    child_ = links.launcher->start(kProgram, commandLine_);
    if (!child_) {
        frame_.reset();
        return false;
    }
    // docplayer may end by itself (a crash, a document that does not convert):
    // the keeper starts it again or shows why; the request stays.
    keeper_.watch(child_);
    return true;
}

// The same line again: the caption is free once the old player is gone, and
// the new one names its window and address in its first heartbeat.
RStartedChild TOfficePlayer::relaunch() {
    // With the old window kept, takeHeartbeat() would refuse the new player. The frame stands
    // until Stop(), so the handles in the stored line still hold, and so does the token.
    peer_ = {};
    windowHandle_ = 0;
    if (!set_.links().launcher || commandLine_.empty()) return {};
    child_ = set_.links().launcher->start(kProgram, commandLine_);
    return child_;
}

void TOfficePlayer::Stop() {
    // Order matters: the keeper lets go before the process ends, so it starts no other, and the
    // quit, sent three times because UDP may lose it, leaves before the address is cleared.
    keeper_.release();
    if (linked()) send(kQuit, 0, 0, 3);
    if (child_ && set_.links().launcher) set_.links().launcher->endAfterGrace(child_);
    child_ = {};
    peer_ = {};
    windowHandle_ = 0;
    counter_ = 0;
    caption_.clear();
    file_.clear();
    editing_ = false;
    frame_.reset();
}

// False only without a frame. Before the first heartbeat the bar and cover still change, while
// send() drops the command.
bool TOfficePlayer::StartClientEdit() {
    if (!frame_) return false;
    editing_ = true;
    frame_->setEditing(true);
    send(kEdit, 1, 0);
    return true;
}

bool TOfficePlayer::StopClientEdit() {
    if (!frame_) return false;
    editing_ = false;
    frame_->setEditing(false);
    send(kEdit, 0, 0);
    return true;
}

void TOfficePlayer::ResizeToPPT() { send(kFit, 0, 0); }

void TOfficePlayer::SwitchLanguage(uint32_t languageId) { send(kLanguage, 0, static_cast<int32_t>(languageId)); }

bool TOfficePlayer::takeHeartbeat(uint32_t windowHandle, uint32_t userData, const sockaddr_in& from) {
    // Play() takes the next token for each start, so a heartbeat from the player of an earlier
    // document fails here; a second window with the right token fails on the next check. Either
    // way heartbeat() sends a quit.
    if (!child_ || userData != userToken_) return false;
    if (windowHandle_ != 0 && windowHandle_ != windowHandle) return false;
    windowHandle_ = windowHandle;
    peer_ = from;
    keeper_.heard();
    return true;
}

// Before the first heartbeat the player's address is unknown: nothing can be sent.
void TOfficePlayer::send(uint16_t subType, int16_t value16, int32_t value32, int times) {
    if (!linked()) return;
    auto head = makeHead(kMainCommand, subType, kComponentHost, kComponentOfficePlayer);
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    const auto bytes = head.bytes();
    for (int i = 0; i < times; ++i) socket_.SendBuffer(peer_, bytes.data(), static_cast<int32_t>(bytes.size()));
}

TOfficePlayerSet::TOfficePlayerSet(Links links) : links_(std::move(links)) {}

TOfficePlayerSet::~TOfficePlayerSet() = default;

void TOfficePlayerSet::remove(TOfficePlayer* p) { std::erase(players_, p); }

TOfficePlayer* TOfficePlayerSet::find(uint64_t viewerId) const {
    // Stop() leaves the viewer id as it was, so the child tells a started player from a stopped
    // one.
    for (TOfficePlayer* p : players_)
        if (p->viewerId() == viewerId && p->child()) return p;
    return nullptr;
}

void TOfficePlayerSet::heartbeat(const RWallCommand& message) {
    const auto& d = message.Data_pu8;
    const auto head = RMessageHead_Head::read(d);
    // The fields read below end at byte 44: the viewer id at 24, two windows at 32 and 36, the
    // user data at 40. A message shorter than 48 is dropped without an answer.
    if (!head || d.size() < 48) return;
    common::ByteReader r(d.data() + 24, d.size() - 24);
    const uint64_t viewer = r.u64();
    const uint32_t window = r.u32();
    r.u32();  // the window that takes the messages: the same form
    const uint32_t userData = r.u32();
    TOfficePlayer* p = find(viewer);
    if (p && p->takeHeartbeat(window, userData, message.PeerAddrIn_r)) return;
    // An orphaned or stale docplayer ends itself on this.
    ++orphanQuits_;
    // Heartbeats repeat, so the log line is held to one in 30 seconds while orphanQuits_ counts
    // each refusal.
    gLog.warnEvery(std::chrono::seconds(30), "office heartbeat of viewer %llu names no player of this host, told to quit",
                   static_cast<unsigned long long>(viewer));
    auto quit = makeReply(*head, 750, kComponentHost);
    quit.MainType_e8 = kMainCommand;
    const auto bytes = quit.bytes();
    for (int i = 0; i < 2; ++i)
        socket_.SendBuffer(message.PeerAddrIn_r, bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TOfficePlayerSet::languageChosen(uint32_t languageId) {
    for (TOfficePlayer* p : players_) p->SwitchLanguage(languageId);
}

}  // namespace contents
