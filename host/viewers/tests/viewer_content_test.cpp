// Starting contents: every kind is refused while the host has no object for
// it, and the one start pattern runs once an object is registered.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <fstream>

#include "host/viewers/cases/preview_case_info.h"
#include "host/viewers/tests/viewer_rig.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

struct KindStart {
    const char* name;
    PlayResult (*start)(TWindowViewer&, const std::u16string& file);
    PlayResult expected;
    uint8_t keptKind;  // what the play context holds afterwards; 255: nothing was asked
};

std::u16string fileIn(const testsupport::ScratchDir& dir) {
    const auto path = dir.path() / "clip.mp4";
    std::ofstream(path) << "x";
    return platform::toUtf16(path.string());
}

class EveryKind : public ::testing::TestWithParam<KindStart> {};

// A start that cannot happen keeps what was asked for (the next save, a case
// and the viewer set carry it on) and shows it as not started.
TEST_P(EveryKind, IsRefusedAndTheViewerKeepsTheRequest) {
    std::vector<std::vector<uint8_t>> sent;
    ViewerLinks links;
    links.sendToQFW = [&](std::span<const uint8_t> m) {
        sent.emplace_back(m.begin(), m.end());
        return int32_t(m.size());
    };
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    TWindowViewer& v = *rig.viewers()[0];
    sent.clear();
    const KindStart& row = GetParam();
    EXPECT_EQ(row.start(v, fileIn(rig.dir)), row.expected);
    const RPlayHead& h = v.PlayContext_prp().Head_r;
    EXPECT_EQ(h.PlayKind_r.MainKind_u8, row.keptKind);
    EXPECT_FALSE(h.Started_b8);
    EXPECT_EQ(h.DataTime_n64, -1);
    EXPECT_EQ(v.content(), nullptr);
    const bool kept = row.keptKind != kMainKindNone;
    EXPECT_EQ(v.Playing_b8p(), kept);
    EXPECT_EQ(v.PlayContext_prp().Host_pc16.empty(), !kept);
    EXPECT_EQ(v.failedStart().has_value(), kept);
    EXPECT_EQ(v.standInText().empty(), !kept);
    EXPECT_TRUE(sent.empty());  // no play state for a start that did not happen
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKind,
    ::testing::Values(
        KindStart{"Media", [](TWindowViewer& v, const std::u16string& f) { return v.StartPlay_MediaFile(f, false, true, 50, false); },
                  PlayResult::NoContentObject, 0},
        KindStart{"MediaMissingFile", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_MediaFile(u"/no/such.mp4", false, true, 50, false); },
                  PlayResult::FileMissing, 0},
        KindStart{"Picture", [](TWindowViewer& v, const std::u16string& f) { return v.ShowPicture(f, false); },
                  PlayResult::NoContentObject, 1},
        KindStart{"Web", [](TWindowViewer& v, const std::u16string&) { return v.Start_WebViewer(u"http://127.0.0.1/", 0, false, 30, false); },
                  PlayResult::NoContentObject, 2},
        KindStart{"Office", [](TWindowViewer& v, const std::u16string& f) { return v.StartPlay_OfficeFile(1, f, false, false); },
                  PlayResult::NoContentObject, kMainKindOffice},
        KindStart{"SharedDesktop", [](TWindowViewer& v, const std::u16string&) { return v.StartPlayScreencaster(u"PC-7", 0, false); },
                  PlayResult::NoContentObject, kMainKindSharedDesktop},
        KindStart{"Camera", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_Camera(42, 3, false); },
                  PlayResult::NoContentObject, 6},
        KindStart{"DockWindow", [](TWindowViewer& v, const std::u16string&) { return v.DockWindow(0x1234); },
                  PlayResult::NoContentObject, 254},
        KindStart{"DockApp", [](TWindowViewer& v, const std::u16string&) { return v.DockApp(9, u"/usr/bin/true", u"-x", u""); },
                  PlayResult::NoContentObject, 254},
        KindStart{"ByContentCamera", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"42", 6, 3); },
                  PlayResult::NoContentObject, 6},
        KindStart{"ByContentEmpty", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"", 0, 0); },
                  PlayResult::BadArgument, kMainKindNone},
        KindStart{"ByContentBadHandle", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"12x", 20, 0); },
                  PlayResult::BadArgument, kMainKindNone}),
    testsupport::RowName{});

