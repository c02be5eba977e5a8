#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/local_info.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/secret_store.h"
#include "testsupport/language_tree.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;
using console_test::FakeControlServer;
using console_test::LoginAnswer;

namespace {

// The console against a fake control server, with a receiver standing in
// for the main window.
struct TouchRig {
    explicit TouchRig(bool heart = false) : receiver("touch.test") {
        testsupport::coreApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
        receiver.table().route(console::touch::kMsgTouchHostMessage, [this](platform::MessageEvent& e) {
            if (auto* m = e.payloadAs<std::vector<uint8_t>>()) forwarded.push_back(*m);
        });
        receiver.table().route(console::touch::kMsgTouchRelogin, [this](platform::MessageEvent&) { ++relogins; });
        receiver.table().route(console::touch::kMsgTouchCaseCycling, [this](platform::MessageEvent&) { ++cycling; });
        receiver.table().route(console::touch::kMsgTouchLanguage, [this](platform::MessageEvent&) { ++language; });
        make(heart);
    }
    void make(bool heart) {
        links.reset();
        console::touch::TQDMX_MessageManager::Settings s;
        s.mainForm = &receiver;
        s.storeFile = store();
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = heart;
        links = std::make_unique<console::touch::TQDMX_MessageManager>(s);
    }
    std::filesystem::path store() const { return dir.path() / "Local.ifm"; }
    bool login(std::u16string password = u"pw") {
        return links->Login_BXOG("127.0.0.1", server.port(), u"admin", std::move(password));
    }
    bool until(const std::function<bool()>& c, std::chrono::milliseconds within = 20s) {
        return testsupport::waitDelivering(c, within);
    }
    std::vector<std::vector<uint8_t>> sentOf(uint8_t mainType, uint16_t subType) const {
        std::vector<std::vector<uint8_t>> out;
        for (auto& m : server.received()) {
            const auto h = RMessageHead_Head::read(m);
            if (h && h->MainType_e8 == mainType && h->SubType_e16 == subType) out.push_back(m);
        }
        return out;
    }

