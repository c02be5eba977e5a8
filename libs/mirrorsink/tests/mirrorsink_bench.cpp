// By hand, in a release build, as root (the ports are fixed, so it enters a
// private network): the access units of a 1080p-sized stream through each
// transport over loopback, and the erasure rebuild of one group against a
// memcpy of the same bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "libs/mirrorsink/erasure.h"
#include "libs/mirrorsink/kcp.h"
#include "libs/mirrorsink/mirrorsink.h"
#include "libs/mirrorsink/msock.h"
#include "libs/mirrorsink/tests/fec_sender.h"
#include "libs/mirrorsink/tests/stream.h"
#include "testsupport/private_network.h"

namespace sock = mirrorsink::sock;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kUnits = 600;  // 20 s of a 30 fps stream
// Guards sentAt and arrivedAt, which run writes while submit may be called by the library for
// units still on their way. The arrived counter is atomic, so the wait loop in run can poll it
// without this lock.
std::mutex lock;
std::vector<Clock::time_point> sentAt, arrivedAt;
std::atomic<int> arrived{0};

// Finds the unit's number in bytes 5 to 8, where stream put it behind the start code and NAL byte,
// and stamps the arrival. Only the first copy counts: a default time point means not yet seen, so
// a repeated unit changes neither the stamp nor the counter. Data under 9 bytes has no number, and
// a number past the vector is ignored.
void submit(int, const uint8_t* data, int length) {
    if (length < 9) return;
    uint32_t index;
    std::memcpy(&index, data + 5, 4);
    std::lock_guard<std::mutex> hold(lock);
    if (index < arrivedAt.size() && arrivedAt[index] == Clock::time_point{}) {
        arrivedAt[index] = Clock::now();
        ++arrived;
    }
}

// A 1080p stream at about 8 Mbit/s: a 200 KB key picture every 60, 30 KB otherwise.
std::vector<mstest::Unit> stream() {
    // The fixed seed gives the same units on each run, so results can be compared.
    std::mt19937 random(1);
    std::vector<mstest::Unit> units;
    for (int i = 0; i < kUnits; ++i) {
        // Over 600 units this makes 10 key pictures of 200,000 bytes and 590 others averaging
        // about 30,000, some 19.7 MB for 20 s of video, or about 7.9 Mbit/s.
        size_t size = i % 60 == 0 ? 200000 : 25000 + random() % 10000;
        mstest::Unit u{0, 0, 0, 1, static_cast<uint8_t>(i % 60 == 0 ? 0x65 : 0x41)};
        u.resize(size);
        // The set low bit keeps these filler bytes from being zero, so no start code can form
        // within them.
        for (size_t k = 9; k < size; ++k) u[k] = static_cast<uint8_t>(random() | 1);
        uint32_t index = static_cast<uint32_t>(i);
        std::memcpy(&u[5], &index, 4);
        units.push_back(u);
    }
    return units;
}

// Latencies are in milliseconds. The zeros stand when no unit arrived, since run then skips the
// percentiles and the rate.
struct Result {
    double unitsPerSecond = 0, p50 = 0, p95 = 0;
    int delivered = 0;
};

// Opens the control connection, greets with the wanted transport in byte 24 and asks for a video
// share with 0x13. The replies are not read. The caller owns the returned socket and keeps it open
// while media flows.
int startShare(uint8_t transport) {
    int fd = sock::tcpConnect(sock::loopbackIp(), 10000, 2000);
    auto frame = [fd](Bytes body) {
        // The four-byte length head is big-endian and only its last byte is filled, so a body may
        // have at most 255 bytes. The greeting goes out as 0 0 0 32 and then its 32 bytes.
        Bytes b{0, 0, 0, static_cast<uint8_t>(body.size())};
        b.insert(b.end(), body.begin(), body.end());
        // A write may take only part of the frame, so the position moves by what was accepted.
        for (size_t at = 0; at < b.size();) {
            sock::waitWritable(fd, 1000);
            int n = sock::writeSome(fd, b.data() + at, b.size() - at);
            if (n > 0) at += static_cast<size_t>(n);
        }
    };
    Bytes greet(32, 0);
    greet[0] = 0x99;
    greet[24] = transport;
    frame(greet);
    frame({0x13});
    // Leaves the library time to act on the start request before the first media packet is sent,
    // as no reply is awaited here.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return fd;
}

