// Double-clicks on the source lists, as the host's control server receives
// them from the mirror's current viewer (the fake server's login id
// 1122334455667788; viewer 12 current).
#include <gtest/gtest.h>

#include "console/multi/sources/source_edits.h"
#include "console/multi/sources/source_play.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "testsupport/bytes_at.h"

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::hex;

uint8_t kindOf(const Bytes& m) { return m.at(3); }
uint16_t subOf(const Bytes& m) { return RMessageHead_Head::read(m)->SubType_e16; }

TEST(SourcePlay, EachDoubleClickByteForByte) {
    mirror_test::MirrorRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.face->WindowViewerList_tp()[1], false, false);
    ASSERT_NE(rig.face->CurrentWindowViewer_tp(), nullptr);
    rig.sentSinceLast();

    console::TSourcePlay play([&] { return rig.face->CurrentWindowViewer_tp(); });
    const std::u16string clip = u"a.mp4", pic = u"p.png", deck = u"d.pptx";
    EXPECT_TRUE(play.MediaFile(true, &clip));
    EXPECT_TRUE(play.Picture(true, &pic));
    EXPECT_TRUE(play.OfficeFile(true, 3, &deck));
    const panel::RInputerTile input{{}, u"S1", u"", u"", u""};
    EXPECT_TRUE(play.Input(&input));
    const console::RCameraChoice camera{77, 3};
    EXPECT_TRUE(play.Camera(&camera));
    const panel::WindowListEntry window{0x1234, u"w", u"p", 0, 0, {}};
    EXPECT_TRUE(play.Window(true, &window));
    const panel::RAppProgram app{9, u"n", u"a.exe", u"-x", u""};
    EXPECT_TRUE(play.App(true, &app));

    const auto got = rig.sentSinceLast();
    ASSERT_EQ(got.size(), 7u);
    // The files go by the host's depot folders: their kinds and names.
    for (auto [i, kind] : {std::pair<size_t, uint8_t>{0, 0}, {1, 1}, {2, 3}}) {
        EXPECT_EQ(subOf(got[i]), 519);
        EXPECT_EQ(kindOf(got[i]), kind);
    }
    EXPECT_EQ(got[3], hex("57 4B 20 04 30 00 00 00 00 02 07 02 01 00 43 75 3E 75 00 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 0C 00 00 00 00 00 00 00  06 00 53 00 31 00 00 00"));
    EXPECT_EQ(got[4], hex("57 4B 20 06 30 00 00 00 00 02 07 02 01 00 43 75 3E 75 03 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 0C 00 00 00 00 00 00 00  4D 00 00 00 00 00 00 00"));
    EXPECT_EQ(got[5], hex("57 4B 20 00 2C 00 00 00 00 02 15 02 01 00 43 75 3E 75 00 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 0C 00 00 00 00 00 00 00  34 12 00 00"));
    EXPECT_EQ(got[6], hex("57 4B 20 00 4A 00 00 00 00 02 16 02 01 00 43 75 3E 75 00 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 0C 00 00 00 00 00 00 00  09 00 00 00 00 00 00 00"
                          "0C 00 61 00 2E 00 65 00 78 00 65 00 00 00  06 00 2D 00 78 00 00 00  02 00 00 00"));
}

TEST(SourcePlay, WhatSendsNothing) {
    mirror_test::MirrorRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.face->WindowViewerList_tp()[1], false, false);
    rig.sentSinceLast();

    const std::u16string clip = u"a.mp4", empty;
    const panel::WindowListEntry noHandle{0, u"w", u"p", 0, 0, {}};
    const panel::RAppProgram noProgram{9, u"n", u"", u"", u""};
    const panel::RInputerTile noSharer{};
    const console::RCameraChoice noDevice{0, 1};

    // No viewer current on the mirror.
    console::TSourcePlay none([] { return static_cast<console::TWindowViewer*>(nullptr); });
    EXPECT_FALSE(none.MediaFile(true, &clip));
    // No selection, no clicked item, empty names and ids.
    console::TSourcePlay play([&] { return rig.face->CurrentWindowViewer_tp(); });
    EXPECT_FALSE(play.MediaFile(false, &clip));
    EXPECT_FALSE(play.MediaFile(true, nullptr));
    EXPECT_FALSE(play.MediaFile(true, &empty));
    EXPECT_FALSE(play.Picture(true, &empty));
    EXPECT_FALSE(play.Window(true, &noHandle));
    EXPECT_FALSE(play.Window(false, &noHandle));
    EXPECT_FALSE(play.App(true, &noProgram));
    EXPECT_FALSE(play.Input(&noSharer));
    EXPECT_FALSE(play.Input(nullptr));
    EXPECT_FALSE(play.Camera(&noDevice));
    EXPECT_FALSE(play.Camera(nullptr));
    EXPECT_TRUE(rig.sentSinceLast().empty());
}

}  // namespace

namespace {

TEST(SourcePlay, CaseDeleteButtons) {
    mirror_test::MirrorRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sentSinceLast();
    const console::DeletePreviewCase del = [&](uint64_t id) { rig.face->DeletePreviewCase(id); };
    EXPECT_FALSE(console::deleteSelectedCase(del, std::nullopt));
    EXPECT_FALSE(console::deleteAllCases(del, 0));  // an empty list
    EXPECT_TRUE(console::deleteSelectedCase(del, 0x0102030405060708ull));
    EXPECT_TRUE(console::deleteAllCases(del, 3));
    const auto got = rig.sentSinceLast();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], hex("57 4B 20 00 28 00 00 00 00 02 01 02 01 00 43 75 3E 75 00 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 08 07 06 05 04 03 02 01"));
    EXPECT_EQ(got[1], hex("57 4B 20 00 28 00 00 00 00 02 01 02 01 00 43 75 3E 75 00 00 00 00 00 00"
                          "88 77 66 55 44 33 22 11 FF FF FF FF FF FF FF FF"));
}

}  // namespace
