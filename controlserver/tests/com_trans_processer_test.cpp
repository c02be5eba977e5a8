// Serial pass-through from a console's request to the bytes on a real
// pseudo-terminal: hex and plain texts, the line the request names, and the
// requests that are dropped before they reach a port.
#include "controlserver/start/com_trans_processer.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "controlserver/tests/net_server_rig.h"
#include "host/core/tests/serial_fixture.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using controlserver::ComTransSettings;
using controlserver::TThread_COM_Trans_Processer;

namespace {

// Feeds serial pass-through requests to the processer and reads what comes out at the master end
// of a pseudo-terminal. serialRequest builds a good message, rows alter its text, line or bytes,
// and the processer's counters tell a request that was ignored from one that was malformed, failed
// to write or met a full queue. Because writing happens on a worker, cases wait on the terminal or
// on a counter, or send a marker request to flush out what came before. The last suite is separate
// and checks where the device name pattern is read from.
constexpr uint8_t kPort = serialtest::PortOnPty::kNumber;
constexpr uint64_t kLoginId = 0x0000000012345678ULL;

// The defaults name the fixture's own port, so a case sets only what it wants different; Line{9}
// changes the port and keeps 9600 baud and 8 bits.
struct Line {
    uint8_t port = kPort;
    uint8_t parity = 0;
    uint8_t byteSize = 8;
    uint8_t stopBits = 0;
    uint32_t baud = 9600;
};

// The request as the multi-host console builds it.
Bytes serialRequest(const std::string& text, uint8_t kind, Line line = {}, uint64_t loginId = kLoginId) {
    // 44 is everything but the text: 24 for the head, 8 for the login id, 4 for the single line
    // bytes, 4 for the rate, 1 for the kind, 2 for the text length and 1 for the closing zero. The
    // text "c6 11 ff" has 8 characters, so its message is 52 bytes.
    const auto size = static_cast<uint32_t>(44 + text.size());
    auto head = makeHead(kMainCommand, 550, kComponentMultiConsole, kComponentControlServer, size);
    head.Session_u16 = 0;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    w.u8(line.port);
    w.u8(line.parity);
    w.u8(line.byteSize);
    w.u8(line.stopBits);
    w.u32(line.baud);
    w.u8(kind);
    // The length counts the closing zero, so an empty text is sent as 1 and a length of 0 is
    // malformed.
    w.u16(static_cast<uint16_t>(text.size() + 1));
    w.bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    w.u8(0);
    return w.take();
}

class SerialPassThrough : public ::testing::Test {
protected:
    ComTransSettings settings() const {
        ComTransSettings s;
        s.writeDelayMs = 0;
        return s;
    }
    // Sends a marker after whatever went before; what the master saw ahead of it.
    Bytes seenBeforeMarker() {
        // The marker takes the same queue as the requests before it, so their bytes must arrive
        // ahead of it. An empty result therefore shows that nothing was written, without waiting
        // out a timeout.
        const Bytes marker{'#', '#'};
        processer->AddMsg(serialRequest("##", controlserver::kSerialPlainText));
        Bytes got = line.pty.readMasterUntil(marker, 3s);
        if (got.size() >= marker.size()) got.resize(got.size() - marker.size());
        return got;
    }

    // Members are destroyed in reverse, so the processer goes first, then the controler it was
    // given, and the terminal last.
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};
    std::unique_ptr<TThread_COM_Trans_Processer> processer =
        std::make_unique<TThread_COM_Trans_Processer>(controler, settings());
};

struct TextRow {
    std::string name;
    uint8_t kind;
    std::string text;
    Bytes written;
};

class TextOnTheLine : public SerialPassThrough, public ::testing::WithParamInterface<TextRow> {};

TEST_P(TextOnTheLine, ArrivesAsTheConsoleMeantIt) {
    const auto& row = GetParam();
    processer->AddMsg(serialRequest(row.text, row.kind));
    EXPECT_EQ(seenBeforeMarker(), row.written);
    // Hex text without a single digit, like an empty plain text, writes nothing and still counts
    // as well formed.
    EXPECT_EQ(processer->Stats().Malformed, 0u);
}

