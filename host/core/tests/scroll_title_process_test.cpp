// The real host's scroll titles: what reaches tickerband's port (a listener
// of the test's own on 127.0.0.1:60668), the consoles' title commands as the
// control server forwards them, cases and the work state with titles, and a
// stand-in tickerband that the host starts again after it is killed.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/base/message.h"
#include "common/base/title_record.h"
#include "common/net/udp_server.h"
#include "host/core/start/host_paths.h"
#include "host/core/tests/host_process_rig.h"
#include "host/core/workstate/work_state_file.h"
#include "host/viewers/cases/preview_case_info.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using common::RScrollTitle_Info;

namespace {

RScrollTitle_Info title(uint32_t id, uint8_t used, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r = {id, used, 3, 1, 0, {0, 0, 1920, 200}};
    t.Font_r.Head_r = {255, 150, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 150, 0, 0};
    t.Name_pc16 = u"Title";
    t.Title_pc16 = std::move(text);
    return t;
}

void write(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::optional<RMessageHead_Head> headOf(const Bytes& d) { return RMessageHead_Head::read(d); }

// The titles of a 211 list.
std::vector<RScrollTitle_Info> titlesOf(const Bytes& list) {
    const auto head = headOf(list);
    std::vector<RScrollTitle_Info> out;
    if (!head) return out;
    common::ByteReader r(std::span<const uint8_t>(list).subspan(kMessageHeadSize));
    for (int32_t i = 0; i < head->Value_n32; ++i)
        if (auto t = common::readTitleRecord(r)) out.push_back(*t);
    return out;
}

// A console's title command as the control server forwards it: the
// console's sender, its login id at offset 24, then the body.
Bytes consoleCommand(uint16_t subType, const Bytes& body) {
    common::ByteWriter w;
    makeHead(kMainCommand, subType, kComponentMultiConsole, kComponentHost,
             static_cast<uint32_t>(kMessageHeadSize + 8 + body.size()))
        .writeTo(w);
    w.u64(0x1122334455667788ULL);
    w.bytes(body);
    return w.take();
}

Bytes recordOf(const RScrollTitle_Info& t) {
    common::ByteWriter w;
    common::writeTitleRecord(w, t);
    return w.take();
}

class HostTitles : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        fs::copy_file(TICKERBAND_STANDIN, tree_.path() / common::kTickerProgram, fs::copy_options::overwrite_existing);
        ticker_.SetPort_u16p(common::kTickerPort);
        ASSERT_TRUE(ticker_.Open(false, "127.0.0.1"));
        server_.SetPort_u16p(12421);
        ASSERT_TRUE(server_.Open(false, "127.0.0.1"));
    }
    fs::path system() const { return hostpaths::systemDir(tree_.path()); }
    fs::path titleFile() const { return system() / "STS" / "Sts.ifm"; }
    void writeTitles(const std::vector<RScrollTitle_Info>& titles) {
        write(titleFile(), common::encodeTitleFile(titles));
        write(system() / "STS" / "Sts.bk", common::encodeTitleFile(titles));
    }
    void startAndWait() {
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    }

