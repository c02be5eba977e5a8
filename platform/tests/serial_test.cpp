/*
 * Checks the serial code at two levels. The first table feeds lineTermios plain termios values and
 * compares flags, with no device involved. The other tests open a SerialPort on the slave end of a
 * pseudo-terminal and use the master end as the far side: they write to it, read from it, leave it
 * full or take it away. Each device test makes its own pair, so no line settings carry over from
 * one test to the next. Results come back as errno values from open and applyLine, and as a byte
 * count, ok() and timedOut from read and write.
 */
#include "platform/serial.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <vector>

#include "platform/linux/serial_line.h"
#include "platform/tests/pty_pair.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;
using platform::SerialLine;
using platform::SerialParity;
using platform::SerialPort;
using platform::SerialStopBits;

namespace {

// Comparisons go through this mask because on Linux c_cflag also holds the speed code and flags
// such as CREAD.
constexpr tcflag_t kFraming = platform::serial_detail::kFramingBits;

// One line setting and the termios it must give. Rows with valid false put 0 in speed and framing,
// which the test does not reach.
struct CodeCase {
    const char* name;
    SerialLine line;
    bool valid;
    speed_t speed;
    tcflag_t framing;  // CSIZE | PARENB | PARODD | CMSPAR | CSTOPB
};
class SerialLineCodes : public ::testing::TestWithParam<CodeCase> {};

// The base carries flags of three kinds: some that must survive, some that must be cleared, and
// framing and speed that the row replaces. A mapping that built its termios from nothing would
// fail on the survivors.
TEST_P(SerialLineCodes, MapToTermios) {
    const CodeCase& c = GetParam();
    termios base{};
    ::cfsetospeed(&base, B38400);
    ::cfsetispeed(&base, B38400);
    // This assignment replaces the whole word, including the B38400 code just stored in it, so the
    // base ends up at B0. CLOCAL is left out on purpose of the check below.
    base.c_cflag = CS8 | CREAD | CRTSCTS | HUPCL;
    base.c_oflag = OPOST | ONLCR;
    const auto t = platform::serial_detail::lineTermios(base, c.line);
    // Has to be an ASSERT: the lines below dereference t, which is empty for a refused setting.
    ASSERT_EQ(t.has_value(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(cfgetospeed(&*t), c.speed);
    EXPECT_EQ(cfgetispeed(&*t), c.speed);
    EXPECT_EQ(t->c_cflag & kFraming, c.framing);
    // CRTSCTS, HUPCL and CREAD come from the base and must be kept, while CLOCAL was not in it and
    // must be added by the mapping.
    EXPECT_EQ(t->c_cflag & (CRTSCTS | HUPCL | CREAD | CLOCAL), CRTSCTS | HUPCL | CREAD | CLOCAL);
    EXPECT_EQ(t->c_oflag & OPOST, 0u);
}

// Mark and space parity both need CMSPAR, and PARODD tells them apart: set for mark, clear for
// space. CSTOPB stands for two stop bits with 6 to 8 data bits and for one and a half with 5, so
// the two mismatched pairs are refused instead of quietly giving the other length. SerialParity{5}
// and SerialStopBits{3} are enum values made from raw numbers, as a caller passing on a stored
// code could make them.
INSTANTIATE_TEST_SUITE_P(
    Codes, SerialLineCodes,
    ::testing::Values(
        CodeCase{"screen_9600_8N1", {9600, 8, SerialParity::None, SerialStopBits::One}, true, B9600, CS8},
        CodeCase{"even_7_two_stops", {1200, 7, SerialParity::Even, SerialStopBits::Two}, true, B1200,
                 CS7 | PARENB | CSTOPB},
        CodeCase{"odd_115200", {115200, 8, SerialParity::Odd, SerialStopBits::One}, true, B115200,
                 CS8 | PARENB | PARODD},
        CodeCase{"mark", {4800, 7, SerialParity::Mark, SerialStopBits::One}, true, B4800,
                 CS7 | PARENB | PARODD | CMSPAR},
        CodeCase{"space_6_bits", {2400, 6, SerialParity::Space, SerialStopBits::Two}, true, B2400,
                 CS6 | PARENB | CMSPAR | CSTOPB},
        CodeCase{"five_bits_one_and_half", {110, 5, SerialParity::None, SerialStopBits::OneAndHalf},
                 true, B110, CS5 | CSTOPB},
        // Other rates keep the base's code (none here: its flags were set after
        // its speed); the divisor follows through termios2.
        CodeCase{"other_rate_keeps_base_code", {14400, 8, SerialParity::None, SerialStopBits::One}, true,
                 B0, CS8},
        CodeCase{"rate_not_standard", {14401, 8, SerialParity::None, SerialStopBits::One}, false, 0, 0},
        CodeCase{"rate_zero", {0, 8, SerialParity::None, SerialStopBits::One}, false, 0, 0},
        CodeCase{"nine_bits", {9600, 9, SerialParity::None, SerialStopBits::One}, false, 0, 0},
        CodeCase{"four_bits", {9600, 4, SerialParity::None, SerialStopBits::One}, false, 0, 0},
        CodeCase{"parity_code_5", {9600, 8, SerialParity{5}, SerialStopBits::One}, false, 0, 0},
        CodeCase{"stop_code_3", {9600, 8, SerialParity::None, SerialStopBits{3}}, false, 0, 0},
        CodeCase{"one_and_half_with_8_bits", {9600, 8, SerialParity::None, SerialStopBits::OneAndHalf},
                 false, 0, 0},
        CodeCase{"two_stops_with_5_bits", {9600, 5, SerialParity::None, SerialStopBits::Two}, false, 0,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The state fields are checked for refused rows too, since a refusal may still have changed part
// of the line.
struct LineCase {
    const char* name;
    SerialLine line;
    int error;         // what applyLine gives
    speed_t speed;     // and then the line's state
    tcflag_t framing;
};
class SerialLineOnDevice : public ::testing::TestWithParam<LineCase> {};

// A pseudo-terminal holds rates and stop bits but only 8 bits without parity.
TEST_P(SerialLineOnDevice, ReachesTheDeviceOrIsRefused) {
    const LineCase& c = GetParam();
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), 0);
    // A known start that differs from the rows in rate, and from most in stop bits, tells two
    // kinds of refusal apart. If the line still reads B1200 with two stops, the setting was turned
    // down before the device saw it; if it reads B9600 with CS8, the device took what it could.
    ASSERT_EQ(port.applyLine({1200, 8, SerialParity::None, SerialStopBits::Two}), 0);
    // EXPECT, not ASSERT, so that a wrong result still shows what state the line was left in.
    EXPECT_EQ(port.applyLine(c.line), c.error);
    const termios t = pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), c.framing);
}

constexpr tcflag_t k8N2 = CS8 | CSTOPB;

// For 9600 baud with 7 bits the pseudo-terminal accepts the rate and the single stop bit but stays
// at 8 bits. applyLine must notice the difference and give EINVAL, although the new rate is
// already in force.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialLineOnDevice,
    ::testing::Values(
        LineCase{"screen_9600_8N1", {9600, 8, SerialParity::None, SerialStopBits::One}, 0, B9600, CS8},
        LineCase{"fast_two_stops", {115200, 8, SerialParity::None, SerialStopBits::Two}, 0, B115200, k8N2},
        LineCase{"size_the_device_lacks", {9600, 7, SerialParity::None, SerialStopBits::One}, EINVAL,
                 B9600, CS8},
        LineCase{"parity_the_device_lacks", {9600, 8, SerialParity::Even, SerialStopBits::One}, EINVAL,
                 B9600, CS8},
        // Settings without a code never reach the device.
        LineCase{"rate_not_standard", {14401, 8, SerialParity::None, SerialStopBits::One}, EINVAL,
                 B1200, k8N2},
        LineCase{"parity_code_5", {9600, 8, SerialParity{5}, SerialStopBits::One}, EINVAL, B1200, k8N2}),
    [](const auto& info) { return std::string(info.param.name); });

// A rate that has no B constant, so it can be compared as a number but not as a speed_t code.
struct RateCase {
    const char* name;
    uint32_t baud;
};
class SerialOtherRate : public ::testing::TestWithParam<RateCase> {};

// Rates without a B-code reach the line as divisors and read back in baud;
// a standard rate afterwards replaces the divisor again.
TEST_P(SerialOtherRate, ReachesTheLineAndReadsBack) {
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), 0);
    ASSERT_EQ(port.applyLine({GetParam().baud, 8, SerialParity::None, SerialStopBits::Two}), 0);
    const int slave = pty.slave();
    // Asks for the rate in baud, because a speed code could not express it.
    EXPECT_EQ(platform::serial_detail::outputRate(slave), GetParam().baud);
    EXPECT_EQ(pty.slaveTermios().c_cflag & (CSIZE | PARENB | CSTOPB), k8N2);
    ASSERT_EQ(port.applyLine({9600, 8, SerialParity::None, SerialStopBits::One}), 0);
    EXPECT_EQ(platform::serial_detail::outputRate(slave), 9600u);
    // The code is checked as well as the number: a line left on a custom divisor could report 9600
    // baud and still not carry B9600.
    const termios after = pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&after), B9600);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialOtherRate,
                         ::testing::Values(RateCase{"r14400", 14400}, RateCase{"r56000", 56000},
                                           RateCase{"r128000", 128000}, RateCase{"r256000", 256000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line is first given settings unlike the defaults, then put into cooked mode from outside the
// port. makeBinary must therefore work on the line's present state and change the processing flags
// without touching rate or framing.
TEST(SerialLine, BinaryKeepsTheFramingAndDropsLineEditing) {
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), 0);
    ASSERT_EQ(port.applyLine({1200, 8, SerialParity::None, SerialStopBits::Two}), 0);
    termios cooked = pty.slaveTermios();
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= IXON | ICRNL;
    // On Linux, setting attributes through the master changes the slave's settings, so this
    // reaches the line without going through the port.
    ASSERT_EQ(::tcsetattr(pty.master(), TCSANOW, &cooked), 0);

    ASSERT_EQ(port.makeBinary(), 0);
    const termios t = pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & kFraming, k8N2);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);

    // Flow-control and newline characters travel as data.
    const std::vector<uint8_t> bytes{0x0A, 0x11, 0x13, 0x0D, 0x03, 0xFF, 0x00};
    const auto sent = port.write(bytes, 1s);
    EXPECT_TRUE(sent.ok());
    EXPECT_EQ(sent.bytes, bytes.size());
    // With ONLCR still active, 0x0A would arrive as 0x0D 0x0A and the seven bytes read here would
    // begin 0D 0A 11 instead of 0A 11 13.
    EXPECT_EQ(pty.readMaster(bytes.size(), 2s), bytes);
}

