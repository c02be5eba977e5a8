// The connection server against a scripted sender over loopback.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <thread>

#include "libs/mirrorsink/internal.h"
#include "libs/mirrorsink/msock.h"
#include "libs/mirrorsink/tests/host_recorder.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Body of a message that consists of its code alone.
std::vector<uint8_t> code(uint8_t c) { return {c}; }

// Each test calls start itself because the limits differ. TearDown stops the library, so every
// test begins with connection numbers and slots counted from 0.
class MirrorServer : public ::testing::Test {
protected:
    void start(int mediaLimit, int connectLimit = 16) { ASSERT_TRUE(mstest::startLibrary(mediaLimit, connectLimit)); }
    void TearDown() override { mstest::stopLibrary(); }
};

TEST_F(MirrorServer, GreetingGetsTheVideoPortAndTransport) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(s.connected());
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    std::vector<uint8_t> reply = s.greet(252);
    // Bytes 4 to 7 hold the video port in big-endian order: 0x9C40 is 40000. The last byte is the
    // transport the library settled on, here the one asked for.
    const std::vector<uint8_t> want{0x99, 0, 0, 0, 0, 0, 0x9C, 0x40, 0, 0, 0, 11, 252};
    EXPECT_EQ(reply, want);
    EXPECT_EQ(MAINInterface_GetSndTranFeature(0), 2);
    EXPECT_EQ(s.greet(17).back(), 0);  // an unknown transport is plain RTP
    EXPECT_EQ(MAINInterface_GetSndTranFeature(0), 0);
    // With a limit of 16 the valid connection numbers are 0 to 15.
    EXPECT_EQ(MAINInterface_GetSndTranFeature(16), -1);
}

TEST_F(MirrorServer, VideoStartNotifiesSetupResolutionAndStatusInOrder) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(s.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    // The helper returns the list from the first match onwards, so this also checks that nothing
    // came between or after the three.
    EXPECT_EQ(mstest::eventsStartingWith("DrSetup"),
              (std::vector<std::string>{"DrSetup 0 0", "NotifyResolution 0 1920 1080", "NotifyVideoStatus 0 0 3"}));
}

TEST_F(MirrorServer, SenderInformationSetsTheTypeOnce) {
    start(1);
    mstest::Sender a;
    // Waiting here before b connects makes a number 0 and b number 1. The last figure before the
    // address is the count of open connections.
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    mstest::Sender b;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 1 1 2 127.0.0.1"));
    EXPECT_EQ(MAIN_GetConnectType(0), 0);
    ASSERT_TRUE(a.info("android-pixel"));
    ASSERT_TRUE(b.info("meeting-room-WIN"));
    ASSERT_TRUE(mstest::waitEvent("NtfyConnHostInfo 0 1 android-pixel"));
    ASSERT_TRUE(mstest::waitEvent("NtfyConnHostInfo 1 4 meeting-room-WIN"));
    EXPECT_EQ(MAIN_GetConnectType(0), 1);
    EXPECT_EQ(MAIN_GetConnectType(1), 4);
    // An identical copy posts nothing; a heartbeat behind it shows it was handled.
    ASSERT_TRUE(a.info("android-pixel"));
    ASSERT_TRUE(a.sendFrame(code(0x66)));
    EXPECT_EQ(a.receive(), code(0x66));
    // The four are two connection events and two host information events.
    ASSERT_TRUE(testsupport::waitFor([] { return mstest::events().size() >= 4; }, 5s));
    std::this_thread::sleep_for(100ms);
    int infos = 0;
    // rfind with position 0 matches only at the start of the text, so each matching event adds
    // one.
    for (const std::string& e : mstest::events()) infos += e.rfind("NtfyConnHostInfo 0", 0) == 0;
    EXPECT_EQ(infos, 1);
    // A name of more than 30 bytes is cut and still terminated.
    ASSERT_TRUE(a.info(std::string(40, 'x')));
    // The name differs from the stored one, so it is posted again: only an identical record stays
    // silent.
    EXPECT_TRUE(mstest::waitEvent("NtfyConnHostInfo 0 1 " + std::string(30, 'x')));
    EXPECT_EQ(MAIN_GetConnectType(17), -1);
}