    static std::optional<Bytes> receive(TServerSocket_UDP& s, std::chrono::milliseconds timeout) {
        Bytes got(70000);
        sockaddr_in from{};
        const int32_t n = s.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                          static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    // Datagrams at the titles' port until it is quiet for a while.
    std::vector<Bytes> tickerDatagrams(std::chrono::milliseconds quiet = 1500ms) {
        std::vector<Bytes> out;
        while (auto d = receive(ticker_, quiet)) out.push_back(*d);
        return out;
    }
    // The first datagram at the titles' port that accept takes.
    std::optional<Bytes> tickerSees(const std::function<bool(const Bytes&)>& accept, std::chrono::milliseconds timeout) {
        std::optional<Bytes> seen;
        testsupport::waitFor([&] {
            const auto d = receive(ticker_, 100ms);
            if (d && accept(*d)) seen = d;
            return seen.has_value();
        }, timeout);
        return seen;
    }
    void sendToHost(const Bytes& m) {
        ASSERT_EQ(server_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size())),
                  static_cast<int32_t>(m.size()));
    }
    void login() {
        const auto request = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, 24,
                                      kVersionServerAndPlayers);
        auto bytes = request.bytes();
        bytes[8] = 1;  // ACK
        ASSERT_TRUE(testsupport::waitFor([&] {
            sendToHost(bytes);
            const auto d = receive(server_, 300ms);
            return d && d->size() == 28;
        }, 15s));
    }
    // The next title list at the control server that accept takes.
    std::optional<std::vector<RScrollTitle_Info>> listSeen(
        const std::function<bool(const std::vector<RScrollTitle_Info>&)>& accept) {
        std::optional<std::vector<RScrollTitle_Info>> seen;
        testsupport::waitFor([&] {
            const auto d = receive(server_, 100ms);
            const auto h = d ? headOf(*d) : std::nullopt;
            if (h && h->MainType_e8 == kMainQuery && h->SubType_e16 == common::kSubTitleList && accept(titlesOf(*d)))
                seen = titlesOf(*d);
            return seen.has_value();
        }, 10s);
        return seen;
    }
    static bool isTitle(const Bytes& d, uint16_t subType, uint32_t id) {
        const auto h = headOf(d);
        if (!h || h->SubType_e16 != subType) return false;
        if (subType == common::kSubTitleClose) return static_cast<uint32_t>(h->Value_n32) == id;
        common::ByteReader r(std::span<const uint8_t>(d).subspan(kMessageHeadSize));
        const auto t = common::readTitleRecord(r);
        return t && t->Act_r.ID_u32 == id;
    }

    TServerSocket_UDP ticker_;  // tickerband's port
    TServerSocket_UDP server_;  // the control server's port
};

TEST_F(HostTitles, ConsoleCommandsChangeTheTitlesAndTheListShowsThem) {
    startAndWait();
    login();
    sendToHost(consoleCommand(542, recordOf(title(5, 1, u"first"))));
    const auto created = tickerSees([](const Bytes& d) { return isTitle(d, common::kSubTitleCreate, 5); }, 10s);
    ASSERT_TRUE(created) << "no 951 for the new title";
    const size_t fontLength = (*created)[56] | (*created)[57] << 8;
    EXPECT_EQ(fontLength, 2 * title(5, 1, u"").Font_r.Name_pc16.size() + 2) << "font-name length not at 56";
    EXPECT_EQ((*created)[58], 'D');
    ASSERT_TRUE(listSeen([](const auto& l) { return l.size() == 1 && l[0].Title_pc16 == u"first"; }));

    sendToHost(consoleCommand(543, recordOf(title(5, 1, u"changed"))));
    ASSERT_TRUE(listSeen([](const auto& l) { return l.size() == 1 && l[0].Title_pc16 == u"changed"; }));
    EXPECT_TRUE(tickerSees([](const Bytes& d) { return isTitle(d, common::kSubTitleModify, 5); }, 5s));

    // A 543 whose text length runs past the command: dropped whole.
    auto cut = consoleCommand(543, recordOf(title(5, 1, u"cut")));
    cut[cut.size() - 10] = 0xFF;  // T's low byte: "cut" and its NUL follow it
    sendToHost(cut);
    sendToHost(consoleCommand(542, recordOf(title(6, 0, u"second"))));
    const auto two = listSeen([](const auto& l) { return l.size() == 2; });
    ASSERT_TRUE(two);
    EXPECT_EQ((*two)[0].Title_pc16, u"changed") << "the cut command changed the title";

    common::ByteWriter id;
    id.u32(6);
    sendToHost(consoleCommand(544, id.take()));
    ASSERT_TRUE(listSeen([](const auto& l) { return l.size() == 1 && l[0].Act_r.ID_u32 == 5; }));
}