// The name is more than a label: the test compares it to choose the setup, so renaming a row means
// changing the matching branch too.
struct OpenCase {
    const char* name;
    int error;
};
class SerialOpenFailure : public ::testing::TestWithParam<OpenCase> {};

// Each row names the fault; the fixture builds the path that shows it.
TEST_P(SerialOpenFailure, GivesTheReason) {
    const OpenCase& c = GetParam();
    testsupport::ScratchDir scratch;
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Declared at function level so that its hold on the device lasts until port.open has been
    // tried.
    SerialPort holder;
    std::string path = pty.slavePath();
    const std::string kind = c.name;
    if (kind == "missing_device") path = (scratch.path() / "ttyS7").string();
    if (kind == "plain_file") {
        path = (scratch.path() / "notaline").string();
        // The temporary stream closes at the end of this statement, so the file exists before the
        // open below.
        std::ofstream(path) << "x";
    }
    // Both ports belong to one process, so the refusal must also work between two holders inside
    // the same program.
    if (kind == "held_by_another") {
        ASSERT_EQ(holder.open(path), 0);
    }

    SerialPort port;
    EXPECT_EQ(port.open(path), c.error);
    EXPECT_FALSE(port.isOpen());
    // A port that is not open reports failure, not a time-out, which would leave ok() true.
    EXPECT_FALSE(port.write(std::vector<uint8_t>{1}, 10ms).ok());
}

