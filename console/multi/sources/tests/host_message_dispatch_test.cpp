// The window-free dispatch of host messages: each row's conditions, the
// bytes each handler reads (fixtures as the hosts send them), and what a cut
// or lying message does.
#include <gtest/gtest.h>

#include <memory>

#include "common/base/message.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "host/panel/lists/app_list_file.h"
#include "host/panel/lists/website_list_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/bytes_at.h"

namespace {

using console::ESourceList;
using console::RPlayerEntry;
using console::THostMessageDispatch;

using testsupport::hex;

// A message with its head's size, count and value set over the body.
std::vector<uint8_t> message(uint8_t mainType, uint16_t subType, std::vector<uint8_t> body, int32_t count = 0,
                             int16_t value16 = 0) {
    RMessageHead_Head head = makeHead(mainType, subType, kComponentHost, kComponentControlServer,
                                      uint32_t(kMessageHeadSize + body.size()));
    head.Value_n32 = count;
    head.Value_n16 = value16;
    auto out = head.bytes();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void setSize(std::vector<uint8_t>& m, uint32_t size) {
    for (int i = 0; i < 4; ++i) m[4 + i] = uint8_t(size >> (8 * i));
}

// Records every target call; the host and the bound lists as a main form has them.
struct Rig {
    console::PZRPWInfo host = std::make_shared<console::RZRPWInfo>();
    console::PZRPWInfo current;
    std::vector<std::string> calls;
    int16_t stopEdit = 0;
    std::vector<panel::RInputerTile> inputs;
    std::vector<panel::RWebsiteSite> sites;
    std::vector<panel::WindowListEntry> windows;
    std::vector<panel::RAppProgram> apps;
    std::vector<uint8_t> mirrored;
    std::vector<RPlayerEntry> players;
    std::vector<uint16_t> cleared;
    std::vector<uint64_t> deleted;
    console::PZRPWInfo caseButtonsHost;
    bool withMirror = true;
    std::unique_ptr<THostMessageDispatch> dispatch;

    Rig() {
        host->Head_r.ID_u64 = 0x1122334455667788ull;
        host->Logined_b8 = true;
        current = host;
        THostMessageDispatch::Targets t;
        t.currentHost = [this] { return current; };
        t.cases = [this](int32_t count, std::span<const uint8_t> data) {
            calls.push_back("cases " + std::to_string(count) + " " + std::to_string(data.size()));
        };
        t.caseButtons = [this](const console::PZRPWInfo& h) {
            calls.push_back("44051");
            caseButtonsHost = h;
        };
        t.inputs = [this](int16_t s, std::vector<panel::RInputerTile> l) {
            calls.push_back("inputs");
            stopEdit = s;
            inputs = std::move(l);
        };
        t.websites = [this](std::vector<panel::RWebsiteSite> l) { calls.push_back("websites"), sites = std::move(l); };
        t.windows = [this](std::vector<panel::WindowListEntry> l) { calls.push_back("windows"), windows = std::move(l); };
        t.apps = [this](std::vector<panel::RAppProgram> l) { calls.push_back("apps"), apps = std::move(l); };
        t.mirror = [this](std::span<const uint8_t> m) {
            calls.push_back("mirror");
            mirrored.assign(m.begin(), m.end());
            return true;
        };
        t.players = [this](const std::vector<RPlayerEntry>& e) { calls.push_back("players"), players = e; };
        t.clearControllers = [this](uint16_t kind) { cleared.push_back(kind); };
        t.clearCases = [this] { calls.push_back("clear cases"); };
        t.deleteCase = [this](uint64_t id) { calls.push_back("delete case"), deleted.push_back(id); };
        dispatch = std::make_unique<THostMessageDispatch>(t);
        for (auto list : {ESourceList::Cases, ESourceList::Inputs, ESourceList::Websites, ESourceList::Windows,
                          ESourceList::Apps})
            dispatch->SetListHost(list, host->Head_r.ID_u64);
    }
    // The payload as its own exact-sized heap copy, so a read past it shows
    // under the sanitizer build.
    bool send(const std::vector<uint8_t>& payload, int64_t lParam = 0) {
        auto copy = std::make_unique<uint8_t[]>(payload.size() + 1);
        std::copy(payload.begin(), payload.end(), copy.get());
        return dispatch->Dispatch(std::span(copy.get(), payload.size()), host, lParam);
    }
};

// The 204 of one input "1" named "A", stop-edit time -5, as the host's panel writes it.
const char* const k204 =
    "57 4B 20 00 44 00 00 00  00 01 CC 00 01 00 36 75  3E 75 FB FF 01 00 00 00"
    "01 08 0F 16 1D 24 2B 32  39 40 47 4E 55 5C 63 6A  71 78 7F 86 8D 94 9B A2"
    "04 00 31 00 00 00  02 00 00 00  04 00 41 00 00 00  02 00 00 00";

TEST(HostMessageDispatch, InputsFixtureAsTheHostWritesIt) {
    panel::RInputerTile tile;
    for (size_t i = 0; i < tile.Head_au8.size(); ++i) tile.Head_au8[i] = uint8_t(i * 7 + 1);
    tile.ID_s16 = u"1";
    tile.Name_s16 = u"A";
    // The host's own writer makes the same bytes.
    testsupport::guiApp();
    std::vector<uint8_t> sent;
    panel::TInputerListView view(nullptr, {[] { return true; }, [&](std::span<const uint8_t> m) {
                                               sent.assign(m.begin(), m.end());
                                               return int32_t(m.size());
                                           }});
    view.Add_ViewItem(730, 130)->Source_r = tile;
    view.Do_ItemChange_ToBXOG(uint32_t(int16_t(-5)));
    EXPECT_EQ(sent, hex(k204));
    Rig rig;
    ASSERT_TRUE(rig.send(hex(k204)));
    EXPECT_EQ(rig.stopEdit, -5);
    ASSERT_EQ(rig.inputs.size(), 1u);
    EXPECT_EQ(rig.inputs[0].Head_au8, tile.Head_au8);
    EXPECT_EQ(rig.inputs[0].ID_s16, u"1");
    EXPECT_EQ(rig.inputs[0].Name_s16, u"A");
}

// Per SubType of the lists: a valid message, one cut inside its last record
// (Size_u32 agreeing), a count above the records, and a Size_u32 above the
// payload, which is dropped whole.
struct ListRow {
    const char* name;
    uint16_t subType;
    std::vector<uint8_t> body;  // two records
    size_t lastRecord;          // bytes of the second record
    std::function<size_t(const Rig&)> decoded;
};

std::vector<ListRow> listRows() {
    std::vector<uint8_t> inputs = hex(k204);
    inputs.erase(inputs.begin(), inputs.begin() + 24);
    const size_t inputSize = inputs.size();
    auto twoInputs = inputs;
    twoInputs.insert(twoInputs.end(), inputs.begin(), inputs.end());

    const panel::RWebsiteSite site{u"站", u"http://x/", 1, true, u"u", u"密码", true, 30, {}};
    auto web = panel::encodeWebsiteList(std::vector{site, site});
    const size_t webSize = web.size() / 2;

    const panel::WindowListEntry w{7, u"窗", u"p", 2, 1, {0x010203, 0x040506}};
    auto windows = panel::EncodeItemList(std::vector{w, w});

    const panel::RAppProgram a{9, u"应用", u"/bin/a", u"", u""};
    auto apps = panel::appListMessage(std::vector{a, a});
    apps.erase(apps.begin(), apps.begin() + 24);

    return {
        {"inputs", 204, twoInputs, inputSize, [](const Rig& r) { return r.inputs.size(); }},
        {"websites", 206, web, webSize, [](const Rig& r) { return r.sites.size(); }},
        {"windows", 207, windows, windows.size() / 2, [](const Rig& r) { return r.windows.size(); }},
        {"apps", 208, apps, apps.size() / 2, [](const Rig& r) { return r.apps.size(); }},
    };
}

TEST(HostMessageDispatch, ListFixturesValidCutAndLying) {
    for (const auto& row : listRows()) {
        SCOPED_TRACE(row.name);
        {
            Rig rig;
            EXPECT_TRUE(rig.send(message(kMainQuery, row.subType, row.body, 2)));
            EXPECT_EQ(row.decoded(rig), 2u);
        }
        {
            Rig rig;
            auto cut = row.body;
            cut.resize(cut.size() - 1);
            EXPECT_TRUE(rig.send(message(kMainQuery, row.subType, cut, 2)));
            EXPECT_EQ(row.decoded(rig), 1u);
        }
        {
            Rig rig;
            EXPECT_TRUE(rig.send(message(kMainQuery, row.subType, row.body, 0x7FFFFFFF)));
            EXPECT_EQ(row.decoded(rig), 2u);
        }
        {
            // Size_u32 one above the payload: the message is not whole.
            Rig rig;
            auto m = message(kMainQuery, row.subType, row.body, 2);
            setSize(m, uint32_t(m.size() + 1));
            EXPECT_FALSE(rig.send(m));
            EXPECT_TRUE(rig.calls.empty());
        }
        {
            // A payload longer than Size_u32: only Size_u32 bytes are read.
            Rig rig;
            auto m = message(kMainQuery, row.subType, row.body, 2);
            setSize(m, uint32_t(m.size() - row.lastRecord));
            m.push_back(0);
            EXPECT_TRUE(rig.send(m));
            EXPECT_EQ(row.decoded(rig), 1u);
        }
    }
}

// Each list row against its conditions: the list's host, the current host.
TEST(HostMessageDispatch, ListRowsNeedTheirListBoundToTheCurrentHost) {
    const std::vector<std::pair<uint16_t, ESourceList>> lists{
        {202, ESourceList::Cases}, {204, ESourceList::Inputs}, {206, ESourceList::Websites},
        {207, ESourceList::Windows}, {208, ESourceList::Apps}};
    for (auto [sub, list] : lists) {
        SCOPED_TRACE(sub);
        const auto m = message(kMainQuery, sub, {}, 0);
        Rig bound;
        EXPECT_TRUE(bound.send(m));
        EXPECT_FALSE(bound.calls.empty());

        Rig other;
        other.dispatch->SetListHost(list, 99);
        EXPECT_FALSE(other.send(m));
        EXPECT_TRUE(other.calls.empty());

        Rig none;
        none.dispatch->SetListHost(list, 0);
        EXPECT_FALSE(none.send(m));

        Rig noCurrent;
        noCurrent.current = nullptr;
        EXPECT_FALSE(noCurrent.send(m));
        EXPECT_TRUE(noCurrent.calls.empty());
    }
}

TEST(HostMessageDispatch, CasesDecodeThenSendTheCaseButtonsMessage) {
    Rig rig;
    ASSERT_TRUE(rig.send(message(kMainQuery, 202, {1, 2, 3}, 5)));
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"cases 5 3", "44051"}));
    EXPECT_EQ(rig.caseButtonsHost, rig.host);

    Rig other;
    other.dispatch->SetListHost(ESourceList::Cases, 99);
    EXPECT_FALSE(other.send(message(kMainQuery, 202, {1, 2, 3}, 5)));
    EXPECT_TRUE(other.calls.empty());  // no 44051 either
}

