// Double-clicks on the operator panel's source tiles with the stand-in
// players: what each starts in the current viewer, and what it leaves alone.
#include "host/core/start/panel_source_clicks.h"

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "host/contents/camera_content.h"
#include "host/contents/video_device_manager.h"
#include "host/core/tests/player_rig.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/text.h"
#include "testsupport/bytes_at.h"

namespace playertest {
namespace {

// The arguments clipdeck was started with, split at ';'.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ';');) out.push_back(f);
    return out;
}

void doubleClick(QWidget& tile) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &e);
}

uint8_t kindOf(viewers::TWindowViewer& v) { return v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8; }

class SourceClicks : public PlayerRigTest {
protected:
    // One decoding slot, so that the media start shows whether it asked for it.
    viewers::ViewerConfig wallConfig() const override {
        viewers::ViewerConfig c;
        c.hdCount = [] { return 1u; };
        return c;
    }
    void SetUp() override {
        PlayerRigTest::SetUp();
        if (IsSkipped()) return;
        contents::TVideoDeviceManager::Links l;
        l.sendTo = [this](const sockaddr_in&, std::span<const uint8_t> m) {
            camwatch_.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        devices_ = std::make_unique<contents::TVideoDeviceManager>(
            contents::TVideoDeviceManager::Settings{host_.path(), host_.path() / "System", host_.path() / "k.key",
                                                    false},
            std::move(l));
        contents::VideoDeviceList list;
        for (uint64_t id : {kOnline, kOffline}) {
            auto d = std::make_unique<contents::RVideoDevice>();
            d->Head_r.DeviceID_u64 = id;
            auto c = std::make_unique<contents::RVideoDevice_Channel>();
            c->Head_r.DeviceID_u64 = id;
            c->Head_r.Channel_u16 = 3;
            d->Channels_pr.push_back(std::move(c));
            list.push_back(std::move(d));
        }
        ASSERT_TRUE(devices_->Save_VideoDevice(list));
        devices_->Refresh();
        contents::RDeviceState on, off;
        on.Bytes_au8[0] = kOnline;
        on.Bytes_au8[8] = 1;
        off.Bytes_au8[0] = kOffline;
        sockaddr_in camwatch{};
        camwatch.sin_family = AF_INET;
        devices_->RefreshOnlineState({on, off}, camwatch);
        contents::registerCameraContent(face().contentMakers(), *devices_);
        face().ActiveViewer(&viewer(), false, -1);
        PanelSourceClicks::Links links;
        links.face = &face();
        links.devices = devices_.get();
        links.shareReceiverRunning = [this] { return receiver_; };
        links.backgroundChooserTakes = [this](const fs::path& p) {
            if (chooserShown_) chosen_.push_back(p);
            return chooserShown_;
        };
        links.sharerPause = 300ms;
        clicks_ = std::make_unique<PanelSourceClicks>(std::move(links));
        inputList_ = std::make_unique<panel::TInputerListView>();
        cameraList_ = std::make_unique<panel::TVideoDeviceListView>();
        videoList_ = std::make_unique<panel::TVideoFileListView>(nullptr, panel::TDepotFileListView::Settings{});
        imageList_ = std::make_unique<panel::TImageFileListView>(nullptr, panel::TDepotFileListView::Settings{});
        clicks_->wire(nullptr, inputList_.get(), cameraList_.get(), videoList_.get(), imageList_.get());
    }
    void TearDown() override {
        if (wall_)
            for (auto* v : wall_->viewers()) v->StopPlay(false);  // the cameras go after the viewers
        inputList_.reset();
        cameraList_.reset();
        videoList_.reset();
        imageList_.reset();
        PlayerRigTest::TearDown();
    }
    // A camera tile as the camera page fills it; online is the tile's own copy.
    void cameraTile(uint64_t device, bool online) {
        auto* t = cameraList_->Add_ViewItem(200, 160);
        t->Camera_r = panel::RCameraTile{device, 0, static_cast<uint8_t>(online), 3, 0, u"ch", u"10.0.0.9"};
        cameraList_->SetItemIndex_n32p(cameraList_->ItemCount_n32p() - 1);
    }
    // Clipdeck plays a file in the viewer, as before any double-click.
    void playSomething() {
        ASSERT_TRUE(viewers::isStarted(
            viewer().StartPlay_MediaFile(platform::toUtf16(mediaFile("before.mp4").string()), false, false, 0, false)));
        camwatch_.clear();
    }
    bool startsPreview() const {
        return std::any_of(camwatch_.begin(), camwatch_.end(), [](const Bytes& m) {
            return testsupport::at<uint16_t>(m, 10) == contents::kSubStartPreview;
        });
    }

    static constexpr uint64_t kOnline = 42, kOffline = 43;
    std::vector<Bytes> camwatch_;
    std::unique_ptr<contents::TVideoDeviceManager> devices_;
    // Made once the rig's application exists.
    std::unique_ptr<panel::TInputerListView> inputList_;
    std::unique_ptr<panel::TVideoDeviceListView> cameraList_;
    std::unique_ptr<panel::TVideoFileListView> videoList_;
    std::unique_ptr<panel::TImageFileListView> imageList_;
    std::unique_ptr<PanelSourceClicks> clicks_;
    bool receiver_ = false;
    bool chooserShown_ = false;
    std::vector<fs::path> chosen_;
};

TEST_F(SourceClicks, AMediaTileStartsClipdeckWithSoundAtHalfVolumeInAnHdSlot) {
    const auto file = mediaFile("clip.mp4");
    auto* tile = videoList_->Add(file);
    ASSERT_NE(tile, nullptr);
    doubleClick(*tile);
    ASSERT_TRUE(waitDelivering([&] { return !logged(logOf("clipdeck"), "arg ").empty(); }));
    const auto args = fields(logged(logOf("clipdeck"), "arg ").front());
    ASSERT_GE(args.size(), 6u);
    EXPECT_EQ(args[2], file.string());
    EXPECT_EQ(args[3], "1") << "the decoding slot was asked for and given";
    EXPECT_EQ(args[4], "1") << "sound on";
    EXPECT_EQ(args[5], "50") << "volume";
    EXPECT_FALSE(face().AddHDCount()) << "the one slot is the clip's";
}

// Names that are no UTF-8 (Latin-1 bytes) and differ only there: each tile
// plays its own file, by the very bytes the file system spells it with.
TEST_F(SourceClicks, TilesOfNamesThatAreNoUtf8PlayTheirOwnFiles) {
    const auto first = mediaFile("bad\xfe.mp4"), second = mediaFile("bad\xff.mp4");
    videoList_->Add(first);
    auto* tile = videoList_->Add(second);
    ASSERT_EQ(videoList_->ItemCount_n32p(), 2);
    EXPECT_EQ(videoList_->Paths(), (std::vector<fs::path>{first, second}));
    doubleClick(*tile);
    ASSERT_TRUE(waitDelivering([&] { return !logged(logOf("clipdeck"), "arg ").empty(); }));
    const auto args = fields(logged(logOf("clipdeck"), "arg ").front());
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[2], second.string());
    EXPECT_TRUE(viewer().Playing_b8p());
}

