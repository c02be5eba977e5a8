// The real host and the real control server it starts, headless, with
// consoles on TCP 32123: the login and its reply forms, the wall command that
// reaches the host and the change pushed back to every ready console, the
// commands of a connection that never logged in, queries, heartbeats, broken
// streams and a server that the host has to start again.
#include "controlserver/tests/wall_e2e_rig.h"

#include <algorithm>
#include <tuple>

#include "common/config/host_names.h"
#include "platform/presence.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

using namespace csrvtest;
using namespace std::chrono_literals;

namespace {

constexpr char kAccount[] = "[USER]\nDEFAULTNAME=op\nDEFAULTPASSWORD=secret\n";

struct LoginRow {
    std::string name;
    std::string config;  // Config/SysCfg.ini
    std::u16string user;
    std::u16string password;
    bool accepted;
};

class RealLogin : public WallE2E, public ::testing::WithParamInterface<LoginRow> {};

TEST_P(RealLogin, IsAnsweredAsTheAccountSays) {
    const auto& row = GetParam();
    writeConfig(row.config);
    startHost();
    auto answer = loginAnswer(row.user, row.password);
    ASSERT_TRUE(answer) << "no answer to the login";
    const auto h = RMessageHead_Head::read(answer->reply);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Sender_e16, kComponentControlServer);
    EXPECT_EQ(h->Recevier_e16, kComponentMultiConsole);
    if (!row.accepted) {
        EXPECT_EQ(h->SubType_e16, 2);
        EXPECT_EQ(answer->reply.size(), kMessageHeadSize);
        EXPECT_TRUE(answer->stream.seesClose(6s)) << "a refused login is closed";
        return;
    }
    const auto reply = parseLoginReply(answer->reply, true);
    ASSERT_TRUE(reply) << "the full reply layout";
    EXPECT_NE(reply->hostId, 0u);
    EXPECT_NE(reply->loginId, 0u);
    EXPECT_EQ(reply->loginId >> 32, 0u);
    EXPECT_EQ(reply->spare, 0);
    EXPECT_LT(reply->limitWall[0], reply->limitWall[2]);
    EXPECT_LT(reply->limitWall[1], reply->limitWall[3]);
    EXPECT_TRUE(fs::equivalent(platform::toUtf8(reply->texts[1]), tree_.path() / "wallhost")) << "EXEFile";
    EXPECT_TRUE(fs::equivalent(platform::toUtf8(reply->texts[3]), tree_.path() / "MaterialFiles")) << "DepotPath";
    EXPECT_FALSE(reply->texts[0].empty()) << "Version";
    // In the case's namespace v0 carries the console's connection (it alone
    // holds an address); the host id comes from the first adapter, which may
    // be v1.
    EXPECT_EQ(platform::toUtf8(reply->texts[7]), cardMac("v0")) << "MAC";

    // Kind 1 asks for the full form too; the touch console, and the
    // multi-host console with another kind, get the short one: the same
    // facts, the kinds at 32.
    const std::tuple<uint16_t, uint8_t, bool> forms[] = {
        {kComponentMultiConsole, 1, true}, {kComponentTouchConsole, 0, false}, {kComponentMultiConsole, 0, false}};
    for (const auto& [sender, kind, full] : forms) {
        auto other = loginAnswer(row.user, row.password, sender, kind);
        ASSERT_TRUE(other);
        const auto r = parseLoginReply(other->reply, full);
        ASSERT_TRUE(r) << "the reply layout for sender " << sender << " kind " << int(kind);
        EXPECT_NE(r->loginId, reply->loginId);
        EXPECT_EQ(r->kinds, reply->kinds);
        EXPECT_EQ(std::vector(r->texts.begin(), r->texts.begin() + 7),
                  std::vector(reply->texts.begin(), reply->texts.begin() + 7));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, RealLogin,
    ::testing::Values(LoginRow{"DefaultAccount", "", u"admin", u"", true},
                      LoginRow{"DefaultAccountWrongPassword", "", u"admin", u"x", false},
                      LoginRow{"ConfiguredAccount", kAccount, u"op", u"secret", true},
                      LoginRow{"ConfiguredAccountWrongPassword", kAccount, u"op", u"Secret", false},
                      LoginRow{"DefaultNameWhenAnotherIsConfigured", kAccount, u"admin", u"", false}),
    testsupport::RowName{});

class RealConsoles : public WallE2E {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        startHost();
        multi_ = readyConsole(multiStream_, kComponentMultiConsole, &multiReply_);
        touch_ = readyConsole(touchStream_, kComponentTouchConsole);
        ASSERT_NE(multi_, 0u);
        ASSERT_NE(touch_, 0u);
        // Ready consoles get the host's viewers at once: one on the headless monitor.
        ASSERT_EQ(nextViewerList(multiStream_, 10s), 1);
        ASSERT_EQ(nextViewerList(touchStream_, 10s, kComponentTouchConsole), 1);
    }
    // 504 for viewer id 0: split the whole wall into rows x columns viewers.
    static Bytes split(uint64_t loginId, int32_t rows, int32_t columns, uint16_t sender = kComponentMultiConsole) {
        auto m = withLogin(kMainCommand, 504, 48, loginId, sender);
        putU64(m, 32, 0);
        putI32(m, 40, rows);
        putI32(m, 44, columns);
        return m;
    }
    testsupport::PlainStream multiStream_, touchStream_;
    uint64_t multi_ = 0, touch_ = 0;
    LoginReply multiReply_;
};