TEST_F(MirrorServer, ShortBodiesAreIgnored) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    // A full sender record first leaves its bytes in the receive buffer.
    ASSERT_TRUE(s.info("android-a"));
    ASSERT_TRUE(mstest::waitEvent("NtfyConnHostInfo 0 1 android-a"));
    mstest::clearEvents();
    // The record is cut after 20 bytes. If its length were not checked, the rest would be read
    // from what the full record left behind, and the type or name could change.
    std::vector<uint8_t> shortInfo(20, 0);
    shortInfo[0] = 0x30;
    ASSERT_TRUE(s.sendFrame(shortInfo));
    ASSERT_TRUE(s.sendFrame({0x36, 1, 2}));
    ASSERT_TRUE(s.sendFrame({0x40}));
    // Messages of one connection are handled in order, so the answer to this heartbeat shows that
    // the three short bodies have been dealt with.
    ASSERT_TRUE(s.sendFrame(code(0x66)));
    EXPECT_EQ(s.receive(), code(0x66));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(mstest::events().empty());
    EXPECT_EQ(MAIN_GetConnectType(0), 1);
}

TEST_F(MirrorServer, RotationDegrees) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(s.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    // Neighbouring entries give different degrees, and the events are cleared before each one, so
    // an old rotation cannot pass for a new one. The value 5 lies outside 1 to 4 and gives 0.
    const std::pair<int, int> table[] = {{3, 180}, {1, 0}, {2, 90}, {4, 270}, {5, 0}};
    for (auto [r, degrees] : table) {
        mstest::clearEvents();
        ASSERT_TRUE(s.sendFrame({0x40, static_cast<uint8_t>(r)}));
        EXPECT_TRUE(mstest::waitEvent("NotifyRotate 0 " + std::to_string(degrees))) << r;
    }
}

TEST_F(MirrorServer, LengthHeadsOutOfRangeDropTheConnection) {
    start(1);
    // The values just outside the accepted range of 1 to 4096. They go out raw because sendFrame
    // writes a correct head itself: 4097 becomes 00 00 10 01.
    for (uint32_t bad : {0u, 4097u}) {
        mstest::clearEvents();
        mstest::Sender s;
        ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
        ASSERT_TRUE(s.sendRaw({static_cast<uint8_t>(bad >> 24), static_cast<uint8_t>(bad >> 16),
                               static_cast<uint8_t>(bad >> 8), static_cast<uint8_t>(bad)}));
        EXPECT_TRUE(s.waitClosed()) << bad;
        // Also needed for the next round, which expects its sender to get number 0 again.
        EXPECT_TRUE(mstest::waitEvent("NtfyConnState 0 0 0 ")) << bad;
    }
    mstest::Sender s;
    // The largest body allowed. Only its first byte matters for a heartbeat, and the zeros behind
    // it do no harm.
    std::vector<uint8_t> big(4096, 0);
    big[0] = 0x66;
    ASSERT_TRUE(s.sendFrame(big));
    EXPECT_EQ(s.receive(), code(0x66));
}

TEST_F(MirrorServer, SilenceDropsWhileHeartbeatsKeep) {
    start(2);
    mstest::Sender quiet;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    mstest::Sender lively;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 1 1 2 127.0.0.1"));
    // Heartbeats every 3 s until the quiet one is gone, about 9 s on.
    bool dropped = false;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(lively.sendFrame(code(0x66)));
        EXPECT_EQ(lively.receive(), code(0x66));
        // The wait doubles as the gap between heartbeats: it lasts 3 s while the quiet sender is
        // still there and returns at once when it is dropped.
        dropped = mstest::waitEvent("NtfyConnState 0 0 1 ", 3s);
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(quiet.waitClosed());
    // Three more beats later the lively one still answers.
    for (int i = 0; i < 3; ++i) {
        // Adds up to another 9 s, about the silence that cost the quiet sender its connection.
        std::this_thread::sleep_for(3s);
        ASSERT_TRUE(lively.sendFrame(code(0x66)));
        EXPECT_EQ(lively.receive(), code(0x66));
    }
}

