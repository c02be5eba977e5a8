/*
 * Checks the names a process claims, as a mutex or as a window caption, and the messages and
 * copy-data sent to such a window. Many cases start a second program that echoes what it gets to a
 * reply window here, where a Recorder stores it. Events reach the Recorder only while the main
 * thread runs waitDelivering. A marker sent last shows that everything before it has arrived.
 * Other cases write datagrams straight to the socket, send from a child process, or wait for the
 * handler to answer.
 */
#include "platform/presence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/presence_datagram.h"
#include "platform/process.h"
#include "platform/tests/post_from_child.h"
#include "platform/tests/test_app.h"
#include "testsupport/row_name.h"

// POSIX leaves this declaration to the program. It hands the peer the same environment as the
// test.
extern char** environ;

using namespace std::chrono_literals;
namespace wire = platform::presence_wire;

namespace {

// Cases run in parallel as separate processes, so every name carries the pid.
std::string uniqueName(const std::string& role) {
    // The pid separates processes and the serial separates calls, as in test4711-1-mutex. Two
    // calls with the same role give different names, so a caller has to keep the result.
    static int serial = 0;
    return "test" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + "-" + role;
}

std::vector<uint8_t> patternBytes(size_t n) {
    std::vector<uint8_t> v(n);
    // The bytes run 7, 138, 13 and so on. As 131 is odd, the 256 values of one period all differ,
    // so a shift within the data shows unless it is a multiple of 256.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
}

// For copy-data the message is kCopyDataMessage, wParam holds the dwData tag and lParam stays 0.
struct Received {
    bool copy = false;
    int message = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::vector<uint8_t> data;
};

class Recorder : public QObject {
public:
    std::vector<Received> got;

protected:
    bool event(QEvent* event) override {
        if (auto* m = dynamic_cast<platform::MessageEvent*>(event)) {
            got.push_back({false, m->message(), m->wParam(), m->lParam(), {}});
            return true;
        }
        if (auto* c = dynamic_cast<platform::CopyDataEvent*>(event)) {
            // The tag is unsigned and is stored as signed, so a tag of all ones is recorded as -1.
            got.push_back({true, platform::kCopyDataMessage, static_cast<int64_t>(c->dwData()), 0,
                           c->data()});
            return true;
        }
        return QObject::event(event);
    }
};

// The peer program, started without a shell and ended by its pid.
class PeerProcess {
public:
    PeerProcess(const std::string& caption, const std::string& mutex, const std::string& reply) {
        std::vector<std::string> args{WALL_PRESENCE_PEER, caption, mutex, reply};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until the spawn
        // returns. The list has to end with a null pointer.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns its error instead of setting errno. With pid_ at -1, started() is
        // false and kill() does nothing.
        if (::posix_spawn(&pid_, WALL_PRESENCE_PEER, nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    // Ends the peer also when an ASSERT leaves the case early.
    ~PeerProcess() { kill(); }
    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    // SIGKILL leaves the peer no chance to release anything itself.
    void kill() {
        // Makes a second call harmless, and is needed: a kill with pid -1 would signal every
        // process this user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        const pid_t pid = pid_;
        // The killed child stays a zombie until it is reaped here. WNOHANG with polling bounds the
        // wait to five seconds. Once reaped, the number may be given to another process, so pid_
        // is cleared.
        EXPECT_TRUE(testsupport::waitFor([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 5s));
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

TEST(NamedMutex, SecondClaimInOneProcessFailsUntilTheFirstIsReleased) {
    const std::string name = uniqueName("mutex");
    EXPECT_FALSE(platform::mutexExists(name));
    auto first = platform::NamedMutex::claim(name);
    ASSERT_TRUE(first);
    EXPECT_TRUE(platform::mutexExists(name));
    EXPECT_FALSE(platform::NamedMutex::claim(name));
    // The claim goes along with the move. Destroying the emptied object must not release the name;
    // only the end of the new owner, in the block below, does.
    auto moved = std::move(*first);
    first.reset();
    EXPECT_TRUE(platform::mutexExists(name));
    { [[maybe_unused]] auto gone = std::move(moved); }
    EXPECT_FALSE(platform::mutexExists(name));
    EXPECT_TRUE(platform::NamedMutex::claim(name));
}

TEST(NamedMutex, NameTooLongForASocketIsRefused) {
    // A Unix socket address on Linux has 108 bytes for the name, so 200 characters cannot fit.
    EXPECT_FALSE(platform::NamedMutex::claim(std::string(200, 'x')));
    EXPECT_FALSE(platform::mutexExists(std::string(200, 'x')));
}

class WithPeer : public ::testing::Test {
protected:
    void SetUp() override {
        platformtest::app();
        reply_ = platform::WindowPresence::claim(replyCaption_, &recorder_);
        ASSERT_TRUE(reply_);
        ASSERT_TRUE(peer_.started());
        // The peer claims its mutex before its caption, so once the window is present the mutex is
        // held too. The peer looks up the reply window anew for each event, so it may start before
        // that window is claimed.
        ASSERT_TRUE(testsupport::waitFor([&] { return platform::isWindowPresent(peerCaption_); }, 10s))
            << "the peer did not claim its window";
    }

    // Sends a marker after whatever the case sent, so that the wait ends when
    // everything before it has come back.
    std::vector<Received> echoedUpToMarker() {
        const auto peer = platform::findWindow(peerCaption_);
        // EXPECT is used because ASSERT needs a function that returns void. The peer is tested
        // first, so a missing one is never dereferenced.
        EXPECT_TRUE(peer && platform::postMessage(*peer, kMarker, 0, 0));
        EXPECT_TRUE(platformtest::waitDelivering(
            [&] { return !recorder_.got.empty() && recorder_.got.back().message == kMarker; }, 10s));
        // The recorder is not cleared. Call this once per case, since a second call would find the
        // old marker in last place and return without waiting.
        auto got = recorder_.got;
        if (!got.empty()) got.pop_back();
        return got;
    }

    // Must differ from every message a case sends before it, or the wait could end early.
    static constexpr int kMarker = 1112;
    const std::string peerCaption_ = uniqueName("KWX_QDMX");
    const std::string peerMutex_ = uniqueName("KWX_Qalvorend");
    const std::string replyCaption_ = uniqueName("reply");
    Recorder recorder_;
    std::optional<platform::WindowPresence> reply_;
    // Declared last because it needs the three names above. Members are destroyed in reverse, so
    // the peer ends first, then the reply window, and only then the recorder it delivers to.
    PeerProcess peer_{peerCaption_, peerMutex_, replyCaption_};
};

TEST_F(WithPeer, AnotherProcessSeesTheMutexUntilThePeerIsKilled) {
    EXPECT_TRUE(platform::mutexExists(peerMutex_));
    EXPECT_FALSE(platform::NamedMutex::claim(peerMutex_));
    peer_.kill();
    // The peer gets no chance to clean up after SIGKILL, so the name has to go with the process.
    // No stale claim may block the next start.
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::mutexExists(peerMutex_); }, 5s));
    EXPECT_FALSE(platform::isWindowPresent(peerCaption_));
    EXPECT_TRUE(platform::NamedMutex::claim(peerMutex_));
}

TEST_F(WithPeer, FindWindowFindsThePeerAndOnlyIt) {
    const auto peer = platform::findWindow(peerCaption_);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->caption(), peerCaption_);
    EXPECT_FALSE(platform::findWindow(uniqueName("nobody")));
    EXPECT_FALSE(platform::WindowPresence::claim(peerCaption_, &recorder_));
}

TEST_F(WithPeer, TheCaptionNamesItsOwnerProcess) {
    EXPECT_EQ(platform::windowOwnerPid(peerCaption_), peer_.pid());
    EXPECT_FALSE(platform::windowOwnerPid(uniqueName("nobody")));
}

TEST_F(WithPeer, SendingToAVanishedWindowFails) {
    // Found while the peer is alive, so that the sends below fail and not the lookup.
    const auto peer = platform::findWindow(peerCaption_);
    ASSERT_TRUE(peer);
    peer_.kill();
    const uint8_t record[12] = {0x14, 0x06, 0x10, 0x05, 12};
    EXPECT_FALSE(platform::postMessage(*peer, 4024, 0, 0));
    EXPECT_FALSE(platform::copyData(*peer, 0, record));
}

// The kernel queues only a few datagrams per receiver; a burst waits for room
// instead of losing messages, and order holds.
TEST_F(WithPeer, ABurstArrivesWholeAndInOrder) {
    const auto peer = platform::findWindow(peerCaption_);
    ASSERT_TRUE(peer);
    constexpr int kCount = 300;
    // Each message carries its index in both parameters, so a lost, doubled or swapped one shows
    // at its place in the list.
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(platform::postMessage(*peer, 44029, i, -i));
    const auto got = echoedUpToMarker();
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(got[i].wParam, i);
        EXPECT_EQ(got[i].lParam, -i);
    }
}

enum class Send { Post, CopyData };

struct EchoCase {
    const char* name;
    Send send;
    int message;  // Post only
    int64_t wParam;  // CopyData: dwData
    int64_t lParam;
    size_t bytes;  // CopyData only
    bool accepted;
};

// WithPeer already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EchoThroughPeer : public WithPeer, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoThroughPeer, ComesBackIntactOrIsRefused) {
    const EchoCase c = GetParam();
    const auto peer = platform::findWindow(peerCaption_);
    ASSERT_TRUE(peer);
    const auto data = patternBytes(c.bytes);
    // A wParam of -1 becomes a tag with all 64 bits set, and the Recorder turns it back into -1
    // for the comparison.
    const bool sent = c.send == Send::Post
                          ? platform::postMessage(*peer, c.message, c.wParam, c.lParam)
                          : platform::copyData(*peer, static_cast<uint64_t>(c.wParam), data);
    EXPECT_EQ(sent, c.accepted);

