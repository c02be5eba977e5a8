// Stands in for docplayer where the host's side is tested: notes its command
// line, announces itself with the real 48-byte heartbeat (sender 30011) from
// one socket and notes every command that comes back on it. It ends on 750,
// as the real one does, unless FAKE_DOCPLAYER_STUBBORN is set (a player that
// hangs), and on its own after 60 s so that it never outlives a test; a file
// "end.<pid>" in its folder makes it end by itself with exit code 3.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_client.h"
#include "platform/process.h"

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string current;
    for (char c : line.substr(line.find(';') == std::string::npos ? line.size() : line.find(';') + 1)) {
        if (c == ';' || c == ',') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

uint64_t number(const std::vector<std::string>& f, size_t i) {
    return i < f.size() ? std::strtoull(f[i].c_str(), nullptr, 10) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dirText = std::getenv("FAKE_DOCPLAYER_DIR");
    const std::filesystem::path dir = dirText ? dirText : platform::currentExecutableDir();
    const std::string line = argc > 1 ? argv[1] : "";
    const std::string stem = (dir / ("docplayer-" + std::to_string(::getpid()))).string();
    {
        std::ofstream(stem + ".tmp") << line;
        std::filesystem::rename(stem + ".tmp", stem + ".args");
    }
    const auto f = fields(line);
    // 0 caption, 1 viewer, 2 play window, 3 cover, 4 file, 5 kind, 6 read-only, 7 user data
    const uint64_t viewer = number(f, 1);
    const uint32_t userData = static_cast<uint32_t>(number(f, 7));
    const uint32_t form = 0x4000000u + static_cast<uint32_t>(::getpid());
    const bool stubborn = std::getenv("FAKE_DOCPLAYER_STUBBORN") != nullptr;

    TClientSocket_UDP socket;
    std::ofstream got(stem + ".got", std::ios::app);
    const auto endSign = dir / ("end." + std::to_string(::getpid()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto lastBeat = std::chrono::steady_clock::time_point{};
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(endSign)) return 3;
        if (std::chrono::steady_clock::now() - lastBeat > std::chrono::milliseconds(200)) {
            common::ByteWriter w;
            auto head = makeHead(kMainForward, 6004, kComponentOfficePlayer, kComponentHost, 48, kVersionServerAndPlayers);
            head.Head_r.Kind_u8 = static_cast<uint8_t>(number(f, 5));
            head.writeTo(w);
            w.u64(viewer);
            w.u32(form);
            w.u32(form);
            w.u32(userData);
            w.u32(0);
            const auto beat = w.take();
            socket.SendBuffer("127.0.0.1", 36963, beat.data(), static_cast<int32_t>(beat.size()));
            lastBeat = std::chrono::steady_clock::now();
        }
        std::vector<uint8_t> buffer(512);
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(buffer.data(), 512, from, 20);
        if (n < 24) continue;
        const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
        if (!head) continue;
        got << head->SubType_e16 << " " << head->Value_n16 << " " << head->Value_n32 << " " << int(head->MainType_e8)
            << " " << head->Sender_e16 << "\n"
            << std::flush;
        if (head->SubType_e16 == 750 && !stubborn) return 0;
    }
    return 0;
}