TEST_F(MirrorServer, AtLimitOneTheNewestSenderReplacesTheCurrent) {
    start(1);
    mstest::Sender first;
    ASSERT_TRUE(first.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    mstest::Sender second;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 1 1 2 127.0.0.1"));
    mstest::clearEvents();
    ASSERT_TRUE(second.sendFrame(code(0x13)));
    EXPECT_EQ(first.receive(), code(0x14));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 0 3"));
    // The old share is reported stopped and its decoder cleaned up before the new one is set up,
    // because both use slot 0. The connection number changes from 0 to 1 while the slot stays.
    EXPECT_EQ(mstest::events(),
              (std::vector<std::string>{"NotifyVideoStatus 0 0 4", "DrCleanup 0", "DrSetup 0 1",
                                        "NotifyResolution 0 1920 1080", "NotifyVideoStatus 1 0 3"}));
}

TEST_F(MirrorServer, AtLimitTwoAThirdSenderIsRefused) {
    start(2);
    mstest::Sender a, b;
    ASSERT_TRUE(a.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    ASSERT_TRUE(b.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 1 3"));
    // The connection itself is accepted as the third. Only its request for a share is refused,
    // with 0x19, since the limit on shares is separate from the one on connections.
    mstest::Sender c;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 2 1 3 127.0.0.1"));
    mstest::clearEvents();
    ASSERT_TRUE(c.sendFrame(code(0x13)));
    EXPECT_EQ(c.receive(), code(0x19));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(mstest::events().empty());
}

TEST_F(MirrorServer, EncoderResetReplies) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    EXPECT_EQ(MAINInterface_ResetConnectEncoder(0, 1, 2, 3, 4, -1), 0);
    std::vector<uint8_t> request = s.receive();
    ASSERT_EQ(request.size(), 32u);
    EXPECT_EQ(request[0], 0x20);
    int32_t values[5];
    // The five values start at byte 1, right behind the code, so they are copied out rather than
    // read through a misaligned pointer.
    std::memcpy(values, &request[1], sizeof values);
    EXPECT_EQ(values[3], 4);
    EXPECT_EQ(values[4], -1);
    // The two bytes after the code are the verdict: AB CD is success and gives 0, DE AD gives -1,
    // and other bytes such as 12 34 give -2.
    const std::pair<std::vector<uint8_t>, std::string> table[] = {
        {{0x20, 0xDE, 0xAD}, "NtfyResetEncoderResult 0 -1"},
        {{0x20, 0xAB, 0xCD}, "NtfyResetEncoderResult 0 0"},
        {{0x20, 0x12, 0x34}, "NtfyResetEncoderResult 0 -2"}};
    for (const auto& [body, event] : table) {
        mstest::clearEvents();
        ASSERT_TRUE(s.sendFrame(body));
        EXPECT_TRUE(mstest::waitEvent(event));
    }
}

std::atomic<int> ackCalls{0};
std::string ackText;
// Stores the text before raising the counter, so whoever sees the new count also finds the text in
// place.
void onAck(int connection, const uint8_t* answer, int length) {
    ackText.assign(reinterpret_cast<const char*>(answer), static_cast<size_t>(length));
    ++ackCalls;
}

uint32_t crcOf(const std::string& text) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

TEST_F(MirrorServer, SenderSetupChecksScramblesAndAnswersOnce) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    // Each of the three refused calls has a single fault: a length of 1001 with a matching
    // checksum, a checksum with one bit flipped, and a connection number nobody holds.
    std::string tooLong(1001, 'a');
    EXPECT_EQ(MAINInterface_SenderSetup(0, crcOf(tooLong), tooLong.c_str(), 1001, onAck), -1);
    std::string text = R"({"bitrate":4000})";
    EXPECT_EQ(MAINInterface_SenderSetup(0, crcOf(text) ^ 1, text.c_str(), static_cast<int>(text.size()), onAck), -1);
    EXPECT_EQ(MAINInterface_SenderSetup(1, crcOf(text), text.c_str(), static_cast<int>(text.size()), onAck), -1);
    EXPECT_TRUE(s.receive(300ms).empty());  // nothing was sent

    ASSERT_EQ(MAINInterface_SenderSetup(0, crcOf(text), text.c_str(), static_cast<int>(text.size()), onAck), 0);
    std::vector<uint8_t> m = s.receive();
    // The text has 16 characters, so the message has 40 bytes: 24 of header and the text.
    ASSERT_EQ(m.size(), text.size() + 24);
    EXPECT_EQ(m[0], 0x35);
    // The first 8 bytes, with the code and the length field, travel in the clear. The same XOR
    // restores the rest.
    for (size_t i = 8; i < m.size(); ++i) m[i] ^= mirrorsink::kSetupScramble;
    uint32_t fields[4];
    std::memcpy(fields, &m[4], sizeof fields);
    // Counts what follows the first 8 bytes: 16 bytes of header and 16 of text make 32.
    EXPECT_EQ(fields[0], text.size() + 16);
    EXPECT_EQ(fields[1], 0xDEADBEEFu);
    EXPECT_EQ(fields[2], text.size());
    EXPECT_EQ(fields[3], crcOf(text));
    EXPECT_EQ(std::string(m.begin() + 24, m.end()), text);

    uint32_t key = crcOf(text);
    std::vector<uint8_t> answer{0x36};
    // The checksum of the request comes back in the answer as its key, so the answer is 0x36, four
    // key bytes and the text.
    answer.insert(answer.end(), reinterpret_cast<uint8_t*>(&key), reinterpret_cast<uint8_t*>(&key) + 4);
    for (char c : std::string("ok")) answer.push_back(static_cast<uint8_t>(c));
    ASSERT_TRUE(s.sendFrame(answer));
    // The second copy finds its request already answered and must not reach the callback. The
    // heartbeat behind it shows that both were handled.
    ASSERT_TRUE(s.sendFrame(answer));
    ASSERT_TRUE(s.sendFrame(code(0x66)));
    EXPECT_EQ(s.receive(), code(0x66));
    EXPECT_EQ(ackCalls, 1);
    EXPECT_EQ(ackText, "ok");
}

TEST_F(MirrorServer, TouchDataGoesToTheSenderPort) {
    start(1);
    // Bound before the data is written, so that the datagram has a receiver.
    int touch = mirrorsink::sock::udpBind(59999);
    ASSERT_GE(touch, 0);
    mstest::Sender s;
    ASSERT_TRUE(s.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    std::vector<uint8_t> data(73);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(MAINInterface_WriteTouchData(0, data.data(), 74), -1);
    EXPECT_EQ(MAINInterface_WriteTouchData(4, data.data(), 10), -1);
    ASSERT_EQ(MAINInterface_WriteTouchData(0, data.data(), 73), 0);
    ASSERT_EQ(mirrorsink::sock::waitReadable(touch, 5000), 1);
    uint8_t packet[200];
    uint32_t ip;
    uint16_t port;
    int n = mirrorsink::sock::receiveFrom(touch, packet, sizeof packet, &ip, &port);
    // An 8-byte header and 72 bytes of data. The first of the 73 bytes given is not among them:
    // packet[8] holds data[1] and packet[79] holds data[72]. The last header byte is the count,
    // 72.
    ASSERT_EQ(n, 80);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + 8), (std::vector<uint8_t>{0xAA, 7, 1, 0xF2, 0, 0, 0, 72}));
    EXPECT_EQ(packet[8], 1);
    EXPECT_EQ(packet[79], 72);
    mirrorsink::sock::closeFd(touch);
}

