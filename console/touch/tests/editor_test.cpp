// The touch console's visual editor: its stream goes to the link's login
// socket with the link's login id, its commands to the host on the link as
// the touch console's; it starts with the slides of its viewer's last push
// and follows the later ones; a touch beside the picture ends its focus.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <cstdlib>

#include "common/base/bytes.h"
#include "console/multi/editor/main_form_editor.h"
#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/touch/tests/linked_window.h"
#include "platform/input_injection.h"
#include "testsupport/bytes_at.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;

namespace {

// Grants the editor's stream and holds it open until done; the request's
// login id kept.
void grantEditorStreams(LinkedWindow& rig, std::atomic<uint64_t>& requestLogin, std::atomic<bool>& done) {
    rig.server.setEditorService([&](testsupport::PlainStream& s, const std::vector<uint8_t>& first) {
        if (first.size() >= 32) requestLogin = testsupport::at<uint64_t>(first, 24);
        auto grant = first;
        grant.resize(32);
        auto head = RMessageHead_Head::read(grant).value();
        std::swap(head.Sender_e16, head.Recevier_e16);
        head.Head_r.Size_u32 = 32;
        head.ACK_b8 = 0;
        auto bytes = head.bytes();
        common::ByteWriter w(bytes);
        w.u64(0x0102030405060708ull);
        s.sendAll(bytes);
        testsupport::waitFor([&] { return done.load(); }, 120s);
    });
}

console::REditedViewer officeViewer(uint64_t id, uint16_t sub = 1) {
    console::REditedViewer viewer;
    viewer.ID_u64 = id;
    viewer.PlayKind_Main_u8 = 3;
    viewer.PlayKind_Sub_u16 = sub;
    viewer.WindowBoundsrect_QDMX_r = {100, 50, 1060, 590};
    return viewer;
}

}  // namespace

TEST(TouchEditor, StreamsFromTheLinksSocketWithItsLoginAndZoomsFromTheTouchConsole) {
    LinkedWindow rig;
    std::atomic<uint64_t> requestLogin{0};
    std::atomic<bool> done{false};
    grantEditorStreams(rig, requestLogin, done);
    ASSERT_TRUE(rig.open());
    {
        console::TViewerVisualEditorForm editor(console::editorSettings(rig.window->Editor(), nullptr));
        ASSERT_TRUE(editor.StartView(officeViewer(0xA000000B0ull)));
        EXPECT_EQ(requestLogin.load(), rig.link->LoginID_u64p());
        editor.ZoomIn_WORDEXCEL_Button_tc->setEnabled(true);
        editor.ZoomIn_WORDEXCEL_Button_tc->click();
        std::optional<std::vector<uint8_t>> zoom;
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                for (const auto& m : rig.server.received())
                    if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == console::kSubTypeOfficeZoom)
                        zoom = m;
                return zoom.has_value();
            },
            20s));
        ASSERT_TRUE(zoom);
        EXPECT_EQ(RMessageHead_Head::read(*zoom)->Sender_e16, kComponentTouchConsole);
        done = true;
        editor.CloseView();
    }
}

// 218 with a web player (0x52) on viewer 0x62 at "h": the editor of that
// viewer takes the address.
TEST(TouchEditor, AWebPlayerOfTheEditedViewerSetsItsAddress) {
    LinkedWindow rig;
    std::atomic<uint64_t> requestLogin{0};
    std::atomic<bool> done{false};
    grantEditorStreams(rig, requestLogin, done);
    ASSERT_TRUE(rig.open());
    {
        console::TViewerVisualEditorForm editor(console::editorSettings(rig.window->Editor(), nullptr));
        ASSERT_TRUE(editor.StartView(officeViewer(0x62)));
        ASSERT_TRUE(rig.server.push(testsupport::hex(
            "574B2000 32000000 00 01 DA00 0100 0E75 4375 0000 01000000"
            "3A75 0000 5200000000000000 6200000000000000 0400 6800 0000")));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return editor.URL_Edit_tc->text() == QStringLiteral("h"); }, 20s))
            << editor.URL_Edit_tc->text().toStdString();
        done = true;
        editor.CloseView();
    }
}

