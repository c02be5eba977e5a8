// A stand-in for clipdeck or pictureplayer (by the name it is started as): it
// notes its argument and every datagram it gets in "<name>.log" beside itself,
// claims its caption, heartbeats from its own socket as the real player does
// and quits as the real one does. "<name>.ini" beside it ([FAKE]) changes what
// it reports: PORT (the host's command port), BEATMS (heartbeat period),
// WINDOW and TOKEN (the values its heartbeat names; its window is its own,
// told apart by its pid, unless COLOUR with DISPLAY makes a real one of that
// colour inside the viewer's window; PAINT instead paints the viewer's window
// itself, as clipdeck draws its pictures), SILENT=1 (no heartbeat),
// IGNOREQUIT=1 (a player that hangs on its way out), EXITMS and EXITCODE (a
// player that ends by itself that long after its start); a file "end.<pid>"
// beside it makes it end by itself with exit code 3.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_client.h"
#include "platform/ini.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/x_child_window.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1) out.push_back(line.substr(from, at - from));
    return out;
}

uint64_t number(const std::string& s) {
    try {
        return std::stoull(s);
    } catch (...) {
        return 0;
    }
}

struct Role {
    bool media;
    size_t fields;      // at least
    size_t windowField, viewerField, tokenField;
    uint16_t sender, quit;
};
constexpr Role kClipdeck{true, 8, 1, 6, 7, kComponentMediaPlayer, 600};
constexpr Role kPicturePlayer{false, 5, 1, 3, 4, kComponentPicturePlayer, 650};

std::vector<uint8_t> heartbeat(const Role& role, uint64_t window, uint64_t token, uint64_t viewer, int16_t volume) {
    common::ByteWriter w;
    auto head = makeHead(kMainForward, 6004, role.sender, kComponentHost, role.media ? 56 : 40, kVersionServerAndPlayers);
    head.Value_n16 = volume;
    head.writeTo(w);
    if (role.media) {
        w.u64(window);
        w.u64(token);
        w.u64(0);
    } else {
        w.u32(static_cast<uint32_t>(window));
        w.u32(static_cast<uint32_t>(token));
    }
    w.u64(viewer);
    return w.take();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto exe = platform::currentExecutablePath();
    const std::string name = exe.filename().string();
    const Role& role = name == "pictureplayer" ? kPicturePlayer : kClipdeck;
    std::ofstream log(exe.parent_path() / (name + ".log"), std::ios::app);
    const std::string line = argc > 1 ? argv[1] : "";
    log << "arg " << line << "\npid " << platform::currentProcessId() << std::endl;
    const auto f = fieldsOf(line);
    // As the real players: a command line that is not whole ends it at once.
    if (f.size() < role.fields) {
        log << "bad command line" << std::endl;
        return 1;
    }
    const platform::IniFile ini(exe.parent_path() / (name + ".ini"));
    auto presence = platform::WindowPresence::claim(f[0], &app);
    uint64_t window = 0x10000000u + static_cast<uint64_t>(platform::currentProcessId());
    std::unique_ptr<testsupport::XChildWindow> drawn;
    const int32_t colour = ini.ReadInteger("FAKE", "COLOUR", -1);
    const int32_t paint = ini.ReadInteger("FAKE", "PAINT", -1);
    if (paint >= 0 && std::getenv("DISPLAY")) {
        drawn = testsupport::XChildWindow::painter(std::getenv("DISPLAY"), number(f[role.windowField]),
                                                   static_cast<uint32_t>(paint));
        log << "painted " << (drawn ? drawn->id() : 0) << std::endl;
    } else if (colour >= 0 && std::getenv("DISPLAY")) {
        drawn = testsupport::XChildWindow::open(std::getenv("DISPLAY"), number(f[role.windowField]),
                                                static_cast<uint32_t>(colour));
        log << "drawn " << (drawn ? drawn->id() : 0) << std::endl;
        if (drawn) window = drawn->id();
    }
    window = static_cast<uint64_t>(ini.ReadInteger("FAKE", "WINDOW", static_cast<int32_t>(window & 0x7FFFFFFF)));
    const uint64_t token = static_cast<uint64_t>(ini.ReadInteger("FAKE", "TOKEN", static_cast<int32_t>(number(f[role.tokenField]))));
    const uint64_t viewer = number(f[role.viewerField]);
    const auto period = std::chrono::milliseconds(ini.ReadInteger("FAKE", "BEATMS", 200));
    const bool silent = ini.ReadBool("FAKE", "SILENT", false);
    const bool ignoreQuit = ini.ReadBool("FAKE", "IGNOREQUIT", false);
    const auto port = static_cast<uint16_t>(ini.ReadInteger("FAKE", "PORT", 36963));
    const int32_t exitMs = ini.ReadInteger("FAKE", "EXITMS", -1);
    const int exitCode = ini.ReadInteger("FAKE", "EXITCODE", 0);
    const auto startedAt = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> quitAt;

    TClientSocket_UDP socket;
    auto beat = heartbeat(role, window, token, viewer, role.media ? static_cast<int16_t>(number(f[5])) : 0);
    auto nextBeat = std::chrono::steady_clock::now();
    int orphanQuits = 0;
    for (;;) {
        // The host gone, its player goes too.
        if (!platform::mutexExists(kHostMutexName)) {
            log << "host gone" << std::endl;
            return 0;
        }
        if (std::filesystem::exists(exe.parent_path() / ("end." + std::to_string(platform::currentProcessId())))) {
            log << "exit 3" << std::endl;
            return 3;
        }
        if (exitMs >= 0 && std::chrono::steady_clock::now() >= startedAt + std::chrono::milliseconds(exitMs)) {
            log << "exit " << exitCode << std::endl;
            return exitCode;
        }
        if (std::chrono::steady_clock::now() >= nextBeat) {
            if (!silent && !quitAt) socket.SendBuffer("127.0.0.1", port, beat.data(), static_cast<int32_t>(beat.size()));
            nextBeat += period;
            if (drawn && !quitAt) drawn->fitParent();
        }
        std::vector<uint8_t> got(65536);
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 20);
        QCoreApplication::processEvents();
        // The rest of a quit burst is noted too before it goes.
        if (quitAt && std::chrono::steady_clock::now() > *quitAt + 300ms) return 0;
        if (n < 0) std::this_thread::sleep_for(20ms);
        if (n < static_cast<int32_t>(kMessageHeadSize)) continue;
        got.resize(static_cast<size_t>(n));
        const auto head = RMessageHead_Head::read(got);
        if (!head) continue;
        log << "recv " << head->SubType_e16 << " kind " << int(head->Head_r.Kind_u8) << " value " << head->Value_n16
            << " size " << n << " from " << ntohs(from.sin_port) << std::endl;
        // pictureplayer names its new viewer from now on.
        if (!role.media && head->SubType_e16 == 655 && n >= 32) {
            common::ByteReader r(got.data() + 24, 8);
            beat = heartbeat(role, window, token, r.u64(), 0);
        }
        if (head->SubType_e16 != role.quit) continue;
        // pictureplayer: an orphan's quit (Kind 200) counts to three.
        if (!role.media && head->Head_r.Kind_u8 == 200 && ++orphanQuits < 3) continue;
        if (ignoreQuit || quitAt) continue;
        log << "quit" << std::endl;
        quitAt = std::chrono::steady_clock::now();
    }
}