TEST_F(RealConsoles, ASplitByOneReachesTheHostAndIsPushedToBoth) {
    ASSERT_TRUE(touchStream_.sendAll(split(touch_, 2, 2, kComponentTouchConsole)));
    EXPECT_TRUE(viewerListReaches(multiStream_, 4, 10s));
    EXPECT_TRUE(viewerListReaches(touchStream_, 4, 10s, kComponentTouchConsole));
}

// 470 and 471 on side connections, with the login id, answer from what the
// host told the server.
TEST_F(RealConsoles, QueriesAnswerWithTheWallsFacts) {
    auto language = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(language.sendAll(withLogin(kMainQuery, 470, 32, multi_)));
    const auto l = readMessage(language, 5s);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->size(), 28u);
    EXPECT_EQ(u16At(*l, 10), 220);
    EXPECT_EQ(u16At(*l, 14), kComponentControlServer);

    auto limit = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(limit.sendAll(withLogin(kMainQuery, 471, 32, multi_)));
    const auto w = readMessage(limit, 5s);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->size(), 40u);
    EXPECT_EQ(u16At(*w, 10), 219);
    const std::array<int32_t, 4> rect{int32_t(u32At(*w, 24)), int32_t(u32At(*w, 28)), int32_t(u32At(*w, 32)),
                                      int32_t(u32At(*w, 36))};
    EXPECT_EQ(rect, multiReply_.limitWall);
}

// A console that beats stays and gets the server's heartbeats; one that
// falls silent after ready is closed.
TEST_F(RealConsoles, TheServerBeatsAndAQuietConsoleIsClosed) {
    int serverBeats = 0;
    bool touchClosed = false;
    const uint64_t until = platform::GetTickCount64() + 20000;
    uint64_t lastHeart = 0;
    while (platform::GetTickCount64() < until && !(touchClosed && serverBeats >= 2)) {
        if (platform::GetTickCount64() - lastHeart >= 1000) {
            ASSERT_TRUE(multiStream_.sendAll(head(kMainSession, 5, kMessageHeadSize)));
            lastHeart = platform::GetTickCount64();
        }
        if (const auto m = readMessage(multiStream_, 200ms);
            m && m->size() == kMessageHeadSize && u16At(*m, 10) == 5 && (*m)[9] == kMainSession)
            ++serverBeats;
        touchClosed = touchClosed || touchStream_.seesClose(100ms);
    }
    EXPECT_GE(serverBeats, 2);
    EXPECT_TRUE(touchClosed) << "the silent console stayed";
    EXPECT_FALSE(multiStream_.seesClose(100ms)) << "the beating console was closed";
}

// Headless there is no wall picture: the preview is refused and its
// connection closes, and the server goes on.
TEST_F(RealConsoles, APreviewWithoutAWallPictureIsClosed) {
    auto preview = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(preview.sendAll(withLogin(kMainCommand, 801, 32, multi_)));
    EXPECT_TRUE(preview.seesEndOfStream(10s)) << "no close, or frames came";
    ASSERT_TRUE(multiStream_.sendAll(split(multi_, 2, 2)));
    EXPECT_TRUE(viewerListReaches(multiStream_, 4, 10s));
}

// Consoles that come and go, some before their login is answered, leave
// the server taking logins and pushing to the ready consoles that stay.
TEST_F(RealConsoles, ConsolesThatComeAndGoLeaveTheOthersServed) {
    for (int i = 0; i < 12; ++i) {
        auto c = testsupport::PlainStream::connectTo(kConsolePort);
        ASSERT_TRUE(c.sendAll(loginRequest(user_, password_, kComponentMultiConsole, 2)));
        if (i % 3 == 0) continue;  // gone before the answer
        ASSERT_TRUE(readMessage(c, 5s));
        ASSERT_TRUE(c.sendAll(head(kMainSession, 4, kMessageHeadSize)));
        if (i % 3 == 2) {
            auto preview = testsupport::PlainStream::connectTo(kConsolePort);
            ASSERT_TRUE(preview.sendAll(withLogin(kMainCommand, 801, 32, multi_)));
        }
    }
    testsupport::PlainStream late;
    EXPECT_NE(readyConsole(late), 0u);
    ASSERT_TRUE(multiStream_.sendAll(split(multi_, 2, 2)));
    EXPECT_TRUE(viewerListReaches(multiStream_, 4, 10s));
    EXPECT_TRUE(viewerListReaches(late, 4, 10s));
}

