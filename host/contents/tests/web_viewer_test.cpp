// The web viewer proxy against a stand-in webplayer and the real command
// port: the command line, the commands it sends, the player's messages it
// takes, and that it ends only its own child.
#include <gtest/gtest.h>
#include <signal.h>

#include "host/contents/tests/web_viewer_rig.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/bytes_at.h"
#include "testsupport/player_endings.h"
#include "testsupport/row_name.h"

namespace webtest {
namespace {

// The three fields of the message head that the tests compare.
struct Command {
    uint8_t kind;
    uint16_t subType;
    uint32_t size;
};
// A datagram whose head does not parse gives all zeros, so a test fails on an ordinary comparison
// instead of reading an empty optional.
Command commandOf(const Bytes& d) {
    const auto h = RMessageHead_Head::read(d);
    if (!h) return {0, 0, 0};
    return {h->Head_r.Kind_u8, h->SubType_e16, h->Head_r.Size_u32};
}
// Steps over the 24-byte head and reads the counted string behind it. The datagram must hold at
// least those 24 bytes, as subspan checks nothing; a string that does not decode comes back as "?"
// and so fails the comparison with the expected page.
std::u16string urlOf701(const Bytes& d) {
    common::ByteReader r(std::span<const uint8_t>(d).subspan(24));
    return readCountedString(r).value_or(u"?");
}

// Each test gets its own rig and calls startPage, then ready, before it talks as the player. An
// ASSERT inside these helpers ends only the helper: the test goes on, but is marked as failed.
struct WebViewerPort : ::testing::Test {
    // Started with a URL whose ';' would shift the command line's fields.
    void startPage(const std::u16string& url = u"http://127.0.0.1:8/a;b?c=1") {
        // The 45 comes back as the last field of the player's command line.
        ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(url, 0, true, 45, false)));
        ASSERT_TRUE(rig.waitStarts(1));
        // The tests use the proxy without further null checks, so its presence is settled here.
        ASSERT_NE(rig.proxy(), nullptr);
    }
    void ready() {
        // The player's window is kPanelWindow + 1 in these tests; later messages must name the
        // same window to find this proxy.
        ASSERT_TRUE(rig.send(rig.player, readyMessage(kPanelWindow + 1, rig.viewer->ID_u64p())));
        // The message is taken asynchronously, so the helper waits until the proxy knows the
        // player's window. Without this a test could send before the proxy can be matched.
        ASSERT_TRUE(viewers::testing::waitDelivering([&] { return rig.proxy()->Browser_WindowHandle_u32p() != 0; },
                                                     3s));
    }
    WebRig rig;
};

TEST_F(WebViewerPort, StartsTheStandInWithTwelveExactFields) {
    startPage();
    const auto* p = rig.proxy();
    // The command line gives the viewer's place in screen coordinates, not relative to its parent.
    const QPoint at = rig.viewer->mapToGlobal(QPoint(0, 0));
    // Counted after the leading ';', the fields are caption, viewer ID, panel window, start page,
    // 0, token, 0, the rectangle, 0, 1280, Y and 45: twelve. The rectangle is one field, as its
    // four numbers are parted by commas. The page itself is not among them, since its ';' would
    // push each later field one place on.
    const std::string expected = ";qvrBrowser_41;" + std::to_string(rig.viewer->ID_u64p()) + ";" +
                                 std::to_string(kPanelWindow) + ";about:blank;0;" + std::to_string(p->token()) +
                                 ";0;" + std::to_string(at.x()) + "," + std::to_string(at.y()) + "," +
                                 std::to_string(rig.viewer->width()) + "," + std::to_string(rig.viewer->height()) +
                                 ";0;1280;Y;45;";
    // The whole line is compared, so an extra, missing or shifted field shows at once.
    EXPECT_EQ(rig.starts().at(0), expected);
    // The token must not be zero: the same value goes out in the answers to heartbeats.
    EXPECT_NE(p->token(), 0u);
    EXPECT_EQ(p->WebCaption_s16p(), u"qvrBrowser_41");
    // Consoles see the page, not the blank one the player starts with.
    EXPECT_EQ(p->URL_s16p(), u"http://127.0.0.1:8/a;b?c=1");
}

