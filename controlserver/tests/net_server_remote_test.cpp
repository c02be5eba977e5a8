// Remote views (553, 554), remote input (555, 556) and preview starts (801).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "controlserver/tests/net_server_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace csrvtest;
using testsupport::waitFor;

namespace {

// The veth address the private network gives this process.
constexpr const char* kOutsideAddress = "10.200.0.1";

Bytes remoteView(uint64_t loginId, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 uint16_t sender = kComponentMultiConsole) {
    auto m = withLogin(kMainCommand, 553, 56, loginId, sender);
    putU64(m, 32, 0x99);
    putI32(m, 40, left);
    putI32(m, 44, top);
    putI32(m, 48, right);
    putI32(m, 52, bottom);
    return m;
}

// A connection whose peer address is not loopback; invalid without the
// private network.
testsupport::PlainStream connectFromOutside(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, kOutsideAddress, &at.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (fd >= 0) ::close(fd);
        return testsupport::PlainStream{};
    }
    at.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return testsupport::PlainStream{};
    }
    return testsupport::PlainStream{fd};
}

using Remote = LoggedInRig;

struct RangeCase {
    const char* name;
    int32_t left, top, right, bottom;
    bool granted;
    int32_t width, height;  // of the range given to the encoder
};

class RemoteViewRange : public Remote, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RemoteViewRange, IsRoundedClippedOrRefused) {
    const auto row = GetParam();
    loginNow();
    auto view = connect();
    const auto request = remoteView(id, row.left, row.top, row.right, row.bottom);
    ASSERT_TRUE(view.sendAll(request));
    const auto answer = view.readExactly(32, 3s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(u32At(*answer, 4), 32u);
    EXPECT_EQ(u16At(*answer, 10), row.granted ? 553 : 1999);
    EXPECT_EQ(u16At(*answer, 14), kComponentControlServer);
    EXPECT_EQ(u16At(*answer, 16), kComponentMultiConsole);
    if (!row.granted) {
        EXPECT_EQ(u64At(*answer, 24), id);  // the request's own bytes
        EXPECT_TRUE(fakes.rangeRequests().empty());
        return;
    }
    const uint64_t rangeId = u64At(*answer, 24);
    EXPECT_NE(rangeId, 0u);
    EXPECT_EQ(rangeId, fakes.rangeHandle.load()) << "the range's own table id";
    ASSERT_EQ(fakes.rangeRequests().size(), 1u);
    const auto r = fakes.rangeRequests()[0];
    EXPECT_EQ(r.LoginID_u64, id);
    EXPECT_EQ(r.ViewerID_u64, 0x99u);
    EXPECT_EQ(r.Range.width(), row.width);
    EXPECT_EQ(r.Range.height(), row.height);
    EXPECT_GE(r.Range.Left, 0);
    EXPECT_GE(r.Range.Top, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RemoteViewRange,
    ::testing::Values(RangeCase{"Width13Becomes8", 0, 0, 13, 16, true, 8, 16},
                      RangeCase{"Width14Becomes16", 0, 0, 14, 16, true, 16, 16},
                      RangeCase{"NegativeLeftStartsAtZero", -40, 0, 100, 64, true, 96, 64},
                      RangeCase{"WiderThanTheWallIsCut", 0, 0, 5000, 64, true, 1920, 64},
                      RangeCase{"EmptyIsRefused", 10, 10, 10, 10, false, 0, 0},
                      RangeCase{"NegativeWidthIsRefused", 100, 0, 50, 64, false, 0, 0},
                      RangeCase{"RightAtTheLargestEdgeIsCut", 0, 0, INT16_MAX, 64, true, 1920, 64},
                      RangeCase{"RightPastTheLargestEdgeIsRefused", 0, 0, INT16_MAX + 1, 64, false, 0, 0},
                      RangeCase{"LeftAtTheSmallestEdgeStartsAtZero", INT16_MIN, 0, 100, 64, true, 96, 64},
                      RangeCase{"LeftPastTheSmallestEdgeIsRefused", INT16_MIN - 1, 0, 100, 64, false, 0, 0},
                      RangeCase{"RightIntMaxIsRefused", 0, 0, INT_MAX, 64, false, 0, 0},
                      RangeCase{"BottomIntMaxIsRefused", 0, 0, 64, INT_MAX, false, 0, 0},
                      RangeCase{"LeftIntMinIsRefused", INT_MIN, 0, INT_MAX, 64, false, 0, 0},
                      RangeCase{"TopIntMaxIsRefused", 0, INT_MAX, 64, 64, false, 0, 0}),
    testsupport::RowName{});

TEST_F(Remote, ClosingTheViewConnectionClosesItsEncoder) {
    loginNow();
    auto view = connect();
    ASSERT_TRUE(view.sendAll(remoteView(id, 0, 0, 64, 64)));
    ASSERT_TRUE(view.readExactly(32, 3s));
    view.close();
    EXPECT_TRUE(waitFor([&] { return fakes.closedRanges() == std::vector<uint64_t>{77}; }, 3s));
}

// 554 names the range by the server's id and only its owner may close it.
TEST_F(Remote, OnlyTheOwningLoginClosesARangeById) {
    loginNow();
    auto view = connect();
    ASSERT_TRUE(view.sendAll(remoteView(id, 0, 0, 64, 64)));
    const auto answer = view.readExactly(32, 3s);
    ASSERT_TRUE(answer);
    const uint64_t rangeId = u64At(*answer, 24);

    auto other = connect();
    ASSERT_NE(login(other), 0u);
    auto close = head(kMainCommand, 554, 32);
    putU64(close, 24, rangeId);
    ASSERT_TRUE(other.sendAll(close));
    auto unknown = head(kMainCommand, 554, 32);
    putU64(unknown, 24, rangeId + 1);
    ASSERT_TRUE(stream.sendAll(unknown));
    ASSERT_FALSE(waitFor([&] { return !fakes.closedRanges().empty(); }, 300ms));

    ASSERT_TRUE(stream.sendAll(close));
    EXPECT_TRUE(waitFor([&] { return fakes.closedRanges() == std::vector<uint64_t>{77}; }, 3s));
}

TEST_F(Remote, SubControllerNeedsNoLoginFromLoopback) {
    auto view = connect();
    ASSERT_TRUE(view.sendAll(remoteView(0, 0, 0, 64, 64, kComponentSubController)));
    const auto answer = view.readExactly(32, 3s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(u16At(*answer, 10), 553);
    EXPECT_EQ(fakes.rangeRequests().size(), 1u);
}

TEST_F(Remote, SubControllerSenderFromElsewhereNeedsALogin) {
    connect().close();  // starts the server
    auto view = connectFromOutside(settings.consolePort);
    if (!view) GTEST_SKIP() << "no " << kOutsideAddress << " (run inside scripts/netns-run.sh)";
    ASSERT_TRUE(view.sendAll(remoteView(0, 0, 0, 64, 64, kComponentSubController)));
    ASSERT_TRUE(view.sendAll(loginRequest(u"op", u"secret")));
    const auto reply = readMessage(view, 3s);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[9], kMainSession) << "no remote-view answer came first";
    EXPECT_TRUE(fakes.rangeRequests().empty());
}

// Input for a shared desktop goes to the share receiver whole.
TEST_F(Remote, SharedDesktopInputGoesToTheShareReceiver) {
    testsupport::PlainDatagramSocket receiver;
    settings.shareReceiverPort = receiver.port();
    loginNow();
    auto mouse = withLogin(kMainCommand, 555, 72, id);
    mouse[44] = 4;
    mouse[71] = 0x5A;
    ASSERT_TRUE(stream.sendAll(mouse));
    const auto got = receiver.receive(3s);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, mouse);
    auto key = withLogin(kMainCommand, 556, 48, id);
    key[44] = 4;
    key[46] = 1;  // not for the receiver: nothing is sent
    ASSERT_TRUE(stream.sendAll(key));
    key[46] = 0;
    ASSERT_TRUE(stream.sendAll(key));
    const auto second = receiver.receive(3s);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, key);
}

// Headless, desktop input is dropped and the connection carries on.
TEST_F(Remote, DesktopInputWithoutADisplayIsDropped) {
    ::unsetenv("DISPLAY");  // this case runs as its own process: nothing else needs it
    loginNow();
    for (uint8_t kind : {0, 2, 3, 7}) {
        auto mouse = withLogin(kMainCommand, 555, 72, id);
        mouse[3] = kind;
        ASSERT_TRUE(stream.sendAll(mouse));
    }
    for (uint8_t kind : {0, 1, 2}) {
        auto key = withLogin(kMainCommand, 556, 48, id);
        key[3] = kind;
        putU16(key, 18, 0x41);
        ASSERT_TRUE(stream.sendAll(key));
    }
    ASSERT_TRUE(stream.sendAll(withLogin(kMainCommand, 501, 40, id)));
    EXPECT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
}

TEST_F(Remote, PreviewStartsOnItsOwnConnection) {
    loginNow();
    auto preview = connect();
    ASSERT_TRUE(preview.sendAll(withLogin(kMainCommand, 801, 32, id)));
    EXPECT_TRUE(waitFor([&] { return fakes.calls() == 1; }, 3s));
}

}  // namespace
