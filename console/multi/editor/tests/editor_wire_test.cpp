#include "console/multi/editor/visual_editor_wire.h"

#include <gtest/gtest.h>

#include <Qt>

#include "console/multi/editor/tests/editor_fixtures.h"
#include "platform/input_injection.h"

namespace console {
namespace {

using editor_test::hex;
using editor_test::toHex;

constexpr uint64_t kLogin = 0x1122334455667788ull;
constexpr uint64_t kViewer = 0x0000000A000000B0ull;

REditedViewer webViewer() {
    REditedViewer v;
    v.ID_u64 = kViewer;
    v.PlayKind_Main_u8 = 2;
    v.PlayKind_Sub_u16 = 0x0103;
    v.WindowBoundsrect_QDMX_r = {100, 50, 1060, 590};
    return v;
}

TEST(EditorWire, MessagesEqualTheirFixtures) {
    REditorMouse down;
    down.Event_e = EEditorMouse::Down;
    down.Button_u8 = 1;
    down.Shift_e16 = 1;
    down.PanelWidth_u16 = 480;
    down.PanelHeight_u16 = 270;
    down.Pos_r = {580, 320};
    REditorMouse wheel = down;
    wheel.Event_e = EEditorMouse::Wheel;
    wheel.Shift_e16 = 0;
    wheel.WheelDelta_n32 = -120;
    struct Case {
        const char* name;
        std::vector<uint8_t> built;
        const std::string& fixture;
    };
    const Case cases[] = {
        {"stream request", editorStreamRequest(kLogin, webViewer()), editor_test::kStreamRequest},
        {"stream end", editorStreamEnd(0x0102030405060708ull), editor_test::kStreamEnd},
        {"mouse down", editorMouseEvent(kLogin, webViewer(), down), editor_test::kMouseDown},
        {"wheel", editorMouseEvent(kLogin, webViewer(), wheel), editor_test::kMouseWheel},
        {"key down", editorKeyEvent(kLogin, webViewer(), EEditorKey::Down, 0x70, 4), editor_test::kKeyDown},
        {"previous", slideStep(false, kViewer), editor_test::kSlidePrevious},
        {"next", slideStep(true, kViewer), editor_test::kSlideNext},
        {"select", slideSelect(3, kViewer), editor_test::kSlideSelect3},
        {"excel zoom out", officeZoom(false, 2, kViewer).value_or(std::vector<uint8_t>{}), editor_test::kExcelZoomOut},
        {"web press", webButton(false, 5, kViewer), editor_test::kWebPress5},
        {"web release", webButton(true, 8, kViewer), editor_test::kWebRelease8},
        {"refresh", webRefresh(u"ab", kViewer), editor_test::kWebRefreshAb},
        {"empty refresh", webRefresh(u"", kViewer), editor_test::kWebRefreshEmpty},
    };
    for (const auto& c : cases) EXPECT_EQ(toHex(c.built), toHex(hex(c.fixture))) << c.name;
}

TEST(EditorWire, ZoomOnlyForWordAndExcel) {
    EXPECT_FALSE(officeZoom(true, 0, kViewer));
    EXPECT_FALSE(officeZoom(true, 3, kViewer));
    const auto word = officeZoom(true, 1, kViewer);
    ASSERT_TRUE(word);
    EXPECT_EQ((*word)[18], 20);
    EXPECT_EQ((*word)[20] | ((*word)[21] << 8), 30020);
}

struct SizeCase {
    const char* name;
    int32_t W, H;
    int32_t monitorW, monitorH;
    std::optional<REditorPictureSize> want;
};

class EditorPictureSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EditorPictureSizes, FollowTheLimits) {
    const auto& c = GetParam();
    const auto got = editorPictureSize(c.W, c.H, {c.monitorW, c.monitorH, 504, 32});
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) return;
    EXPECT_EQ(got->Width, c.want->Width);
    EXPECT_EQ(got->Height, c.want->Height);
    EXPECT_EQ(got->BoxWidth, c.want->BoxWidth);
    EXPECT_EQ(got->BoxHeight, c.want->BoxHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorPictureSizes,
    ::testing::Values(
        SizeCase{"wide3840x1080", 3840, 1080, 3840, 2160, REditorPictureSize{2560, 720, 2562, 722}},
        SizeCase{"wide3840x1080OnANarrowMonitor", 3840, 1080, 1920, 1080, REditorPictureSize{2560, 720, 1376, 738}},
        SizeCase{"veryWide5760x1080", 5760, 1080, 7680, 2160, REditorPictureSize{3840, 720, 3842, 722}},
        SizeCase{"veryWideAndLow3000x500", 3000, 500, 7680, 2160, REditorPictureSize{2992, 500, 2994, 502}},
        SizeCase{"wideButRatioBelowTwo2560x1440", 2560, 1440, 3840, 2160, REditorPictureSize{1440, 800, 1442, 802}},
        SizeCase{"veryTall1080x3840", 1080, 3840, 3840, 4000, REditorPictureSize{720, 2560, 722, 2562}},
        SizeCase{"veryTallOnALowMonitor", 1080, 3840, 1920, 1080, REditorPictureSize{720, 2560, 738, 1024}},
        SizeCase{"tallOver1440", 1080, 1920, 1920, 1080, REditorPictureSize{800, 1440, 802, 1442}},
        SizeCase{"squareOver1440", 1441, 1441, 1920, 1080, REditorPictureSize{1440, 1440, 1442, 1442}},
        SizeCase{"unchanged1440", 1440, 1440, 1920, 1080, REditorPictureSize{1440, 1440, 1442, 1442}},
        SizeCase{"unchangedSmall", 640, 360, 1920, 1080, REditorPictureSize{640, 360, 642, 362}},
        SizeCase{"noWidth", 0, 1080, 1920, 1080, std::nullopt},
        SizeCase{"negativeHeight", 1920, -1, 1920, 1080, std::nullopt},
        SizeCase{"largestWidth", INT32_MAX, 1, 1920, 1080, REditorPictureSize{INT32_MAX - 15, 1, 1376, 19}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
    common::TRect workArea;
    int32_t x, y;
    common::TPoint want;
};

TEST(EditorWire, PanelPointsMapOntoTheViewerOnTheHostScreen) {
    const common::TRect viewer{100, 50, 1060, 590};  // 960 x 540
    const PointCase cases[] = {
        {{0, 0, 1920, 1080}, 0, 0, {100, 50}},
        {{0, 0, 1920, 1080}, 240, 135, {580, 320}},
        {{0, 0, 1920, 1080}, 479, 269, {1058, 588}},
        {{0, 0, 1920, 1080}, 1, 1, {102, 52}},
        {{1920, 40, 3840, 1080}, 240, 135, {2500, 360}},
    };
    for (const auto& c : cases) {
        const auto p = editorHostPoint(c.workArea, viewer, c.x, c.y, 480, 270);
        EXPECT_EQ(p.X, c.want.X) << c.x << "," << c.y;
        EXPECT_EQ(p.Y, c.want.Y) << c.x << "," << c.y;
    }
    // A panel of no size maps everything onto the viewer's corner.
    const auto corner = editorHostPoint({0, 0, 0, 0}, viewer, 10, 10, 0, 0);
    EXPECT_EQ(corner.X, 100);
    EXPECT_EQ(corner.Y, 50);
}

TEST(EditorWire, QtKeysGoAsVirtualKeys) {
    struct Case {
        int qt;
        std::optional<uint8_t> vk;
    };
    const Case cases[] = {{Qt::Key_A, 0x41},     {Qt::Key_Z, 0x5A},    {Qt::Key_0, 0x30},     {Qt::Key_F1, 0x70},
                          {Qt::Key_F24, 0x87},   {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Left, 0x25},
                          {Qt::Key_Up, 0x26},    {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28},  {Qt::Key_Escape, 0x1B},
                          {Qt::Key_Delete, 0x2E}, {Qt::Key_VolumeUp, std::nullopt}, {0, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(platform::virtualKeyOfQtKey(c.qt), c.vk) << c.qt;
    // Every code the table gives, the host can inject.
    for (int key : {Qt::Key_A, Qt::Key_F1, Qt::Key_Return, Qt::Key_Left, Qt::Key_Tab, Qt::Key_Comma, Qt::Key_Meta}) {
        const auto vk = platform::virtualKeyOfQtKey(key);
        ASSERT_TRUE(vk);
        EXPECT_TRUE(platform::keysymOfVirtualKey(*vk).has_value()) << key;
    }
}

TEST(EditorWire, SlideTitlesEndInCarriageReturnAndLineFeed) {
    struct Case {
        std::u16string list;
        std::vector<std::u16string> want;
    };
    const Case cases[] = {
        {u"One\r\nTwo\r\n", {u"One", u"Two"}},
        {u"One\r\nTwo", {u"One"}},
        {u"No ending", {}},
        {u"", {}},
        {u"\r\n\r\n", {u"", u""}},
        {u"Line\nonly\r\n", {u"Line\nonly"}},
    };
    for (const auto& c : cases) EXPECT_EQ(slideTitles(c.list), c.want);
}

}  // namespace
}  // namespace console