TEST_F(WebViewerPort, TheUrlArrivesWholeOnceTheStandInIsReady) {
    startPage();
    // The page must be held back until the player says it is ready, so 300 ms of silence is what
    // is expected here.
    EXPECT_TRUE(pumpReceive(rig.player, 1, 300ms).empty());  // nothing before ready
    ready();
    // A repeated ready message must not load the page again.
    ASSERT_TRUE(rig.send(rig.player, readyMessage(kPanelWindow + 1, rig.viewer->ID_u64p())));  // sent twice
    // Two messages are asked for although one is expected: waiting for the second is what shows
    // that the repeated ready brought nothing.
    const auto got = pumpReceive(rig.player, 2, 1s);
    ASSERT_EQ(got.size(), 1u);
    const std::u16string url = u"http://127.0.0.1:8/a;b?c=1";
    EXPECT_EQ(commandOf(got[0]).subType, contents::kWebShowUrl);
    EXPECT_EQ(commandOf(got[0]).kind, 1);
    // The text is UTF-16 with 28 bytes around it. This URL has 26 characters, so the message is 28
    // + 52 = 80 bytes, and the size in the head must agree with the length of the datagram.
    EXPECT_EQ(commandOf(got[0]).size, 28 + 2 * url.size());
    EXPECT_EQ(got[0].size(), 28 + 2 * url.size());
    EXPECT_EQ(urlOf701(got[0]), url);
}

TEST_F(WebViewerPort, UpdatePageAndASecondExecuteOnlyNavigate) {
    startPage();
    ready();
    // Takes the first page out of the socket, so that the next receive sees only what UpdatePage
    // sends.
    pumpReceive(rig.player, 1, 2s);
    auto* p = rig.proxy();
    p->UpdatePage(u"http://x/ä", 0);
    auto got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    // The URL has ten UTF-16 units, the umlaut being one of them, which makes 48 bytes. A UTF-8
    // length would count eleven.
    EXPECT_EQ(commandOf(got[0]).size, 28u + 2 * 10);
    // UpdatePage sends kind 0, while Execute and the first page after ready send kind 1.
    EXPECT_EQ(commandOf(got[0]).kind, 0);
    EXPECT_EQ(urlOf701(got[0]), u"http://x/ä");

    // Execute on a proxy whose player is already running must succeed by sending the new page to
    // that player.
    ASSERT_TRUE(p->Execute(rig.viewer, u"http://y/", 0, false, 30));
    got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(commandOf(got[0]).subType, contents::kWebShowUrl);
    EXPECT_EQ(commandOf(got[0]).kind, 1);
    EXPECT_EQ(urlOf701(got[0]), u"http://y/");
    rig.settle();
    EXPECT_EQ(rig.starts().size(), 1u);  // no second player
}

TEST_F(WebViewerPort, HeartbeatsAreAnsweredByTheirViewerOrClosedTwice) {
    startPage();
    ready();
    pumpReceive(rig.player, 1, 2s);
    // The viewer ID in this heartbeat is 0, so the proxy is found by the window alone; the answer
    // then tells the player the real ID.
    ASSERT_TRUE(rig.send(rig.player, heartbeatMessage(kPanelWindow + 1, 0)));
    auto got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    // The answer is the 24-byte head, the viewer ID at offset 24 and the token at offset 32,
    // together 40 bytes.
    ASSERT_EQ(got[0].size(), 40u);
    EXPECT_EQ(commandOf(got[0]).size, 40u);
    EXPECT_EQ(testsupport::at<uint64_t>(got[0], 24), rig.viewer->ID_u64p());
    EXPECT_EQ(testsupport::at<uint64_t>(got[0], 32), rig.proxy()->token());
    const auto h = RMessageHead_Head::read(got[0]);
    EXPECT_EQ(h->Sender_e16, kComponentHost);
    EXPECT_EQ(h->Recevier_e16, kComponentWebPlayer);

    // A second socket plays a player whose window 0x7777 belongs to no viewer. The close must come
    // back to the socket that sent the heartbeat, not to the rig's own player.
    const cmdtest::RawUdp orphan;
    ASSERT_TRUE(rig.send(orphan, heartbeatMessage(0x7777, 5)));
    got = pumpReceive(orphan, 2, 2s);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& d : got) {
        // The close is a bare head without a body.
        EXPECT_EQ(d.size(), 24u);
        EXPECT_EQ(commandOf(d).subType, contents::kWebClose);
        EXPECT_EQ(commandOf(d).kind, contents::kWebDeferredClose);
        EXPECT_EQ(RMessageHead_Head::read(d)->MainType_e8, kMainCommand);
    }
    // Both datagrams belong to one close, so the counter goes up by one and not by two.
    EXPECT_EQ(rig.links->stats().closesSent, 1u);
}

