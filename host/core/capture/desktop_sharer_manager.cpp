#include "host/core/capture/desktop_sharer_manager.h"

#include <algorithm>
#include <string>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "host/panel/kit/label.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/text.h"
#include "sharing/protocol/share_protocol.h"

namespace {

platform::Log gLog("sharer-manager");

constexpr uint16_t kSubViewerMouse = 555;
constexpr uint16_t kSubViewerKey = 556;
constexpr size_t kViewerInputHead = 40;  // head, login id, viewer id

std::array<uint8_t, 24> headBytes(const RDesktopSharer_Info_Head& h) {
    std::array<uint8_t, 24> out{};
    common::ByteWriter w;
    w.u64(h.ID_u64);
    w.u8(h.Developer_u8);
    w.u8(h.CtrlOS_u8);
    w.u16(h.Idle_u16);
    w.u32(h.DtIP_u32);
    w.u64(h.Context_u64);
    std::copy(w.data().begin(), w.data().end(), out.begin());
    return out;
}

}  // namespace

TDesktopSharer_Manager::TDesktopSharer_Manager(Settings settings, std::unique_ptr<TDS_VideoInputManager> inputs)
    : settings_(std::move(settings)), store_(settings_.storeFile), inputs_(std::move(inputs)) {
    store_.Load();
    if (inputs_) {
        for (const RDesktopSharer_Info& input : inputs_->List_DesktopInfo_tp())
            if (!store_.Find(input.ID_pc16)) store_.Add(input);
        nameInputs();
    }
    contentLinks_.Get_DesktopInfo = [this](const std::u16string& id) { return Get_DesktopInfo(id); };
    contentLinks_.receiverPresent = [this] {
        return ReceiverRunning() && platform::isWindowPresent(settings_.receiverCaption);
    };
    contentLinks_.StartConnect = [this](const std::u16string& id, uint64_t viewer, uint64_t window) {
        return StartConnect(id, viewer, window);
    };
    contentLinks_.StopConnect = [this](const std::u16string& id, uint64_t viewer, uint64_t window) {
        return StopConnect(id, viewer, window);
    };
    contentLinks_.SendMouseEvent = [this](const std::u16string& id, uint64_t viewer, const contents::RMouseEvent& e) {
        return SendMouseEvent(id, viewer, e);
    };
    contentLinks_.SendKeyEvent = [this](const std::u16string& id, uint64_t viewer, const contents::RKeyEvent& e) {
        return SendKeyEvent(id, viewer, e);
    };
    contentLinks_.StartPreview = [this](int32_t input, uint64_t window) -> uint32_t {
        return inputs_ ? inputs_->StartPreview(input, window) : 0;
    };
    contentLinks_.Run = [this](uint32_t handle) {
        if (inputs_) inputs_->Run(handle);
    };
    contentLinks_.StopPreview = [this](uint32_t handle) {
        if (inputs_) inputs_->StopPreview(handle);
    };
    timer_.setInterval(settings_.look);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
}

TDesktopSharer_Manager::~TDesktopSharer_Manager() = default;

std::function<std::optional<std::pair<uint64_t, uint64_t>>()> TDesktopSharer_Manager::ActiveViewerOf(
    viewers::TWindowViewerFace& face) {
    return [&face]() -> std::optional<std::pair<uint64_t, uint64_t>> {
        viewers::TWindowViewer* v = face.ActivingViewer_tp();
        if (!v) return std::nullopt;
        return std::make_pair(v->ID_u64p(), static_cast<uint64_t>(v->winId()));
    };
}

void TDesktopSharer_Manager::nameInputs() {
    std::vector<const RDesktopSharer_Info*> stored;
    for (const RDesktopSharer_Info& s : store_.List()) stored.push_back(&s);
    inputs_->UpdateAlias(stored);
}

// --- the receiver ------------------------------------------------------------

void TDesktopSharer_Manager::StartReceiver() {
    if (!settings_.launcher || keeping_) return;
    keeping_ = true;
    startNow();
    startScreencaster();
    timer_.start();
}

