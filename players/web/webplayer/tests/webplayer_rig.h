#pragma once
// The real webplayer on a test wall: a copy of the program in a scratch
// folder of its own (its Pos/ and HS/ files stay there), a local web site, an
// X window of the test as the viewer, and the player's peers: a fake host
// that reads the player's datagrams and sends it commands at will, and the
// fake sub-controller and control server of testsupport.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace webtest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kToken = 0x00C0FFEE;
constexpr uint64_t kViewer = 77;

// The host as the player sees it: its window, its mutex and port 36963.
class FakeHost {
public:
    FakeHost() {
        testsupport::coreApp();
        mutex_ = platform::NamedMutex::claim("KWX_Qalvorend");
        receiver_ = std::make_unique<platform::MessageReceiver>("fake-host");
        window_ = platform::WindowPresence::claim("KWX_QDMX", receiver_.get());
        socket_.SetPort_u16p(36963);
        open_ = socket_.Open(false, "127.0.0.1");
    }
    bool ok() const { return mutex_ && window_ && open_; }
    void dropWindow() { window_.reset(); }
    void dropMutex() { mutex_.reset(); }

    // Next datagram from the player; heartbeats are answered with the token
    // on the way (and kept too).
    std::optional<Bytes> next(std::chrono::milliseconds timeout) {
        uint8_t buffer[4096];
        sockaddr_in from{};
        const int32_t n = socket_.ReceiveBuffer(buffer, sizeof buffer, from, static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        Bytes d(buffer, buffer + n);
        {
            std::lock_guard lock(mutex2_);
            player_ = from;
        }
        const auto h = RMessageHead_Head::read(d);
        if (h && h->MainType_e8 == kMainForward && answerHeartbeats) send(heartbeatReply(d, replyToken));
        return d;
    }
    // Waits for a message of that sub type, dropping the others.
    std::optional<Bytes> waitFor(uint8_t mainType, uint16_t subType, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            auto d = next(200ms);
            if (!d) continue;
            const auto h = RMessageHead_Head::read(*d);
            if (h && h->MainType_e8 == mainType && h->SubType_e16 == subType) return d;
        }
        return std::nullopt;
    }
    bool send(const Bytes& d) {
        std::lock_guard lock(mutex2_);
        if (player_.sin_port == 0) return false;
        return socket_.SendBuffer(player_, d.data(), static_cast<int32_t>(d.size())) == static_cast<int32_t>(d.size());
    }
    static Bytes heartbeatReply(const Bytes& beat, uint32_t token) {
        auto h = *RMessageHead_Head::read(beat);
        h.Head_r.Size_u32 = 40;
        h.Sender_e16 = kComponentHost;
        h.Recevier_e16 = kComponentWebPlayer;
        common::ByteWriter w;
        h.writeTo(w);
        w.u64(common::ByteReader(std::span<const uint8_t>(beat).subspan(32)).u64());
        w.u64(token);
        return w.take();
    }
    static Bytes command(uint16_t subType, uint8_t kind = 0, Bytes body = {}) {
        auto h = makeHead(kMainCommand, subType, kComponentHost, kComponentWebPlayer,
                          static_cast<uint32_t>(24 + body.size()));
        h.Head_r.Kind_u8 = kind;
        Bytes m = h.bytes();
        m.insert(m.end(), body.begin(), body.end());
        return m;
    }
    static Bytes showUrl(std::u16string_view url, uint8_t kind) {
        common::ByteWriter w;
        writeCountedString(w, url);
        return command(701, kind, w.take());
    }

    bool answerHeartbeats = true;
    uint32_t replyToken = kToken;

private:
    std::optional<platform::NamedMutex> mutex_;
    std::unique_ptr<platform::MessageReceiver> receiver_;
    std::optional<platform::WindowPresence> window_;
    TServerSocket_UDP socket_;
    bool open_ = false;
    std::mutex mutex2_;  // guards player_
    sockaddr_in player_{};
};

