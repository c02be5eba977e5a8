// Sending a function's command: the hex rule, TCP and UDP to real loopback
// peers, a peer that never answers, and the console PC's serial port on a
// real pseudo-terminal with the line read back.
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTimer>

#include <fstream>

#include "console/multi/functions/function_manager.h"
#include "console/multi/functions/tests/function_rig.h"
#include "host/core/tests/serial_fixture.h"
#include "platform/linux/serial_line.h"
#include "testsupport/loopback.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;
using namespace functiontest;

namespace {

// One command and what should arrive of it. Command kind 1 is read as hex digits; 0 and, as a row
// shows, 7 are sent as text.
struct HexCase {
    const char* name;
    uint8_t commandKind;
    uint8_t sendKind;
    std::string command;
    std::optional<Bytes> sent;  // nullopt: nothing is sent
};
class CommandBytes : public ::testing::TestWithParam<HexCase> {};

// Each row goes through a real datagram: what arrives is what the rule made.
TEST_P(CommandBytes, AreWhatReachesThePeer) {
    const auto& c = GetParam();
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager m({dir.path()});
    // The peer is bound before the command is sent, so the datagram waits in its queue until
    // receive() is called.
    testsupport::PlainDatagramSocket peer;
    auto f = function("f", c.sendKind, c.command, c.commandKind);
    f->Info_r.SocketAddr_pc8 = "127.0.0.1";
    f->Info_r.Head_r.SocketPort_u16 = peer.port();
    // For the higher send kinds the row expects nothing because of the kind, not because of the
    // command, so the conversion alone is not compared there.
    if (c.sendKind <= kSendHostSerial) { EXPECT_EQ(commandBytes(f->Info_r), c.sent); }
    // Waits for the send to end. True has to mean that bytes went out, so it is tied to the row's
    // expectation.
    EXPECT_EQ(m.SendCommand(f).get(), c.sent.has_value());
    // Silence can be shown just by waiting it out, so rows that expect nothing use a short wait.
    // The long one ends as soon as the datagram is there.
    const auto got = peer.receive(c.sent ? 5s : 300ms);
    EXPECT_EQ(got, c.sent);
}

// Spaces between hex digits are dropped and the rest is taken in pairs, so "0a 1B ff" gives three
// bytes. One bad character or an odd count refuses the whole command: of "0a1" not even the
// leading 0a is sent.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandBytes,
    ::testing::Values(HexCase{"pairs_with_spaces", 1, 1, "0a 1B ff", Bytes{0x0A, 0x1B, 0xFF}},
                      HexCase{"no_spaces", 1, 1, "C611FF00", Bytes{0xC6, 0x11, 0xFF, 0x00}},
                      HexCase{"three_digits", 1, 1, "0a1", std::nullopt},
                      HexCase{"letter_g", 1, 1, "0G", std::nullopt},
                      HexCase{"a_tab_is_no_blank", 1, 1, "0a\t1b", std::nullopt},
                      HexCase{"only_spaces", 1, 1, "   ", std::nullopt},
                      HexCase{"empty_hex", 1, 1, "", std::nullopt},
                      HexCase{"empty_text", 0, 1, "", std::nullopt},
                      HexCase{"text_as_stored", 0, 1, "PWR ON\r\n", Bytes{'P', 'W', 'R', ' ', 'O', 'N', '\r', '\n'}},
                      HexCase{"utf8_text_unconverted", 0, 1, "开", Bytes{0xE5, 0xBC, 0x80}},
                      HexCase{"other_kind_is_text", 7, 1, "0a", Bytes{'0', 'a'}},
                      HexCase{"send_kind_4", 0, 4, "x", std::nullopt},
                      HexCase{"send_kind_255", 1, 255, "0a", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FunctionSend, TcpDeliversTheExactBytesAndCloses) {
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager m({dir.path()});
    testsupport::PlainListener listener;
    // The bytes include a zero, a carriage return and a line feed, which handling as text could
    // cut short or convert.
    auto f = function("f", kSendTcp, "00 ff 0D 0a 11 13", kCommandHex);
    f->Info_r.SocketAddr_pc8 = "localhost";  // a host name is resolved
    f->Info_r.Head_r.SocketPort_u16 = listener.port();
    auto result = m.SendCommand(f);
    auto peer = listener.accept(5s);
    ASSERT_TRUE(peer);
    // Reading to the end returns the bytes once the sender has closed, so this line checks the
    // closing as well as the content.
    EXPECT_EQ(peer.readToEnd(10s), (Bytes{0x00, 0xFF, 0x0D, 0x0A, 0x11, 0x13}));
    EXPECT_TRUE(result.get());
}

TEST(FunctionSend, NeedsAnAddressAndAPort) {
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager m({dir.path()});
    testsupport::PlainListener listener;
    for (uint8_t kind : {kSendTcp, kSendUdp}) {
        auto noPort = function("f", kind, "x");
        noPort->Info_r.SocketAddr_pc8 = "127.0.0.1";
        EXPECT_FALSE(m.SendCommand(noPort).get());
        auto noAddress = function("f", kind, "x");
        // The port is that of a real listener, so falling back to this machine for a missing
        // address would show up as a connection in the last check.
        noAddress->Info_r.Head_r.SocketPort_u16 = listener.port();
        EXPECT_FALSE(m.SendCommand(noAddress).get());
    }
    // A null function gives a future that is already usable and holds false, so callers can wait
    // on it like on any other.
    EXPECT_FALSE(m.SendCommand(nullptr).get());
    EXPECT_FALSE(listener.accept(200ms));
}

TEST(FunctionSend, APortWithoutListenerGivesFalse) {
    uint16_t port;
    {
        // The listener lives just long enough to be given a free port. Once it is closed a connect
        // to that port is refused, which is the quick failure, unlike the time-out in the next
        // test.
        testsupport::PlainListener gone;
        port = gone.port();
    }
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager m({dir.path()});
    auto f = function("f", kSendTcp, "x");
    f->Info_r.SocketAddr_pc8 = "127.0.0.1";
    f->Info_r.Head_r.SocketPort_u16 = port;
    EXPECT_FALSE(m.SendCommand(f).get());
}

// A listener whose queue is full takes no more connections: the console's
// connect waits for its time-out, and the window's loop turns meanwhile.
TEST(FunctionSend, APeerThatNeverAnswersDoesNotHoldTheWindow) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // Port 0 lets the system pick a free one, and the number is read back below after the bind.
    sockaddr_in at = testsupport::loopbackAddress(0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    std::vector<testsupport::PlainStream> fillers;
    // The connections are kept in the vector so that they stay open and go on filling the queue
    // while the console tries to connect.
    for (int i = 0; i < 4; ++i) fillers.push_back(testsupport::PlainStream::connectTo(ntohs(at.sin_port), 300ms));

    // The timer below needs an application object and a running event loop.
    testsupport::guiApp();
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager m({dir.path()});
    auto f = function("f", kSendTcp, "x");
    f->Info_r.SocketAddr_pc8 = "127.0.0.1";
    f->Info_r.Head_r.SocketPort_u16 = ntohs(at.sin_port);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    auto result = m.SendCommand(f);
    // Turns the event loop while it polls the future. Calling get() here would block this thread
    // and stop the ticks by itself.
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] { return result.wait_for(0s) == std::future_status::ready; }, 60s));
    EXPECT_FALSE(result.get());
    // Five ticks at 20 ms are a tenth of a second of turning loop, a low bar that a busy machine
    // can still meet.
    EXPECT_GE(ticks, 5) << "the loop stood still while the connect waited";
    ::close(fd);
}