// Runs one whole library session for one transport: start, share, send the units, wait for
// arrivals, work out the figures, shut down. The library must be destroyed before the next call,
// because a second start is refused while one is running.
Result run(uint8_t transport, const std::vector<mstest::Unit>& units) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // Done before the library starts, so that no stamp of the previous transport survives. The
        // size of arrivedAt is also the bound submit checks a number against.
        sentAt.assign(units.size(), {});
        arrivedAt.assign(units.size(), {});
        arrived = 0;
    }
    MirrorSinkParam param{1, 16, 10000};
    MirrorSinkVideoCallbacks video{nullptr, nullptr, submit, nullptr, nullptr};
    MirrorSinkLibInit(&param, &video, nullptr);
    int tcp = startShare(transport);
    int udp = sock::udpBind(0, sock::loopbackIp());
    std::mt19937 random(2);
    // Sleeps at least 200 µs after every 16th packet, which holds the rate below about 80,000
    // packets a second. The counter lives outside the loop, so the pacing carries on from one unit
    // to the next.
    auto pace = [](int& n) {
        if (++n % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    auto start = Clock::now();
    int packets = 0;
    std::atomic<bool> stop{false};
    std::thread kcpThread;
    std::mutex kcpLock;
    mirrorsink::KcpLink link(0, [udp](const uint8_t* d, int n) {
        sock::sendTo(udp, sock::loopbackIp(), 40000, d, static_cast<size_t>(n));
    });
    bool overKcp = transport == 252 || transport == 206;
    if (overKcp) {
        // Drives the KCP clock and feeds in what comes back on the UDP socket. The sending loop
        // uses the same link, so each use of it is under kcpLock. The wait for a datagram is
        // outside the lock and ends after 1 ms, which keeps update running when nothing arrives.
        kcpThread = std::thread([&] {
            uint8_t buffer[4096];
            while (!stop) {
                {
                    std::lock_guard<std::mutex> hold(kcpLock);
                    link.update(static_cast<uint32_t>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
                }
                if (sock::waitReadable(udp, 1) != 1) continue;
                uint32_t ip;
                uint16_t port;
                int n = sock::receiveFrom(udp, buffer, sizeof buffer, &ip, &port);
                std::lock_guard<std::mutex> hold(kcpLock);
                if (n > 0) link.input(buffer, n);
            }
        });
    }
    mstest::FecSender fec(8, 2, 1000);
    uint16_t seq = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const mstest::Unit& u = units[i];
        if (transport == 0) {
            for (const auto& p : mstest::packetise(u, seq)) {
                sock::sendTo(udp, sock::loopbackIp(), 40000, p.data(), p.size());
                pace(packets);
            }
        } else if (transport == 252) {
            while (true) {
                {
                    std::lock_guard<std::mutex> hold(kcpLock);
                    // Holds back new units while 800 or more segments are unacknowledged. The lock
                    // is released before the sleep, because the other thread needs it to take in
                    // the acknowledgements that lower the count.
                    if (link.unacknowledged() < 800) {
                        link.send(u.data(), static_cast<int>(u.size()));
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        } else {
            fec.addSample(u, u[4] == 0x65);
            for (const auto& f : fec.flush()) {
                Bytes d = fec.unit({&f});
                if (transport == 254) {
                    // Drawn for each datagram from a seeded generator, so the same pattern of
                    // losses comes back on each run. A skipped datagram is not paced either.
                    if (std::uniform_real_distribution<>(0, 1)(random) < 0.05) continue;  // 5 % lost
                    sock::sendTo(udp, sock::loopbackIp(), 40000, d.data(), d.size());
                    pace(packets);
                } else {
                    std::lock_guard<std::mutex> hold(kcpLock);
                    link.send(d.data(), static_cast<int>(d.size()));
                }
            }
        }
        // The time is taken after the unit's last packet was handed over, so pacing and waiting
        // for the KCP window are not part of its latency.
        std::lock_guard<std::mutex> hold(lock);
        sentAt[i] = Clock::now();
    }
    // Ends as soon as all units are in, or after 60 s. The lossy transport may never reach the
    // full count, so it stops after half a second without an arrival.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (arrived < static_cast<int>(units.size()) && Clock::now() < deadline) {
        int before = arrived;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (transport == 254 && arrived == before) break;  // what was lost beyond repair stays lost
    }
    // Only now may the KCP thread end, since resending needs its update and input calls until the
    // last unit is through. It is joined before the socket it reads is closed.
    stop = true;
    if (kcpThread.joinable()) kcpThread.join();
    Result r;
    std::vector<double> latency;
    Clock::time_point last = start;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = 0; i < units.size(); ++i) {
            if (arrivedAt[i] == Clock::time_point{}) continue;
            latency.push_back(std::chrono::duration<double, std::milli>(arrivedAt[i] - sentAt[i]).count());
            last = std::max(last, arrivedAt[i]);
        }
    }
    std::sort(latency.begin(), latency.end());
    r.delivered = static_cast<int>(latency.size());
    if (!latency.empty()) {
        // The list is sorted, so these are plain positions: with 600 arrivals, entries 300 and
        // 570. A single arrival gives entry 0 for both.
        r.p50 = latency[latency.size() / 2];
        r.p95 = latency[latency.size() * 95 / 100];
        // Measured up to the last arrival, so the idle polling after it does not lower the rate.
        r.unitsPerSecond = r.delivered / std::chrono::duration<double>(last - start).count();
    }
    sock::closeFd(udp);
    sock::closeFd(tcp);
    MirrorSinkLibDestroy();
    return r;
}

// Times the decode of a group with two data packets missing, then a copy of the same eight packets
// as a yardstick.
void erasureRebuild() {
    const int k = 8, n = 16, length = 1000, rounds = 20000;
    mirrorsink::ErasureCode code(k, n);
    std::vector<Bytes> all(n, Bytes(length));
    std::vector<const uint8_t*> data;
    std::mt19937 random(4);
    for (int i = 0; i < k; ++i) {
        for (auto& b : all[i]) b = static_cast<uint8_t>(random());
        data.push_back(all[i].data());
    }
    for (int i = k; i < n; ++i) code.encode(data.data(), i, all[i].data(), length);
    // Exactly k indices, in the same order as packets: entry j tells decode which packet of the
    // group packets[j] is.
    std::vector<int> held{0, 1, 3, 4, 5, 7, 8, 9};  // data 2 and 6 lost, parity 8 and 9 used
    std::vector<const uint8_t*> packets;
    for (int i : held) packets.push_back(all[i].data());
    std::vector<Bytes> out;
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) code.decode(held, packets, out, length);
    auto t1 = Clock::now();
    Bytes copy(k * length);
    for (int i = 0; i < rounds; ++i) {
        for (int j = 0; j < k; ++j) std::memcpy(copy.data() + j * length, packets[j], length);
        // Tells the compiler that the copied bytes are read, so it cannot drop copies whose result
        // is otherwise unused.
        asm volatile("" : : "r"(copy.data()) : "memory");
    }
    auto t2 = Clock::now();
    double rebuild = std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
    double memcpyUs = std::chrono::duration<double, std::micro>(t2 - t1).count() / rounds;
    std::printf("erasure rebuild of a group (k 8, 2 lost, 1000 bytes): %.2f us, memcpy of the same bytes %.3f us, "
                "ratio %.1f\n",
                rebuild, memcpyUs, rebuild / memcpyUs);
}

}  // namespace

int main() {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "needs a private network: %s\n", why.c_str());
        return 1;
    }
    std::vector<mstest::Unit> units = stream();
    // Plain RTP has to stay first: its result becomes the base for the ratios in the later rows,
    // and its own row shows x1.00.
    const std::pair<const char*, uint8_t> transports[] = {
        {"RTP", 0}, {"FEC k 8 r 2, 5 % loss", 254}, {"KCP", 252}, {"FEC over KCP", 206}};
    Result base;
    for (auto [name, value] : transports) {
        Result r = run(value, units);
        if (value == 0) base = r;
        std::printf("%-22s units %d/%d  %.1f units/s (x%.2f)  p50 %.2f ms (x%.2f)  p95 %.2f ms (x%.2f)\n", name,
                    r.delivered, kUnits, r.unitsPerSecond, r.unitsPerSecond / base.unitsPerSecond, r.p50,
                    r.p50 / base.p50, r.p95, r.p95 / base.p95);
    }
    erasureRebuild();
    return 0;
}