INSTANTIATE_TEST_SUITE_P(Faults, SerialOpenFailure,
                         ::testing::Values(OpenCase{"missing_device", ENOENT},
                                           OpenCase{"plain_file", ENOTTY},
                                           OpenCase{"held_by_another", EBUSY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialOpen, ClosingReleasesTheDeviceForTheNextHolder) {
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort first;
    ASSERT_EQ(first.open(pty.slavePath()), 0);
    // first is still in scope when second opens, so it is close() that must release the device,
    // not the destructor.
    EXPECT_EQ(first.close(), 0);
    SerialPort second;
    EXPECT_EQ(second.open(pty.slavePath()), 0);
    // Ownership moves with the object. The source is read afterwards on purpose: it must report
    // closed, or two objects would claim one descriptor.
    SerialPort moved = std::move(second);
    EXPECT_TRUE(moved.isOpen());
    EXPECT_FALSE(second.isOpen());
}

TEST(SerialWrite, ThatCannotDrainEndsAtItsTimeOut) {
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), 0);
    ASSERT_EQ(port.applyLine({}), 0);
    // The master never reads, so the pty's buffers fill and stay full.
    const std::vector<uint8_t> bytes(4 << 20, 0x55);
    const auto start = std::chrono::steady_clock::now();
    const auto sent = port.write(bytes, 200ms);
    const auto took = std::chrono::steady_clock::now() - start;
    // Running out of time is not an error: timedOut and ok() are both true, and bytes tells how
    // much of the 4 MiB was accepted.
    EXPECT_TRUE(sent.timedOut);
    EXPECT_TRUE(sent.ok());
    EXPECT_GT(sent.bytes, 0u);
    EXPECT_LT(sent.bytes, bytes.size());
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 10s);  // bounded, not hung
    // Closing must succeed although the far end has not read what was accepted.
    EXPECT_EQ(port.close(), 0);
}

