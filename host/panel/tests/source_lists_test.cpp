#include <gtest/gtest.h>

#include "host/panel/kit/image.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/kit_resources.h"
#include "host/panel/pages/video_device_refresh.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;

struct Lists : ::testing::Test {
    Lists() { testsupport::widgetApp(); }
    ~Lists() override {
        // The filler unlocks what it filled; the lists lock every new tile.
        for (const auto& t : cameras->Snapshot()) t->Unlock();
        for (const auto& t : inputs->Snapshot()) t->Unlock();
        cameras.reset();
        inputs.reset();
        testsupport::waitDelivering([] { return TileGraveyard::instance().pending() == 0; }, 5s);
    }
    std::unique_ptr<TVideoDeviceListView> cameras = std::make_unique<TVideoDeviceListView>();
    std::unique_ptr<TInputerListView> inputs = std::make_unique<TInputerListView>();
};

TEST_F(Lists, CameraTilesGoInRowsAndAreNamedByTheirPlace) {
    cameras->resize(500, 600);
    constexpr int h = 160;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cameras->Add_ViewItem(200, h));
    EXPECT_EQ(cameras->Get_ViewItem(0)->pos(), QPoint(4, 4));
    EXPECT_EQ(cameras->Get_ViewItem(1)->pos(), QPoint(212, 4));
    EXPECT_EQ(cameras->Get_ViewItem(2)->pos(), QPoint(4, h + 12));
    EXPECT_EQ(cameras->Get_ViewItem(2)->Name_s16p(), QStringLiteral("3"));
    EXPECT_FALSE(cameras->Get_ViewItem(0)->Image_tp()->Picture().isNull()) << "the camera picture is a resource";
    // Narrower than a tile: no columns, nothing moves.
    cameras->resize(199, 600);
    cameras->ReplaceItem();
    EXPECT_EQ(cameras->Get_ViewItem(1)->pos(), QPoint(212, 4));
    EXPECT_EQ(cameras->Get_ViewItem(2)->pos(), QPoint(4, h + 12));
    // Exactly one tile wide: one column.
    cameras->resize(200, 600);
    cameras->ReplaceItem();
    EXPECT_EQ(cameras->Get_ViewItem(1)->pos(), QPoint(4, h + 12));
}

// Every kind of camera, on line and off: its tile shows a picture of that
// kind and state, one of its own.
TEST_F(Lists, CameraTilesShowThePictureOfTheirKindAndState) {
    cameras->resize(700, 600);
    std::vector<RCameraDeviceSource> devices;
    for (const bool online : {false, true}) {
        RCameraDeviceSource d;
        d.DeviceID_u64 = online ? 2 : 1;
        d.Online_b8 = online;
        d.Host_s16 = u"192.168.1.9";
        for (uint8_t kind = 0; kind < 3; ++kind) d.Channels.push_back({static_cast<uint16_t>(kind + 1), kind, u"c"});
        devices.push_back(d);
    }
    RefreshVideoDeviceList(*cameras, devices);
    ASSERT_EQ(cameras->ItemCount_n32p(), 6);
    std::vector<QImage> shown;
    for (int32_t k = 0; k < 6; ++k) {
        const QImage picture = cameras->Get_ViewItem(k)->Image_tp()->Picture();
        const QString name = cameraPictureName(static_cast<uint8_t>(k % 3), k >= 3);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_EQ(picture, loadResourcePicture(name)) << name.toStdString();
        for (const QImage& other : shown) EXPECT_NE(picture, other) << name.toStdString();
        shown.push_back(picture);
    }
    // Going on line renews only the pictures.
    devices[0].Online_b8 = true;
    RefreshVideoDeviceOnline(*cameras, devices);
    EXPECT_EQ(cameras->Get_ViewItem(1)->Image_tp()->Picture(), loadResourcePicture("PTZCamera_On"));
}

