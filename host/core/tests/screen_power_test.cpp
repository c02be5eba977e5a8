#include "host/core/devices/screen_power.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/core/devices/tcom_controler.h"
#include "host/core/tests/serial_fixture.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint8_t kPort = serialtest::PortOnPty::kNumber;
const Bytes kMarker{0x4D};

struct PowerCase {
    const char* name;
    ScreenPowerResult (*operation)(TCOMControler&, int32_t);
    Bytes command;
};
class ScreenPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(ScreenPower, SendsTheCommandAt9600Baud8N1) {
    const PowerCase& c = GetParam();
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};
    // Start from another line, so that the settings below are the command's.
    ASSERT_TRUE(controler.Open(kPort, 1200, 0, 8, 2));
    ASSERT_TRUE(controler.Close(kPort));

    EXPECT_EQ(c.operation(controler, kPort), ScreenPowerResult::Sent);
    const termios t = line.pty.slaveTermios();
    // The marker after the command shows that nothing else went out.
    ASSERT_EQ(controler.WriteData(kPort, 9600, 0, 8, 0, kMarker, 0), 1);
    Bytes expected = c.command;
    expected.push_back(kMarker[0]);
    EXPECT_EQ(line.pty.readMasterUntil(kMarker, 2s), expected);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
}

TEST_P(ScreenPower, WithoutAPortSendsNothing) {
    const PowerCase& c = GetParam();
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};
    EXPECT_EQ(c.operation(controler, -1), ScreenPowerResult::NoPort);
    EXPECT_EQ(c.operation(controler, INT32_MIN), ScreenPowerResult::NoPort);
    // Anything before the marker would have come from the calls above.
    ASSERT_EQ(controler.WriteData(kPort, 9600, 0, 8, 0, kMarker, 0), 1);
    EXPECT_EQ(line.pty.readMasterUntil(kMarker, 2s), kMarker);
}

TEST_P(ScreenPower, FailsOnAPortThatCannotTakeIt) {
    const PowerCase& c = GetParam();
    serialtest::PortOnPty line;
    TCOMControler controler{line.settings()};
    EXPECT_EQ(c.operation(controler, kPort + 1), ScreenPowerResult::Failed);  // no such device
    EXPECT_EQ(c.operation(controler, TCOMControler::kPortCount), ScreenPowerResult::Failed);
    EXPECT_EQ(c.operation(controler, 256 + kPort), ScreenPowerResult::Failed);  // not port 3 wrapped
    platform::SerialPort holder;
    ASSERT_EQ(holder.open(line.pty.slavePath()), 0);
    EXPECT_EQ(c.operation(controler, kPort), ScreenPowerResult::Failed);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScreenPower,
    ::testing::Values(PowerCase{"on", Startup_Screen, {0xC6, 0x11, 0xFF, 0x10, 0x01, 0xBB}},
                      PowerCase{"off", Shutdown_Screen, {0xC6, 0x11, 0xFF, 0x10, 0x00, 0xBB}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
