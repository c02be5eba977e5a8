// The content side of a viewer: every start goes through one pattern (refuse
// while busy or while a case start is pending, stop what was shown, check the
// file, prepare for a case or make and start the content object) and ends
// with the play state sent to the local peers.
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/base/message.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"
#include "platform/text.h"

namespace viewers {

namespace {

const platform::Log gLog("viewers");

bool isRegularFile(const std::u16string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(std::filesystem::path(platform::fileNameFromUtf16(file)), ec);
}

void fillPlayContext(RPlayContext& pc, const ContentRequest& r) {
    pc.Head_r.PlayKind_r.MainKind_u8 = r.kind;
    pc.Head_r.PlayKind_r.SubKind_u16 = r.subKind;
    pc.Head_r.Sound_b8 = r.sound;
    pc.Head_r.Volume_u8 = r.volume;
    pc.Head_r.HD_b8 = r.hd;
    pc.Head_r.ReadOnly_b8 = r.readOnly;
    pc.Head_r.Started_b8 = true;
    pc.Head_r.DataTime_n64 = 0;
    pc.Host_pc16 = r.text;
    // What a saved case needs to start the same content again.
    if (r.kind == 6) {
        pc.Head_r.ID_u64 = r.deviceId;
        pc.Head_r.Channel_u16 = r.subKind;
    }
    if (r.kind == 2) {
        pc.Head_r.BakBool_b8 = r.timedReload;
        pc.Head_r.BakValue_u16 = static_cast<uint16_t>(std::min<uint32_t>(r.reloadSeconds, 65535));
    }
}

ContentRequest request(uint8_t kind, uint16_t subKind, std::u16string text) {
    ContentRequest r;
    r.kind = kind;
    r.subKind = subKind;
    r.text = std::move(text);
    return r;
}

}  // namespace

bool TWindowViewer::Playing_b8p() const {
    return content_ != nullptr || PlayContext_rm.Head_r.PlayKind_r.MainKind_u8 != kMainKindNone;
}

PlayResult TWindowViewer::refuse(const ContentRequest& r, PlayResult why) {
    const ContentKind* k = contentKind(r.kind);
    gLog.warnEvery(std::chrono::seconds(5), "viewer %llu: start of %s refused: %.*s",
                   static_cast<unsigned long long>(ID_u64m), k ? std::string(k->name).c_str() : "an unknown kind",
                   static_cast<int>(playResultName(why).size()), playResultName(why).data());
    return why;
}

PlayResult TWindowViewer::startContent(const ContentRequest& r, bool casePlay) {
    if (WaitCasePlay_b8m && !casePlay) return refuse(r, PlayResult::CasePending);
    {
        std::lock_guard lock(CS_tm);
        if (Busy_b8m) return refuse(r, PlayResult::Busy);
        Busy_b8m = true;
    }
    struct ClearBusy {
        TWindowViewer& v;
        ~ClearBusy() {
            std::lock_guard lock(v.CS_tm);
            v.Busy_b8m = false;
        }
    } clearBusy{*this};
    if (!WaitCasePlay_b8m) StopPlay(false);
    const ContentKind* kind = contentKind(r.kind);
    if (!kind) return refuse(r, PlayResult::BadArgument);
    if (kind->needsFile && !isRegularFile(r.text)) return keepFailed(r, PlayResult::FileMissing);
    PlayContext_rm.reset();
    const ContentMaker* make = context_.contents.find(r.kind);
    if (!make) return keepFailed(r, PlayResult::NoContentObject);
    if (casePlay && !WaitCasePlay_b8m) {
        fillPlayContext(PlayContext_rm, r);
        WaitCasePlay_b8m = true;
        return PlayResult::Prepared;
    }
    WaitCasePlay_b8m = false;
    ++contentStarts_;
    content_ = (*make)(*this);
    if (!content_ || !content_->start(*this, r)) {
        const std::u16string why = content_ ? content_->failure() : std::u16string();
        const PlayResult outcome = content_ ? content_->startRefusal() : PlayResult::ContentFailed;
        content_.reset();
        const PlayResult result = keepFailed(r, outcome);
        failedWhy_ = why;
        return result;
    }
    fillPlayContext(PlayContext_rm, r);
    failedStart_.reset();
    failedWhy_.clear();
    update();
    SendPlayState();
    return PlayResult::Started;
}

// The request stays in the play context, not started: a save, a case or the
// viewer set carries it on, and a restarted host tries it again. Resetting it
// here used to let the next save erase what the operator had asked for (a
// picture whose player was missing was gone from the work state within one
// save after a restart). No play state is sent: nothing started.
PlayResult TWindowViewer::keepFailed(const ContentRequest& r, PlayResult why) {
    PlayContext_rm.reset();
    fillPlayContext(PlayContext_rm, r);
    PlayContext_rm.Head_r.Started_b8 = false;
    PlayContext_rm.Head_r.DataTime_n64 = -1;
    WaitCasePlay_b8m = false;
    failedStart_ = why;
    failedWhy_.clear();
    update();
    return refuse(r, why);
}

void TWindowViewer::contentLost(const ViewerContent* from, const std::u16string& why) {
    if (!from || from != content_.get()) return;
    const bool wasShowing = ShowsContent_b8p();
    contentAway_ = true;
    gLog.info("viewer %llu: its player is gone (%s), starting it again", static_cast<unsigned long long>(ID_u64m),
              platform::toUtf8(why).c_str());
    // The player drew into this window: what it left there is no picture.
    paintBackgroundNow();
    if (wasShowing) SendPlayState();
}

// Players draw straight into the viewer's window, behind the toolkit's back:
// only painting the window again takes their last picture away.
void TWindowViewer::paintBackgroundNow() {
    if (QThread::currentThread() == thread()) repaint();
    else update();
}

void TWindowViewer::contentBack(const ViewerContent* from) {
    if (!from || from != content_.get() || !contentAway_) return;
    contentAway_ = false;
    SendPlayState();
}

void TWindowViewer::contentGaveUp(const ViewerContent* from, const std::u16string& why) {
    if (!from || from != content_.get()) return;
    const bool wasShowing = ShowsContent_b8p();
    contentAway_ = true;
    QTimer::singleShot(0, this, [this, from, why, wasShowing, starts = contentStarts_] {
        if (from != content_.get() || starts != contentStarts_) return;  // stopped or replaced meanwhile
        stopContent();
        contentAway_ = false;
        PlayContext_rm.Head_r.Started_b8 = false;
        PlayContext_rm.Head_r.DataTime_n64 = -1;
        failedStart_ = PlayResult::ContentFailed;
        failedWhy_ = why;
        gLog.warn("viewer %llu: %s not shown: %s", static_cast<unsigned long long>(ID_u64m),
                  platform::toUtf8(PlayContext_rm.Host_pc16).c_str(), platform::toUtf8(why).c_str());
        paintBackgroundNow();
        if (wasShowing) SendPlayState();
    });
}

std::u16string TWindowViewer::standInText() const {
    if (!failedStart_ || content_) return {};
    const RPlayContext& pc = PlayContext_rm;
    const std::string_view why = playResultName(*failedStart_);
    return sourceNameOf(pc.Head_r.PlayKind_r.MainKind_u8, pc.Host_pc16) + u"\n" +
           (failedWhy_.empty() ? platform::toUtf16(std::string(why)) : failedWhy_);
}

PlayResult TWindowViewer::StartPlay_MediaFile(const std::u16string& file, bool hd, bool sound, uint8_t volume,
                                              bool casePlay) {
    ContentRequest r = request(0, 0, file);
    r.hd = hd;
    r.sound = sound;
    r.volume = volume;
    const PlayResult result = startContent(r, casePlay);
    // The slot was taken for this start; a start that never ran gives it back.
    if (hd && !isStarted(result) && context_.hdSlotReturned) context_.hdSlotReturned();
    return result;
}

void TWindowViewer::SetVolume_MediaFile(bool sound, uint8_t volume) {
    if (!content_ || PlayContext_rm.Head_r.PlayKind_r.MainKind_u8 != 0) return;
    content_->setSound(sound, volume);
    PlayContext_rm.Head_r.Sound_b8 = sound;
    PlayContext_rm.Head_r.Volume_u8 = volume;
}

PlayResult TWindowViewer::ShowPicture(const std::u16string& file, bool casePlay) {
    const ContentRequest r = request(1, 0, file);
    if (content_ && PlayContext_rm.Head_r.PlayKind_r.MainKind_u8 == 1 && !WaitCasePlay_b8m) {
        if (!isRegularFile(file)) return refuse(r, PlayResult::FileMissing);
        if (content_->replace(r)) {
            PlayContext_rm.Host_pc16 = file;
            SendPlayState();
            return PlayResult::Started;
        }
    }
    return startContent(r, casePlay);
}

PlayResult TWindowViewer::Start_WebViewer(const std::u16string& url, uint8_t kernel, bool update, uint32_t seconds,
                                          bool casePlay) {
    ContentRequest r = request(2, kernel, url);
    r.timedReload = update;
    r.reloadSeconds = seconds;
    if (url.empty()) return refuse(r, PlayResult::BadArgument);
    return startContent(r, casePlay);
}

PlayResult TWindowViewer::StartPlay_OfficeFile(uint8_t type, const std::u16string& file, bool casePlay,
                                               bool readOnly) {
    ContentRequest r = request(kMainKindOffice, type, file);
    r.readOnly = readOnly;
    return startContent(r, casePlay);
}

PlayResult TWindowViewer::StartPlayScreencaster(const std::u16string& id, uint8_t volume, bool casePlay) {
    ContentRequest r = request(kMainKindSharedDesktop, kSubKindSharedDesktop, id);
    r.volume = volume;
    if (id.empty()) return refuse(r, PlayResult::BadArgument);
    return startContent(r, casePlay);
}

PlayResult TWindowViewer::StartPlay_Camera(uint64_t device, uint16_t channel, bool casePlay) {
    ContentRequest r = request(6, channel, platform::toUtf16(std::to_string(device)));
    r.deviceId = device;
    if (device == 0) return refuse(r, PlayResult::BadArgument);
    return startContent(r, casePlay);
}

PlayResult TWindowViewer::DockWindow(uint32_t handle) {
    ContentRequest r = request(kMainKindDocked, 0, platform::toUtf16(std::to_string(handle)));
    r.windowHandle = handle;
    if (handle == 0) return refuse(r, PlayResult::BadArgument);
    return startContent(r, false);
}

PlayResult TWindowViewer::DockApp(uint64_t id, const std::u16string& file, const std::u16string& parameters,
                                  const std::u16string& alarm) {
    const std::u16string text = platform::toUtf16(std::to_string(id)) + u"\r\n" + file + u"\r\n" + parameters +
                                u"\r\n" + alarm;
    ContentRequest r = request(kMainKindDocked, kSubKindDockedApp, text);
    r.appId = id;
    r.program = file;
    r.parameters = parameters;
    r.alarm = alarm;
    if (id == 0 || file.empty()) return refuse(r, PlayResult::BadArgument);
    return startContent(r, false);
}

PlayResult TWindowViewer::Start_CasePlay() {
    if (!WaitCasePlay_b8m) return PlayResult::BadArgument;
    const RPlayHead& h = PlayContext_rm.Head_r;
    ContentRequest r = request(h.PlayKind_r.MainKind_u8, h.PlayKind_r.SubKind_u16, PlayContext_rm.Host_pc16);
    r.hd = h.HD_b8;
    r.sound = h.Sound_b8;
    r.readOnly = h.ReadOnly_b8;
    r.volume = h.Volume_u8;
    if (r.kind == 6) r.deviceId = h.ID_u64;
    r.timedReload = h.BakBool_b8;
    r.reloadSeconds = h.BakValue_u16;
    return startContent(r, true);
}

void TWindowViewer::stopContent() {
    contentAway_ = false;
    if (!content_) return;
    const bool usedHd = PlayContext_rm.Head_r.PlayKind_r.MainKind_u8 == 0 && PlayContext_rm.Head_r.HD_b8;
    content_->stop();
    content_.reset();
    // A player that drew into this window leaves its last picture there: a
    // stopped viewer shows its own background.
    paintBackgroundNow();
    if (usedHd && context_.hdSlotReturned) context_.hdSlotReturned();
}

void TWindowViewer::StopPlay(bool StopCycle_b8i) {
    if (StopCycle_b8i) StopCycle();
    if (!Playing_b8p()) return;
    stopContent();
    PlayContext_rm.reset();
    PlayContext_rm.Head_r.ID_u64 = 0;
    PlayContext_rm.Head_r.Channel_u16 = 0;
    PlayContext_rm.Head_r.ReadOnly_b8 = false;
    PlayContext_rm.Head_r.Sound_b8 = false;
    PlayContext_rm.Head_r.HD_b8 = false;
    WaitCasePlay_b8m = false;
    if (failedStart_) {
        failedStart_.reset();
        failedWhy_.clear();
        update();
    }
    SendPlayState();
}

namespace {

bool clientEdit(ViewerContent* content, const RPlayContext& pc, MissingHooks& unwired, bool start) {
    const bool done = content && (start ? content->startClientEdit() : content->stopClientEdit());
    if (!done && content) {
        const ContentKind* k = contentKind(pc.Head_r.PlayKind_r.MainKind_u8);
        unwired.note(std::string("client editing of ") + std::string(k ? k->name : "this kind"),
                     "a console's remote editing");
    }
    return done;
}

}  // namespace

bool TWindowViewer::StartClientEdit() { return clientEdit(content_.get(), PlayContext_rm, context_.unwired, true); }

bool TWindowViewer::StopClientEdit() { return clientEdit(content_.get(), PlayContext_rm, context_.unwired, false); }

void TWindowViewer::StopSharerEdit() {
    if (content_ && content_->editing()) content_->stopEdit();
}

bool TWindowViewer::OpenSound() {
    const ContentKind* k = contentKind(PlayContext_rm.Head_r.PlayKind_r.MainKind_u8);
    if (!content_ || !k || !k->soundful) return false;
    const uint8_t volume = PlayContext_rm.Head_r.Volume_u8;
    if (!content_->setSound(true, volume)) return false;
    PlayContext_rm.Head_r.Sound_b8 = true;
    return volume != 0;
}

void TWindowViewer::CloseSound(bool ToQfw_b8i) {
    const ContentKind* k = contentKind(PlayContext_rm.Head_r.PlayKind_r.MainKind_u8);
    if (!content_ || !k || !k->soundful) return;
    content_->setSound(false, PlayContext_rm.Head_r.Volume_u8);
    PlayContext_rm.Head_r.Sound_b8 = false;
    if (ToQfw_b8i) SendPlayState();
}

std::vector<uint8_t> TWindowViewer::playStateMessage() const {
    const RPlayHead& h = PlayContext_rm.Head_r;
    const bool showing = ShowsContent_b8p();
    const uint32_t size = showing ? 47 : 41;
    common::ByteWriter w;
    makeHead(kMainQuery, 213, kComponentHost, kComponentSubController, size).writeTo(w);
    w.u64(ID_u64m);
    w.u64(CycleTeamID_u64m);
    w.u8(showing ? 1 : 0);
    if (!showing) return w.take();
    w.u8(0);
    w.u8(isRealId(CycleTeamID_u64m) ? 1 : 0);
    w.u8(h.PlayKind_r.MainKind_u8);
    w.u16(h.PlayKind_r.SubKind_u16);
    w.u8(h.PlayKind_r.MainKind_u8 == 0 && content_ ? h.Volume_u8 : 0);
    return w.take();
}

void TWindowViewer::SendPlayState() {
    auto m = playStateMessage();
    callLink(context_.unwired, context_.links.sendToQFW, "sub-controller link", "play states for the sub-controller",
             int32_t{-1}, std::span<const uint8_t>(m));
    m[16] = static_cast<uint8_t>(kComponentTouchConsole & 0xFF);  // Recevier_e16, as the consoles expect it
    m[17] = static_cast<uint8_t>(kComponentTouchConsole >> 8);
    callLink(context_.unwired, context_.links.sendToBXOG, "control-server link", "play states for the consoles",
             int32_t{-1}, std::span<const uint8_t>(m));
}

}  // namespace viewers
