// The mirror against the real host and the control server it starts, run
// headless on a 2 x 2 wall of 1920 x 1080 monitors from a scratch copy of the
// staged tree in a private network, the console logged in by its own links.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "common/base/message.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using common::TRect;

namespace {

class MirrorRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::widgetApp();
    }
    void TearDown() override {
        face_.reset();
        link_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    void start() {
        fs::create_directories(tree_.path() / "Config");
        const auto started = console_test::startStagedHost(
            tree_.path(), {.monitors = "1920x1080+0+0,1920x1080+1920+0,1920x1080+0+1080,1920x1080+1920+1080"});
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<console_test::LinkRig>(true);
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        rig_->manager->SetZRPWInfo_Current_prp(record_);
        window_.resize(1320, 760);
        panel_ = new QWidget(&window_);
        panel_->setGeometry(20, 20, 1280, 720);
        link_ = std::make_unique<console::TMirrorLink>(*rig_->manager, *rig_->links);
        face_ = std::make_unique<console::TWindowViewerFace>(*link_);
        face_->SetParent(panel_);
        window_.show();
        ASSERT_TRUE(rig_->until([&] { return record_->LoginReady_b8.load(); }, 90s));
        ASSERT_EQ(record_->Head_r.WorkArea_r, (TRect{0, 0, 3840, 2160}));
    }
    // Hands what the host pushed to the mirror, as the main form does, until
    // the condition holds; the SubTypes handed over are kept.
    bool feedUntil(const std::function<bool()>& condition, std::chrono::seconds within = 30s) {
        return rig_->until(
            [&] {
                for (; fed_ < rig_->hostMessages.size(); ++fed_) {
                    const auto& m = rig_->hostMessages[fed_].Data;
                    if (face_->HandleHostMessage(m)) seen_.push_back(m);
                }
                return condition();
            },
            within);
    }
    bool sawRecordReply(uint16_t subType) const {
        return std::any_of(seen_.begin(), seen_.end(), [&](const std::vector<uint8_t>& m) {
            const auto h = RMessageHead_Head::read(m);
            return h->MainType_e8 == kMainCommand && h->SubType_e16 == subType && m.size() == 144;
        });
    }
    // The viewers' fractions, in list order.
    std::vector<viewers::RCoordinateRect> fractions() const {
        std::vector<viewers::RCoordinateRect> out;
        for (auto* v : face_->WindowViewerList_tp()) out.push_back(v->ViwerInfoEx_prp()->info.FRect_Bounds_r);
        return out;
    }
    static bool near(const viewers::RCoordinateRect& a, const viewers::RCoordinateRect& b) {
        auto n = [](double x, double y) { return std::abs(x - y) < 1e-3; };
        return n(a.Left_f64, b.Left_f64) && n(a.Top_f64, b.Top_f64) && n(a.Right_f64, b.Right_f64) &&
               n(a.Bottom_f64, b.Bottom_f64);
    }
    bool isGrid(const std::vector<viewers::RCoordinateRect>& cells) const {
        if (cells.size() != 4) return false;
        for (double l : {0.0, 0.5})
            for (double t : {0.0, 0.5})
                if (std::none_of(cells.begin(), cells.end(),
                                 [&](const auto& c) { return near(c, {l, t, l + 0.5, t + 0.5}); }))
                    return false;
        return true;
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    console::PZRPWInfo record_;
    QWidget window_;
    QWidget* panel_ = nullptr;
    std::unique_ptr<console::TMirrorLink> link_;
    std::unique_ptr<console::TWindowViewerFace> face_;
    size_t fed_ = 0;
    std::vector<std::vector<uint8_t>> seen_;
};

TEST_F(MirrorRealHost, SplitResizeAndTemplateComeBackFromTheHost) {
    // A template in the host's own file: a left half and a right half cut in two.
    viewers::RTemplate_SplitsPadInfo t;
    t.TemplateID_u32 = 7;
    t.WHScal_f64 = 3840.0 / 2160.0;
    auto node = [](uint64_t id, viewers::RCoordinateRect f) {
        viewers::RTemplate_SplitInfoNode n;
        n.ID_u64 = id;
        n.FRect_r = f;
        n.Rect_r = viewers::pixelsRounded(f, {0, 0, 3840, 2160});
        return n;
    };
    t.Splits = {node(1, {0, 0, 0.5, 1}), node(2, {0.5, 0, 1, 0.5}), node(3, {0.5, 0.5, 1, 1})};
    ASSERT_TRUE(viewers::AppendSplitsTemplate(tree_.path() / "Bin/HApp/STI.ifm", t));
    ASSERT_NO_FATAL_FAILURE(start());

    face_->SplitViewer_QDMX(0, 2, 2);
    ASSERT_TRUE(feedUntil([&] { return isGrid(fractions()); })) << face_->WindowViewerList_tp().size();
    for (auto* v : face_->WindowViewerList_tp()) {
        const auto& f = v->ViwerInfoEx_prp()->info.FRect_Bounds_r;
        TRect expected = viewers::pixelsRounded(f, {0, 0, 1280, 720});
        // Cells that meet share one line: the right and lower ones start a pixel on.
        if (f.Left_f64 > 0.25) expected.Left += 1;
        if (f.Top_f64 > 0.25) expected.Top += 1;
        EXPECT_EQ(v->BoundsRect(), expected) << v->ID_u64p();
    }

    // A resize of one viewer comes back as its record and changes that one only.
    auto* target = face_->WindowViewerList_tp()[0];
    const uint64_t id = target->ID_u64p();
    std::vector<std::pair<uint64_t, TRect>> others;
    for (auto* v : face_->WindowViewerList_tp())
        if (v != target) others.push_back({v->ID_u64p(), v->BoundsRect()});
    face_->AutoAlign_b8m = false;
    const TRect b = target->BoundsRect();
    const TRect wanted{b.Left + 41, b.Top + 31, b.Right - 101, b.Bottom - 61};
    // The host answers with the viewer's record; on a busy machine the
    // record may be passed by its next list of every viewer, which carries
    // the same rectangle, so either answer counts.
    const size_t seenBefore = seen_.size();
    const auto answered = [&] {
        if (sawRecordReply(510)) return true;
        for (size_t i = seenBefore; i < seen_.size(); ++i) {
            const auto h = RMessageHead_Head::read(seen_[i]);
            if (h && h->MainType_e8 == kMainQuery && h->SubType_e16 == viewers::kSubAllViewerInfo) return true;
        }
        return false;
    };
    const auto resized = [&] {
        auto* v = face_->ViewerByID(id);
        return answered() && v && v->BoundsRect() == wanted;
    };
    // The host hears the console over UDP behind the control server: when no
    // answer has come the operator's drag is done again (the same drag gives
    // the same record).
    for (int drag = 0; drag < 3 && !resized(); ++drag) {
        face_->SizeableViewerFrame().Data_pc = target;
        face_->SizeableViewerFrame().SetBoundsRect_rp({b.Left + 40, b.Top + 30, b.Right - 100, b.Bottom - 60});
        face_->HandleDrag_MouseUp();
        feedUntil(resized, 15s);
    }
    ASSERT_TRUE(resized()) << target->BoundsRect().Left << "," << target->BoundsRect().Top << ","
                           << target->BoundsRect().Right << "," << target->BoundsRect().Bottom;
    for (const auto& [otherId, rect] : others) {
        auto* v = face_->ViewerByID(otherId);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->BoundsRect(), rect) << otherId;
    }

    // The host's first template lays the wall out.
    face_->ApplySplitTemplate_QDMX(0);
    ASSERT_TRUE(feedUntil([&] {
        const auto f = fractions();
        return f.size() == 3 && near(f[0], t.Splits[0].FRect_r) && near(f[1], t.Splits[1].FRect_r) &&
               near(f[2], t.Splits[2].FRect_r);
    })) << fractions().size();
}

}  // namespace