// One serial line as the function names it and what the terminal should report afterwards. The
// values to read back mean nothing in rows that expect a refusal.
struct LineCase {
    const char* name;
    RCOMInfo com;
    bool sent;
    uint32_t baud;     // read back when sent
    tcflag_t framing;  // CSIZE | PARENB | CSTOPB read back when sent
};
// A setting that cannot be had exactly is refused, not rounded: 14400 goes through while 14401
// does not, and one and a half stop bits are refused with 8 data bits.
class LocalSerial : public ::testing::TestWithParam<LineCase> {};

// The port number of the function, the device pattern of Config.ini.
TEST_P(LocalSerial, WritesWithTheLineItNames) {
    const auto& c = GetParam();
    serialtest::PortOnPty line;
    ASSERT_TRUE(line.pty.ok());
    testsupport::ScratchDir dir;
    // The pattern is in place before the manager is made. The {n} in it is replaced by the
    // function's port number, which leads to the pseudo-terminal's path.
    std::filesystem::create_directories(dir.path() / "Config");
    std::ofstream(dir.path() / "Config/Config.ini") << "[COM]\nDEVICE=" << (line.scratch.path() / "port{n}").string()
                                                     << "\n";
    TMulticonsole_FunctionManager m({dir.path()});
    auto f = function("f", kSendLocalSerial, "a5 5a 0d", kCommandHex);
    f->Info_r.Head_r.COM_r = c.com;
    // Has to follow the copy above, which brings index 0 from the row and would overwrite the
    // number of the test's port.
    f->Info_r.Head_r.COM_r.Index_u8 = serialtest::PortOnPty::kNumber;
    EXPECT_EQ(m.SendCommand(f).get(), c.sent);
    const Bytes expected = c.sent ? Bytes{0xA5, 0x5A, 0x0D} : Bytes{};
    EXPECT_EQ(line.pty.readMaster(3, c.sent ? 5s : 300ms), expected);
    // After a refusal there are no line settings to compare.
    if (!c.sent) return;
    EXPECT_EQ(platform::serial_detail::outputRate(line.pty.slave()), c.baud);
    // The mask leaves data bits, parity and stop bits, so other control flags of the terminal
    // don't disturb the comparison.
    EXPECT_EQ(line.pty.slaveTermios().c_cflag & (CSIZE | PARENB | CSTOPB), c.framing);
}