// Pages in one colour each, a page that never answers, and a login form
// whose own small selector function fills and presses it.
class LocalSite {
public:
    LocalSite() {
        auto colour = [](const char* css) {
            return std::string("<html><body style='margin:0;background:") + css +
                   "'><div style='height:4000px;width:4000px'></div></body></html>";
        };
        server_.Get("/red", [=](const httplib::Request&, httplib::Response& r) { r.set_content(colour("#ff0000"), "text/html"); });
        server_.Get("/green", [=](const httplib::Request&, httplib::Response& r) { r.set_content(colour("#00ff00"), "text/html"); });
        server_.Get("/never", [this](const httplib::Request&, httplib::Response& r) {
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(100ms);
            r.set_content("late", "text/plain");
        });
        // A text area keeps a line break that an input field would strip;
        // the button reports the values as they stand in the fields.
        server_.Get("/login", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<html><body><script>"
                "function $(s){var e=document.querySelector(s);"
                "return {val:function(v){e.value=v;},click:function(){e.click();}};}"
                "function report(){fetch('/posted?user='+encodeURIComponent(document.getElementById('user').value)"
                "+'&pass='+encodeURIComponent(document.getElementById('pass#1').value));}"
                "</script><input id='user'><textarea id='pass#1'></textarea>"
                "<button id='go' type='button' onclick='report()'>go</button></body></html>",
                "text/html");
        });
        server_.Get("/posted", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard lock(mutex_);
            posts_.push_back({q.get_param_value("user"), q.get_param_value("pass")});
            r.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        testsupport::waitFor([this] { return server_.is_running(); }, 5s);
    }
    ~LocalSite() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::u16string url(const char* path) const {
        return platform::toUtf16("http://127.0.0.1:" + std::to_string(port_) + path);
    }
    std::vector<std::pair<std::string, std::string>> posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // guards posts_
    std::vector<std::pair<std::string, std::string>> posts_;
};

struct PlayerRig {
    PlayerRig() {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) {
            skip = why;
            return;
        }
        wall = std::make_unique<testsupport::TestWall>(1, 1, 1280, 720);
        if (!wall->started()) {
            skip = wall->failure();
            return;
        }
        canvas = std::make_unique<testsupport::XCanvas>(wall->display());
        playWindow = canvas->showWindow({100, 100, 640, 480}, 0x123456);
        const auto dir = folder.path() / "Bin" / "HApp";
        fs::create_directories(dir);
        program = dir / "webplayer";
        fs::copy_file(fs::path(WALL_STAGE_DIR) / "Bin" / "HApp" / "webplayer", program);
    }
    ~PlayerRig() {
        if (pid > 0 && platform::isProcessRunning(pid)) platform::endProcess(pid, 3s);
    }
    std::string line(const std::u16string& url, uint64_t viewer = kViewer, bool closeField = true) const {
        std::string l = ";qvrBrowser_9;" + std::to_string(viewer) + ";" + std::to_string(playWindow) + ";" +
                        platform::toUtf8(url) + ";0;" + std::to_string(kToken) + ";0;100,100,640,480;0;-1;N;30";
        return closeField ? l + ";" : l;
    }
    // sandboxOff: the test turns the engine's sandbox off itself (it refuses
    // to run as root), else the player is left to find out that it must.
    bool start(const std::string& commandLine, bool sandboxOff = true) {
        const std::vector<std::pair<const char*, std::optional<std::string>>> env = {
            {"DISPLAY", wall->display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QTWEBENGINE_DISABLE_SANDBOX", sandboxOff ? std::optional<std::string>("1") : std::nullopt},
            {"QTWEBENGINE_CHROMIUM_FLAGS", sandboxOff ? "--disable-gpu --no-sandbox" : "--disable-gpu"},
            // The engine's own code frees a file: page's loader with a
            // sized delete of another type; the fault is none of ours.
            {"ASAN_OPTIONS", "detect_leaks=0:new_delete_type_mismatch=0"},
            {"QT_QUICK_BACKEND", "software"},
        };
        std::vector<std::optional<std::string>> kept;
        for (const auto& [name, value] : env) {
            const char* old = std::getenv(name);
            kept.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        const auto child = platform::spawnProcess(program, {commandLine}, program.parent_path());
        for (size_t i = 0; i < env.size(); ++i) {
            if (kept[i]) ::setenv(env[i].first, kept[i]->c_str(), 1);
            else ::unsetenv(env[i].first);
        }
        pid = child ? child.pid : 0;
        return pid > 0;
    }
    bool ended(std::chrono::milliseconds timeout) {
        return platform::waitForChildExit(pid, timeout).has_value();
    }
    // The colour in the middle of the viewer window.
    uint32_t centre() {
        const auto pixels = canvas->readWindow(playWindow, 640, 480);
        return pixels.empty() ? 0xDEADu : pixels[240 * 640 + 320];
    }
    bool shows(uint32_t colour, std::chrono::milliseconds timeout) {
        return testsupport::waitFor([&] { return centre() == colour; }, timeout);
    }

    std::string skip;
    std::unique_ptr<testsupport::TestWall> wall;
    std::unique_ptr<testsupport::XCanvas> canvas;
    uint64_t playWindow = 0;
    testsupport::ScratchDir folder;
    fs::path program;
    int pid = 0;
};

inline std::u16string urlOf291(const Bytes& d) {
    common::ByteReader r(std::span<const uint8_t>(d).subspan(40));
    return readCountedString(r).value_or(u"?");
}

}  // namespace webtest