struct FakeContent : ViewerContent {
    int* stops;
    bool starts = true;  // false: as a player that never comes
    explicit FakeContent(int* s, bool st = true) : stops(s), starts(st) {}
    bool start(TWindowViewer&, const ContentRequest&) override { return starts; }
    void stop() override { ++*stops; }
};

// How many pixels of the viewer are painted other than its panel colour.
int paintedPixels(TWindowViewer& v) {
    const QImage image = v.grab().toImage();
    const QRgb panel = image.pixel(image.width() / 2, 1);
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != panel) ++n;
    return n;
}

TEST(ContentKinds, ARegisteredObjectStartsAndTheStopResetsTheViewer) {
    std::vector<size_t> sizes;
    ViewerLinks links;
    links.sendToQFW = [&](std::span<const uint8_t> m) {
        sizes.push_back(m.size());
        return int32_t(m.size());
    };
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    int stops = 0;
    rig.face().contentMakers().add(1, [&](TWindowViewer&) { return std::make_unique<FakeContent>(&stops); });
    TWindowViewer& v = *rig.viewers()[0];
    const auto file = fileIn(rig.dir);
    EXPECT_EQ(v.ShowPicture(file, false), PlayResult::Started);
    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, 1);
    EXPECT_EQ(v.PlayContext_prp().Host_pc16, file);
    v.StopPlay(true);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, kMainKindNone);
    EXPECT_EQ(sizes, (std::vector<size_t>{47, 41}));
}

TEST(ContentKinds, APlayerThatNeverComesLeavesAStandInUntilTheNextCommand) {
    std::vector<size_t> sizes;
    ViewerLinks links;
    links.sendToQFW = [&](std::span<const uint8_t> m) {
        sizes.push_back(m.size());
        return int32_t(m.size());
    };
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    int stops = 0;
    bool starts = false;
    rig.face().contentMakers().add(0, [&](TWindowViewer&) { return std::make_unique<FakeContent>(&stops, starts); });
    TWindowViewer& v = *rig.viewers()[0];
    const int idle = paintedPixels(v);
    const auto file = fileIn(rig.dir);
    EXPECT_EQ(v.StartPlay_MediaFile(file, false, true, 70, false), PlayResult::ContentFailed);
    const RPlayHead& h = v.PlayContext_prp().Head_r;
    EXPECT_EQ(h.PlayKind_r.MainKind_u8, 0);
    EXPECT_TRUE(h.Sound_b8);
    EXPECT_EQ(h.Volume_u8, 70);
    EXPECT_FALSE(h.Started_b8);
    EXPECT_EQ(v.PlayContext_prp().Host_pc16, file);
    EXPECT_EQ(v.standInText(), u"clip.mp4\n" + platform::toUtf16(std::string(playResultName(PlayResult::ContentFailed))));
    EXPECT_GT(paintedPixels(v), idle + 100) << "the stand-in is drawn";
    EXPECT_TRUE(sizes.empty());
    // What the consoles and a case see of it.
    const auto cases = rig.face().caseViewers();
    EXPECT_TRUE(cases[0].Playing_b8);
    EXPECT_EQ(cases[0].PlayContext_r.Host_pc16, file);
    const auto all = rig.face().allViewerInfo();
    EXPECT_EQ(all.viewers[0].info.PlayKind_Main_u8, 0);
    EXPECT_EQ(all.viewers[0].host, file);

    v.StopPlay(true);
    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, kMainKindNone);
    EXPECT_TRUE(v.standInText().empty());
    EXPECT_EQ(paintedPixels(v), idle);
    EXPECT_EQ(stops, 0) << "nothing had started";
    EXPECT_EQ(sizes, (std::vector<size_t>{41}));

    EXPECT_EQ(v.StartPlay_MediaFile(u"/no/such.mp4", false, false, 0, false), PlayResult::FileMissing);
    starts = true;
    EXPECT_EQ(v.StartPlay_MediaFile(file, false, false, 20, false), PlayResult::Started);
    EXPECT_TRUE(v.PlayContext_prp().Head_r.Started_b8);
    EXPECT_FALSE(v.failedStart());
    EXPECT_TRUE(v.standInText().empty());
}

TEST(ContentKinds, EveryRowHasAName) {
    for (const ContentKind& k : contentKinds()) {
        EXPECT_FALSE(k.name.empty());
        EXPECT_EQ(contentKind(k.kind), &k);
    }
    EXPECT_EQ(contentKind(kMainKindNone), nullptr);
}

}  // namespace
}  // namespace viewers
