#include "host/core/devices/tcom_controler.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "host/core/tests/serial_fixture.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint8_t kPort = serialtest::PortOnPty::kNumber;
const Bytes kMarker{0x4D, 0x4B};

class COMControler : public ::testing::Test {
protected:
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};

    int32_t writeData(uint8_t port, const Bytes& bytes) {
        return controler.WriteData(port, 9600, 0, 8, 0, bytes, 0);
    }
    // The marker comes first on the master exactly when nothing went out before.
    Bytes sentBeforeMarker() {
        EXPECT_EQ(writeData(kPort, kMarker), 2);
        Bytes got = line.pty.readMasterUntil(kMarker, 2s);
        if (got.size() >= kMarker.size()) got.resize(got.size() - kMarker.size());
        return got;
    }
};

TEST(COMDevicePath, ReplacesEveryNumberMark) {
    EXPECT_EQ(COMDevicePath("/dev/ttyS{n}", 0), "/dev/ttyS0");
    EXPECT_EQ(COMDevicePath("/dev/ttyUSB{n}", 63), "/dev/ttyUSB63");
    EXPECT_EQ(COMDevicePath("/run/{n}/line{n}", 7), "/run/7/line7");
    EXPECT_EQ(COMDevicePath("/dev/screens", 5), "/dev/screens");
}

class PortOutOfRange : public ::testing::TestWithParam<int> {};

TEST_P(PortOutOfRange, FailsEveryOperation) {
    TCOMControler controler;
    const auto port = static_cast<uint8_t>(GetParam());
    Bytes buffer(4);
    EXPECT_FALSE(controler.Open(port, 9600, 0, 8, 0));
    EXPECT_FALSE(controler.Close(port));
    EXPECT_EQ(controler.Write(port, buffer), -1);
    EXPECT_EQ(controler.Read(port, buffer, 10), -1);
    EXPECT_EQ(controler.WriteData(port, 9600, 0, 8, 0, buffer, 0), -1);
    EXPECT_EQ(controler.ReadData(port, 9600, 0, 8, 0, buffer, 10), -1);
}
INSTANTIATE_TEST_SUITE_P(Numbers, PortOutOfRange, ::testing::Values(64, 100, 255));

TEST_F(COMControler, WriteDataSendsTheBytesAndClosesThePort) {
    const Bytes bytes{0x01, 0x0A, 0x11, 0x13, 0xFF};
    EXPECT_EQ(writeData(kPort, bytes), 5);
    EXPECT_EQ(line.pty.readMaster(bytes.size(), 2s), bytes);
    EXPECT_EQ(controler.Write(kPort, bytes), -1);  // nothing left open
}

TEST_F(COMControler, OpenKeepsThePortUntilClose) {
    ASSERT_TRUE(controler.Open(kPort, 115200, 0, 8, 2));
    const termios t = line.pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));

    const Bytes first{0xA1, 0xA2};
    const Bytes second{0xB1};
    EXPECT_EQ(controler.Write(kPort, first), 2);
    EXPECT_EQ(controler.Write(kPort, second), 1);
    EXPECT_EQ(line.pty.readMaster(3, 2s), (Bytes{0xA1, 0xA2, 0xB1}));

    ASSERT_TRUE(line.pty.writeMaster({0x5A}));
    Bytes in(1);
    EXPECT_EQ(controler.Read(kPort, in, 50), 1);
    EXPECT_EQ(in, Bytes{0x5A});

    EXPECT_TRUE(controler.Close(kPort));
    EXPECT_EQ(controler.Write(kPort, first), -1);
    EXPECT_EQ(controler.Read(kPort, in, 10), -1);
    EXPECT_TRUE(controler.Close(kPort));  // closing twice is no failure
}

TEST_F(COMControler, NeverOpenedPortRefusesTransfersAndSendsNothing) {
    Bytes buffer{1, 2, 3};
    EXPECT_EQ(controler.Write(kPort, buffer), -1);
    EXPECT_EQ(controler.Read(kPort, buffer, 10), -1);
    EXPECT_TRUE(controler.Close(kPort));
    EXPECT_TRUE(sentBeforeMarker().empty());
}

TEST_F(COMControler, OpeningAgainReplacesTheHandle) {
    ASSERT_TRUE(controler.Open(kPort, 9600, 0, 8, 0));
    ASSERT_TRUE(controler.Open(kPort, 19200, 0, 8, 0));
    const termios t = line.pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    // A one-shot call takes the port over too and leaves it closed.
    EXPECT_EQ(writeData(kPort, {0x42}), 1);
    EXPECT_EQ(line.pty.readMaster(1, 2s), Bytes{0x42});
    EXPECT_EQ(controler.Write(kPort, Bytes{0x43}), -1);
}

TEST_F(COMControler, ReadDataKeepsTheDeviceLine) {
    ASSERT_TRUE(controler.Open(kPort, 1200, 0, 8, 2));
    ASSERT_TRUE(controler.Close(kPort));
    ASSERT_TRUE(line.pty.writeMaster({0x61, 0x62}));
    Bytes in(8);
    EXPECT_EQ(controler.ReadData(kPort, 9600, 0, 8, 0, in, 20), 2);
    EXPECT_EQ(in[0], 0x61);
    EXPECT_EQ(in[1], 0x62);
    const termios t = line.pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
}

