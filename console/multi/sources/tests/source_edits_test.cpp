// The list edits as the host's control server receives them: each button's
// bytes against a hex fixture, and the cases that send nothing.
#include <gtest/gtest.h>

#include "console/multi/sources/source_edits.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "testsupport/bytes_at.h"

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::hex;

// The edits of a console logged in at a fake control server (login id
// 1122334455667788, written 88 77 66 55 44 33 22 11).
struct EditRig {
    console_test::FakeControlServer fake;
    console_test::LinkRig links{true};
    console::PZRPWInfo host = console_test::host(0, u"127.0.0.1");
    console::TSourceEdits edits{{[this] { return links.manager->ZRPWInfo_Current_prp(); },
                                 [this](const console::PZRPWInfo& h, std::span<const uint8_t> m) {
                                     return links.links->SendDataToBXOG(h, m.data(), uint32_t(m.size()), true);
                                 }}};
    size_t seen = 0;

    EditRig() {
        host->Head_r.Port_u16 = fake.port();
        links.manager->AddZRPW(host);
        links.manager->SetZRPWInfo_Current_prp(host);
    }
    bool loggedIn() {
        return links.until([&] { return host->Logined_b8.load() && host->LoginReady_b8.load() && fake.loggedIn(); });
    }
    // What arrived since the last call, ended by a marker of our own, so
    // everything before it has arrived and nothing is waited for by time.
    std::vector<Bytes> sent() {
        const Bytes marker = console::deleteListItemMessage(999, 0, 0);
        links.links->SendDataToBXOG(host, marker.data(), uint32_t(marker.size()), true);
        std::vector<Bytes> out;
        links.until([&] {
            const auto all = fake.received();
            for (size_t i = seen; i < all.size(); ++i)
                if (all[i] == marker) {
                    out.assign(all.begin() + long(seen), all.begin() + long(i));
                    seen = i + 1;
                    return true;
                }
            return false;
        });
        return out;
    }
};

TEST(SourceEdits, EveryEditByteForByte) {
    EditRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();  // whatever the login sent

    console::RWebSiteEdit web{u"N", u"ab", 1, true, true, u"u", u"密", true, 60};
    EXPECT_TRUE(rig.edits.AddWebSite(web));
    web.Name_s16.clear();
    EXPECT_TRUE(rig.edits.AddWebSite(web));  // an empty name travels as its NUL alone
    EXPECT_TRUE(rig.edits.DeleteWebSite(5));
    EXPECT_TRUE(rig.edits.DeleteAllWebSites(2));
    std::u16string name = u"A", program = u"/b", line = u"";
    EXPECT_TRUE(rig.edits.AddApp(name, program, line));
    EXPECT_TRUE(name.empty() && program.empty() && line.empty());
    EXPECT_TRUE(rig.edits.DeleteApp(0x12345));  // its low 16 bits
    EXPECT_TRUE(rig.edits.DeleteAllApps(1));
    const console::RSharerRecord sharer{u"S1", u"old", u"!", 0};
    EXPECT_TRUE(rig.edits.ModifySharer(&sharer, u"新", 1, 32767));

    const std::vector<Bytes> expected{
        // 529: 55 + 2 x 5 characters, Value_n16 1 for the smart address.
        hex("57 4B 20 00 41 00 00 00 00 02 11 02 01 00 43 75 3E 75 01 00 00 00 00 00"
            "88 77 66 55 44 33 22 11 01  04 00 4E 00 00 00  06 00 61 00 62 00 00 00"
            "01 04 00 75 00 00 00  04 00 C6 5B 00 00  01 3C 00 00 00"),
        hex("57 4B 20 00 3F 00 00 00 00 02 11 02 01 00 43 75 3E 75 01 00 00 00 00 00"
            "88 77 66 55 44 33 22 11 01  02 00 00 00  06 00 61 00 62 00 00 00"
            "01 04 00 75 00 00 00  04 00 C6 5B 00 00  01 3C 00 00 00"),
        // 530 with the selected index, then -1 for all.
        hex("57 4B 20 00 20 00 00 00 00 02 12 02 01 00 43 75 3E 75 05 00 00 00 00 00 88 77 66 55 44 33 22 11"),
        hex("57 4B 20 00 20 00 00 00 00 02 12 02 01 00 43 75 3E 75 FF FF 00 00 00 00 88 77 66 55 44 33 22 11"),
        // 531: 44 + 2 x 3 characters.
        hex("57 4B 20 00 32 00 00 00 00 02 13 02 01 00 43 75 3E 75 00 00 00 00 00 00 88 77 66 55 44 33 22 11"
            "04 00 41 00 00 00  06 00 2F 00 62 00 00 00  02 00 00 00"),
        hex("57 4B 20 00 20 00 00 00 00 02 14 02 01 00 43 75 3E 75 45 23 00 00 00 00 88 77 66 55 44 33 22 11"),
        hex("57 4B 20 00 20 00 00 00 00 02 14 02 01 00 43 75 3E 75 FF FF 00 00 00 00 88 77 66 55 44 33 22 11"),
        // 541: ACK 1, Kind = the OS, Value_n16 the stop-edit time; 44 + 2 x 4 characters.
        hex("57 4B 20 01 34 00 00 00 01 02 1D 02 01 00 43 75 3E 75 FF 7F 00 00 00 00 88 77 66 55 44 33 22 11"
            "06 00 53 00 31 00 00 00  04 00 B0 65 00 00  04 00 21 00 00 00"),
    };
    const auto got = rig.sent();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "message " << i;
}