// A pseudo-terminal holds 8 data bits without parity only: a line asking for
// parity is refused there, and nothing goes out, as on a port that lacks it.
INSTANTIATE_TEST_SUITE_P(
    Lines, LocalSerial,
    ::testing::Values(LineCase{"r9600_8N1", {0, 0, 8, 0, 9600}, true, 9600, CS8},
                      LineCase{"mark_parity", {0, 3, 8, 0, 9600}, false, 0, 0},
                      LineCase{"r921600", {0, 0, 8, 0, 921600}, true, 921600, CS8},
                      LineCase{"r14400_other_rate", {0, 0, 8, 0, 14400}, true, 14400, CS8},
                      LineCase{"r256000_other_rate", {0, 0, 8, 0, 256000}, true, 256000, CS8},
                      LineCase{"two_stop_bits", {0, 0, 8, 2, 56000}, true, 56000, CS8 | CSTOPB},
                      LineCase{"one_and_half_with_8_bits", {0, 0, 8, 1, 9600}, false, 0, 0},
                      LineCase{"rate_not_known", {0, 0, 8, 0, 14401}, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalSerial, AMissingPortSendsNothing) {
    testsupport::ScratchDir dir;
    TMulticonsole_FunctionManager::Settings s{dir.path()};
    // With this off the pattern comes from the settings below and not from Config.ini, so the test
    // can point at a device that does not exist.
    s.serialFromConfig = false;
    s.serial.devicePattern = (dir.path() / "none{n}").string();
    TMulticonsole_FunctionManager m(s);
    EXPECT_FALSE(m.SendCommand(function("f", kSendLocalSerial, "x")).get());
}

TEST(LocalSerial, TheDevicePatternDefaultsToTheFirstPortFamily) {
    testsupport::ScratchDir dir;
    // The file does not exist yet at this point; a missing file and, further down, an empty DEVICE
    // entry both lead to the same default.
    EXPECT_EQ(consoleSerialPattern(dir.path() / "Config.ini"), "/dev/ttyS{n}");
    std::ofstream(dir.path() / "Config.ini") << "[COM]\nDEVICE=\n";
    EXPECT_EQ(consoleSerialPattern(dir.path() / "Config.ini"), "/dev/ttyS{n}");
}

}  // namespace
