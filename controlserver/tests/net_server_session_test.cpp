// Framing of the console stream and the refusal of requests without a login.
#include "controlserver/tests/net_server_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace csrvtest;
using testsupport::waitFor;

namespace {

constexpr uint64_t kUnknownLogin = 0x5555;

struct Unauthorised {
    const char* name;
    uint8_t mainType;
    uint16_t subType;
    uint32_t size;
    bool closes;  // queries and file requests close; commands are dropped
};

class NoLogin : public NetServerRig, public ::testing::WithParamInterface<Unauthorised> {};

// Nothing reaches a neighbour and nothing is answered: the next message on
// the same connection, a login, gets the first reply (or the connection closed).
TEST_P(NoLogin, IsRefused) {
    const auto row = GetParam();
    auto s = connect();
    auto m = withLogin(row.mainType, row.subType, row.size, kUnknownLogin);
    ASSERT_TRUE(s.sendAll(m));
    ASSERT_TRUE(s.sendAll(loginRequest(u"op", u"secret")));
    const auto reply = readMessage(s, 3s);
    if (row.closes) {
        EXPECT_FALSE(reply);
    } else {
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[9], kMainSession) << "the first reply is the login's";
        EXPECT_EQ(u16At(*reply, 10), 1);
    }
    EXPECT_EQ(fakes.calls(), 0);
    EXPECT_GE(server->stats().unauthorised, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoLogin,
    ::testing::Values(Unauthorised{"DeviceList253", kMainQuery, 253, 40, true},
                      Unauthorised{"DeviceStates482", kMainQuery, 482, 24, true},
                      Unauthorised{"OnlineDevices483", kMainQuery, 483, 24, true},
                      Unauthorised{"PreviewCases484", kMainQuery, 484, 32, true},
                      Unauthorised{"Language470", kMainQuery, 470, 32, true},
                      Unauthorised{"LimitWall471", kMainQuery, 471, 32, true},
                      Unauthorised{"Split504", kMainCommand, 504, 64, false},
                      Unauthorised{"NewViewer505", kMainCommand, 505, 64, false},
                      Unauthorised{"ClockLine1002", kMainCommand, 1002, 32, false},
                      Unauthorised{"DeviceReload855", kMainCommand, 855, 32, false},
                      Unauthorised{"WebPage517", kMainCommand, 517, 64, false},
                      Unauthorised{"SerialPass550", kMainCommand, 550, 40, false},
                      Unauthorised{"RemoteView553", kMainCommand, 553, 56, false},
                      Unauthorised{"CloseView554", kMainCommand, 554, 32, false},
                      Unauthorised{"Mouse555", kMainCommand, 555, 72, false},
                      Unauthorised{"Key556", kMainCommand, 556, 48, false},
                      Unauthorised{"Seek610", kMainCommand, 610, 56, false},
                      Unauthorised{"Speed611", kMainCommand, 611, 52, false},
                      Unauthorised{"Pause612", kMainCommand, 612, 48, false},
                      Unauthorised{"Slide754", kMainCommand, 754, 48, false},
                      Unauthorised{"OtherPlayer757", kMainCommand, 757, 48, false},
                      Unauthorised{"Preview801", kMainCommand, 801, 32, false},
                      Unauthorised{"Delete2001", kMainFile, 2001, 64, true},
                      Unauthorised{"Language2202", kMainFile, 2202, 32, true},
                      Unauthorised{"Depot2209", kMainFile, 2209, 32, true},
                      Unauthorised{"Files2210", kMainFile, 2210, 40, true},
                      Unauthorised{"FileList2211", kMainFile, 2211, 32, true},
                      Unauthorised{"CasePicture2212", kMainFile, 2212, 64, true},
                      Unauthorised{"CopyIn2300", kMainFile, 2300, 64, true},
                      Unauthorised{"Upload2301", kMainFile, 2301, 32, true}),
    testsupport::RowName{});

class Session : public NetServerRig {};

// A login id taken from another console does not work on a connection that
// already belongs to a login.
TEST_F(Session, AnotherLoginsIdOnALoginConnectionIsDropped) {
    auto a = connect();
    auto b = connect();
    const uint64_t idA = login(a);
    const uint64_t idB = login(b);
    ASSERT_NE(idA, 0u);
    ASSERT_NE(idB, 0u);
    ASSERT_TRUE(a.sendAll(withLogin(kMainCommand, 504, 64, idB)));
    ASSERT_TRUE(a.sendAll(withLogin(kMainCommand, 504, 64, idA)));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    EXPECT_EQ(u64At(fakes.hostMessages()[0], 24), idA);
}

// Two messages in one segment are both handled; a cut message waits, 23 held
// bytes included, and is handled once whole.
TEST_F(Session, FramesWholeCutAndJoinedMessages) {
    auto s = connect();
    const uint64_t id = login(s);
    ASSERT_NE(id, 0u);
    auto first = withLogin(kMainCommand, 501, 40, id);
    auto second = withLogin(kMainCommand, 503, 48, id);
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(s.sendAll(both));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 2; }, 3s));

    auto cut = withLogin(kMainCommand, 504, 64, id);
    ASSERT_TRUE(s.sendAll(Bytes(cut.begin(), cut.begin() + 23)));
    ASSERT_FALSE(waitFor([&] { return fakes.hostMessages().size() == 3; }, 300ms));
    ASSERT_TRUE(s.sendAll(Bytes(cut.begin() + 23, cut.begin() + 40)));
    ASSERT_FALSE(waitFor([&] { return fakes.hostMessages().size() == 3; }, 300ms));
    ASSERT_TRUE(s.sendAll(Bytes(cut.begin() + 40, cut.end())));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 3; }, 3s));
    putU16(cut, 16, kComponentHost);
    EXPECT_EQ(fakes.hostMessages()[2], cut);
}