    const auto got = echoedUpToMarker();
    // After a refused send only the marker may come back. That proves nothing left this process,
    // beyond the call merely returning false.
    ASSERT_EQ(got.size(), c.accepted ? 1u : 0u);
    if (!c.accepted) return;
    EXPECT_EQ(got[0].copy, c.send == Send::CopyData);
    EXPECT_EQ(got[0].wParam, c.wParam);
    if (c.send == Send::Post) {
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(got[0].lParam, c.lParam);
    } else {
        EXPECT_EQ(got[0].data, data);
    }
}

// The copy-data size limit is tested on both sides: kMaxPayloadBytes passes and one byte more is
// refused. Copy-data with no bytes still has to arrive as an event. The extreme parameters show
// that both travel as full signed 64-bit values.
INSTANTIATE_TEST_SUITE_P(
    Cases, EchoThroughPeer,
    ::testing::Values(
        EchoCase{"RestartControlServer", Send::Post, 4024, 0, 0, 0, true},
        EchoCase{"ShutDownAndReboot", Send::Post, 2024, -10000, -10000, 0, true},
        EchoCase{"ExtremeParameters", Send::Post, platform::kLastMessage, INT64_MIN, INT64_MAX, 0, true},
        EchoCase{"FirstUserNumber", Send::Post, platform::kFirstMessage, -1, 1, 0, true},
        EchoCase{"CopyDataEmpty", Send::CopyData, 0, 0, 0, 0, true},
        EchoCase{"CopyDataCaseCall", Send::CopyData, 0, 0, 0, 76, true},
        EchoCase{"CopyDataAllOnesTag", Send::CopyData, 0, -1, 0, 12, true},
        EchoCase{"CopyData100KB", Send::CopyData, 0, 7, 0, 100 * 1000, true},
        EchoCase{"CopyDataAtTheBound", Send::CopyData, 0, 8, 0, wire::kMaxPayloadBytes, true},
        EchoCase{"PostWindowsCopyDataNumber", Send::Post, 74, 0, 0, 0, false},
        EchoCase{"PostOwnCopyDataNumber", Send::Post, platform::kCopyDataMessage, 0, 0, 0, false},
        EchoCase{"PostAboveUserRange", Send::Post, platform::kLastMessage + 1, 0, 0, 0, false},
        EchoCase{"CopyDataOverTheBound", Send::CopyData, 0, 9, 0, wire::kMaxPayloadBytes + 1, false}),
    testsupport::RowName());

// Malformed datagrams come from the test itself, straight to the socket name.
socklen_t abstractAddress(const std::string& address, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // A zero byte in front marks an abstract name, which has no file. Every byte within the length
    // belongs to such a name, trailing zeros too, so the length must be exact. On Linux
    // "wall/window/a" gives 2 + 1 + 13 = 16. The address may have at most 107 bytes.
    std::memcpy(addr.sun_path + 1, address.data(), address.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
}

bool sendRaw(const std::string& address, const std::vector<uint8_t>& datagram) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A datagram has to fit into the send buffer whole, together with the kernel's overhead, or
    // the send fails. The largest malformed row is over the payload limit, so the buffer is sized
    // to the data.
    const int room = static_cast<int>(datagram.size() + 4096);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    sockaddr_un addr;
    const socklen_t length = abstractAddress(address, addr);
    // A datagram this large needs one large kernel buffer; under memory pressure
    // (the whole suite in parallel) the send may be refused for a moment.
    ssize_t n = -1;
    for (int tries = 0; tries < 100; ++tries) {
        n = ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&addr), length);
        // Only a shortage of memory or room is tried again, up to 100 times with 20 ms between,
        // about two seconds in all. Any other error ends the loop at once.
        if (n >= 0 || (errno != ENOBUFS && errno != ENOMEM && errno != EAGAIN)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    // An empty datagram is sent with a result of 0, which counts as success; a failure leaves -1.
    return n == static_cast<ssize_t>(datagram.size());
}

// A window whose owner hangs: the name is bound and nothing ever reads it.
TEST(RemoteWindow, SendsToAWindowThatNeverReadsGiveUpInsteadOfBlocking) {
    const std::string caption = uniqueName("hung");
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr;
    // Built by hand to match the address under which findWindow looks for the caption, so the bare
    // socket passes for a window.
    const socklen_t length = abstractAddress("wall/window/" + caption, addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length), 0);
    const auto hung = platform::findWindow(caption);
    ASSERT_TRUE(hung);
    int sent = 0;
    while (sent < 10000 && platform::postMessage(*hung, 1112, 0, 0)) ++sent;
    // Some posts must fit into the queue, and then one must fail. If the send blocked on the full
    // queue the loop would not end, and 10000 accepted posts would mean that the queue never
    // filled.
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 10000);
    EXPECT_FALSE(platform::copyData(*hung, 0, patternBytes(12)));
    ::close(fd);
}