TEST_F(SourceClicks, WithoutACurrentViewerNoTileStartsAnything) {
    face().ActiveViewer(-1, false, -1);
    ASSERT_EQ(face().ActivingViewer_tp(), nullptr);
    doubleClick(*videoList_->Add(mediaFile("clip.mp4")));
    doubleClick(*imageList_->Add(mediaFile("photo.png")));
    cameraTile(kOnline, true);
    EXPECT_FALSE(clicks_->VideoDeviceView_OnItemDblClick(*cameraList_));
    EXPECT_FALSE(viewer().Playing_b8p());
    EXPECT_TRUE(camwatch_.empty());
    EXPECT_TRUE(face().AddHDCount()) << "no slot was taken";
}

TEST_F(SourceClicks, AnOfflineCameraStartsNothingAndKeepsWhatTheViewerShows) {
    playSomething();
    // The tile still says online; the manager has heard otherwise since.
    cameraTile(kOffline, true);
    doubleClick(*cameraList_->Selected());
    EXPECT_FALSE(clicks_->VideoDeviceView_OnItemDblClick(*cameraList_));
    EXPECT_EQ(kindOf(viewer()), 0) << "the clip plays on";
    EXPECT_FALSE(startsPreview());

    cameraTile(kOnline, false);
    doubleClick(*cameraList_->Selected());
    EXPECT_EQ(kindOf(viewer()), contents::kContentKindCamera) << "the manager's state decides, not the tile's";
    EXPECT_EQ(viewer().PlayContext_prp().Head_r.ID_u64, kOnline);
    EXPECT_EQ(viewer().PlayContext_prp().Head_r.Channel_u16, 3);
    EXPECT_TRUE(startsPreview());
}

TEST_F(SourceClicks, ACameraTileWithoutItsChannelOrSelectionStartsNothing) {
    playSomething();
    auto* t = cameraList_->Add_ViewItem(200, 160);
    EXPECT_FALSE(clicks_->VideoDeviceView_OnItemDblClick(*cameraList_)) << "nothing selected";
    cameraList_->SetItemIndex_n32p(0);
    EXPECT_FALSE(clicks_->VideoDeviceView_OnItemDblClick(*cameraList_)) << "a tile without its channel";
    t->Camera_r = panel::RCameraTile{kOnline, 0, 1, 4, 0, u"", u""};
    EXPECT_FALSE(clicks_->VideoDeviceView_OnItemDblClick(*cameraList_)) << "a channel the device does not have";
    EXPECT_EQ(kindOf(viewer()), 0);
}

TEST_F(SourceClicks, ASharerIsRefusedWithoutTheShareReceiverAndStartedAfterThePauseWithIt) {
    playSomething();
    auto* t = inputList_->Add_ViewItem(730, 130);
    t->Source_r = panel::RInputerTile{{}, u"S-1", u"", u"desk", u""};
    inputList_->SetItemIndex_n32p(0);
    doubleClick(*t);
    EXPECT_EQ(kindOf(viewer()), 0) << "refused: the clip plays on";

    receiver_ = true;
    EXPECT_TRUE(clicks_->InputerView_OnItemDblClick(*inputList_));
    EXPECT_FALSE(viewer().Playing_b8p()) << "stopped at once";
    ASSERT_TRUE(waitDelivering([&] { return kindOf(viewer()) == viewers::kMainKindSharedDesktop; }));
    EXPECT_EQ(viewer().PlayContext_prp().Head_r.Volume_u8, 0);
}

TEST_F(SourceClicks, APictureTileShowsItUnlessTheBackgroundChooserTakesIt) {
    const auto photo = mediaFile("photo.png");
    auto* tile = imageList_->Add(photo);
    chooserShown_ = true;
    doubleClick(*tile);
    EXPECT_EQ(chosen_, std::vector<fs::path>{photo});
    EXPECT_FALSE(viewer().Playing_b8p());

    chooserShown_ = false;
    doubleClick(*tile);
    EXPECT_EQ(kindOf(viewer()), 1);
    EXPECT_TRUE(viewer().Playing_b8p());
}

}  // namespace
}  // namespace playertest
