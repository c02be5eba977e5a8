// Stream units of a 1080p stream from a fake camera server through camlink
// and the client to the data callback, against the same bytes read from a
// plain loopback TCP socket. Run by hand (release build); prints units per
// second and send-to-callback times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/camera/client/net_head.h"
#include "libs/camera/client/sdk_client.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/tests/fake_camera_server.h"
#include "libs/camera/util/logger.h"

namespace camsdk {
Logger& componentLog() {
    static Logger logger("camclient_bench_wk.log", "camclient_bench_err.log", "/nonexistent");
    return logger;
}
}  // namespace camsdk

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUnits = 3000;
constexpr int kGop = 25;

uint64_t nowNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// A 1080p stream at about 8 Mbit/s: a key frame of 120 KB every 25 units, 25 KB otherwise.
std::vector<std::vector<uint8_t>> streamFrames() {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> payload(120000, 0x11);
    for (int i = 0; i < kUnits; ++i) {
        const bool key = i % kGop == 0;
        const size_t size = key ? 120000 : 25000;
        frames.push_back(camstream::buildUnit(key ? "I_FR" : "P_FR", 27, 1920, 1080, i, payload.data(), size));
    }
    return frames;
}

struct Result {
    double unitsPerSecond;
    double p50Us, p95Us;
};

struct Collector {
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> count{0};
    void add(const uint8_t* payload) {
        uint64_t sent;
        std::memcpy(&sent, payload, 8);
        const double us = (nowNs() - sent) / 1000.0;
        std::lock_guard lock(mutex);
        latencies.push_back(us);
        ++count;
    }
    Result result(double seconds) {
        std::sort(latencies.begin(), latencies.end());
        return {latencies.size() / seconds, latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100]};
    }
};

// Stamps the send time into the payload and sends each unit as a DATA frame.
double sendAll(const std::function<bool(const std::vector<uint8_t>&)>& send, std::vector<std::vector<uint8_t>>& units,
               Collector& c) {
    const auto start = Clock::now();
    for (auto& u : units) {
        const uint64_t t = nowNs();
        std::memcpy(u.data() + CAM_UNIT_HEAD_BYTES, &t, 8);
        if (!send(camtest::frameBytes("DATA", reinterpret_cast<const char*>(u.data()), 0, u))) return -1;
    }
    while (c.count < kUnits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Collector* gCollector = nullptr;
int32_t onData(uint32_t, int32_t, const uint8_t* data, uint32_t, void*) {
    gCollector->add(data);
    return 0;
}

Result throughClient() {
    camtest::FakeCameraServer server;
    server.start();
    server.onFrame = [](camtest::FakeCameraServer& s, const camtest::Frame& f) {
        if (f.command != "LOGI") return;
        std::vector<uint8_t> b(camclient::kHeadBytes, 0);
        uint32_t answer;
        std::memcpy(&answer, f.body.data() + 132, 4);
        answer = camclient::stampAnswer(answer);
        std::memcpy(b.data() + 132, &answer, 4);
        const std::string xml = "<DvrList><Dvr DeviceID=\"D\" StreamAddr=\"127.0.0.1\" StreamPort=\"" +
                                std::to_string(s.port()) + "\"><Channel Index=\"0\"/></Dvr></DvrList>";
        b.insert(b.end(), xml.begin(), xml.end() + 1);
        s.sendFrame("MSG_", "LOGI", 0, b);
    };
    // No decoder: the path up to the callback is what is measured.
    camclient::CSdkClient client([](const uint32_t*, int32_t) -> VideoFactory* { return nullptr; });
    client.start();
    const uint32_t login = client.login("127.0.0.1", server.port(), "u", "p");
    uint32_t play = 0;
    Collector c;
    gCollector = &c;
    for (int i = 0; i < 1000 && !play; ++i) {
        play = client.realPlay(login, 0, 0, 1, &onData, nullptr);
        if (!play) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!play) {
        std::fprintf(stderr, "no play\n");
        return {};
    }
    auto units = streamFrames();
    const double s = sendAll([&](const std::vector<uint8_t>& f) { return server.send(f); }, units, c);
    return c.result(s);
}

Result plainSocket() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int server = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Collector c;
    std::thread reader([&] {
        std::vector<uint8_t> in(1 << 20);
        size_t filled = 0;
        while (c.count < kUnits) {
            const ssize_t n = ::recv(client, in.data() + filled, in.size() - filled, 0);
            if (n <= 0) return;
            filled += n;
            size_t at = 0;
            while (filled - at >= 16) {
                uint32_t size;
                std::memcpy(&size, in.data() + at + 12, 4);
                if (filled - at < 16 + size) break;
                c.add(in.data() + at + 16 + CAM_UNIT_HEAD_BYTES);
                at += 16 + size;
            }
            std::memmove(in.data(), in.data() + at, filled - at);
            filled -= at;
        }
    });
    auto units = streamFrames();
    const double s = sendAll(
        [&](const std::vector<uint8_t>& f) {
            size_t at = 0;
            while (at < f.size()) {
                const ssize_t n = ::send(server, f.data() + at, f.size() - at, MSG_NOSIGNAL);
                if (n <= 0) return false;
                at += n;
            }
            return true;
        },
        units, c);
    reader.join();
    ::close(client);
    ::close(server);
    ::close(listener);
    return c.result(s);
}

}  // namespace

int main() {
    const Result plain = plainSocket();
    const Result sdk = throughClient();
    std::printf("%d units of a 1080p stream (120 KB key frames every %d, 25 KB otherwise)\n", kUnits, kGop);
    std::printf("%-26s %12s %12s %12s\n", "path", "units/s", "p50 us", "p95 us");
    std::printf("%-26s %12.0f %12.1f %12.1f\n", "plain loopback TCP", plain.unitsPerSecond, plain.p50Us, plain.p95Us);
    std::printf("%-26s %12.0f %12.1f %12.1f\n", "camlink + client", sdk.unitsPerSecond, sdk.p50Us, sdk.p95Us);
    std::printf("ratio client/plain:        %12.2f %12.2f %12.2f\n", sdk.unitsPerSecond / plain.unitsPerSecond,
                sdk.p50Us / plain.p50Us, sdk.p95Us / plain.p95Us);
    return 0;
}