void putU32(std::vector<uint8_t>& d, size_t offset, uint32_t v) {
    // Writes the lowest byte first, so 11 at offset 12 becomes 0B 00 00 00. The vector must
    // already reach offset + 4.
    for (int i = 0; i < 4; ++i) d[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A valid datagram for the rows below, each of which then spoils it. The number is within the user
// range, so encodePost has a value to dereference.
std::vector<uint8_t> post() { return *wire::encodePost(2124, 1, 2); }
std::vector<uint8_t> copyOf(size_t n) { return *wire::encodeCopyData(0, patternBytes(n)); }

struct BadDatagram {
    const char* name;
    std::vector<uint8_t> (*make)();
};

class MalformedDatagram : public ::testing::TestWithParam<BadDatagram> {};

TEST_P(MalformedDatagram, IsDroppedAndTheReceiverGoesOn) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const auto remote = platform::findWindow(caption);
    ASSERT_TRUE(remote);

    ASSERT_TRUE(sendRaw(remote->address(), GetParam().make()));
    // Queued behind the malformed datagram on the same socket, so once it arrives the bad one has
    // already been judged. It also shows that the receiver still runs.
    ASSERT_TRUE(platform::postMessage(*remote, 3026, 5, 6));
    ASSERT_TRUE(platformtest::waitDelivering([&] { return !recorder.got.empty(); }, 5s));
    EXPECT_EQ(window->dropped(), 1u);
    EXPECT_EQ(window->delivered(), 1u);
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].message, 3026);
    EXPECT_EQ(recorder.got[0].wParam, 5);
    EXPECT_EQ(recorder.got[0].lParam, 6);
}