// Started once and not kept: the presenter may end it from its tray, and its
// own restart replaces it with a copy that is no child of this host.
void TDesktopSharer_Manager::startScreencaster() {
    std::error_code ec;
    if (!std::filesystem::exists(settings_.launcher->programPath(kScreencasterProgram), ec)) {
        gLog.info("%s is not installed: this PC's desktop is not offered for sharing",
                  settings_.launcher->programPath(kScreencasterProgram).c_str());
        return;
    }
    screencaster_ = settings_.launcher->start(kScreencasterProgram, {});
}

void TDesktopSharer_Manager::startNow() {
    peer_ = {};
    std::error_code ec;
    if (!std::filesystem::exists(settings_.launcher->programPath(kShareReceiverProgram), ec)) {
        // Installed later, it is started then: looked for again at each look.
        gLog.warnEvery(std::chrono::minutes(10), "%s is not installed: no shared desktops",
                       settings_.launcher->programPath(kShareReceiverProgram).c_str());
        receiver_ = {};
        nextStart_ = std::chrono::steady_clock::now() + settings_.restartPause;
        return;
    }
    const std::string line = settings_.receiverCaption + ";" + std::to_string(settings_.hostId) + ";";
    receiver_ = settings_.launcher->start(kShareReceiverProgram, line);
    startedAt_ = std::chrono::steady_clock::now();
    lastHeard_ = {};
    ++starts_;
    if (!receiver_) nextStart_ = startedAt_ + settings_.restartPause;
}

void TDesktopSharer_Manager::look() {
    if (!keeping_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!receiver_) {
        if (now >= nextStart_) startNow();
        return;
    }
    if (!contents::TPlayerLauncher::isRunning(receiver_)) {
        const auto end = platform::takeChildEnd(receiver_.pid);
        gLog.warn("the share receiver (%d) ended (%s): started again", receiver_.pid,
                  end ? platform::describeChildEnd(*end).c_str() : "how is not known");
        receiver_ = {};
        peer_ = {};
        nextStart_ = now + settings_.restartPause;
        return;
    }
    const auto since = std::max(startedAt_, lastHeard_);
    if (now - since > settings_.silence) {
        gLog.warn("the share receiver (%d) sent no heartbeat for %lld ms: ended and started again", receiver_.pid,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count()));
        // A hung receiver ignores its end command; a stopped one does not even take SIGTERM.
        platform::endProcess(receiver_.pid, std::chrono::milliseconds(0));
        platform::takeChildEnd(receiver_.pid);
        receiver_ = {};
        peer_ = {};
        nextStart_ = now + settings_.restartPause;
    }
}

bool TDesktopSharer_Manager::ReceiverRunning() const { return contents::TPlayerLauncher::isRunning(receiver_); }

void TDesktopSharer_Manager::Shutdown() {
    keeping_ = false;
    timer_.stop();
    if (ReceiverAddressKnown()) {
        const auto head = sharing::makeShareHead(kMainCommand, sharing::kSubHostEnd, kComponentHost,
                                                 kComponentShareReceiver, kMessageHeadSize, 0, 1);
        common::ByteWriter w;
        head.writeTo(w);
        sendToReceiver(w.data());
    }
    if (receiver_ && settings_.launcher) settings_.launcher->endAfterGrace(receiver_);
    // It knows no quit message, and the host ends without waiting out a grace.
    if (contents::TPlayerLauncher::isRunning(screencaster_))
        platform::endProcess(screencaster_.pid, std::chrono::seconds(2));
    screencaster_ = {};
}

bool TDesktopSharer_Manager::sendToReceiver(std::span<const uint8_t> message) {
    if (!ReceiverAddressKnown() || !settings_.sendTo) return false;
    return settings_.sendTo(peer_, message) == static_cast<int32_t>(message.size());
}

// --- the command port's rows ------------------------------------------------

