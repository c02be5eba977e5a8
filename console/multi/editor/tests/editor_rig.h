#pragma once
// The editor against the fake console-side control server: a host logged in
// over loopback and made current, the fake's 553 service granting or
// refusing the stream, and the granted stream handed to the case, which
// plays the server's side of it.
#include <dlfcn.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "controlserver/start/sdk_interface.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace editor_test {

using namespace std::chrono_literals;

inline const std::filesystem::path kStagedMedia =
    std::filesystem::path(WALL_STAGE_DIR) / "Bin" / "KWX" / "libmediabridge.so";
// Kept mapped after the binding lets go, so that what the codec libraries
// hold to the end is reported against their own names.
inline const bool kMediaPinned = dlopen(kStagedMedia.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;

inline constexpr uint64_t kGrantedRange = 0x0102030405060708ull;
inline constexpr uint64_t kViewer = 0x0000000A000000B0ull;

inline console::REditedViewer editedViewer(uint8_t kind = 2, uint16_t sub = 0x0103) {
    console::REditedViewer v;
    v.ID_u64 = kViewer;
    v.PlayKind_Main_u8 = kind;
    v.PlayKind_Sub_u16 = sub;
    v.URL_s16 = u"http://127.0.0.1/a";
    v.WindowBoundsrect_QDMX_r = {100, 50, 1060, 590};
    return v;
}

// The stream's server side as the case drives it.
struct EditorPeer {
    std::mutex mutex;  // guards request and stream
    std::vector<uint8_t> request;
    testsupport::PlainStream* stream = nullptr;
    std::atomic<int> requests{0};
    std::atomic<bool> done{false};
};

class EditorRig {
public:
    enum class Answer { Grant, Refuse, Silent };

    EditorRig() {
        testsupport::widgetApp();
        fake.setEditorService([this](testsupport::PlainStream& s, const std::vector<uint8_t>& first) {
            serve(s, first);
        });
        host = console_test::host(0, u"127.0.0.1");
        host->Head_r.Port_u16 = fake.port();
        rig.manager->AddZRPW(host);
    }
    ~EditorRig() {
        form.reset();
        peer.done = true;
    }
    bool login() {
        std::thread t([&] { rig.links->RunLogin(host); });
        const bool ready = rig.until([&] { return host->LoginReady_b8.load() && host->Logined_b8.load(); });
        t.join();
        if (ready) rig.manager->SetZRPWInfo_Current_prp(host);
        return ready;
    }
    console::TViewerVisualEditorForm& make(controlserver::TSDKInterface_FFMPEG_API* media = nullptr) {
        console::TViewerVisualEditorForm::Settings s;
        s.hosts = rig.manager.get();
        s.links = rig.links.get();
        s.media = media;
        s.SlidesOfViewer = slides;
        s.focusEnd = focusEnd;
        form = std::make_unique<console::TViewerVisualEditorForm>(std::move(s));
        return *form;
    }
    // The server's side of a granted stream, once it is there.
    testsupport::PlainStream* stream(std::chrono::milliseconds within = 20s) {
        testsupport::PlainStream* s = nullptr;
        testsupport::waitFor(
            [&] {
                std::lock_guard lock(peer.mutex);
                s = peer.stream;
                return s != nullptr;
            },
            within);
        return s;
    }
    // Delivers the form's queued events until the condition holds.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds within = 20s) {
        return testsupport::waitFor(
            [&] {
                QApplication::processEvents();
                return condition();
            },
            within);
    }
    // The next message on the stream of that size, acknowledgements passed over.
    std::optional<std::vector<uint8_t>> nextMessage(size_t size, std::chrono::milliseconds within = 10s) {
        auto* s = stream();
        if (!s) return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            auto head = s->readExactly(kMessageHeadSize, within);
            if (!head) return std::nullopt;
            const auto h = RMessageHead_Head::read(*head);
            if (!h || h->Head_r.Size_u32 < kMessageHeadSize) return std::nullopt;
            std::vector<uint8_t> m = *head;
            if (h->Head_r.Size_u32 > kMessageHeadSize) {
                auto rest = s->readExactly(h->Head_r.Size_u32 - kMessageHeadSize, within);
                if (!rest) return std::nullopt;
                m.insert(m.end(), rest->begin(), rest->end());
            }
            if (m.size() == size) return m;
        }
        return std::nullopt;
    }
    // What went to the host on the control link, of one SubType of MainType 2.
    std::vector<std::vector<uint8_t>> sentToHost(uint16_t subType) const {
        std::vector<std::vector<uint8_t>> out;
        for (auto& m : fake.received()) {
            const auto h = RMessageHead_Head::read(m);
            if (h && h->MainType_e8 == kMainCommand && h->SubType_e16 == subType) out.push_back(m);
        }
        return out;
    }

    std::atomic<Answer> answer{Answer::Grant};
    std::function<std::optional<console::RSlideList>(uint64_t)> slides;
    console::EEditorFocusEnd focusEnd = console::EEditorFocusEnd::PictureLeave;
    EditorPeer peer;
    console_test::LinkRig rig;
    console_test::FakeControlServer fake;
    console::PZRPWInfo host;
    std::unique_ptr<console::TViewerVisualEditorForm> form;

private:
    void serve(testsupport::PlainStream& s, const std::vector<uint8_t>& first) {
        ++peer.requests;
        {
            std::lock_guard lock(peer.mutex);
            peer.request = first;
        }
        const auto a = answer.load();
        if (a == Answer::Silent) {
            s.seesClose(20s);
            return;
        }
        auto grant = first;
        grant.resize(32);
        auto head = RMessageHead_Head::read(grant).value();
        std::swap(head.Sender_e16, head.Recevier_e16);
        head.Head_r.Size_u32 = 32;
        head.ACK_b8 = 0;
        if (a == Answer::Refuse) head.SubType_e16 = console::kSubTypeEditorRefused;
        auto bytes = head.bytes();
        common::ByteWriter w(bytes);
        w.u64(a == Answer::Refuse ? 0 : kGrantedRange);
        s.sendAll(bytes);
        if (a == Answer::Refuse) {
            s.seesClose(20s);
            return;
        }
        {
            std::lock_guard lock(peer.mutex);
            peer.stream = &s;
        }
        testsupport::waitFor([&] { return peer.done.load(); }, 120s);
        std::lock_guard lock(peer.mutex);
        peer.stream = nullptr;
    }
};

}  // namespace editor_test