// The rows touch the kind at offset 4, the message number at 8 and the payload size at 12.
// SizeSaysMore claims 11 bytes where 10 follow, SizeSaysLess claims 9. In PostCarriesBytes the
// size field is kept in step with the real length, so it is the byte in a post that must be
// rejected, not a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDatagram,
    ::testing::Values(
        BadDatagram{"Empty", [] { return std::vector<uint8_t>{}; }},
        BadDatagram{"ShorterThanTheHead",
                    [] { auto d = post(); d.resize(wire::kHeadBytes - 1); return d; }},
        BadDatagram{"WrongMagic", [] { auto d = post(); d[0] ^= 0xFF; return d; }},
        BadDatagram{"UnknownKind", [] { auto d = post(); d[4] = 9; return d; }},
        BadDatagram{"SizeSaysMore", [] { auto d = copyOf(10); putU32(d, 12, 11); return d; }},
        BadDatagram{"SizeSaysLess", [] { auto d = copyOf(10); putU32(d, 12, 9); return d; }},
        BadDatagram{"PostCarriesBytes",
                    [] { auto d = post(); d.push_back(1); putU32(d, 12, 1); return d; }},
        BadDatagram{"PostOutsideUserRange", [] { auto d = post(); putU32(d, 8, 74); return d; }},
        BadDatagram{"CopyDataUnderAPostNumber",
                    [] { auto d = copyOf(4); putU32(d, 8, 2124); return d; }},
        BadDatagram{"BiggerThanTheBound", [] {
            auto d = copyOf(0);
            d.resize(wire::kHeadBytes + wire::kMaxPayloadBytes + 1);
            // The size field agrees with the real length here, so only the limit itself can reject
            // the datagram.
            putU32(d, 12, static_cast<uint32_t>(wire::kMaxPayloadBytes + 1));
            return d;
        }}),
    testsupport::RowName());

