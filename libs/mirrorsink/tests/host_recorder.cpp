/*
 * Stands in for the application on one side of the library and for a remote sender on the other.
 * Callbacks turn each notification into a line of text, while log lines and video units go to
 * lists of their own; one mutex guards all three. Tests start the library, act through a Sender,
 * then poll the lists until the expected entry appears or time runs out. The lists are emptied at
 * each start, so a test sees only what happened since. The sender's messages travel as a four-byte
 * length followed by the body.
 */
#include "libs/mirrorsink/tests/host_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>

#include "libs/mirrorsink/msock.h"
#include "testsupport/private_network.h"
#include "testsupport/wait.h"

namespace mstest {
namespace {

// Guards the three containers below, which callbacks fill while a test polls them. It is not
// recursive, so no function may call record() or a getter while holding it.
std::mutex lock;
std::vector<std::string> recorded;
std::vector<std::string> logs;
std::map<int, std::vector<std::vector<uint8_t>>> slotUnits;

void record(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    recorded.push_back(line);
}
// Puts one space between parts: "DrSetup", "1" and "3" give "DrSetup 1 3". Tests compare these
// lines whole, so a change of format breaks their expectations.
std::string join(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}
std::string n(int v) { return std::to_string(v); }

void videoStatus(int a, int b, int c) { record(join({"NotifyVideoStatus", n(a), n(b), n(c)})); }
void connState(int a, int b, int c, const char* e) { record(join({"NtfyConnState", n(a), n(b), n(c), e})); }
void hostInfo(int a, int b, const char* e) { record(join({"NtfyConnHostInfo", n(a), n(b), e})); }
void resetResult(int a, int b) { record(join({"NtfyResetEncoderResult", n(a), n(b)})); }
// Log text stays out of the event list, so tests can compare the exact sequence of events whatever
// the library logs.
void mainLog(int level, const char* text) {
    std::lock_guard<std::mutex> hold(lock);
    logs.push_back(n(level) + " " + text);
}
int drSetup(int a, int b) {
    record(join({"DrSetup", n(a), n(b)}));
    return 0;
}
void drCleanup(int a) { record(join({"DrCleanup", n(a)})); }
// Units are kept by slot and leave no event line. The bytes are copied, so they remain readable
// after the callback returns.
void submit(int slot, const uint8_t* data, int length) {
    std::lock_guard<std::mutex> hold(lock);
    slotUnits[slot].emplace_back(data, data + length);
}
void resolution(int a, int w, int h) { record(join({"NotifyResolution", n(a), n(w), n(h)})); }
void rotate(int a, int d) { record(join({"NotifyRotate", n(a), n(d)})); }
int arInit() {
    record("ArInit");
    return 0;
}
void sample(const uint8_t*, int length) { record("Sample " + n(length)); }

// Static storage keeps the addresses handed to the library valid after startLibrary has returned.
MirrorSinkVideoCallbacks video;
MirrorSinkAudioCallbacks audio;

}  // namespace

void enterNetwork() {
    // A function-local static runs its initialiser once, even with several threads calling. A
    // failure is therefore reported in the test that called first and is not tried again by later
    // ones.
    static bool entered = [] {
        std::string why;
        bool ok = testsupport::enterPrivateNetwork(&why);
        if (!ok) ADD_FAILURE() << why;
        return ok;
    }();
    (void)entered;
}

// The network must be entered before init opens the fixed ports, and the lists cleared before it,
// so that nothing reported during start-up is lost.
bool startLibrary(int mediaLimit, int connectLimit, int port) {
    enterNetwork();
    clearEvents();
    MirrorSinkParam param{mediaLimit, connectLimit, port, videoStatus, connState, hostInfo, resetResult, mainLog};
    video = {drSetup, drCleanup, submit, resolution, rotate};
    audio = {arInit, nullptr, sample};
    return MirrorSinkLibInit(&param, &video, &audio) == 0;
}

// Leaves the recordings in place, so they can still be read after the library has stopped; the
// next start clears them.
void stopLibrary() { MirrorSinkLibDestroy(); }

// Returns a copy made under the lock, so the caller can walk it while callbacks go on adding
// lines.
std::vector<std::string> events() {
    std::lock_guard<std::mutex> hold(lock);
    return recorded;
}
std::vector<std::string> logLines() {
    std::lock_guard<std::mutex> hold(lock);
    return logs;
}
// Looking up a slot without units adds an empty list to the map. Even this read changes the map
// and needs the lock.
std::vector<std::vector<uint8_t>> units(int slot) {
    std::lock_guard<std::mutex> hold(lock);
    return slotUnits[slot];
}
void clearEvents() {
    std::lock_guard<std::mutex> hold(lock);
    recorded.clear();
    logs.clear();
    slotUnits.clear();
}

// Searches everything recorded since the last clear. A line that came before the call matches at
// once, so waiting twice for the same text does not prove that it happened twice.
bool waitEvent(const std::string& line, std::chrono::milliseconds timeout) {
    return testsupport::waitFor(
        [&] {
            for (const std::string& e : events()) {
                if (e == line) return true;
            }
            return false;
        },
        timeout);
}

// Matches any part of a log line, which starts with its level, as in "3 text".
bool waitLog(const std::string& part, std::chrono::milliseconds timeout) {
    return testsupport::waitFor(
        [&] {
            for (const std::string& l : logLines()) {
                if (l.find(part) != std::string::npos) return true;
            }
            return false;
        },
        timeout);
}

// Returns once at least count units are there; more may have arrived by then.
bool waitUnits(int slot, size_t count, std::chrono::milliseconds timeout) {
    return testsupport::waitFor([&] { return units(slot).size() >= count; }, timeout);
}

// A cut, not a filter: after the first match everything is kept. From "A 1", "B 2", "A 3" the
// prefix "B" gives "B 2", "A 3"; without a match the result is empty.
std::vector<std::string> eventsStartingWith(const std::string& prefix) {
    std::vector<std::string> all = events(), out;
    bool on = false;
    for (const std::string& e : all) {
        on = on || e.rfind(prefix, 0) == 0;
        if (on) out.push_back(e);
    }
    return out;
}

// Retries for about ten seconds, since the library may not be listening yet. Failure is not
// reported here: fd_ stays negative and connected() returns false.
Sender::Sender(int port) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + seconds(10);
    while (fd_ < 0 && steady_clock::now() < deadline) {
        fd_ = mirrorsink::sock::tcpConnect(mirrorsink::sock::loopbackIp(), port, 1000);
        // A condition that is never true turns waitFor into a plain pause of 50 ms between
        // attempts.
        if (fd_ < 0) testsupport::waitFor([] { return false; }, milliseconds(50));
    }
}

