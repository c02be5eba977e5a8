// Starting contents: every kind is refused while the host has no object for
// it, and the one start pattern runs once an object is registered.
#include <gtest/gtest.h>

#include <fstream>

#include "host/viewers/tests/viewer_rig.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

struct KindStart {
    const char* name;
    PlayResult (*start)(TWindowViewer&, const std::u16string& file);
    PlayResult expected;
};

std::u16string fileIn(const testsupport::ScratchDir& dir) {
    const auto path = dir.path() / "clip.mp4";
    std::ofstream(path) << "x";
    return platform::toUtf16(path.string());
}

class EveryKind : public ::testing::TestWithParam<KindStart> {};

TEST_P(EveryKind, IsRefusedAndTheViewerShowsNothing) {
    std::vector<std::vector<uint8_t>> sent;
    ViewerLinks links;
    links.sendToQFW = [&](std::span<const uint8_t> m) {
        sent.emplace_back(m.begin(), m.end());
        return int32_t(m.size());
    };
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    TWindowViewer& v = *rig.viewers()[0];
    sent.clear();
    EXPECT_EQ(GetParam().start(v, fileIn(rig.dir)), GetParam().expected);
    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, kMainKindNone);
    EXPECT_FALSE(v.Playing_b8p());
    EXPECT_TRUE(sent.empty());  // no play state for a start that did not happen
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKind,
    ::testing::Values(
        KindStart{"Media", [](TWindowViewer& v, const std::u16string& f) { return v.StartPlay_MediaFile(f, false, true, 50, false); },
                  PlayResult::NoContentObject},
        KindStart{"MediaMissingFile", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_MediaFile(u"/no/such.mp4", false, true, 50, false); },
                  PlayResult::FileMissing},
        KindStart{"Picture", [](TWindowViewer& v, const std::u16string& f) { return v.ShowPicture(f, false); },
                  PlayResult::NoContentObject},
        KindStart{"Web", [](TWindowViewer& v, const std::u16string&) { return v.Start_WebViewer(u"http://127.0.0.1/", 0, false, 30, false); },
                  PlayResult::NoContentObject},
        KindStart{"Office", [](TWindowViewer& v, const std::u16string& f) { return v.StartPlay_OfficeFile(1, f, false, false); },
                  PlayResult::NoContentObject},
        KindStart{"SharedDesktop", [](TWindowViewer& v, const std::u16string&) { return v.StartPlayScreencaster(u"PC-7", 0, false); },
                  PlayResult::NoContentObject},
        KindStart{"Camera", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_Camera(42, 3, false); },
                  PlayResult::NoContentObject},
        KindStart{"DockWindow", [](TWindowViewer& v, const std::u16string&) { return v.DockWindow(0x1234); },
                  PlayResult::NoContentObject},
        KindStart{"DockApp", [](TWindowViewer& v, const std::u16string&) { return v.DockApp(9, u"/usr/bin/true", u"-x", u""); },
                  PlayResult::NoContentObject},
        KindStart{"ByContentCamera", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"42", 6, 3); },
                  PlayResult::NoContentObject},
        KindStart{"ByContentEmpty", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"", 0, 0); },
                  PlayResult::BadArgument},
        KindStart{"ByContentBadHandle", [](TWindowViewer& v, const std::u16string&) { return v.StartPlay_ByContent(u"12x", 20, 0); },
                  PlayResult::BadArgument}),
    testsupport::RowName{});

struct FakeContent : ViewerContent {
    int* stops;
    explicit FakeContent(int* s) : stops(s) {}
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    void stop() override { ++*stops; }
};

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

TEST(ContentKinds, EveryRowHasAName) {
    for (const ContentKind& k : contentKinds()) {
        EXPECT_FALSE(k.name.empty());
        EXPECT_EQ(contentKind(k.kind), &k);
    }
    EXPECT_EQ(contentKind(kMainKindNone), nullptr);
}

}  // namespace
}  // namespace viewers