void TDesktopSharer_Manager::OnHeartbeat(const RWallCommand& message) {
    const auto heart = sharing::RScreencaster_HeartMsg::read(message.Data_pu8);
    // Only the receiver this host started counts: any local program could send 30004's heartbeat.
    if (!heart || !receiver_ || heart->SharerHWND_u64 != static_cast<uint64_t>(receiver_.pid)) {
        gLog.warnEvery(std::chrono::seconds(30), "a share receiver's heartbeat not from the receiver started here, ignored");
        return;
    }
    peer_ = message.PeerAddrIn_r;
    lastHeard_ = std::chrono::steady_clock::now();
}

bool TDesktopSharer_Manager::OnSharerList(const RWallCommand& message) {
    const auto head = RMessageHead_Head::read(message.Data_pu8);
    const auto list = head && head->Sender_e16 == kComponentShareReceiver
                          ? sharing::RMessage_SharerList::read(message.Data_pu8)
                          : std::nullopt;
    if (!list) {
        ++badLists_;
        gLog.warnEvery(std::chrono::seconds(30), "a sharer list that does not read whole, dropped (%llu so far)",
                       static_cast<unsigned long long>(badLists_));
        return false;
    }
    std::vector<RDesktopSharer_Info> next;
    for (const sharing::RSharerListEntry& e : list->Entries) {
        RDesktopSharer_Info s;
        s.Head_r.ID_u64 = e.SharerID_u64;
        s.Head_r.DtIP_u32 = e.Address_u32;
        s.Head_r.Context_u64 = e.Sharing_b8 ? 1 : 0;
        s.ID_pc16 = platform::toUtf16(sharing::decimalText(e.SharerID_u64));
        s.Name_pc16 = e.Name;
        if (const RDesktopSharer_Info* stored = store_.Find(s.ID_pc16)) {
            s.Head_r.CtrlOS_u8 = stored->Head_r.CtrlOS_u8;
            s.Alias_pc16 = stored->Alias_pc16;
            s.AlarmContent_pc16 = stored->AlarmContent_pc16;
        } else {
            store_.Add(s);
        }
        next.push_back(std::move(s));
    }
    sharers_ = std::move(next);
    if (settings_.listChanged) settings_.listChanged();
    return true;
}

void TDesktopSharer_Manager::OnViewerQuery(const RWallCommand& message) {
    const auto head = RMessageHead_Head::read(message.Data_pu8);
    if (!head || !settings_.sendTo) return;
    const auto viewer = settings_.activeViewer ? settings_.activeViewer() : std::nullopt;
    const auto answer = sharing::makeViewerAnswer(*head, viewer ? viewer->first : 0, viewer ? viewer->second : 0);
    settings_.sendTo(message.PeerAddrIn_r, answer.bytes());
}

// --- sharers ----------------------------------------------------------------

const RDesktopSharer_Info* TDesktopSharer_Manager::Get_DesktopInfo(const std::u16string& id) const {
    if (id.empty()) return nullptr;
    for (const RDesktopSharer_Info& s : sharers_)
        if (s.ID_pc16 == id) return &s;
    if (inputs_)
        for (const RDesktopSharer_Info& s : inputs_->List_DesktopInfo_tp())
            if (s.ID_pc16 == id) return &s;
    return nullptr;
}

bool TDesktopSharer_Manager::sendShareCommand(uint16_t subType, const std::u16string& id, uint64_t viewerId,
                                              uint64_t window) {
    const RDesktopSharer_Info* s = Get_DesktopInfo(id);
    if (!s || s->Head_r.Developer_u8 == kLocalCaptureInputDeveloper) return false;
    const auto command = sharing::makeHostShareCommand(subType, viewerId, window, s->Head_r.ID_u64);
    return sendToReceiver(command.bytes());
}

bool TDesktopSharer_Manager::StartConnect(const std::u16string& id, uint64_t viewerId, uint64_t window) {
    return sendShareCommand(sharing::kSubHostStart, id, viewerId, window);
}

bool TDesktopSharer_Manager::StopConnect(const std::u16string& id, uint64_t viewerId, uint64_t window) {
    return sendShareCommand(sharing::kSubHostStop, id, viewerId, window);
}