// Key-frame acknowledgements and unknown main types are skipped, not fatal.
TEST_F(Session, AcknowledgementsAndOtherMainTypesAreSkipped) {
    auto s = connect();
    const uint64_t id = login(s);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(s.sendAll(head(kMainForward, 6001, 24)));
    ASSERT_TRUE(s.sendAll(withLogin(7, 504, 40, id)));
    ASSERT_TRUE(s.sendAll(withLogin(kMainCommand, 501, 40, id)));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    EXPECT_EQ(u16At(fakes.hostMessages()[0], 10), 501);
}

TEST_F(Session, AMessageOfExactlyTheCapIsHandled) {
    auto s = connect();
    const uint64_t id = login(s);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(s.sendAll(withLogin(kMainCommand, 501, 4u << 20, id), 10s));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 10s));
    EXPECT_EQ(fakes.hostMessages()[0].size(), 4u << 20);
}

struct Broken {
    const char* name;
    Bytes message;
};

class BrokenStream : public NetServerRig, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenStream, ClosesTheConnection) {
    auto s = connect();
    ASSERT_NE(login(s), 0u);
    ASSERT_TRUE(s.sendAll(GetParam().message));
    EXPECT_TRUE(s.seesClose(3s));
}

Bytes withSize(Bytes m, uint32_t size) {
    m[4] = static_cast<uint8_t>(size);
    m[5] = static_cast<uint8_t>(size >> 8);
    m[6] = static_cast<uint8_t>(size >> 16);
    m[7] = static_cast<uint8_t>(size >> 24);
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStream,
    ::testing::Values(Broken{"SizeAboveFourMiB", withSize(head(kMainCommand, 504, 24), (4u << 20) + 1)},
                      Broken{"SizeBelowHead", withSize(head(kMainCommand, 504, 24), 23)},
                      Broken{"WrongSign", Bytes(24, 0x11)},
                      Broken{"UnknownSessionSubType", head(kMainSession, 9, 24)}),
    testsupport::RowName{});

}  // namespace