struct ReadCase {
    const char* name;
    Bytes waiting;
    size_t asked;
    uint32_t delayMs;
    int32_t result;
};
class COMControlerRead : public COMControler, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(COMControlerRead, GivesWhatCameWithinTheDelay) {
    const ReadCase& c = GetParam();
    if (!c.waiting.empty()) {
        ASSERT_TRUE(line.pty.writeMaster(c.waiting));
    }
    Bytes in(c.asked);
    EXPECT_EQ(controler.ReadData(kPort, 9600, 0, 8, 0, in, c.delayMs), c.result);
    EXPECT_TRUE(std::equal(c.waiting.begin(), c.waiting.begin() + std::max(c.result, 0), in.begin()));
}

// Delay 0 waits for every byte asked for, but never past the read limit.
INSTANTIATE_TEST_SUITE_P(
    Delays, COMControlerRead,
    ::testing::Values(ReadCase{"all_asked_came", {1, 2, 3, 4}, 4, 20, 4},
                      ReadCase{"fewer_came", {1, 2}, 8, 20, 2},
                      ReadCase{"none_came", {}, 4, 10, 0},
                      ReadCase{"delay_0_all_came", {1, 2, 3, 4}, 4, 0, 4},
                      ReadCase{"delay_0_fewer_came", {1, 2}, 4, 0, 2},
                      ReadCase{"more_than_asked", {1, 2, 3, 4, 5, 6}, 3, 20, 3}),
    [](const auto& info) { return std::string(info.param.name); });

using Arrange = void (*)(serialtest::PortOnPty&, platform::SerialPort& holder);

struct FaultCase {
    const char* name;
    Arrange arrange;
    uint8_t port;
    uint32_t baudrate;
    uint8_t parity;
    uint8_t byteSize;
    uint8_t stopBits;
};
class COMControlerFault : public COMControler, public ::testing::WithParamInterface<FaultCase> {};

// Each fault fails Open and WriteData alike, leaves nothing open and sends nothing.
TEST_P(COMControlerFault, FailsAndLeavesThePortClosed) {
    const FaultCase& c = GetParam();
    platform::SerialPort holder;
    c.arrange(line, holder);
    EXPECT_FALSE(controler.Open(c.port, c.baudrate, c.parity, c.byteSize, c.stopBits));
    EXPECT_EQ(controler.Write(c.port, Bytes{0x01}), -1);
    EXPECT_EQ(controler.WriteData(c.port, c.baudrate, c.parity, c.byteSize, c.stopBits, Bytes{0x02}, 0),
              -1);
    EXPECT_EQ(controler.Write(c.port, Bytes{0x03}), -1);
    holder.close();
    EXPECT_TRUE(sentBeforeMarker().empty());
}

void nothing(serialtest::PortOnPty&, platform::SerialPort&) {}
// Another holder of the line, as a second program would be.
void holdPort(serialtest::PortOnPty& line, platform::SerialPort& holder) {
    holder.open(line.pty.slavePath());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, COMControlerFault,
    ::testing::Values(FaultCase{"missing_device", nothing, 4, 9600, 0, 8, 0},
                      FaultCase{"held_by_another", holdPort, kPort, 9600, 0, 8, 0},
                      FaultCase{"rate_not_standard", nothing, kPort, 14401, 0, 8, 0},
                      FaultCase{"parity_code_9", nothing, kPort, 9600, 9, 8, 0},
                      FaultCase{"byte_size_9", nothing, kPort, 9600, 0, 9, 0},
                      FaultCase{"stop_code_3", nothing, kPort, 9600, 0, 8, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(COMControler, WriteThatCannotDrainEndsAtItsTimeOut) {
    // The master never reads while these run, so the line fills and stays full.
    const Bytes big(4 << 20, 0x55);
    ASSERT_TRUE(controler.Open(kPort, 9600, 0, 8, 0));
    const auto start = std::chrono::steady_clock::now();
    const int32_t kept = controler.Write(kPort, big);
    const int32_t oneShot = controler.WriteData(kPort, 9600, 0, 8, 0, big, 50);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, static_cast<int32_t>(big.size()));
    EXPECT_GE(oneShot, 0);
    EXPECT_LT(oneShot, static_cast<int32_t>(big.size()));
    EXPECT_LT(took, 10s);  // bounded by the two time-outs, not hung
}

TEST_F(COMControler, OneShotsOnOnePortTakeTurns) {
    // Without the port's lock the second opener would find the line held.
    const Bytes command{0xC6, 0x11, 0xFF, 0x10, 0x01, 0xBB};
    constexpr int kThreads = 4;
    std::vector<int32_t> results(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(
                [&, i] { results[i] = controler.WriteData(kPort, 9600, 0, 8, 0, command, 5); });
    }
    for (int32_t r : results) EXPECT_EQ(r, 6);
    const Bytes got = line.pty.readMaster(command.size() * kThreads, 2s);
    ASSERT_EQ(got.size(), command.size() * kThreads);
    for (size_t at = 0; at < got.size(); at += command.size())
        EXPECT_TRUE(std::equal(command.begin(), command.end(), got.begin() + at));
}

}  // namespace