TEST_F(WebViewerPort, PageLoadedSetsTheUrlOfItsWindowOnly) {
    startPage();
    ready();
    // This message carries the right viewer ID but a foreign window, so it shows that the window
    // decides. It goes first: once the second URL has arrived, this one has had its chance to do
    // harm.
    ASSERT_TRUE(rig.send(rig.player, pageLoadedMessage(0x9999, rig.viewer->ID_u64p(), u"http://other/")));
    ASSERT_TRUE(rig.send(rig.player, pageLoadedMessage(kPanelWindow + 1, rig.viewer->ID_u64p(), u"http://now/")));
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return rig.proxy()->URL_s16p() == u"http://now/"; }, 3s));
    // The foreign window is counted, not silently dropped.
    EXPECT_EQ(rig.links->stats().unknownWindow, 1u);
}

// Short and overrunning messages never reach a proxy; each is counted.
struct BadMessage {
    const char* name;
    Bytes message;
    bool shortForThePort;  // counted by the port; else by the links
};
class WebViewerBadMessages : public ::testing::TestWithParam<BadMessage> {};

// Shortens a message and makes the head's size agree, so that it is refused for being too short
// and not for a size that contradicts the datagram. Only the low byte of the size is written,
// which is enough for the lengths used here, 39 and 43; it would not do for 256 or more.
Bytes cut(Bytes m, size_t to) {
    m.resize(to);
    m[4] = static_cast<uint8_t>(to);
    return m;
}
// Falsifies only the URL's length, a little-endian 16-bit number at offset 40. The datagram and
// the size in its head stay as they were, so the message gets past the port and the fault is met
// when the URL is read. The length counts bytes: 2 more announces one character too many, 1 more
// leaves half a character.
Bytes overrun(std::u16string_view url, int extra) {
    Bytes m = pageLoadedMessage(kPanelWindow + 1, 1, url);
    const uint16_t length = static_cast<uint16_t>(m[40] | (m[41] << 8));
    const uint16_t wrong = static_cast<uint16_t>(length + extra);
    m[40] = static_cast<uint8_t>(wrong);
    m[41] = static_cast<uint8_t>(wrong >> 8);
    return m;
}

TEST_P(WebViewerBadMessages, AreDroppedAndCounted) {
    WebRig rig;
    ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(u"http://a/", 0, false, 30, false)));
    ASSERT_TRUE(rig.send(rig.player, readyMessage(kPanelWindow + 1, rig.viewer->ID_u64p())));
    // The proxy must know its window first; otherwise a bad message could be dropped for an
    // unknown window and the test would prove nothing.
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return rig.proxy()->Browser_WindowHandle_u32p() != 0; }, 3s));
    // The port's counter is compared with its value just before the message, so earlier traffic
    // does not matter.
    const auto shortBefore = rig.port->manager->Stats().Short;
    ASSERT_TRUE(rig.send(rig.player, GetParam().message));
    rig.settle();
    if (GetParam().shortForThePort) {
        EXPECT_TRUE(testsupport::waitFor([&] { return rig.port->manager->Stats().Short == shortBefore + 1; }, 2s));
    } else {
        EXPECT_EQ(rig.links->stats().malformed, 1u);
    }
    // Whoever dropped the message, the viewer must still show the address it was started with.
    EXPECT_EQ(rig.proxy()->URL_s16p(), u"http://a/");
}

// The first two rows are cut short and counted by the port. The other three have a proper size and
// a wrong URL length, so the links have to catch them.
INSTANTIATE_TEST_SUITE_P(
    Table, WebViewerBadMessages,
    ::testing::Values(BadMessage{"ReadyOf39", cut(readyMessage(kPanelWindow + 1, 1), 39), true},
                      BadMessage{"PageLoadedOf43", cut(pageLoadedMessage(kPanelWindow + 1, 1, u""), 43), true},
                      BadMessage{"UrlOneCharacterPastTheEnd", overrun(u"http://b/", 2), false},
                      BadMessage{"UrlLengthOdd", overrun(u"http://b/", 1), false},
                      BadMessage{"UrlLengthAllOnes", overrun(u"http://b/", 0xFFFF - 20), false}),
    testsupport::RowName());