namespace {

// The host's players (1 / 218) with one office player on a viewer and its
// slide titles, each ended by CR LF.
std::vector<uint8_t> officePlayers(uint64_t viewer, uint16_t current, const std::u16string& titles) {
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    w.u16(kComponentOfficePlayer);
    w.u16(current);
    w.u64(0x5A);  // the player's window
    w.u64(viewer);
    w.u16(static_cast<uint16_t>(2 * (titles.size() + 1)));
    for (const char16_t c : titles + u'\0') w.u16(c);
    auto head = makeHead(1, 218, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = 1;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The host's report of the slide an office player shows (1 / 270).
std::vector<uint8_t> slideShown(uint64_t viewer, int16_t slide) {
    auto head = makeHead(1, 270, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize + 16);
    head.Value_n16 = slide;
    auto bytes = head.bytes();
    common::ByteWriter w(bytes);
    w.u64(0x5A);
    w.u64(viewer);
    return bytes;
}

QStringList slidesOf(const console::TViewerVisualEditorForm& editor) {
    QStringList out;
    for (int i = 0; i < editor.SlideList_ComboBox_tc->count(); ++i) out << editor.SlideList_ComboBox_tc->itemText(i);
    return out;
}

}  // namespace

TEST(TouchEditor, APresentationStartsWithItsLastPushedSlidesAndFollowsTheNextPushes) {
    LinkedWindow rig;
    std::atomic<uint64_t> requestLogin{0};
    std::atomic<bool> done{false};
    grantEditorStreams(rig, requestLogin, done);
    ASSERT_TRUE(rig.open());
    constexpr uint64_t kShow = 0x71;
    ASSERT_TRUE(rig.server.push(officePlayers(0x70, 0, u"Other\r\n")));
    ASSERT_TRUE(rig.server.push(officePlayers(kShow, 1, u"Title\r\nAgenda\r\nEnd\r\n")));
    auto* tiles = rig.window->Controllers().slides;
    // Each push may replace the list: the edited viewer's tile is the one to wait for.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return tiles->Get_ViewItem_ByViewer(kShow, ~0ULL) != nullptr; }, 20s));
    {
        console::TViewerVisualEditorForm editor(console::editorSettings(rig.window->Editor(), nullptr));
        ASSERT_TRUE(editor.StartView(officeViewer(kShow, 0)));
        EXPECT_EQ(slidesOf(editor), (QStringList{"Title", "Agenda", "End"}));
        EXPECT_EQ(editor.SlideList_ComboBox_tc->currentIndex(), 1);
        // Another viewer's push leaves them; the edited viewer's replaces them.
        ASSERT_TRUE(rig.server.push(officePlayers(0x70, 0, u"Other\r\nMore\r\n")));
        ASSERT_TRUE(rig.server.push(officePlayers(kShow, 0, u"New\r\nList\r\n")));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return slidesOf(editor) == QStringList{"New", "List"}; }, 20s))
            << slidesOf(editor).join(',').toStdString();
        EXPECT_EQ(editor.SlideList_ComboBox_tc->currentIndex(), 0);
        // A slide shown on the wall is selected, and nothing goes back for it.
        ASSERT_TRUE(rig.server.push(slideShown(kShow, 1)));
        EXPECT_TRUE(
            testsupport::waitDelivering([&] { return editor.SlideList_ComboBox_tc->currentIndex() == 1; }, 20s));
        done = true;
        editor.CloseView();
    }
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m)) {
            EXPECT_NE(h->SubType_e16, console::kSubTypeSlideSelect);
        }
}

// On a touch screen nothing hovers: leaving the picture keeps its focus, and
// the first touch beside it, on the cover over the tool bar, gives the bar
// back without pressing what lies under it.
TEST(TouchEditor, OnlyAReleaseOnTheCoverEndsThePicturesFocus) {
    LinkedWindow rig;
    std::atomic<uint64_t> requestLogin{0};
    std::atomic<bool> done{false};
    grantEditorStreams(rig, requestLogin, done);
    ASSERT_TRUE(rig.open());
    {
        console::TViewerVisualEditorForm editor(console::editorSettings(rig.window->Editor(), nullptr));
        ASSERT_TRUE(editor.StartView(officeViewer(0x72, 0)));
        editor.show();
        QApplication::processEvents();
        const auto on = [&](QWidget& w) { return w.mapTo(&editor, w.rect().center()); };
        QWidget& next = *editor.NextSlide_Button_tc;
        testsupport::routeEnter(editor, {4, editor.height() - 4});
        testsupport::routeMouse(editor, QEvent::MouseMove, on(*editor.PlayPanel()), Qt::NoButton, Qt::NoButton);
        EXPECT_FALSE(editor.ToolBar_PPT_Panel_tc->isEnabled());
        EXPECT_EQ(editor.CoverAlpha_u8p(), 1);
        testsupport::routeMouse(editor, QEvent::MouseMove, on(next), Qt::NoButton, Qt::NoButton);
        EXPECT_FALSE(editor.ToolBar_PPT_Panel_tc->isEnabled()) << "leaving the picture ended the focus";
        testsupport::routeClick(editor, on(next));
        EXPECT_TRUE(editor.ToolBar_PPT_Panel_tc->isEnabled());
        EXPECT_EQ(editor.CoverAlpha_u8p(), 0);
        testsupport::routeClick(editor, on(next));
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                int steps = 0;
                for (const auto& m : rig.server.received())
                    if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == console::kSubTypeSlideNext)
                        ++steps;
                return steps == 1;
            },
            20s));
        done = true;
        editor.CloseView();
    }
    int steps = 0;
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == console::kSubTypeSlideNext) ++steps;
    EXPECT_EQ(steps, 1) << "the touch on the cover pressed the button";
}

