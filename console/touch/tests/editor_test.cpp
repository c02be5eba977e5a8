// The touch console's visual editor: its stream goes to the link's login
// socket with the link's login id, its commands to the host on the link as
// the touch console's.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <atomic>

#include "common/base/bytes.h"
#include "console/multi/editor/main_form_editor.h"
#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/touch/tests/linked_window.h"
#include "testsupport/bytes_at.h"
#include "testsupport/wait.h"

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

console::REditedViewer officeViewer(uint64_t id) {
    console::REditedViewer viewer;
    viewer.ID_u64 = id;
    viewer.PlayKind_Main_u8 = 3;
    viewer.PlayKind_Sub_u16 = 1;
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