TEST_F(WebViewerPort, ReadyOfTheLongestUrlThatFitsIsTaken) {
    startPage();
    ready();
    // A thousand characters are 2000 bytes of UTF-16, and the proxy must take over all of them.
    const std::u16string url(1000, u'x');
    ASSERT_TRUE(rig.send(rig.player, pageLoadedMessage(kPanelWindow + 1, 1, url)));
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return rig.proxy()->URL_s16p() == url; }, 3s));
    EXPECT_EQ(rig.links->stats().malformed, 0u);
}

TEST_F(WebViewerPort, CloseTellsThreeTimesAndEndsOnlyItsOwnChild) {
    // Another program that happens to run: Close must leave it alone.
    const auto bystander = platform::spawnProcess("/bin/sleep", {"30"});
    ASSERT_TRUE(bystander);
    startPage();
    ready();
    pumpReceive(rig.player, 1, 2s);
    // Copied before StopPlay, because afterwards the proxy may no longer be there to ask.
    const contents::RStartedChild child = rig.proxy()->child();
    ASSERT_TRUE(contents::TPlayerLauncher::isRunning(child));
    rig.viewer->StopPlay(true);
    // The close is sent three times since a single datagram can get lost.
    const auto got = pumpReceive(rig.player, 3, 2s);
    ASSERT_EQ(got.size(), 3u);
    for (const auto& d : got) EXPECT_EQ(commandOf(d).subType, contents::kWebClose);
    // The child needs some time to end, so this waits up to five seconds instead of looking once.
    EXPECT_TRUE(viewers::testing::waitDelivering([&] { return !contents::TPlayerLauncher::isRunning(child); }, 5s));
    EXPECT_TRUE(platform::isProcessRunning(bystander.pid));
    // Tidies up, as the sleep would otherwise outlive the test by up to 30 seconds.
    platform::endProcess(bystander.pid, 2s);
}

// Every way webplayer can end while it shows a page: started again with the
// same page after each of the bounded tries, then the stand-in with the
// reason; meanwhile the viewer is not said to play. The test's socket speaks
// for the stand-in: it says ready once per start and beats while it runs.
struct WebEndingRow {
    std::string name;
    testsupport::PlayerEnding ending;
};
// Three pauses mean three restarts before the proxy gives up. They add up to only 300 ms, so the
// tests stay quick. The silence of 1500 ms is well above the 100 ms between the test's heartbeats,
// so a slow machine does not make a speaking player look dead.
contents::RestartPolicy fastRestarts() {
    contents::RestartPolicy p;
    p.pauses = {50ms, 100ms, 150ms};
    p.silence = 1500ms;
    p.look = 50ms;
    return p;
}
class WebEndings : public ::testing::TestWithParam<WebEndingRow> {
protected:
    // The grid has a single viewer, so the viewer at index 0 of the wall's report is the one under
    // test.
    WebRig rig{viewers::testing::gridLayout(1, 1), fastRestarts()};
};