TEST(HostMessageDispatch, ReplayStandsForTheCurrentHostAndLeavesItsCopy) {
    Rig rig;
    const auto cache = message(kMainQuery, 202, {}, 0);
    const auto before = cache;
    EXPECT_TRUE(rig.dispatch->Dispatch(cache, nullptr, console::kReplayLParam));
    EXPECT_EQ(rig.caseButtonsHost, rig.host);
    EXPECT_EQ(cache, before);
}

// Players: u16 component, u16 index, u64 player, u64 viewer, u16 L, L bytes.
std::vector<uint8_t> playerEntry(uint16_t component, std::u16string_view text) {
    common::ByteWriter w;
    w.u16(component);
    w.u16(3);
    w.u64(0xA0A0);
    w.u64(0xB0B0);
    w.u16(uint16_t(text.size() * 2 + 2));
    for (char16_t c : text) w.u16(c);
    w.u16(0);
    return w.take();
}

TEST(HostMessageDispatch, PlayersWithoutWebEntriesClearTheWebList) {
    Rig rig;
    auto body = playerEntry(kComponentMediaPlayer, u"a.mp4");
    const auto office = playerEntry(kComponentOfficePlayer, u"演示");
    body.insert(body.end(), office.begin(), office.end());
    ASSERT_TRUE(rig.send(message(kMainQuery, 218, body, 2)));
    ASSERT_EQ(rig.players.size(), 2u);
    EXPECT_EQ(rig.players[0], (RPlayerEntry{kComponentMediaPlayer, 3, 0xA0A0, 0xB0B0, u"a.mp4"}));
    EXPECT_EQ(rig.players[1].Text_s16, u"演示");
    EXPECT_EQ(rig.cleared, std::vector<uint16_t>{kComponentWebPlayer});

    // A text length past the end ends the walk with the entries before it.
    Rig cut;
    auto bad = playerEntry(kComponentWebPlayer, u"http://x/");
    bad.resize(bad.size() - 1);
    auto two = playerEntry(kComponentMediaPlayer, u"m");
    two.insert(two.end(), bad.begin(), bad.end());
    ASSERT_TRUE(cut.send(message(kMainQuery, 218, two, 2)));
    EXPECT_EQ(cut.players.size(), 1u);
    EXPECT_EQ(cut.cleared, (std::vector<uint16_t>{kComponentWebPlayer, kComponentOfficePlayer}));

    // Only for a logged-in current host.
    Rig out;
    out.host->Logined_b8 = false;
    EXPECT_FALSE(out.send(message(kMainQuery, 218, body, 2)));
    EXPECT_TRUE(out.cleared.empty());
}