namespace {

constexpr char kWallChildMark[] = "WALL_TOUCH_EDITOR_X_CHILD";

int webButtons(const LinkedWindow& rig) {
    int n = 0;
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == console::kSubTypeWebButton) ++n;
    return n;
}

// Each colour channel within 2 levels: white blended at 1 of 255 moves none further.
bool near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 2) return false;
    return true;
}

}  // namespace

// In the child, on the wall's display: the real pointer, moved and pressed as
// a touch screen does, over the editor of a web page.
TEST(TouchEditorOnTheTestWall, ChildATouchBesideThePictureGivesTheBarBack) {
    if (!std::getenv(kWallChildMark)) GTEST_SKIP() << "runs as the child of ATouchBesideThePictureGivesTheBarBack";
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    LinkedWindow rig;
    std::atomic<uint64_t> requestLogin{0};
    std::atomic<bool> done{false};
    grantEditorStreams(rig, requestLogin, done);
    ASSERT_TRUE(rig.open());
    {
        console::TViewerVisualEditorForm editor(console::editorSettings(rig.window->Editor(), nullptr));
        console::REditedViewer page = officeViewer(0x73);
        page.PlayKind_Main_u8 = 2;
        page.PlayKind_Sub_u16 = 0;
        page.URL_s16 = u"http://127.0.0.1/";
        ASSERT_TRUE(editor.StartView(page));
        editor.move(40, 40);
        editor.show();
        const auto global = [&](QWidget& w) { return w.mapToGlobal(w.rect().center()); };
        // A point of the form's own face, beside the picture and the bars.
        const QPoint face = editor.mapToGlobal(QPoint(6, editor.height() - 6));
        const auto faceColour = [&] {
            const auto p = canvas.readScreen({face.x(), face.y(), 1, 1});
            return p.empty() ? 0u : p[0];
        };
        ASSERT_TRUE(testsupport::waitDelivering([&] { return near(faceColour(), 0x202838); }, 30s))
            << "the editor is not drawn: " << std::hex << faceColour();
        const QPoint picture = global(*editor.PlayPanel());
        const QPoint zoomIn = global(*editor.WebButtons[5]);
        const auto pointerAt = [&](QPoint p) {
            platform::injectPointerMove(p.x(), p.y());
            return testsupport::waitDelivering([&] { return canvas.pointer() == std::pair{p.x(), p.y()}; }, 10s);
        };
        ASSERT_TRUE(pointerAt(face));
        ASSERT_TRUE(pointerAt(picture));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return !editor.ToolBar_WEB_Panel_tc->isEnabled(); }, 20s));
        EXPECT_EQ(editor.CoverAlpha_u8p(), 1);
        // The cover over the form is not seen.
        EXPECT_TRUE(testsupport::waitDelivering([&] { return near(faceColour(), 0x202838); }, 5s))
            << std::hex << faceColour();
        // Off the picture onto the bar: the cover has the pointer now, and the
        // bar stays off.
        ASSERT_TRUE(pointerAt(zoomIn));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return editor.CoverPanel()->underMouse(); }, 20s));
        EXPECT_FALSE(editor.ToolBar_WEB_Panel_tc->isEnabled()) << "leaving the picture ended the focus";
        // The first touch there gives the bar back, the second presses the button.
        platform::injectPointerButton(platform::PointerButton::Left, true);
        platform::injectPointerButton(platform::PointerButton::Left, false);
        EXPECT_TRUE(testsupport::waitDelivering([&] { return editor.ToolBar_WEB_Panel_tc->isEnabled(); }, 20s));
        EXPECT_EQ(editor.CoverAlpha_u8p(), 0);
        // A touch screen's next tap moves the pointer to it first.
        ASSERT_TRUE(pointerAt(zoomIn + QPoint(1, 1)));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return editor.WebButtons[5]->underMouse(); }, 20s));
        platform::injectPointerButton(platform::PointerButton::Left, true);
        platform::injectPointerButton(platform::PointerButton::Left, false);
        EXPECT_TRUE(testsupport::waitDelivering([&] { return webButtons(rig) >= 2; }, 20s));
        EXPECT_EQ(webButtons(rig), 2) << "the first touch pressed the button";
        done = true;
        editor.CloseView();
    }
}

TEST(TouchEditorOnTheTestWall, ATouchBesideThePictureGivesTheBarBack) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(),
                                           "TouchEditorOnTheTestWall.ChildATouchBesideThePictureGivesTheBarBack",
                                           kWallChildMark, std::chrono::seconds(150));
}