TEST_P(WebEndings, ComeBackWithTheSamePageThenShowWhy) {
    const auto ending = GetParam().ending;
    const std::u16string page = u"http://127.0.0.1:8/a;b?c=1";
    ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(page, 0, true, 45, false)));
    // Both hold process IDs: the player that has already said ready, and the one that must fall
    // silent. A restart brings a new process ID and so is greeted afresh.
    int readied = 0, silent = 0;
    std::vector<std::u16string> shown;
    auto lastBeat = std::chrono::steady_clock::time_point{};
    // Speaks for the player once per poll. A running child not yet greeted gets its ready message,
    // a greeted one a heartbeat at intervals of over 100 ms, and a silenced one nothing. Then the
    // socket is emptied and the pages are noted.
    const auto speak = [&] {
        auto* p = rig.proxy();
        const int pid = p && p->child() && contents::TPlayerLauncher::isRunning(p->child()) ? p->child().pid : 0;
        if (pid && pid != silent && pid != readied) {
            // Each start gets a window of its own. With no page shown yet the ready names
            // kPanelWindow + 1; once that page has arrived, shown holds one entry and the
            // heartbeats name the same window. The next start says kPanelWindow + 2.
            rig.send(rig.player, readyMessage(kPanelWindow + 1 + shown.size(), rig.viewer->ID_u64p()));
            readied = pid;
        } else if (pid && pid == readied && pid != silent && std::chrono::steady_clock::now() - lastBeat > 100ms) {
            rig.send(rig.player, heartbeatMessage(kPanelWindow + shown.size(), rig.viewer->ID_u64p()));
            lastBeat = std::chrono::steady_clock::now();
        }
        // Answers to heartbeats arrive on this socket too and are thrown away; only pages are
        // kept.
        while (auto d = rig.player.receive(1ms))
            if (commandOf(*d).subType == contents::kWebShowUrl) shown.push_back(urlOf701(*d));
    };
    testsupport::PlayerEndingsProbe probe;
    // The walk through the endings waits only by way of this function, so the player keeps
    // speaking during every such wait. Without speak here a healthy player would be taken for a
    // silent one.
    probe.wait = [&](const std::function<bool()>& c, std::chrono::milliseconds t) {
        return viewers::testing::waitDelivering([&] {
            speak();
            return c();
        }, t);
    };
    probe.playerPid = [&] { return rig.proxy() && rig.proxy()->child() ? rig.proxy()->child().pid : 0; };
    probe.shows = [&] { return rig.viewer->ShowsContent_b8p(); };
    // Either source saying that the viewer plays is enough, so the claim counts as withdrawn only
    // when both have dropped it.
    probe.reportedPlaying = [&] {
        return rig.wall.face().allViewerInfo().viewers.at(0).info.Playing_b8 || rig.viewer->playStateMessage().size() == 47;
    };
    // Both must hold: between two tries the content may be gone for a moment, but only giving up
    // also leaves a reason.
    probe.givenUp = [&] { return rig.viewer->content() == nullptr && rig.viewer->failedStart().has_value(); };
    // From here on speak sends nothing for this process, though it still runs.
    probe.stopped = [&](int pid) { silent = pid; };
    probe.endByItself = [&](int pid) { testsupport::askToEnd(rig.host.path() / "Bin" / "HApp", pid); };
    const auto pids = testsupport::walkPlayerEndings(ending, probe);
    ASSERT_EQ(pids.size(), 4u) << "the first start and three restarts";
    // The stand-in script notes its start once it runs, and the test's heartbeats
    // stand for it, so one ended at once may never have written: no more than four.
    EXPECT_LE(rig.starts().size(), 4u);
    // Exactly one page per start: fewer means a restart left blank, more means a page sent twice.
    ASSERT_EQ(shown.size(), 4u) << "each start is sent the page once it is ready";
    for (const auto& u : shown) EXPECT_EQ(platform::toUtf8(u), platform::toUtf8(page)) << "a restart with another page";
    // None of the four players may be left behind, not even one that still ran when it stopped
    // answering.
    for (int pid : pids) {
        EXPECT_TRUE(viewers::testing::waitDelivering([&] { return !platform::isProcessRunning(pid); }, 10s)) << pid;
    }
    EXPECT_NE(rig.viewer->standInText().find(platform::toUtf16(testsupport::endingReason(ending))), std::u16string::npos)
        << platform::toUtf8(rig.viewer->standInText());
    EXPECT_FALSE(probe.reportedPlaying());
    // After giving up, the viewer still remembers what it was asked to show.
    EXPECT_EQ(rig.viewer->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, 2);
    EXPECT_EQ(rig.viewer->PlayContext_prp().Host_pc16, page);
}

INSTANTIATE_TEST_SUITE_P(Players, WebEndings,
                         ::testing::Values(WebEndingRow{"Killed", testsupport::PlayerEnding::Killed},
                                           WebEndingRow{"EndsByItself", testsupport::PlayerEnding::EndsByItself},
                                           WebEndingRow{"StopsAnswering", testsupport::PlayerEnding::StopsAnswering}),
                         testsupport::RowName{});

