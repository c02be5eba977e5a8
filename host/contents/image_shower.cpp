/*
 * Starts a separate player process that draws a picture into this panel's native window, and
 * steers it with datagrams. start() puts the shower behind the viewer's other children, and
 * ShowImage() launches the player with a ';'-joined line. Until linkHeartbeat() has stored an
 * address, send() drops each message; from then on lock, resize, replace and quit can reach the
 * player. When the keeper starts the player again, the link state is cleared and the line is built
 * afresh from the stored file and ids.
 */
#include "host/contents/image_shower.h"

#include <QEvent>
#include <QResizeEvent>

#include <filesystem>
#include <system_error>

#include "host/contents/player_commands.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {
namespace {

const platform::Log gLog("picture-shower");

bool fileExists(const std::u16string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(std::filesystem::path(platform::fileNameFromUtf16(file)), ec);
}

std::u16string decimal(uint64_t v) { return platform::toUtf16(std::to_string(v)); }

}  // namespace

std::vector<uint8_t> showPictureMessage(const std::u16string& file) {
    common::ByteWriter w;
    makeHead(kMainCommand, kSubPictureShow, kComponentHost, kComponentPicturePlayer,
             static_cast<uint32_t>(kMessageHeadSize + countedStringSize(file)))
        .writeTo(w);
    writeCountedString(w, file);
    return w.take();
}

TImageShower::TImageShower(ProxyEnvironment env)
    : env_(std::move(env)),
      userToken_(env_.launcher ? env_.launcher->nextUserToken() : 0),
      keeper_(env_.launcher,
              {"pictureplayer", "the picture does not open", [this] {
                   // Its window and address come with the new player's first heartbeat.
                   PeerAddrIn_rm = {};
                   // linkHeartbeat() refuses a window that differs from a non-zero handle, so with
                   // the old one left here the new player could never link.
                   ShowerWindowHandle_u32m = 0;
                   ShowerMessageHandle_u32m = 0;
                   // A new player was told of no lock; with the flag still set, LockPaint() would
                   // send nothing.
                   LockPaint_b8m = false;
                   // The same caption and the picture shown last.
                   child_ = env_.launcher ? env_.launcher->start(kPicturePlayerProgram, platform::fileNameFromUtf16(commandLine()))
                                          : RStartedChild{};
                   return child_;
               }},
              reportsToViewer([this] { return viewer_; }, this)) {
    // The player draws into this window: it must be a native one of its own.
    setAttribute(Qt::WA_NativeWindow);
}

TImageShower::~TImageShower() {
    ClearImage();
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    CoverPanel_tm.reset();
}

// The cover is built for one parent, so it goes before the move and is made anew after it. Null
// ends there, with no filter and no cover.
void TImageShower::SetParent(QWidget* parent) {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    CoverPanel_tm.reset();
    panel::TPanel::SetParent(parent);
    if (!parent) return;
    parent->installEventFilter(this);
    fitToParent();
    show();
    // Made once the shower's own window exists, so that it lies above it.
    (void)winId();
    CoverPanel_tm = std::make_unique<TContentCover>(*parent, this);
}

void TImageShower::fitToParent() {
    if (!parentWidget()) return;
    const QRect r(QPoint(0, 0), parentWidget()->size());
    setGeometry(r);
}

// Follows the parent's size. setGeometry() leads to resizeEvent(), which tells the player; false
// lets the parent handle the event itself.
bool TImageShower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitToParent();
    return false;
}

// The cover is raised last, so it ends above the picture and keeps taking the mouse; SendToBack()
// lowers it first for the same result.
void TImageShower::BringToFront() {
    raise();
    if (CoverPanel_tm) CoverPanel_tm->raise();
}

void TImageShower::SendToBack() {
    if (CoverPanel_tm) CoverPanel_tm->lower();
    lower();
}

// The parent comes before ShowImage() because the command line names this panel's window.
bool TImageShower::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& r) {
    viewer_ = &viewer;
    SetParent(&viewer);
    SendToBack();
    return ShowImage(viewer.ID_u64p(), r.text);
}

bool TImageShower::replace(const viewers::ContentRequest& r) { return ReshowImage(r.text); }

// With counter 7, window 4194311, viewer 12 and token 3 this gives
// "kwxImageShower_7;4194311;/a/b.png;12;3;". Fields are told apart by ';' alone, which is why
// ShowImage() refuses a path holding one.
std::u16string TImageShower::commandLine() const {
    return Caption_s16m + u";" + decimal(static_cast<uint64_t>(winId())) + u";" +
           ImageFile_s16m + u";" + decimal(viewerId_) + u";" + decimal(userToken_) + u";";
}