TEST_F(Lists, DeletingCheckedCamerasKeepsTheRestInOrderAndTheSelection) {
    cameras->resize(500, 600);
    for (int i = 0; i < 5; ++i) cameras->Add_ViewItem(200, 160);
    cameras->SetItemIndex_n32p(3);
    TVideoDeviceViewItem* selected = cameras->Selected();
    TVideoDeviceViewItem* keep[] = {cameras->Get_ViewItem(1), cameras->Get_ViewItem(3), cameras->Get_ViewItem(4)};
    cameras->Get_ViewItem(0)->SetChecked_b8p(true);
    cameras->Get_ViewItem(2)->SetChecked_b8p(true);
    cameras->DelChecked_ViewItem();
    ASSERT_EQ(cameras->ItemCount_n32p(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cameras->Get_ViewItem(i), keep[i]);
        EXPECT_EQ(keep[i]->Index_n32p(), i);
    }
    EXPECT_EQ(cameras->Selected(), selected);
    EXPECT_EQ(cameras->ItemIndex_n32p(), 1);
    EXPECT_EQ(keep[1]->pos(), QPoint(212, 4));
    keep[1]->SetChecked_b8p(true);
    cameras->DelChecked_ViewItem();
    EXPECT_EQ(cameras->ItemIndex_n32p(), -1);
    EXPECT_EQ(cameras->ItemCount_n32p(), 2);
}

struct IconCase {
    const char* name;
    uint8_t kind;
    bool online;
    const char* icon;
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }
class InputIcon : public Lists, public ::testing::WithParamInterface<IconCase> {};

TEST_P(InputIcon, FollowsKindAndState) {
    const auto& c = GetParam();
    TInputerViewItem* t = inputs->Add_ViewItem(TInputerListView::kFillerWidth, TInputerListView::kFillerHeight);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Icon(), "Inputer_NET_2") << "a new tile is a network share, online";
    t->SetDeveloper_u8p(c.kind);
    t->SetOnline_b8p(c.online);
    EXPECT_EQ(t->Icon(), c.icon);
    QImage expected(QStringLiteral(":/") + c.icon);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(t->Image_tp()->Picture().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InputIcon,
    ::testing::Values(IconCase{"net_on", 0, true, "Inputer_NET_2"}, IconCase{"net_off", 0, false, "Inputer_NET_1"},
                      IconCase{"hdmi1_on", 1, true, "Inputer_HDMI_2"}, IconCase{"hdmi2_off", 2, false, "Inputer_HDMI_1"},
                      IconCase{"hdmi3_on", 3, true, "Inputer_HDMI_2"}, IconCase{"usb4_off", 4, false, "Inputer_USB_1"},
                      IconCase{"local_on", 100, true, "Inputer_USB_2"},
                      IconCase{"local_off", 100, false, "Inputer_USB_1"},
                      IconCase{"kind255_on", 255, true, "Inputer_USB_2"}),
    testsupport::RowName{});

TEST_F(Lists, InputTilesLayOutAndReportTheirSelection) {
    std::vector<std::pair<TViewTile*, bool>> seen;
    inputs->OnSelectItemEvent = [&](TTileBox&, TViewTile* t, bool on) { seen.emplace_back(t, on); };
    for (int i = 0; i < 3; ++i) {
        auto* t = inputs->Add_ViewItem(TInputerListView::kFillerWidth, TInputerListView::kFillerHeight);
        t->Name_tp()->setText(QStringLiteral("源%1").arg(i));
    }
    TInputerViewItem* t = inputs->Get_InputerViewItem(1);
    EXPECT_EQ(t->pos(), QPoint(0, 132));
    EXPECT_EQ(t->Image_tp()->geometry(), QRect(4, 4, 122, 122));
    EXPECT_EQ(t->Name_tp()->geometry(), QRect(130, 4, 596, 36));
    EXPECT_EQ(t->Info_tp()->geometry(), QRect(130, 102, 596, 24));
    EXPECT_EQ(t->AlarmContent_tp()->geometry(), QRect(130, 42, 596, 58));
    inputs->SetItemIndex_n32p(1);
    inputs->SetItemIndex_n32p(1);
    inputs->SetItemIndex_n32p(3);
    inputs->SetItemIndex_n32p(-1);
    inputs->SetItemIndex_n32p(-1);  // the selection already: nothing to report
    const std::vector<std::pair<TViewTile*, bool>> expected = {{t, true}, {t, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(inputs->Del_ViewItemByName(QStringLiteral("源9")));
    EXPECT_EQ(inputs->ItemCount_n32p(), 3);
    EXPECT_TRUE(inputs->Del_ViewItemByName(QStringLiteral("源0")));
    EXPECT_EQ(inputs->Get_InputerViewItem(0)->pos(), QPoint(0, 0));
    EXPECT_TRUE(inputs->CanDragItem_b8p());
}

}  // namespace