TEST(HostMessageDispatch, CaseDeletedFixtures) {
    struct Case {
        const char* hex;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        // id 0 and all bits set clear the list; another id deletes that case.
        {"57 4B 20 00 20 00 00 00 00 02 01 02 01 00 36 75 3E 75 00 00 00 00 00 00  00 00 00 00 00 00 00 00",
         {"clear cases"}},
        {"57 4B 20 00 20 00 00 00 00 02 01 02 01 00 36 75 3E 75 00 00 00 00 00 00  FF FF FF FF FF FF FF FF",
         {"clear cases"}},
        {"57 4B 20 00 20 00 00 00 00 02 01 02 01 00 36 75 3E 75 00 00 00 00 00 00  07 00 00 00 00 00 00 80",
         {"delete case"}},
        // The id cut: Size_u32 28 holds half of it.
        {"57 4B 20 00 1C 00 00 00 00 02 01 02 01 00 36 75 3E 75 00 00 00 00 00 00  07 00 00 00", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        Rig rig;
        rig.current = nullptr;  // the row needs no current host
        rig.send(hex(c.hex));
        EXPECT_EQ(rig.calls, c.calls);
    }
    Rig rig;
    rig.send(hex(cases[2].hex));
    EXPECT_EQ(rig.deleted, std::vector<uint64_t>{0x8000000000000007ull});
}

TEST(HostMessageDispatch, MirrorRowsHandTheWholeMessageToTheMirror) {
    for (auto [main, sub] : {std::pair<uint8_t, uint16_t>{kMainQuery, 212}, {kMainCommand, 501}, {kMainCommand, 503},
                             {kMainCommand, 509}, {kMainCommand, 510}, {kMainCommand, 527}, {kMainCommand, 540}}) {
        SCOPED_TRACE(sub);
        auto m = message(main, sub, {1, 2, 3, 4}, 1);
        const auto whole = m;
        m.push_back(0xEE);  // past Size_u32: not the mirror's
        Rig rig;
        ASSERT_TRUE(rig.send(m));
        EXPECT_EQ(rig.mirrored, whole);
    }
    // 212 needs a current host; the mirror's rows need the mirror.
    Rig noCurrent;
    noCurrent.current = nullptr;
    EXPECT_FALSE(noCurrent.send(message(kMainQuery, 212, {}, 0)));
    THostMessageDispatch noMirror({.currentHost = [] { return console::PZRPWInfo{}; }});
    EXPECT_FALSE(noMirror.Dispatch(message(kMainCommand, 501, {0, 0, 0, 0}), nullptr));
}

TEST(HostMessageDispatch, DroppedMessages) {
    Rig rig;
    auto sign = message(kMainQuery, 204, {}, 0);
    sign[0] = 0x58;
    EXPECT_FALSE(rig.send(sign));
    EXPECT_FALSE(rig.send(message(kMainQuery, 205, {}, 0)));  // no row
    EXPECT_FALSE(rig.send(message(kMainCommand, 204, {}, 0)));  // wrong main type
    auto small = message(kMainQuery, 204, {}, 0);
    setSize(small, 23);
    EXPECT_FALSE(rig.send(small));
    EXPECT_FALSE(rig.send({}));
    EXPECT_FALSE(rig.send({0x57, 0x4B, 0x20}));
    EXPECT_TRUE(rig.calls.empty());
}

TEST(HostMessageDispatch, AFailingHandlerIsSwallowed) {
    THostMessageDispatch d({.currentHost = [] { return console::PZRPWInfo{}; },
                            .clearCases = [] { throw std::runtime_error("list gone"); }});
    EXPECT_FALSE(d.Dispatch(message(kMainCommand, 513, std::vector<uint8_t>(8, 0)), nullptr));
}

}  // namespace