bool TImageShower::ShowImage(uint64_t viewerId, const std::u16string& file) {
    try {
        if (file.empty()) return false;
        if (!fitsCommandLine(file)) {
            gLog.warn("%s: a ';' in the path would shift pictureplayer's fields, not shown",
                      platform::toUtf8(file).c_str());
            return false;
        }
        ImageFile_s16m = file;
        Counter_u32m = env_.counter ? env_.counter() : 0;
        Caption_s16m = u"kwxImageShower_" + decimal(Counter_u32m);
        viewerId_ = viewerId;
        if (!env_.launcher) return false;
        child_ = env_.launcher->start(kPicturePlayerProgram, platform::fileNameFromUtf16(commandLine()));
        keeper_.watch(child_);
        return static_cast<bool>(child_);
    } catch (const std::exception& e) {
        gLog.error("show of %s failed: %s", platform::toUtf8(file).c_str(), e.what());
        return false;
    }
}

void TImageShower::send(const std::vector<uint8_t>& m, int times) {
    // Nowhere to send before the first heartbeat named the player's port.
    if (!peerKnown(PeerAddrIn_rm)) return;
    for (int i = 0; i < times; ++i)
        UDPClient_tm.SendBuffer(PeerAddrIn_rm, m.data(), static_cast<int32_t>(m.size()));
}

void TImageShower::sendBare(uint16_t subType, int times) {
    send(playerCommand(subType, kComponentPicturePlayer), times);
}

// The name is kept before sending, so a restart by the keeper opens this file and not the first. A
// missing file changes nothing.
bool TImageShower::ReshowImage(const std::u16string& file) {
    if (!fileExists(file)) return false;
    ImageFile_s16m = file;
    send(showPictureMessage(file), 2);
    return true;
}

void TImageShower::ResetViewerID(uint64_t viewerId) {
    common::ByteWriter w;
    makeHead(kMainCommand, kSubPictureViewerId, kComponentHost, kComponentPicturePlayer, kMessageHeadSize + 8)
        .writeTo(w);
    w.u64(viewerId);
    send(w.take(), 1);
}

// The id is stored first, so a player started again later also gets the new one. The datagram goes
// out twice because UDP may lose one.
void TImageShower::resetViewerId(uint64_t id) {
    viewerId_ = id;
    // The player links again under the new id with its next heartbeat.
    ShowerWindowHandle_u32m = 0;
    ResetViewerID(id);
    ResetViewerID(id);
}

// The flag changes only after the send, so a call before the first heartbeat can be repeated
// later, and a second lock in a row sends nothing.
void TImageShower::LockPaint() {
    if (!peerKnown(PeerAddrIn_rm) || LockPaint_b8m) return;
    sendBare(kSubPictureLock, 1);
    LockPaint_b8m = true;
}

void TImageShower::UnlockPaint() {
    if (!peerKnown(PeerAddrIn_rm) || !LockPaint_b8m) return;
    sendBare(kSubPictureUnlock, 1);
    LockPaint_b8m = false;
}

void TImageShower::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    sendBare(kSubPictureResized, 2);
}

// The keeper lets go first, so the wanted end is not answered with a restart. The quit must leave
// while the address is still set, since send() needs it.
void TImageShower::ClearImage() {
    try {
        keeper_.release();
        CoverPanel_tm.reset();
        sendBare(kSubPictureQuit, 3);
        // Only the child this shower started is ended, never a process behind
        // a handle or caption from a datagram, which any local program could forge.
        if (child_ && env_.launcher) env_.launcher->endAfterGrace(child_);
        child_ = {};
        PeerAddrIn_rm = {};
        Counter_u32m = 0;
        ShowerWindowHandle_u32m = 0;
        ShowerMessageHandle_u32m = 0;
        Caption_s16m.clear();
    } catch (const std::exception& e) {
        gLog.error("clearing the picture failed: %s", e.what());
    }
}

// The first heartbeat fixes the window; a later one must name the same. Linked to 50, a heartbeat
// from window 60 returns OtherWindow, leaves handles and user data alone and is not reported to
// the keeper.
TImageShower::LinkResult TImageShower::linkHeartbeat(uint32_t window, uint32_t userData, const sockaddr_in& source) {
    PeerAddrIn_rm = source;
    if (ShowerWindowHandle_u32m != 0 && ShowerWindowHandle_u32m != window) return LinkResult::OtherWindow;
    ShowerMessageHandle_u32m = window;
    ShowerWindowHandle_u32m = window;
    ShowerUserData_u32m = userData;
    keeper_.heard();
    return LinkResult::Linked;
}

}  // namespace contents