// In hex texts other characters are skipped, so "0a-Bc,DE" gives three bytes, and in "12 3" the
// lone 3 is dropped. The kind alone decides: "c6" sent as plain text stays two characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextOnTheLine,
    ::testing::Values(TextRow{"HexPairsWithBlanks", 1, "c6 11 ff", {0xC6, 0x11, 0xFF}},
                      TextRow{"HexMixedCaseAndPunctuation", 1, "0a-Bc,DE", {0x0A, 0xBC, 0xDE}},
                      TextRow{"HexLastDigitUnpaired", 1, "12 3", {0x12}},
                      TextRow{"HexNoDigits", 1, "xyz", {}},
                      TextRow{"PlainTextAsItStands", 0, "PWR ON\r", {'P', 'W', 'R', ' ', 'O', 'N', '\r'}},
                      TextRow{"PlainTextKeepsHexLetters", 0, "c6", {'c', '6'}},
                      TextRow{"PlainEmpty", 0, "", {}}),
    testsupport::RowName{});

TEST_F(SerialPassThrough, OpensTheLineTheRequestNames) {
    // A pseudo-terminal holds only 8 bits without parity; rate and stop bits it keeps.
    const Line twoStopBits{kPort, 0, 8, 2, 19200};
    processer->AddMsg(serialRequest("A5", controlserver::kSerialHexText, twoStopBits));
    // Waiting for the byte first makes sure the port has been opened and set up before its
    // settings are read.
    ASSERT_EQ(line.pty.readMaster(1, 3s), Bytes{0xA5});
    const termios t = line.pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
}

TEST_F(SerialPassThrough, AMissingPortIsCountedAndTheNextRequestStillGoesOut) {
    processer->AddMsg(serialRequest("01", controlserver::kSerialHexText, Line{9}));
    // The failure is counted on the worker, so it has to be waited for. The second request then
    // shows that a failed write does not stop the worker.
    ASSERT_TRUE(testsupport::waitFor([&] { return processer->Stats().WriteFailed == 1; }, 3s));
    processer->AddMsg(serialRequest("02", controlserver::kSerialHexText));
    EXPECT_EQ(seenBeforeMarker(), Bytes{0x02});
}

// Rows change a good request into one that must not reach a port.
struct DropRow {
    std::string name;
    std::function<void(Bytes&)> spoil;
    bool malformed;  // false: not a pass-through at all
};