    testsupport::ScratchDir dir;
    FakeControlServer server;
    platform::MessageReceiver receiver;
    std::unique_ptr<console::touch::TQDMX_MessageManager> links;
    std::vector<std::vector<uint8_t>> forwarded;
    int relogins = 0, cycling = 0, language = 0;
};

std::vector<uint8_t> hostMessage(uint8_t mainType, uint16_t subType, std::vector<uint8_t> body = {},
                                 int32_t value = 0) {
    auto head = makeHead(mainType, subType, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = value;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

TEST(TouchLink, LoginReadsTheShortReplyAndSendsTheTouchRequest) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    EXPECT_TRUE(rig.links->Logined_b8p());
    EXPECT_EQ(rig.links->LoginID_u64p(), 0x1122334455667788ull);
    EXPECT_EQ(rig.links->AppKind_u8p(), 1);
    EXPECT_EQ(rig.links->DktKind_u8p(), 2);
    EXPECT_EQ(rig.links->RegDevKind_u8p(), 3);
    EXPECT_TRUE(rig.links->HideSplitLine_b8p());
    EXPECT_TRUE(rig.links->CaseCycling_b8p());
    EXPECT_EQ(rig.links->CaseCycleKind_u8p(), 4);
    EXPECT_EQ(rig.links->ViewerColor_n32p(), 0x102030);
    EXPECT_EQ(rig.links->WallColor_n32p(), 0x405060);
    EXPECT_EQ(rig.links->HostText(0), u"5.1");
    EXPECT_EQ(rig.links->HostText(6), u"C:/Wall/Teams/");
    const auto request = rig.server.logins().at(0);
    const auto h = RMessageHead_Head::read(request);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Head_r.Kind_u8, 0);
    EXPECT_EQ(h->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(h->ACK_b8, 1);
    EXPECT_EQ(h->Head_r.Size_u32, 32u + 2 * (5 + 2));
}

TEST(TouchLink, FailedLoginsCloseTheSocket) {
    struct Row {
        const char* name;
        LoginAnswer answer;
        size_t shortBody;
    } rows[] = {
        {"refused 2", LoginAnswer::RefuseTwo, 16},
        {"refused 3", LoginAnswer::RefuseThree, 16},
        {"body 16", LoginAnswer::ShortBody, 16},
        {"body 20", LoginAnswer::ShortBody, 20},
        {"silent", LoginAnswer::Late, 16},
        {"garbage", LoginAnswer::Garbage, 16},
        {"closed in body", LoginAnswer::CloseInBody, 16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TouchRig rig;
        console_test::FakeReply reply;
        reply.touch = true;
        reply.shortBody = row.shortBody;
        rig.server.setReply(reply);
        rig.server.setAnswer(row.answer);
        EXPECT_FALSE(rig.login());
        EXPECT_FALSE(rig.links->Logined_b8p());
        EXPECT_FALSE(rig.links->ClientSocket_Login_tp().CheckActive());
        EXPECT_FALSE(std::filesystem::exists(rig.store()));
    }
}

TEST(TouchLink, ReadyAndHeartbeatReachTheServer) {
    TouchRig rig(true);
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    ASSERT_TRUE(rig.until([&] { return rig.sentOf(kMainSession, 4).size() == 1 && !rig.sentOf(kMainSession, 5).empty(); }));
    const auto beat = RMessageHead_Head::read(rig.sentOf(kMainSession, 5).at(0));
    EXPECT_EQ(beat->ACK_b8, 1);
    EXPECT_EQ(beat->Session_u16, 1);
    EXPECT_EQ(beat->Sender_e16, kComponentTouchConsole);
}

TEST(TouchLink, GarbageSplitAndBackToBackMessagesAreEachForwardedOnce) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    const auto a = hostMessage(1, 400, {1, 2, 3});
    const auto b = hostMessage(2, 600, {9});
    // Noise, then a false sign whose size is below a head's.
    std::vector<uint8_t> stream = {0x11, 0x57, 0x4B, 0x20, 0x00, 0x05, 0x00, 0x00, 0x00, 0x57};
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());
    const auto split = stream.size() - b.size() / 2;
    ASSERT_TRUE(rig.server.push({stream.data(), split}));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(rig.server.push({stream.data() + split, stream.size() - split}));
    ASSERT_TRUE(rig.until([&] { return rig.forwarded.size() >= 2; }));
    std::this_thread::sleep_for(200ms);
    testsupport::waitDelivering([] { return false; }, 100ms);
    ASSERT_EQ(rig.forwarded.size(), 2u);
    EXPECT_EQ(rig.forwarded[0], a);
    EXPECT_EQ(rig.forwarded[1], b);
}

TEST(TouchLink, SizesBelowTheHeadAreFalseSignsAndAnOversizeClosesTheLink) {
    for (uint32_t size = 0; size <= 24; ++size) {
        SCOPED_TRACE(size);
        TouchRig rig;
        ASSERT_TRUE(rig.login());
        auto bad = hostMessage(1, 401);
        common::ByteWriter w;
        w.u32(size);
        const auto s = w.take();
        std::copy(s.begin(), s.end(), bad.begin() + 4);
        const auto good = hostMessage(1, 402, {7, 7});
        std::vector<uint8_t> stream = bad;
        stream.insert(stream.end(), good.begin(), good.end());
        ASSERT_TRUE(rig.server.push(stream));
        // A 24 is a message of its own, the rest are skipped byte by byte.
        const size_t expected = size == 24 ? 2 : 1;
        ASSERT_TRUE(rig.until([&] { return rig.forwarded.size() >= expected; }));
        EXPECT_EQ(rig.forwarded.back(), good);
        if (size == 24) {
            EXPECT_EQ(rig.forwarded.front(), bad);
        } else {
            EXPECT_EQ(rig.forwarded.size(), 1u);
        }
    }
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    auto huge = hostMessage(1, 403);
    huge[4] = 0;
    huge[5] = 0;
    huge[6] = 0x90;  // 9 MiB
    huge[7] = 0;
    ASSERT_TRUE(rig.server.push(huge));
    EXPECT_TRUE(rig.until([&] { return !rig.links->ClientSocket_Login_tp().CheckActive(); }));
    EXPECT_TRUE(rig.links->Logined_b8p());  // the next tick logs in again
}

TEST(TouchLink, ConsumedMessagesAreTakenHere) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.server.push(hostMessage(1, 224, {1, 9})));
    ASSERT_TRUE(rig.until([&] { return rig.cycling == 1 && rig.forwarded.size() == 1; }));
    EXPECT_TRUE(rig.links->CaseCycling_b8p());
    EXPECT_EQ(rig.links->CaseCycleKind_u8p(), 9);
    auto off = hostMessage(1, 202);
    off[18] = 0xFF;  // Value_n16 -1: cycling stopped
    off[19] = 0xFF;
    ASSERT_TRUE(rig.server.push(off));
    ASSERT_TRUE(rig.until([&] { return rig.forwarded.size() == 2; }));
    EXPECT_FALSE(rig.links->CaseCycling_b8p());
    EXPECT_EQ(rig.links->CaseCycleKind_u8p(), 0);
    auto colour = hostMessage(2, 547, {}, 0x00ABCDEF);
    ASSERT_TRUE(rig.server.push(colour));
    auto viewer = hostMessage(2, 547, {}, 0x00123456);
    viewer[3] = 1;  // Kind 1: the viewer colour
    ASSERT_TRUE(rig.server.push(viewer));
    for (uint16_t sub : {211, 213, 320, 330}) ASSERT_TRUE(rig.server.push(hostMessage(1, sub, {0, 0, 0, 0})));
    ASSERT_TRUE(rig.server.push(hostMessage(1, 220, {1, 0, 0, 0})));
    ASSERT_TRUE(rig.until([&] { return rig.language == 1; }));
    EXPECT_EQ(rig.links->WallColor_n32p(), 0x00ABCDEF);
    EXPECT_EQ(rig.links->ViewerColor_n32p(), 0x00123456);
    EXPECT_EQ(rig.forwarded.size(), 2u);
}