// The event goes as the viewer input a console would send (555 or 556), made
// into the sender's remote-input message as the receiver makes it of those.
bool TDesktopSharer_Manager::sendRemoteInput(uint16_t viewerSubType, const std::u16string& id, uint64_t viewerId,
                                             std::span<const uint8_t> record, int32_t event, int16_t value16,
                                             int32_t value32) {
    const RDesktopSharer_Info* s = Get_DesktopInfo(id);
    if (!s || s->Head_r.Developer_u8 == kLocalCaptureInputDeveloper) return false;
    auto head = makeHead(kMainCommand, viewerSubType, kComponentHost, kComponentShareReceiver,
                         static_cast<uint32_t>(kViewerInputHead + record.size()));
    head.Head_r.Kind_u8 = static_cast<uint8_t>(event);
    head.Session_u16 = 0;
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(0);  // no console's login
    w.u64(viewerId);
    w.bytes(record);
    const auto input = sharing::makeRemoteInput(w.data(), s->Head_r.ID_u64);
    return input && sendToReceiver(input->bytes());
}

bool TDesktopSharer_Manager::SendMouseEvent(const std::u16string& id, uint64_t viewerId,
                                            const contents::RMouseEvent& e) {
    common::ByteWriter w;
    e.writeTo(w);
    const bool button = e.Event_n32 == 0 || e.Event_n32 == 2;
    return sendRemoteInput(kSubViewerMouse, id, viewerId, w.data(), e.Event_n32, button ? e.Button_e8 : 0,
                           e.Event_n32 == 3 ? e.WheelDelta_n32 : 0);
}

bool TDesktopSharer_Manager::SendKeyEvent(const std::u16string& id, uint64_t viewerId, const contents::RKeyEvent& e) {
    common::ByteWriter w;
    e.writeTo(w);
    return sendRemoteInput(kSubViewerKey, id, viewerId, w.data(), e.Event_n32, static_cast<int16_t>(e.Key_u16), 0);
}

// --- the panel's list -------------------------------------------------------

void TDesktopSharer_Manager::UpdateDesktopListView(panel::TInputerListView& list) const {
    std::vector<const RDesktopSharer_Info*> shown;
    for (const RDesktopSharer_Info& s : sharers_) shown.push_back(&s);
    if (inputs_)
        for (const RDesktopSharer_Info& s : inputs_->List_DesktopInfo_tp()) shown.push_back(&s);
    for (size_t i = 0; i < shown.size(); ++i) {
        const RDesktopSharer_Info& s = *shown[i];
        panel::TInputerViewItem* tile = list.Get_InputerViewItem(static_cast<int32_t>(i));
        if (!tile) tile = list.Add_ViewItem(panel::TInputerListView::kFillerWidth, panel::TInputerListView::kFillerHeight);
        if (!tile) break;
        // An input takes its stored alias through the video-input manager.
        const RDesktopSharer_Info* stored = store_.Find(s.ID_pc16);
        const std::u16string& alias = stored && !stored->Alias_pc16.empty() ? stored->Alias_pc16 : s.Alias_pc16;
        const std::u16string& alarm = stored ? stored->AlarmContent_pc16 : s.AlarmContent_pc16;
        tile->SetID_s16p(QString::fromStdU16String(s.ID_pc16));
        tile->SetDeveloper_u8p(s.Head_r.Developer_u8);
        tile->SetOnline_b8p(true);
        tile->Name_tp()->setText(QString::fromStdU16String(alias.empty() ? s.Name_pc16 : alias));
        tile->AlarmContent_tp()->setText(QString::fromStdU16String(alarm));
        panel::RInputerTile source;
        source.Head_au8 = headBytes(s.Head_r);
        source.ID_s16 = s.ID_pc16;
        source.Second_s16 = s.Name_pc16;
        source.Name_s16 = alias;
        source.Description_s16 = alarm;
        tile->Source_r = std::move(source);
    }
    while (list.ItemCount_n32p() > static_cast<int32_t>(shown.size()))
        if (!list.Del_ViewItem(list.ItemCount_n32p() - 1)) break;
}