namespace {

std::vector<uint8_t> strings(std::initializer_list<std::u16string_view> texts) {
    common::ByteWriter w;
    for (auto t : texts) writeCountedString(w, t);
    return w.take();
}

TEST(HostMessageDispatch, InputAliasChanged) {
    struct Got {
        int16_t stop;
        std::u16string id, alias;
        uint8_t os;
    };
    std::vector<Got> got;
    THostMessageDispatch d({.currentHost = [] { return console::PZRPWInfo{}; },
                            .inputAlias = [&](int16_t s, const std::u16string& id, const std::u16string& a,
                                              uint8_t os) { got.push_back({s, id, a, os}); }});
    auto m = message(kMainCommand, 541, strings({u"S1", u"新名", u""}), 0, 300);
    m[3] = 1;  // Kind_u8: the OS
    EXPECT_TRUE(d.Dispatch(m, nullptr));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].stop, 300);
    EXPECT_EQ(got[0].id, u"S1");
    EXPECT_EQ(got[0].alias, u"新名");
    EXPECT_EQ(got[0].os, 1);
    // The alias cut: nothing is applied.
    auto cut = strings({u"S1", u"新名"});
    cut.pop_back();
    EXPECT_TRUE(d.Dispatch(message(kMainCommand, 541, cut), nullptr));
    EXPECT_EQ(got.size(), 1u);
}

TEST(HostMessageDispatch, ColoursGoToTheRecordThenTheSplitterForm) {
    auto host = std::make_shared<console::RZRPWInfo>();
    std::vector<uint8_t> kinds;
    THostMessageDispatch d({.currentHost = [&] { return host; },
                            .colours = [&](const console::PZRPWInfo& h, uint8_t kind) {
                                EXPECT_EQ(h, host);
                                kinds.push_back(kind);
                            }});
    auto viewer = message(kMainCommand, 547, {}, 0x00112233);
    viewer[3] = 1;
    EXPECT_TRUE(d.Dispatch(viewer, host));
    EXPECT_EQ(host->ViewerColor_n32, 0x00112233);
    EXPECT_EQ(host->WallColor_n32, 0);
    // A replay names the current host.
    EXPECT_TRUE(d.Dispatch(message(kMainCommand, 547, {}, 0x00445566), nullptr, console::kReplayLParam));
    EXPECT_EQ(host->WallColor_n32, 0x00445566);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 0}));
}

}  // namespace