TEST(TouchLink, TheHostsLanguageIsTakenBeforeTheWindowIsTold) {
    TouchRig rig;
    testsupport::writeLanguageLibrary(rig.dir.path());
    TLanguageManager language(rig.dir.path(), [] { return 1033u; });
    ASSERT_EQ(language.GetCurrentLanguageID_u32p(), 1033u);
    rig.links->SetLanguageManager(&language);
    ASSERT_TRUE(rig.login());
    // Too short to name a language: nothing changes.
    ASSERT_TRUE(rig.server.push(hostMessage(1, 220, {}, 0)));
    ASSERT_TRUE(rig.server.push(hostMessage(1, 220, {0x07, 0x04, 0, 0}, 2)));  // 1031
    ASSERT_TRUE(rig.until([&] { return rig.language >= 1; }));
    EXPECT_EQ(rig.language, 1);
    EXPECT_EQ(language.GetCurrentLanguageID_u32p(), 1031u);
    EXPECT_EQ(language.GetLanguageKind_n32p(), 2);
    EXPECT_EQ(language.GetItemName(107), u"1031:107");
    EXPECT_TRUE(rig.forwarded.empty());
}

TEST(TouchLink, ServerCloseBringsAReloginAndANewReady) {
    TouchRig rig(true);
    bool stopped = false;
    rig.links->SetStopView([&] { stopped = true; });
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    ASSERT_TRUE(rig.until([&] { return rig.sentOf(kMainSession, 4).size() == 1; }));
    const auto stored = std::filesystem::last_write_time(rig.store());
    rig.server.dropLogin();
    ASSERT_TRUE(rig.until([&] { return rig.relogins == 1 && rig.sentOf(kMainSession, 4).size() == 2; }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(rig.server.logins().size(), 2u);
    EXPECT_EQ(std::filesystem::last_write_time(rig.store()), stored);
}

TEST(TouchLink, AFailedReloginIsRetriedAtTheNextTick) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    // The server closes the next login at its request.
    rig.server.setAnswer(LoginAnswer::CloseAtRequest);
    rig.server.dropLogin();
    ASSERT_TRUE(rig.until([&] { return !rig.links->ClientSocket_Login_tp().CheckActive(); }));
    rig.links->HeartTick();
    EXPECT_TRUE(rig.links->Logined_b8p());
    rig.server.setAnswer(LoginAnswer::Accept);
    rig.links->HeartTick();
    ASSERT_TRUE(rig.until([&] { return rig.relogins >= 1 && rig.sentOf(kMainSession, 4).size() == 2; }));
    EXPECT_TRUE(rig.links->Logined_b8p());
    EXPECT_TRUE(rig.links->LoginReady_b8p());
}

TEST(TouchLink, AReloginWhoseLinkDiesBeforeTheReadyIsRetriedAtTheNextTick) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    // The next login is answered, then its connection ends before the ready.
    rig.server.setAnswer(LoginAnswer::CloseAfterReply);
    rig.server.dropLogin();
    ASSERT_TRUE(rig.until([&] { return !rig.links->ClientSocket_Login_tp().CheckActive(); }));
    rig.links->HeartTick();
    ASSERT_TRUE(rig.until([&] { return rig.server.logins().size() == 2u; }));
    ASSERT_TRUE(rig.until([&] { return !rig.links->ClientSocket_Login_tp().CheckActive(); }));
    // The ready may still have left before the close was seen: whether the
    // link counts itself ready then depends on the timing, the retry not.
    EXPECT_TRUE(rig.links->Logined_b8p());
    rig.server.setAnswer(LoginAnswer::Accept);
    rig.links->HeartTick();
    ASSERT_TRUE(rig.until([&] { return rig.server.logins().size() == 3u && rig.sentOf(kMainSession, 4).size() == 2; }));
    EXPECT_TRUE(rig.links->Logined_b8p());
    EXPECT_TRUE(rig.links->LoginReady_b8p());
}

TEST(TouchLink, SendChecksTheSign) {
    TouchRig rig;
    ASSERT_TRUE(rig.login());
    const auto m = hostMessage(2, 500);
    const std::vector<uint8_t> notAMessage(30, 1);
    EXPECT_EQ(rig.links->SendDataToBXOG(nullptr, 4, false), -1);
    EXPECT_EQ(rig.links->SendDataToBXOG(m.data(), 0, false), -1);
    EXPECT_EQ(rig.links->SendDataToBXOG(notAMessage.data(), 30, true), -1);
    EXPECT_EQ(rig.links->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true), static_cast<int32_t>(m.size()));
    ASSERT_TRUE(rig.until([&] { return rig.sentOf(2, 500).size() == 1; }));
}