// Titles no wall shows, as a console could send them: none is stored, listed
// or sent on to tickerband, a change that would make a shown title one of
// them leaves it as it was, and the host takes the next title.
TEST_F(HostTitles, ConsoleTitlesOutOfBoundsAreRefusedWhole) {
    startAndWait();
    login();
    sendToHost(consoleCommand(542, recordOf(title(5, 1, u"kept"))));
    ASSERT_TRUE(listSeen([](const auto& l) { return l.size() == 1; }));
    const auto area = [](uint32_t id, common::TRect a) {
        auto t = title(id, 1, u"area");
        t.Act_r.Area_r = a;
        return t;
    };
    const auto points = [](uint32_t id, uint16_t size) {
        auto t = title(id, 1, u"font");
        t.Font_r.Head_r.Size_u16 = size;
        return t;
    };
    const std::vector<std::pair<uint16_t, RScrollTitle_Info>> refused = {
        {542, area(6, {INT32_MIN, 0, INT32_MAX, 100})},
        {542, area(7, {0, 0, 16385, 100})},
        {542, area(8, {40000, 0, 40100, 100})},
        {542, area(9, {100, 0, 0, 100})},
        {542, points(10, 1000)},
        {542, points(11, 2000)},
        {542, points(12, 65535)},
        {543, points(5, 1000)},
        {543, area(5, {INT32_MIN, 0, INT32_MAX, 100})},
    };
    for (const auto& [subType, t] : refused) sendToHost(consoleCommand(subType, recordOf(t)));
    sendToHost(consoleCommand(542, recordOf(title(20, 1, u"next"))));
    const auto list = listSeen([](const auto& l) { return !l.empty() && l.back().Act_r.ID_u32 == 20; });
    ASSERT_TRUE(list) << "the host took no title after the table";
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], title(5, 1, u"kept"));
    for (const auto& d : tickerDatagrams(1000ms)) {
        const auto h = headOf(d);
        ASSERT_TRUE(h);
        if (h->SubType_e16 != common::kSubTitleCreate && h->SubType_e16 != common::kSubTitleModify) continue;
        common::ByteReader r(std::span<const uint8_t>(d).subspan(kMessageHeadSize));
        const auto t = common::readTitleRecord(r);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->Act_r.ID_u32 == 5 || t->Act_r.ID_u32 == 20) << "title " << t->Act_r.ID_u32 << " reached tickerband";
        EXPECT_EQ(common::titleOutOfBounds(*t), nullptr) << "title " << t->Act_r.ID_u32;
    }
    EXPECT_TRUE(platform::isProcessRunning(started_.back()));
}

// A console's delete with id all-ones goes through the panel's title list:
// tickerband closes every title and the saved list is empty.
TEST_F(HostTitles, ConsoleDeleteAllClosesEveryTitleAndEmptiesTheList) {
    writeTitles({title(3, 1, u"three"), title(4, 0, u"four")});
    startAndWait();
    login();
    ASSERT_TRUE(listSeen([](const auto& l) { return l.size() == 2; }));
    tickerDatagrams();  // what the start sent
    common::ByteWriter id;
    id.u32(common::kAllTitles);
    sendToHost(consoleCommand(544, id.take()));
    EXPECT_TRUE(tickerSees([](const Bytes& d) { return isTitle(d, common::kSubTitleClose, common::kAllTitles); }, 10s))
        << "no 953 $FFFFFFFF";
    EXPECT_TRUE(testsupport::waitFor([&] {
        return platform::readFile(titleFile(), 1 << 20).bytes == common::encodeTitleFile({});
    }, 10s)) << "the emptied list was not saved";
}

// The last title deleted: the next start neither reads it from the copy nor
// reports it to the control server.
TEST_F(HostTitles, AListDeletedEmptyStaysEmptyAfterARestart) {
    writeTitles({title(3, 0, u"three")});
    const int first = startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    login();  // its answer tells the host takes commands: its window shows before that
    common::ByteWriter id;
    id.u32(3);
    sendToHost(consoleCommand(544, id.take()));
    ASSERT_TRUE(testsupport::waitFor([&] {
        return platform::readFile(titleFile(), 1 << 20).bytes == common::encodeTitleFile({});
    }, 10s)) << "the empty list was not saved";
    ASSERT_TRUE(platform::endProcess(first, 10s));
    testsupport::endProcessesRunningFrom(tree_.path());
    ASSERT_TRUE(testsupport::waitFor([] { return !platform::isWindowPresent(kHostWindowCaption); }, 10s));

    startAndWait();
    login();
    const auto list = listSeen([](const auto&) { return true; });
    ASSERT_TRUE(list) << "no title list after the login";
    EXPECT_TRUE(list->empty());
}