// 505 with ACK: the server names the new viewer, answers the console with
// the id and the host makes a viewer of that id, which the next viewer list
// carries.
TEST_F(RealConsoles, AManualViewerGetsTheIdTheServerAnswers) {
    auto m = withLogin(kMainCommand, 505, 64, multi_);
    m[8] = 1;  // ACK: the console waits for the id
    common::ByteWriter rect;
    for (const double f : {0.25, 0.25, 0.75, 0.75}) rect.f64(f);
    std::copy(rect.data().begin(), rect.data().end(), m.begin() + 32);
    ASSERT_TRUE(multiStream_.sendAll(m));
    std::optional<Bytes> answer;
    const uint64_t until = platform::GetTickCount64() + 5000;
    while (!answer && platform::GetTickCount64() < until)
        if (auto next = readMessage(multiStream_, 300ms); next && u16At(*next, 10) == 505) answer = next;
    ASSERT_TRUE(answer) << "no answer with the new id";
    ASSERT_EQ(answer->size(), 32u);
    const uint64_t id = u64At(*answer, 24);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, ~uint64_t{0});
    Bytes idBytes(answer->begin() + 24, answer->end());
    bool listed = false;
    const uint64_t listUntil = platform::GetTickCount64() + 10000;
    while (!listed && platform::GetTickCount64() < listUntil) {
        const auto next = readMessage(multiStream_, 300ms);
        if (next && u16At(*next, 10) == 212)
            listed = std::search(next->begin(), next->end(), idBytes.begin(), idBytes.end()) != next->end();
    }
    EXPECT_TRUE(listed) << "no viewer list names the new viewer";
}

struct RealStrangerRow {
    std::string name;
    uint64_t loginId;
};

class RealStranger : public RealConsoles, public ::testing::WithParamInterface<RealStrangerRow> {};

// A connection that never logged in changes nothing; the same command from a
// console then does. (A connection that presents a current login's id is
// that login's side connection and acts for it.)
TEST_P(RealStranger, CommandsChangeNothing) {
    auto stranger = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(stranger);
    ASSERT_TRUE(stranger.sendAll(split(GetParam().loginId, 2, 2)));
    EXPECT_FALSE(nextViewerList(multiStream_, 4s)) << "the wall changed";
    ASSERT_TRUE(multiStream_.sendAll(split(multi_, 2, 2)));
    EXPECT_TRUE(viewerListReaches(multiStream_, 4, 10s));
    EXPECT_TRUE(viewerListReaches(touchStream_, 4, 10s, kComponentTouchConsole));
}

INSTANTIATE_TEST_SUITE_P(Ids, RealStranger,
                         ::testing::Values(RealStrangerRow{"LoggedOutId", 0}, RealStrangerRow{"UnknownId", 0x5A5A5A5A}),
                         testsupport::RowName{});

struct BrokenRow {
    std::string name;
    Bytes message;
};

Bytes withSize(Bytes m, uint32_t size) {
    putI32(m, 4, static_cast<int32_t>(size));
    return m;
}

Bytes withSign(Bytes m, uint16_t sign) {
    putU16(m, 0, sign);
    return m;
}

class RealBrokenStream : public WallE2E, public ::testing::WithParamInterface<BrokenRow> {};

// What no console sends closes its connection at once; the server goes on.
TEST_P(RealBrokenStream, ClosesTheConnection) {
    startHost();
    testsupport::PlainStream first;
    ASSERT_NE(logIn(first), 0u);
    auto broken = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(broken.sendAll(GetParam().message));
    EXPECT_TRUE(broken.seesClose(3s));
    testsupport::PlainStream second;
    EXPECT_NE(logIn(second), 0u) << "the server no longer takes logins";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RealBrokenStream,
    ::testing::Values(BrokenRow{"BadSign", withSign(head(kMainSession, 5, kMessageHeadSize), 0x1234)},
                      BrokenRow{"SizeOverTheCap", withSize(head(kMainQuery, 253, kMessageHeadSize), 5u << 20)},
                      BrokenRow{"SizeBelowTheHead", withSize(head(kMainQuery, 253, kMessageHeadSize), 10)},
                      BrokenRow{"UnknownSessionMessage", head(kMainSession, 77, kMessageHeadSize)}),
    testsupport::RowName{});

// The server holds its caption while it runs.
std::optional<int> controlServerPid() { return platform::windowOwnerPid(kControlServerWindowCaption); }

// The host starts a killed server again; the new one opens the console port
// although the old one's connections were cut, and takes logins.
TEST_F(WallE2E, AKilledServerComesBackAndTakesLoginsAgain) {
    writeConfig("[CONTROLSERVER]\nGRACE=300\nCHECK=200\nFAILURES=2\n");
    startHost();
    testsupport::PlainStream console;
    ASSERT_NE(readyConsole(console), 0u);
    ASSERT_EQ(nextViewerList(console, 10s), 1);
    const auto first = controlServerPid();
    ASSERT_TRUE(first);
    ASSERT_TRUE(platform::endProcess(*first, 0ms));
    EXPECT_TRUE(console.seesClose(5s));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto now = controlServerPid();
            return now && *now != *first && platform::isProcessRunning(*now);
        },
        30s));
    testsupport::PlainStream again;
    EXPECT_NE(readyConsole(again), 0u) << "no login after the restart";
    EXPECT_EQ(nextViewerList(again, 10s), 1);
}

}  // namespace