// In these rows timedOut goes with a short read: it is false where got equals asked and true where
// got is smaller.
struct ReadCase {
    const char* name;
    size_t waiting;  // bytes on the line before the read
    size_t asked;
    platform::SerialReadTimeouts timeouts;
    size_t got;
    bool timedOut;
};
class SerialRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SerialRead, EndsAtTheFirstLimit) {
    const ReadCase& c = GetParam();
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), 0);
    ASSERT_EQ(port.applyLine({}), 0);
    std::vector<uint8_t> sent(c.waiting);
    // Rising values from 0xA0 make a lost, repeated or reordered byte visible; eight waiting bytes
    // are A0 to A7.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_TRUE(pty.writeMaster(sent));

    std::vector<uint8_t> buffer(c.asked);
    const auto result = port.read(buffer, c.timeouts);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.bytes, c.got);
    EXPECT_EQ(result.timedOut, c.timedOut);
    // Compares just the bytes reported as read; the rest of the buffer is not part of the result.
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + result.bytes, sent.begin()));
}

// In buffer_fills, 8 bytes wait and 4 are asked, so the read ends full with A0 to A3 and no
// time-out. In all_that_came, 3 of 16 arrive, and those 3 are delivered along with the time-out
// mark. With both limits at zero and nothing waiting, the read still counts as timed out, with 0
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Limits, SerialRead,
    ::testing::Values(ReadCase{"buffer_fills", 8, 4, {2000ms, 0ms}, 4, false},
                      ReadCase{"all_that_came", 3, 16, {2000ms, 50ms}, 3, true},
                      ReadCase{"nothing_came", 0, 4, {100ms, 20ms}, 0, true},
                      ReadCase{"only_total_limit", 2, 4, {150ms, 0ms}, 2, true},
                      ReadCase{"just_look", 0, 4, {0ms, 0ms}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair is held by pointer so that it can be destroyed while the port stays open.
TEST(SerialRead, ALineThatHungUpFails) {
    auto pty = std::make_unique<serialtest::PtyPair>();
    ASSERT_TRUE(pty->ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty->slavePath()), 0);
    pty.reset();  // the far end goes away
    std::vector<uint8_t> buffer(4);
    const auto result = port.read(buffer, {2000ms, 0ms});
    // A quiet line gives ok() with timedOut, so a false ok() is how a caller tells a dead line
    // from a silent one.
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(port.write(buffer, 100ms).ok());
}

}  // namespace