Sender::~Sender() { mirrorsink::sock::closeFd(fd_); }

// A write may take only part of the bytes, so sent marks where to go on, and kRetry leads back to
// the wait. On false, some bytes may already be out and the stream can no longer be used for whole
// messages.
bool Sender::sendRaw(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (mirrorsink::sock::waitWritable(fd_, 5000) != 1) return false;
        int n = mirrorsink::sock::writeSome(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
        else if (n != mirrorsink::sock::kRetry) return false;
    }
    return true;
}

bool Sender::sendFrame(const std::vector<uint8_t>& body) {
    uint32_t n = static_cast<uint32_t>(body.size());
    // The length goes out with the highest byte first and does not count itself: a body of 73
    // bytes gets 0, 0, 0, 73.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return sendRaw(bytes);
}

// One deadline covers all partial reads, so slow single bytes cannot stretch the wait. After a
// false return the bytes already taken are gone and the next read would start in the middle of a
// message.
bool Sender::readExact(uint8_t* out, size_t size, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t got = 0;
    while (got < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (mirrorsink::sock::waitReadable(fd_, static_cast<int>(left.count())) != 1) continue;
        int n = mirrorsink::sock::readSome(fd_, out + got, size - got);
        if (n > 0) got += static_cast<size_t>(n);
        else if (n != mirrorsink::sock::kRetry) return false;
    }
    return true;
}

// Head and body each get the full timeout, so the call can take up to twice as long. A length of
// zero or above 65536 also gives an empty result.
std::vector<uint8_t> Sender::receive(std::chrono::milliseconds timeout) {
    uint8_t head[4];
    if (!readExact(head, 4, timeout)) return {};
    // Without the cast, a first byte of 128 or more would be shifted into the sign bit of an int.
    uint32_t n = static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    if (n == 0 || n > 65536) return {};
    std::vector<uint8_t> body(n);
    if (!readExact(body.data(), n, timeout)) return {};
    return body;
}

// Reads and throws away whatever the receiver still sends, because the close only shows after
// pending bytes are consumed. A failed read, such as after a reset, counts as closed too.
bool Sender::waitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t byte;
    while (std::chrono::steady_clock::now() < deadline) {
        if (mirrorsink::sock::waitReadable(fd_, 100) != 1) continue;
        int n = mirrorsink::sock::readSome(fd_, &byte, 1);
        if (n == mirrorsink::sock::kClosed || n == mirrorsink::sock::kFailed) return true;
    }
    return false;
}

// A 32-byte body: 0x99 first, the transport at byte 24, zeros elsewhere.
std::vector<uint8_t> Sender::greet(uint8_t transport) {
    std::vector<uint8_t> body(32, 0);
    body[0] = 0x99;
    body[24] = transport;
    if (!sendFrame(body)) return {};
    return receive();
}

// Width and height are copied in the machine's own byte order, unlike the frame length. The name
// starts at byte 13 and is cut to 30 bytes; the zero fill behind it ends it even at full length.
bool Sender::info(const std::string& name, int width, int height) {
    std::vector<uint8_t> body(73, 0);
    body[0] = 0x30;
    std::memcpy(&body[1], &width, 4);
    std::memcpy(&body[5], &height, 4);
    std::memcpy(&body[13], name.data(), std::min<size_t>(name.size(), 30));
    return sendFrame(body);
}

}  // namespace mstest