TEST_F(MirrorServer, QuitAndStopAllMediaEndShares) {
    start(2);
    mstest::Sender a, b;
    ASSERT_TRUE(a.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    ASSERT_TRUE(a.sendFrame(code(0x17)));
    EXPECT_TRUE(a.waitClosed());
    EXPECT_TRUE(mstest::waitEvent("DrCleanup 0"));
    ASSERT_TRUE(b.sendFrame(code(0x13)));
    // Connection 1 gets slot 0, which the end of a's share has freed.
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 0 3"));
    EXPECT_EQ(MAINInterface_StopAllMedia(), 0);
    EXPECT_EQ(b.receive(), code(0x14));
    EXPECT_TRUE(b.waitClosed());
    EXPECT_TRUE(mstest::waitEvent("NtfyConnState 1 0 0 "));
}

TEST_F(MirrorServer, AudioBlocksLoseTheirHeaderAndShortOnesAreDropped) {
    start(2);
    mstest::Sender s;
    ASSERT_TRUE(s.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    ASSERT_TRUE(s.sendFrame(code(0x15)));
    ASSERT_TRUE(mstest::waitEvent("ArInit"));
    // The list from this event onwards has two entries, so ArInit follows it directly.
    EXPECT_EQ(mstest::eventsStartingWith("NotifyVideoStatus 0 0 5").size(), 2u);
    int udp = mirrorsink::sock::udpBind(0, mirrorsink::sock::loopbackIp());
    // The block header takes 12 bytes. The first two datagrams carry no sound, and the third
    // leaves 100 bytes. It is sent last, so its sample shows that the bad ones did not stop the
    // receiver.
    for (size_t size : {12u, 5u, 112u}) {
        std::vector<uint8_t> d(size, 0x80);
        ASSERT_EQ(mirrorsink::sock::sendTo(udp, mirrorsink::sock::loopbackIp(), 39999, d.data(), d.size()),
                  static_cast<int>(size));
    }
    EXPECT_TRUE(mstest::waitEvent("Sample 100"));
    std::this_thread::sleep_for(100ms);
    int samples = 0;
    for (const std::string& e : mstest::events()) samples += e.rfind("Sample", 0) == 0;
    EXPECT_EQ(samples, 1);
    mirrorsink::sock::closeFd(udp);
}

TEST_F(MirrorServer, AudioGoesBackToTheLastShareWhenTheNewOneStops) {
    start(2);
    mstest::Sender a, b;
    ASSERT_TRUE(a.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    ASSERT_TRUE(a.sendFrame(code(0x15)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 5"));
    ASSERT_TRUE(b.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 1 3"));
    ASSERT_TRUE(b.sendFrame(code(0x15)));
    EXPECT_EQ(a.receive(), code(0x16));  // the current audio share stops
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 1 5"));
    ASSERT_TRUE(b.sendFrame(code(0x14)));
    EXPECT_EQ(a.receive(), code(0x15));  // and is asked to start again
}

TEST_F(MirrorServer, ConnectOperationsSendTheirReplies) {
    start(1);
    mstest::Sender s;
    ASSERT_TRUE(mstest::waitEvent("NtfyConnState 0 1 1 127.0.0.1"));
    EXPECT_EQ(MAINInterface_ConnectOperation(16, 3), -1);
    // The code sent is 0x10 plus the operation. Operation 4 is tried further down, once a share is
    // running that it can stop.
    const std::pair<int, uint8_t> table[] = {{3, 0x13}, {5, 0x15}, {6, 0x16}};
    for (auto [operation, reply] : table) {
        EXPECT_EQ(MAINInterface_ConnectOperation(0, operation), 0);
        EXPECT_EQ(s.receive(), code(reply)) << operation;
    }
    EXPECT_EQ(MAINInterface_ReqPFU(0), 0);
    EXPECT_EQ(s.receive(), code(0x32));
    ASSERT_TRUE(s.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    EXPECT_EQ(MAINInterface_ConnectOperation(0, 4), 0);
    EXPECT_EQ(s.receive(), code(0x14));
    EXPECT_TRUE(mstest::waitEvent("DrCleanup 0"));
}

TEST_F(MirrorServer, FullScreenTakesTheOtherSlotsAway) {
    start(2);
    mstest::Sender a, b;
    ASSERT_TRUE(a.sendFrame(code(0x13)));
    ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
    // The limit of two leaves room for both senders, so it is the full screen request 0x18, not a
    // lack of slots, that stops a.
    ASSERT_TRUE(b.sendFrame(code(0x18)));
    EXPECT_EQ(a.receive(), code(0x14));
    EXPECT_TRUE(mstest::waitEvent("DrCleanup 0"));
    // b took the freed slot 0.
    EXPECT_TRUE(mstest::waitEvent("NotifyVideoStatus 1 0 3"));
}

// Does not use the fixture, as the control port must be taken before the library starts. The start
// still succeeds: the listening socket stays negative while the audio socket opens, and once the
// port is free the library takes it without a new start.
TEST(MirrorSockets, HostSocketsTakenAtStartAreTriedAgain) {
    mstest::enterNetwork();
    int squatter = mirrorsink::sock::tcpListen(10000, 1);
    ASSERT_GE(squatter, 0);
    ASSERT_TRUE(mstest::startLibrary(1, 16));
    EXPECT_LT(mirrorsink::lib().listenFd, 0);
    EXPECT_GE(mirrorsink::lib().audioFd, 0);
    MirrorSinkParam again{};
    EXPECT_EQ(MirrorSinkLibInit(&again, nullptr, nullptr), -1);  // already running
    mirrorsink::sock::closeFd(squatter);
    EXPECT_TRUE(testsupport::waitFor([] { return mirrorsink::lib().listenFd >= 0; }, 10s));
    mstest::Sender s;
    // A complete greeting shows that the late socket really serves senders, not just that it was
    // opened.
    EXPECT_EQ(s.greet(0).size(), 13u);
    mstest::stopLibrary();
}

}  // namespace