TEST_F(WebViewerPort, ResetViewerIdSends716) {
    startPage();
    ready();
    pumpReceive(rig.player, 1, 2s);
    rig.proxy()->ResetViewerID(0x1122334455667788ULL);
    const auto got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(commandOf(got[0]).subType, contents::kWebNewViewerId);
    // The 24-byte head and the new 8-byte viewer ID make 32 bytes.
    EXPECT_EQ(commandOf(got[0]).size, 32u);
    EXPECT_EQ(testsupport::at<uint64_t>(got[0], 24), 0x1122334455667788ULL);
}

TEST_F(WebViewerPort, LoginDataGoToAnOwnerOnlyFileNotTheDatagram) {
    // The password holds a quote, a backslash, a double quote and a line feed, characters that
    // careless quoting would break on.
    const std::u16string secret = u"p'w\\\"d\nx";
    // The login data follow the address as lines ended by CR LF, the way a console sends them in
    // one string.
    startPage(u"http://127.0.0.1:8/login\r\nAutoLogon:ann\r\n" + secret + u"\r\nu\r\np\r\nl\r\n");
    ready();
    const auto got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    const std::u16string url = urlOf701(got[0]);
    const std::u16string marker = u"\r\nAutoLogonFile:";
    // The player gets the bare page, and behind the marker only the path of a file in place of the
    // login lines.
    ASSERT_EQ(url.substr(0, url.find(marker)), u"http://127.0.0.1:8/login");
    const fs::path file = platform::toUtf8(url.substr(url.find(marker) + marker.size()));
    // Only the owner may read or write the file.
    EXPECT_EQ(platform::fileMode(file), 0600);
    // The command line can be seen by other users of the machine, so the login name must not be in
    // it.
    EXPECT_EQ(rig.starts().at(0).find("ann"), std::string::npos);
    // The address reported to others is likewise free of login data.
    EXPECT_EQ(rig.proxy()->URL_s16p(), u"http://127.0.0.1:8/login");
}

// Addresses a console or the operator may give a web viewer: what is not a
// web page or a file of the depot starts no player and leaves the stand-in
// with its reason.
struct AddressRow {
    const char* name;
    // A function and not a text, because the depot's folder is known only once the rig has made
    // its tree.
    std::u16string (*url)(const std::u16string& tree);
    bool shown;
};
class WebViewerAddress : public ::testing::TestWithParam<AddressRow> {
protected:
    // Builds a small depot with two pages. The file outside it really exists and a link inside
    // leads to it, so that a refusal cannot come from a missing file.
    void SetUp() override {
        const auto tree = rig.host.path();
        fs::create_directories(tree / "MaterialFiles" / "Web");
        std::ofstream(tree / "MaterialFiles" / "Web" / "page.html") << "<p>depot</p>";
        std::ofstream(tree / "MaterialFiles" / "Web" / "two words.html") << "<p>depot</p>";
        std::ofstream(tree / "secret.html") << "<p>not for the wall</p>";
        fs::create_symlink(tree / "secret.html", tree / "MaterialFiles" / "Web" / "link.html");
    }
    WebRig rig;
};

TEST_P(WebViewerAddress, OnlyWebPagesAndDepotFilesStartAPlayer) {
    const std::u16string tree = platform::toUtf16(rig.host.path().string());
    const std::u16string url = GetParam().url(tree);
    const auto result = rig.viewer->Start_WebViewer(url, 0, false, 30, false);
    rig.settle();
    // A permitted address must start exactly one player; all that follows is for the refused ones.
    if (GetParam().shown) {
        EXPECT_EQ(result, viewers::PlayResult::Started);
        EXPECT_EQ(rig.starts().size(), 1u);
        return;
    }
    EXPECT_EQ(result, viewers::PlayResult::AddressRefused);
    EXPECT_TRUE(rig.starts().empty()) << "a player was started for " << platform::toUtf8(url);
    EXPECT_EQ(rig.viewer->failedStart(), viewers::PlayResult::AddressRefused);
    const std::u16string standIn = rig.viewer->standInText();
    EXPECT_NE(standIn.find(u"only http, https and files of the material depot"), std::u16string::npos)
        << platform::toUtf8(standIn);
}