using platformtest::kExitCannotBecomeUser;
using platformtest::kNobody;

// The marker comes from this process after the child ended, so it arrives
// after everything the child sent.
bool markerArrives(const std::string& caption, Recorder& recorder) {
    // Stops with false at the first step that fails. The window's admission, if it has one, must
    // let 1112 through.
    const auto window = platform::findWindow(caption);
    return window && platform::postMessage(*window, 1112, 0, 0) &&
           platformtest::waitDelivering(
               [&] { return !recorder.got.empty() && recorder.got.back().message == 1112; }, 10s);
}

TEST(WindowPresence, WhatAnotherUserSendsIsDroppedAndCounted) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const auto code = platformtest::postFromChild(caption, kNobody, {"post:3026:5:6", "copy:0:12"});
    // Switching to another user needs privileges, and without them the case proves nothing, so it
    // is skipped. An empty code, from a child that did not start or end in time, is not equal to
    // this one and fails the next check.
    if (code == kExitCannotBecomeUser) GTEST_SKIP() << "this test cannot run a process as another user";
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(markerArrives(caption, recorder));
    EXPECT_EQ(recorder.got.size(), 1u) << "only the marker of this user arrives";
    // Both of the child's items are counted here, and neither counts as delivered.
    EXPECT_EQ(window->foreignUser(), 2u);
    EXPECT_EQ(window->delivered(), 1u);
}

TEST(WindowPresence, AdmissionSeesEachMessageAndItsSenderBeforeItIsPosted) {
    platformtest::app();
    Recorder recorder;
    std::mutex mutex;  // guards seen: the admission runs on the receiver thread
    std::vector<platform::IncomingMessage> seen;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder, [&](const platform::IncomingMessage& m) {
        std::lock_guard lock(mutex);
        seen.push_back(m);
        // Refuses just the first of the child's three items. The admission thus sees four messages
        // including the marker, while three are recorded.
        return m.message != 3029;
    });
    ASSERT_TRUE(window);
    std::vector<std::string> items{"post:3029:1094795585:1", "copy:7:12", "post:2024:-10000:-10000"};
    const auto child = platform::spawnProcess(PLATFORM_CHILD, {"post", caption, "-", items[0], items[1], items[2]});
    ASSERT_TRUE(child);
    ASSERT_EQ(platform::waitForChildExit(child.pid, 10s), 0);
    ASSERT_TRUE(markerArrives(caption, recorder));

    ASSERT_EQ(recorder.got.size(), 3u);
    EXPECT_TRUE(recorder.got[0].copy);
    EXPECT_EQ(recorder.got[0].wParam, 7);
    EXPECT_EQ(recorder.got[1].message, 2024);
    EXPECT_EQ(window->refused(), 1u);
    // Needed although the child has ended, because the vector was filled on the receiver thread.
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, 3029);
    // The same number as the decimal 1094795585 in the item sent.
    EXPECT_EQ(seen[0].wParam, 0x41414141);
    EXPECT_EQ(seen[0].lParam, 1);
    EXPECT_EQ(seen[0].senderPid, child.pid);
    EXPECT_EQ(seen[1].message, platform::kCopyDataMessage);
    EXPECT_EQ(seen[1].bytes, 12u);
    EXPECT_EQ(seen[2].lParam, -10000);
    // The marker comes from this process, so the sender is taken per message and not once per
    // window.
    EXPECT_EQ(seen[3].senderPid, ::getpid());
}