TEST(SourceEdits, WhatSendsNothing) {
    EditRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();

    console::RWebSiteEdit noAddress{u"N", u"", 0, true, false, u"", u"", false, 30};
    EXPECT_FALSE(rig.edits.AddWebSite(noAddress));
    EXPECT_FALSE(rig.edits.DeleteWebSite(std::nullopt));
    EXPECT_FALSE(rig.edits.DeleteAllWebSites(0));
    std::u16string name = u"A", program = u"", line = u"x";
    EXPECT_FALSE(rig.edits.AddApp(name, program, line));
    EXPECT_EQ(name, u"A");  // the fields stay when nothing went out
    EXPECT_FALSE(rig.edits.DeleteApp(std::nullopt));
    EXPECT_FALSE(rig.edits.DeleteAllApps(0));

    const console::RSharerRecord sharer{u"S1", u"alias", u"", 1};
    EXPECT_FALSE(rig.edits.ModifySharer(nullptr, u"x", 0, 30));
    EXPECT_FALSE(rig.edits.ModifySharer(&sharer, u"", 0, 30));
    // Unchanged against the record and the last time.
    EXPECT_FALSE(rig.edits.ModifySharer(&sharer, u"alias", 1, 30));
    // The box's range: 32768 would reach the host as -32768.
    EXPECT_FALSE(rig.edits.ModifySharer(&sharer, u"alias", 1, 32768));
    EXPECT_FALSE(rig.edits.ModifySharer(&sharer, u"alias", 1, 0));
    // A changed time sends once; pressed again it is no change.
    EXPECT_TRUE(rig.edits.ModifySharer(&sharer, u"alias", 1, 31));
    EXPECT_FALSE(rig.edits.ModifySharer(&sharer, u"alias", 1, 31));
    EXPECT_EQ(rig.edits.StopEditTimes_MouseStatic_u32m, 31u);

    const auto got = rig.sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(RMessageHead_Head::read(got[0])->SubType_e16, console::kSubModifySharer);
    EXPECT_EQ(RMessageHead_Head::read(got[0])->Value_n16, 31);
}

TEST(SourceEdits, NothingWithoutALoggedInCurrentHost) {
    int sends = 0;
    console::PZRPWInfo current;
    console::TSourceEdits edits{{[&] { return current; }, [&](const console::PZRPWInfo&, std::span<const uint8_t> m) {
                                     ++sends;
                                     return int64_t(m.size());
                                 }}};
    console::RWebSiteEdit web{u"N", u"a", 0, true, false, u"", u"", false, 30};
    EXPECT_FALSE(edits.AddWebSite(web));
    current = console_test::host(1, u"127.0.0.1");
    EXPECT_FALSE(edits.AddWebSite(web));  // not logged in
    current->Logined_b8 = true;
    EXPECT_TRUE(edits.AddWebSite(web));
    EXPECT_EQ(sends, 1);
}

TEST(SourceEdits, StopEditTimeRange) {
    for (auto [seconds, taken] : {std::pair<int64_t, bool>{0, false}, {1, true}, {30, true}, {32767, true},
                                  {32768, false}, {40000, false}, {-1, false}})
        EXPECT_EQ(console::stopEditTimeTaken(seconds), taken) << seconds;
}

}  // namespace