// The refused rows try ways around a simple look at the beginning of the text. Browsers ignore
// tabs and leading blanks in a scheme, so those spellings count as script too. From
// MaterialFiles/Web two steps up lead to the tree itself, where secret.html lies, whether the dots
// are written plainly, as %2e or with backslashes. In the permitted row %20 must become the blank
// in "two words.html". The depot folder exists but is no file, and login lines must not hide the
// scheme before them.
INSTANTIATE_TEST_SUITE_P(
    Table, WebViewerAddress,
    ::testing::Values(
        AddressRow{"Http", [](const std::u16string&) { return std::u16string(u"http://127.0.0.1:8/a?b=1"); }, true},
        AddressRow{"HttpsUpperCase", [](const std::u16string&) { return std::u16string(u"HTTPS://example.test/"); },
                   true},
        AddressRow{"DepotFile", [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles/Web/page.html"; },
                   true},
        AddressRow{"DepotFileEscapedLocalhost",
                   [](const std::u16string& t) { return u"file://localhost" + t + u"/MaterialFiles/Web/two%20words.html"; },
                   true},
        AddressRow{"JavaScript", [](const std::u16string&) { return std::u16string(u"javascript:alert(1)"); }, false},
        AddressRow{"JavaScriptMixedCase",
                   [](const std::u16string&) { return std::u16string(u"JaVaScRiPt:document.title='x'"); }, false},
        AddressRow{"JavaScriptAfterSpace", [](const std::u16string&) { return std::u16string(u" javascript:1"); }, false},
        AddressRow{"JavaScriptWithTab", [](const std::u16string&) { return std::u16string(u"java\tscript:1"); }, false},
        AddressRow{"Data", [](const std::u16string&) { return std::u16string(u"data:text/html,<b>x</b>"); }, false},
        AddressRow{"Ftp", [](const std::u16string&) { return std::u16string(u"ftp://127.0.0.1/x"); }, false},
        AddressRow{"NoScheme", [](const std::u16string&) { return std::u16string(u"www.example.test"); }, false},
        AddressRow{"HttpWithoutHost", [](const std::u16string&) { return std::u16string(u"http:///etc/passwd"); }, false},
        AddressRow{"HttpWithLineBreak", [](const std::u16string&) { return std::u16string(u"http://a/\nb"); }, false},
        AddressRow{"FileOutside", [](const std::u16string&) { return std::u16string(u"file:///etc/passwd"); }, false},
        AddressRow{"FileDotDot",
                   [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles/Web/../../secret.html"; }, false},
        AddressRow{"FileEscapedDotDot",
                   [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles/Web/%2e%2e/%2e%2e/secret.html"; },
                   false},
        AddressRow{"FileLinkOut", [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles/Web/link.html"; },
                   false},
        AddressRow{"FileBackslash",
                   [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles/Web\\..\\..\\secret.html"; },
                   false},
        AddressRow{"FileOtherHost",
                   [](const std::u16string& t) { return u"file://server" + t + u"/MaterialFiles/Web/page.html"; }, false},
        AddressRow{"DepotFolderItself", [](const std::u16string& t) { return u"file://" + t + u"/MaterialFiles"; },
                   false},
        AddressRow{"JavaScriptBehindLogin",
                   [](const std::u16string&) { return std::u16string(u"javascript:1\r\nAutoLogon:a\r\nb\r\nc\r\nd\r\ne\r\n"); },
                   false}),
    testsupport::RowName{});

// The operator's address bar and a second start of a live page take the
// same check: a refused address sends the player nothing.
TEST_F(WebViewerPort, ARefusedAddressNeverReachesALivePlayer) {
    startPage();
    ready();
    // The first page is taken out, so that anything received below comes from the refused calls.
    pumpReceive(rig.player, 1, 2s);
    auto* p = rig.proxy();
    p->UpdatePage(u"javascript:document.body.innerHTML='x'", 0);
    EXPECT_FALSE(p->Execute(rig.viewer, u"file:///etc/passwd", 0, false, 30));
    EXPECT_TRUE(pumpReceive(rig.player, 1, 500ms).empty());
    // A good address must still get through. As it is the first message to arrive, the refused
    // ones were not merely late, and the silence was not a dead connection.
    p->UpdatePage(u"http://127.0.0.1:8/next", 0);
    const auto got = pumpReceive(rig.player, 1, 2s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(urlOf701(got[0]), u"http://127.0.0.1:8/next");
}

}  // namespace
}  // namespace webtest