TEST_F(HostTitles, CasesCloseAllAndShowANamedTitleOnce) {
    writeTitles({title(1, 0, u"one"), title(2, 0, u"two")});
    viewers::RPreviewCaseInfo plain, twice;
    plain.Head_r.ID_u64 = 1001;
    twice.Head_r.ID_u64 = 1002;
    twice.TitleIDs_pu8 = {2, 2, 77};
    write(hostpaths::caseFile(tree_.path()), viewers::encodeCaseFile(std::vector{plain, twice}));
    startAndWait();
    const auto before = platform::readFile(titleFile(), 1 << 20).bytes;
    tickerDatagrams();  // whatever the start sent

    common::ByteWriter showPlain;
    showPlain.u64(1001);
    auto m = makeHead(kMainCommand, 515, kComponentControlServer, kComponentHost, 32, kVersionServerAndPlayers);
    common::ByteWriter w;
    m.writeTo(w);
    w.bytes(showPlain.take());
    sendToHost(w.take());
    const auto closing = tickerDatagrams();
    ASSERT_EQ(closing.size(), 1u) << "only the close-all";
    EXPECT_TRUE(isTitle(closing[0], common::kSubTitleClose, common::kAllTitles));
    EXPECT_EQ(platform::readFile(titleFile(), 1 << 20).bytes, before) << "nothing was shown: nothing saved";

    common::ByteWriter w2;
    m.writeTo(w2);
    w2.u64(1002);
    sendToHost(w2.take());
    // The cycler may rest a while after a show before it takes the next.
    const auto first = receive(ticker_, 10s);
    ASSERT_TRUE(first) << "the second case was not shown";
    auto shown = tickerDatagrams();
    shown.insert(shown.begin(), *first);
    std::map<std::pair<uint16_t, uint32_t>, int> seen;
    for (const auto& d : shown) {
        const auto h = headOf(d);
        ASSERT_TRUE(h);
        uint32_t id = static_cast<uint32_t>(h->Value_n32);
        if (h->SubType_e16 == common::kSubTitleCreate) {
            common::ByteReader r(std::span<const uint8_t>(d).subspan(kMessageHeadSize));
            id = common::readTitleRecord(r)->Act_r.ID_u32;
        }
        ++seen[{h->SubType_e16, id}];
    }
    const std::map<std::pair<uint16_t, uint32_t>, int> expected{
        {{953, common::kAllTitles}, 1}, {{953, 1}, 1}, {{951, 2}, 1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(HostTitles, ASavedWorkStateShowsItsTitlesAgain) {
    writeTitles({title(1, 0, u"one"), title(2, 0, u"two")});
    RWorkState state;
    state.Case_r.Head_r.Checked_b8 = true;
    state.Case_r.TitleIDs_pu8 = {2};
    write(workStateDir(system()) / "WorkState.ifm", encodeWorkStateFile(state));
    startAndWait();
    EXPECT_TRUE(tickerSees([](const Bytes& d) { return isTitle(d, common::kSubTitleCreate, 2); }, 15s))
        << "the restored wall does not show its title";
}

TEST_F(HostTitles, AKilledTickerbandIsStartedAgain) {
    startAndWait();
    const auto pidFile = tree_.path() / "Bin/HApp/tickerband.pid";
    const auto pid = [&]() -> int {
        std::ifstream in(pidFile);
        int p = 0;
        return in >> p ? p : 0;
    };
    ASSERT_TRUE(testsupport::waitFor([&] { return pid() > 0 && platform::isWindowPresent(common::kTickerWindowCaption); }, 10s));
    const int first = pid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return pid() != first && platform::isWindowPresent(common::kTickerWindowCaption); },
                                     2500ms))
        << "not started again within about 2 s";
}

}  // namespace
