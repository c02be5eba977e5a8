// Every command of the mirror and its viewers, byte for byte, as the fake
// control server receives it over the console's real link; refused ones send
// nothing, and nothing goes out without a logged-in current host.
#include <gtest/gtest.h>

#include <functional>

#include "console/multi/mirror/tests/mirror_rig.h"
#include "host/viewers/viewer/rectangle_frame.h"
#include "host/viewers/viewer/size_rectangle_frame.h"

namespace {

using mirror_test::Bytes;
using mirror_test::kLoginId;
using console::TWindowViewerFace;
using console::TWindowViewer;

constexpr uint64_t kAll = ~0ULL;

// The head as the host reads it, written field by field.
common::ByteWriter head(uint16_t sub, uint32_t size, uint8_t ack, uint8_t kind = 0, int16_t v16 = 0, int32_t v32 = 0) {
    common::ByteWriter w;
    w.u16(0x4B57);
    w.u8(32);
    w.u8(kind);
    w.u32(size);
    w.u8(ack);
    w.u8(2);
    w.u16(sub);
    w.u16(1);
    w.u16(30019);
    w.u16(30014);
    w.i16(v16);
    w.i32(v32);
    w.u64(kLoginId);
    return w;
}

Bytes ids(uint16_t sub, uint32_t size, uint8_t ack, std::initializer_list<uint64_t> values, uint8_t kind = 0,
          int16_t v16 = 0) {
    auto w = head(sub, size, ack, kind, v16);
    for (uint64_t v : values) w.u64(v);
    return w.take();
}

void text(common::ByteWriter& w, std::u16string_view s) {
    w.u16(static_cast<uint16_t>(2 * s.size() + 2));
    for (char16_t c : s) w.u16(c);
    w.u16(0);
}

struct Row {
    const char* name;
    std::function<void(TWindowViewerFace&, const std::vector<TWindowViewer*>&)> act;
    std::vector<Bytes> expected;
};

std::vector<Row> rows() {
    std::vector<Row> r;
    r.push_back({"CloseWithoutCurrentViewer", [](auto& f, auto&) { f.CloseViewer_QDMX(); }, {}});
    r.push_back({"Activate", [](auto& f, auto& v) { f.ActiveViewer(v[0], false, true); }, {ids(501, 40, 1, {11})}});
    r.push_back({"ActivateTheCurrentAgainSendsNothing", [](auto& f, auto& v) { f.ActiveViewer(v[0], false, true); }, {}});
    r.push_back({"DoubleClick", [](auto& f, auto& v) { f.ViewerDblClick(v[2]); }, {ids(503, 40, 1, {13})}});
    auto split = [](uint64_t id, int32_t rows, int32_t cols) {
        auto w = head(504, 48, 0);
        w.u64(id);
        w.i32(rows);
        w.i32(cols);
        return w.take();
    };
    r.push_back({"Split1x16", [](auto& f, auto&) { f.SplitViewer_QDMX(12, 1, 16); }, {split(12, 1, 16)}});
    r.push_back({"Split16x1Wall", [](auto& f, auto&) { f.SplitViewer_QDMX(0, 16, 1); }, {split(0, 16, 1)}});
    r.push_back({"SplitRows0", [](auto& f, auto&) { f.SplitViewer_QDMX(12, 0, 2); }, {}});
    r.push_back({"SplitRows17", [](auto& f, auto&) { f.SplitViewer_QDMX(12, 17, 2); }, {}});
    r.push_back({"SplitColumns0", [](auto& f, auto&) { f.SplitViewer_QDMX(12, 2, 0); }, {}});
    r.push_back({"SplitColumns17", [](auto& f, auto&) { f.SplitViewer_QDMX(12, 2, 17); }, {}});
    r.push_back({"SplitAreaWithoutBand", [](auto& f, auto&) { f.SplitViewer_QDMX(2, 2); }, {}});
    {
        auto w = head(504, 80, 0);
        w.u64(kAll);
        w.i32(2);
        w.i32(3);
        for (double d : {102.0 / 1280, 52.0 / 720, 298.0 / 1280, 248.0 / 720}) w.f64(d);
        r.push_back({"SplitArea",
                     [](auto& f, auto&) {
                         f.Begin_SplitJoint(nullptr);
                         f.SplitJoinFrame()->SetBoundsRect_rp({100, 50, 300, 250});
                         f.SplitViewer_QDMX(2, 3);
                         f.SplitViewer_QDMX(0, 3);
                     },
                     {w.take()}});
    }
    {
        auto w = head(506, 72, 1);
        w.u64(11);
        for (double d : {0.1, 0.1, 0.5, 0.5}) w.f64(d);
        r.push_back({"ViewerInViewer",
                     [](auto& f, auto& v) {
                         f.SplitJoinFrame()->SetBoundsRect_rp({64, 36, 320, 180});
                         f.CreateViewerInViewer_QDMX(nullptr);
                         f.CreateViewerInViewer_QDMX(v[0]);
                         f.End_SplitJoint();
                         f.CreateViewerInViewer_QDMX(v[0]);
                     },
                     {w.take()}});
    }
    r.push_back({"FreeViewerWithoutDrawnRectangle", [](auto& f, auto&) { f.CreateManualViewer_QDMX(); }, {}});
    r.push_back({"CloseCurrent", [](auto& f, auto&) { f.CloseViewer_QDMX(); }, {ids(507, 40, 1, {11})}});
    r.push_back({"CloseAll", [](auto& f, auto&) { f.CloseAllViewer_QDMX(); }, {ids(507, 40, 1, {kAll})}});
    {
        auto w = head(509, 56, 1);
        w.u64(12);
        w.f64(100.0 / 1280);
        w.f64(50.0 / 720);
        r.push_back({"Move", [](auto& f, auto& v) { f.MoveTo_WindowViewer(v[1], QPoint(100, 50)); }, {w.take()}});
    }
    {
        auto w = head(510, 72, 1);
        w.u64(11);
        for (double d : {11.0 / 1280, 21.0 / 720, 329.0 / 1280, 199.0 / 720}) w.f64(d);
        r.push_back({"Resize",
                     [](auto& f, auto& v) {
                         f.AutoAlign_b8m = false;
                         f.SizeableViewerFrame().Data_pc = v[0];
                         f.SizeableViewerFrame().SetBoundsRect_rp({10, 20, 330, 200});
                         f.HandleDrag_MouseUp();
                         f.AutoAlign_b8m = true;
                     },
                     {w.take()}});
    }
    r.push_back({"CycleCase",
                 [](auto& f, auto&) {
                     f.CycleCase(kLoginId, true, 2);
                     f.CycleCase(kLoginId, false, 0);
                     f.CycleCase(kLoginId + 1, true, 2);
                 },
                 {head(511, 32, 0, 1, 2).take(), head(511, 32, 0, 0, 0).take()}});
    {
        auto w = head(512, 40, 0, 0, 1);
        text(w, u"AB");
        auto plain = head(512, 36, 0);
        text(plain, u"");
        r.push_back({"SaveCase",
                     [](auto& f, auto&) {
                         f.CreatePreviewCase(u"AB", true);
                         f.CreatePreviewCase(u"", false);
                     },
                     {w.take(), plain.take()}});
    }
    r.push_back({"DeleteCase", [](auto& f, auto&) { f.DeletePreviewCase(kAll); }, {ids(513, 40, 0, {kAll})}});
    r.push_back({"CaseChecked",
                 [](auto& f, auto&) {
                     f.CaseCheckedChange(5, true);
                     f.CaseCheckedChange(5, false);
                 },
                 {ids(514, 40, 0, {5}, 0, 1), ids(514, 40, 0, {5}, 0, 0)}});
    r.push_back({"CasePlayTime", [](auto& f, auto&) { f.CasePlayTimeChange(6, 300); }, {ids(514, 40, 0, {6}, 1, 300)}});
    r.push_back({"ShowCase", [](auto& f, auto&) { f.ShowPreviewCase(7); }, {ids(515, 40, 0, {7})}});
    r.push_back({"StopAll",
                 [](auto& f, auto&) { f.StopAllPlay(); },
                 {[] {
                     auto w = head(520, 41, 0);
                     w.u64(kAll);
                     w.u8(1);
                     return w.take();
                 }()}});
    r.push_back({"SoundAll",
                 [](auto& f, auto&) {
                     f.OpenAllSound();
                     f.CloseAllSound();
                 },
                 {ids(526, 40, 0, {kAll}, 0, 100), ids(526, 40, 0, {kAll})}});
    r.push_back({"Swap", [](auto& f, auto&) { f.SwitchViewer_QDMX(11, 12); }, {ids(527, 48, 1, {11, 12})}});
    r.push_back({"SwapRefusedIds",
                 [](auto& f, auto&) {
                     f.SwitchViewer_QDMX(0, 12);
                     f.SwitchViewer_QDMX(11, kAll);
                 },
                 {}});
    r.push_back({"Template", [](auto& f, auto&) { f.ApplySplitTemplate_QDMX(3); }, {head(539, 32, 0, 0, 3).take()}});
    {
        auto w = head(540, 56, 1);
        w.u64(13);
        for (int32_t v : {1, -2, 3000, 4000}) w.i32(v);
        r.push_back({"Bounds",
                     [](auto& f, auto&) {
                         f.ResetViewerBounds_QDMX(13, {1, -2, 3000, 4000});
                         f.ResetViewerBounds_QDMX(0, {1, 2, 3, 4});
                         f.ResetViewerBounds_QDMX(kAll, {1, 2, 3, 4});
                     },
                     {w.take()}});
    }
    r.push_back({"ZOrder",
                 [](auto& f, auto&) {
                     f.ResetWindowZOrder(14, -3);
                     f.ResetWindowZOrder(14, 2);
                     f.ResetWindowZOrder(14, 0);
                     f.ResetWindowZOrder(14, -1);
                     f.ResetWindowZOrder(0, 1);
                     f.ResetWindowZOrder(kAll, 1);
                 },
                 {ids(546, 40, 1, {14}, 0, -2), ids(546, 40, 1, {14}, 0, 1), ids(546, 40, 1, {14}, 0, 0),
                  ids(546, 40, 1, {14}, 0, -1)}});
    r.push_back({"ViewerColour", [](auto& f, auto&) { f.SetViewerColor_QDMX(0x00ABCDEF); },
                 {head(547, 32, 0, 1, 0, 0x00ABCDEF).take()}});

    // The viewers' play commands.
    auto play = [](uint8_t kind, uint32_t size, uint64_t viewer, int16_t v16 = 0, int32_t v32 = 0) {
        auto w = head(519, size, 0, kind, v16, v32);
        w.u64(viewer);
        return w;
    };
    {
        auto media = play(0, 44 + 2 * 29, 12);
        text(media, u"C:/Wall/Depot/Video/clip1.mp4");
        auto picture = play(1, 44 + 2 * 27, 12);
        text(picture, u"C:/Wall/Depot/Image/pic.png");
        r.push_back({"MediaAndPicture",
                     [](auto&, auto& v) {
                         v[1]->StartPlay_MediaFile(u"D:\\films\\new/clip1.mp4");
                         v[1]->ShowPicture(u"pic.png");
                         v[1]->StartPlay_MediaFile(u"");
                         v[1]->ShowPicture(u"");
                     },
                     {media.take(), picture.take()}});
    }
    {
        auto web = play(2, 45 + 2 * 5, 13, 0, 30);
        web.u8(2);
        text(web, u"a.org");
        auto timed = play(2, 45 + 2 * 5, 13, 1, 60);
        timed.u8(1);
        text(timed, u"b.org");
        r.push_back({"WebPage",
                     [](auto&, auto& v) {
                         v[2]->Start_WebViewer(u"a.org", 2, false, 30);
                         v[2]->Start_WebViewer(u"b.org", 1, true, 60);
                         v[2]->Start_WebViewer(u"", 1, true, 60);
                     },
                     {web.take(), timed.take()}});
    }
    {
        auto office = play(3, 45 + 2 * 30, 14);
        office.u8(3);
        text(office, u"C:/Wall/Depot/Office/deck.pptx");
        r.push_back({"Office",
                     [](auto&, auto& v) {
                         v[3]->StartPlay_OfficeFile(3, u"x\\deck.pptx");
                         v[3]->StartPlay_OfficeFile(3, u"");
                     },
                     {office.take()}});
    }
    {
        auto sharer = play(4, 44 + 2 * 2, 11);
        text(sharer, u"S1");
        auto camera = play(6, 48, 11, 3);
        camera.u64(77);
        r.push_back({"SharerAndCamera",
                     [](auto&, auto& v) {
                         v[0]->StartPlayScreencaster(u"S1");
                         v[0]->StartPlayScreencaster(u"");
                         v[0]->StartPlayCamera(77, 3);
                         v[0]->StartPlayCamera(0, 3);
                     },
                     {sharer.take(), camera.take()}});
    }
    {
        auto stop = head(520, 41, 0);
        stop.u64(12);
        stop.u8(1);
        auto cycle = head(522, 48, 0);
        cycle.u64(12);
        cycle.u64(0xAB);
        r.push_back({"StopAndCycle",
                     [](auto&, auto& v) {
                         v[1]->StopPlay(true);
                         v[1]->StartCycle(0xAB);
                     },
                     {stop.take(), cycle.take()}});
    }
    r.push_back({"ViewerSound",
                 [](auto&, auto& v) {
                     v[1]->OpenSound();
                     v[1]->CloseSound();
                     v[1]->SetVolume_MediaFile(40);
                 },
                 {ids(526, 40, 0, {12}, 0, 100), ids(526, 40, 0, {12}), ids(526, 40, 0, {12}, 0, 40)}});
    {
        auto dock = head(533, 44, 0);
        dock.u64(12);
        dock.u32(0x1234);
        auto app = head(534, 60 + 2 * 5, 0);
        app.u64(12);
        app.u64(9);
        text(app, u"a.exe");
        text(app, u"");
        text(app, u"");
        r.push_back({"DockWindowAndApp",
                     [](auto&, auto& v) {
                         v[1]->DockWindow(0);
                         v[1]->DockWindow(0x1234);
                         v[1]->DockApp(9, u"", u"-x", u"");
                         v[1]->DockApp(9, u"a.exe", u"", u"");
                     },
                     {dock.take(), app.take()}});
    }
    return r;
}

TEST(MirrorCommands, EveryCommandByteForByte) {
    mirror_test::MirrorRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    const auto viewers = rig.face->WindowViewerList_tp();
    ASSERT_EQ(viewers.size(), 4u);
    rig.sentSinceLast();
    for (const auto& row : rows()) {
        SCOPED_TRACE(row.name);
        row.act(*rig.face, viewers);
        EXPECT_EQ(rig.sentSinceLast(), row.expected);
    }
    // The split-line toggle that ends every row is itself a command.
    const auto all = rig.fake.received();
    EXPECT_EQ(all.back(), head(535, 32, 0).take());
}

TEST(MirrorCommands, NothingWithoutALoggedInCurrentHost) {
    mirror_test::MirrorRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    const auto viewers = rig.face->WindowViewerList_tp();
    rig.sentSinceLast();
    auto idle = console_test::host(0, u"127.0.0.2");  // never logged in
    rig.links.manager->SetZRPWInfo_Current_prp(idle);
    for (const auto& row : rows()) row.act(*rig.face, viewers);
    rig.links.manager->SetZRPWInfo_Current_prp(rig.host);
    // Case cycling names its host by login id, current or not.
    std::vector<uint16_t> sent;
    for (const auto& m : rig.sentSinceLast()) sent.push_back(RMessageHead_Head::read(m)->SubType_e16);
    EXPECT_EQ(sent, (std::vector<uint16_t>{511, 511}));
}

}  // namespace