// Low byte first: 551 is 0x0227 and is stored as 0x27, 0x02.
void putU16(Bytes& m, size_t at, uint16_t v) {
    m[at] = static_cast<uint8_t>(v);
    m[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Changes the buffer and the size field at offset 4 together, so a row fails for its own reason
// and not because the two disagree. Added bytes are zero.
void setSize(Bytes& m, size_t size) {
    m.resize(size);
    const auto s = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<uint8_t>(s >> (8 * i));
}

class DroppedRequest : public SerialPassThrough, public ::testing::WithParamInterface<DropRow> {};

TEST_P(DroppedRequest, NeverReachesThePort) {
    const auto& row = GetParam();
    Bytes m = serialRequest("c6 11 ff", controlserver::kSerialHexText);
    row.spoil(m);
    processer->AddMsg(m);
    // Taken before the marker is sent, since the marker is itself queued. No wait is needed, so
    // the request must be judged inside AddMsg.
    const auto stats = processer->Stats();
    EXPECT_EQ(stats.Queued, 0u);
    EXPECT_EQ(stats.Malformed, row.malformed ? 1u : 0u);
    EXPECT_EQ(stats.Ignored, row.malformed ? 0u : 1u);
    EXPECT_EQ(seenBeforeMarker(), Bytes{});
}

// Offsets into the built request: sign 0, size 4, main type 9, sub type 10, kind 40, text length
// 41, text 43. A head that is not a pass-through is ignored, while a right head with a bad body is
// malformed. Cutting to 42 bytes leaves half of the length field, and a length of 200 points far
// past the 9 bytes present.
INSTANTIATE_TEST_SUITE_P(
    Requests, DroppedRequest,
    ::testing::Values(
        DropRow{"OtherSubType", [](Bytes& m) { putU16(m, 10, 551); }, false},
        DropRow{"AQuery", [](Bytes& m) { m[9] = kMainQuery; }, false},
        DropRow{"WithoutTheSign", [](Bytes& m) { putU16(m, 0, 0x4B58); }, false},
        DropRow{"HeadOnly", [](Bytes& m) { setSize(m, 24); }, true},
        DropRow{"CutBeforeTheText", [](Bytes& m) { setSize(m, 42); }, true},
        DropRow{"TextLengthPastTheEnd", [](Bytes& m) { putU16(m, 41, 200); }, true},
        DropRow{"TextLengthZero", [](Bytes& m) { putU16(m, 41, 0); }, true},
        DropRow{"BytesBehindTheText", [](Bytes& m) { setSize(m, m.size() + 3); }, true},
        DropRow{"SizeFieldDisagrees", [](Bytes& m) { m[4] += 1; }, true},
        DropRow{"UnknownKind", [](Bytes& m) { m[40] = 2; }, true},
        DropRow{"OverlongText",
                [](Bytes& m) { m = serialRequest(std::string(ComTransSettings{}.textLimit + 1, 'A'), 0); }, true}),
    testsupport::RowName{});

// The upper edge: a text of exactly textLimit is written, while one character more is a malformed
// row above.
TEST_F(SerialPassThrough, TheLongestTextGoesOutWhole) {
    const std::string text(ComTransSettings{}.textLimit, 'Q');
    processer->AddMsg(serialRequest(text, controlserver::kSerialPlainText));
    EXPECT_EQ(line.pty.readMaster(text.size(), 5s), Bytes(text.begin(), text.end()));
}

// The console server wired to a queue as the program wires it.
class SerialOverConsoleLink : public csrvtest::NetServerRig {
protected:
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};
    TThread_COM_Trans_Processer processer{controler};
};

TEST_F(SerialOverConsoleLink, ALoggedInConsolesHexCommandReachesTheLine) {
    auto links = fakes.links();
    links.queueSerialPassThrough = [this](std::span<const uint8_t> m) { processer.AddMsg(m); };
    server = std::make_unique<TNetServer>(settings, std::move(links));
    ASSERT_TRUE(server->Open());
    auto console = connect();
    const uint64_t id = login(console);
    ASSERT_NE(id, 0u);
    // The request carries the id this login returned, not the fixed one the other cases use.
    ASSERT_TRUE(console.sendAll(serialRequest("c6 11 ff", controlserver::kSerialHexText, {}, id)));
    EXPECT_EQ(line.pty.readMaster(3, 3s), (Bytes{0xC6, 0x11, 0xFF}));
}

TEST(SerialPassThroughQueue, DropsRequestsBeyondItsBound) {
    TCOMControler controler;
    ComTransSettings s;
    s.queueLimit = 2;
    s.busyPause = std::chrono::hours(1);  // the worker takes nothing while the case runs
    TThread_COM_Trans_Processer processer(controler, s);
    for (int i = 0; i < 3; ++i) processer.AddMsg(serialRequest("01", controlserver::kSerialHexText));
    // With the worker held back nothing leaves the queue, so the third request meets the limit of
    // 2 and is counted as QueueFull.
    EXPECT_EQ(processer.Stats().Queued, 2u);
    EXPECT_EQ(processer.Stats().QueueFull, 1u);
}

}  // namespace

namespace {

struct PatternCase {
    const char* name;
    const char* file;  // nullptr: no SysCfg.ini
    std::string pattern;
};
class SerialDeviceSetting : public ::testing::TestWithParam<PatternCase> {};

TEST_P(SerialDeviceSetting, ComesFromTheHostsSysCfg) {
    testsupport::ScratchDir dir;
    const auto ini = dir.path() / "SysCfg.ini";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the setting is read.
    if (GetParam().file) std::ofstream(ini) << GetParam().file;
    EXPECT_EQ(controlserver::serialDevicePattern(ini), GetParam().pattern);
}

// A missing file, a missing key, an empty value and a DEVICE in another section all give the
// default. The {n} is returned as it stands, not replaced by a port number.
INSTANTIATE_TEST_SUITE_P(
    Files, SerialDeviceSetting,
    ::testing::Values(PatternCase{"no_file", nullptr, "/dev/ttyS{n}"},
                      PatternCase{"no_key", "[COM]\nCASE=2\n", "/dev/ttyS{n}"},
                      PatternCase{"empty_key", "[COM]\nDEVICE=\n", "/dev/ttyS{n}"},
                      PatternCase{"usb_adapters", "[COM]\nCASE=1\nDEVICE=/dev/ttyUSB{n}\n", "/dev/ttyUSB{n}"},
                      PatternCase{"other_section", "[CONTROLSERVER]\nDEVICE=/dev/null\n", "/dev/ttyS{n}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