// Copy-data that waits for the handler, as a sent window message did: a
// program whose thread hangs must count as not answering.
TEST(WaitedCopyData, ReturnsOnceTheHandlerHasRun) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const auto peer = platform::findWindow(caption);
    ASSERT_TRUE(peer);
    const auto data = patternBytes(76);
    // The call blocks until the handler has run, and the handler runs on this thread. Made here
    // directly, it would hold up its own answer, so it goes to another thread.
    auto sent = std::async(std::launch::async, [&] { return platform::copyDataAndWait(*peer, 3, data, 20s); });
    // The event waits for this thread's loop: no answer before it is delivered.
    EXPECT_EQ(sent.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(platformtest::waitDelivering(
        [&] { return sent.wait_for(0s) == std::future_status::ready; }, 10s));
    EXPECT_TRUE(sent.get());
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_TRUE(recorder.got[0].copy);
    EXPECT_EQ(recorder.got[0].wParam, 3);
    EXPECT_EQ(recorder.got[0].data, data);
}

TEST(WaitedCopyData, FailsWhenTheTargetDoesNotGetToIt) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const auto peer = platform::findWindow(caption);
    ASSERT_TRUE(peer);
    // Called on the very thread that should deliver the event, so the handler cannot run and the
    // 300 ms pass without an answer.
    EXPECT_FALSE(platform::copyDataAndWait(*peer, 0, patternBytes(12), 300ms));
    // Delivered late, the answer finds nobody waiting and harms nothing.
    ASSERT_TRUE(platformtest::waitDelivering([&] { return recorder.got.size() == 1; }, 10s));
}

TEST(WaitedCopyData, FailsAtOnceWhenTheWindowIsGone) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const auto peer = platform::findWindow(caption);
    ASSERT_TRUE(peer);
    // The caption is released while the handle found above is kept, so the send goes to a name
    // that no longer exists.
    window.reset();
    auto sent = std::async(std::launch::async, [&] { return platform::copyDataAndWait(*peer, 0, patternBytes(12), 60s); });
    // The call may wait up to 60 s, so returning within 20 s shows that it noticed the missing
    // window and did not just run out of time.
    ASSERT_EQ(sent.wait_for(20s), std::future_status::ready) << "waited for a window that is gone";
    EXPECT_FALSE(sent.get());
}

TEST(WaitedCopyData, RefusedIsNotAnswered) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder,
                                                  [](const platform::IncomingMessage&) { return false; });
    ASSERT_TRUE(window);
    const auto peer = platform::findWindow(caption);
    ASSERT_TRUE(peer);
    // A refused message never reaches a handler, so no answer comes and the call ends after its
    // 500 ms. To the sender a refusal looks like a target that hangs; only the window's counter
    // tells them apart.
    auto sent = std::async(std::launch::async, [&] { return platform::copyDataAndWait(*peer, 0, patternBytes(12), 500ms); });
    ASSERT_TRUE(platformtest::waitDelivering([&] { return sent.wait_for(0s) == std::future_status::ready; }, 10s));
    EXPECT_FALSE(sent.get());
    EXPECT_EQ(window->refused(), 1u);
    EXPECT_TRUE(recorder.got.empty());
}

// An answer is for a waiting sender: sent to a window it is dropped.
TEST(WaitedCopyData, AnAnswerSentToAWindowIsDropped) {
    platformtest::app();
    Recorder recorder;
    const std::string caption = uniqueName("window");
    auto window = platform::WindowPresence::claim(caption, &recorder);
    ASSERT_TRUE(window);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    const socklen_t length = abstractAddress("wall/window/" + caption, addr);
    const auto answer = wire::encodeAnswer(1);
    ASSERT_EQ(::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&addr), length),
              static_cast<ssize_t>(answer.size()));
    ::close(fd);
    // The datagram is judged on the receiver thread, so the counter is waited for. Only then does
    // the empty recorder show that the answer was not passed on as a message.
    ASSERT_TRUE(platformtest::waitDelivering([&] { return window->dropped() == 1; }, 10s));
    EXPECT_TRUE(recorder.got.empty());
}

}  // namespace
