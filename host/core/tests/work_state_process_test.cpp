// The work state of the real host program: started from a scratch copy of
// the stage inside a network namespace of the test's own, given its wall by
// commands on its command port (as the control server sends them), then
// killed or ended by message 2024.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "host/core/workstate/work_state_file.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// What of a viewer must come back after a restart: its place and what it
// was asked to show.
struct Placed {
    uint64_t id, parent;
    bool manual;
    viewers::RCoordinateRect bounds;
    bool playing;
    uint8_t kind;
    uint16_t subKind;
    std::u16string content;
    bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << "viewer " << p.id << (p.manual ? " manual" : "") << " {" << p.bounds.Left_f64 << ","
              << p.bounds.Top_f64 << "," << p.bounds.Right_f64 << "," << p.bounds.Bottom_f64 << "}"
              << (p.playing ? " playing" : "") << " kind " << int(p.kind) << "/" << p.subKind << " '"
              << platform::toUtf8(p.content) << "'";
}

std::vector<Placed> placedOf(const viewers::AllViewerInfo& all) {
    std::vector<Placed> out;
    for (const auto& e : all.viewers)
        out.push_back({e.info.ID_u64, (e.info.ParentID_u64 != 0 && e.info.ParentID_u64 != ~0ULL) ? e.info.ParentID_u64 : 0,
                       e.info.ManualCreate_b8, e.info.FRect_Bounds_r, e.info.Playing_b8, e.info.PlayKind_Main_u8,
                       e.info.PlayKind_Sub_u16, e.host});
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.id < b.id; });
    return out;
}

std::optional<RWorkState> stored(const fs::path& file) {
    auto read = platform::readFile(file, 1u << 24);
    if (read.status != platform::FileRead::Status::Read) return std::nullopt;
    return decodeWorkStateFile(read.bytes);
}

class WorkStateProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    int startHost() {
        const int pid = HostProcessTest::startHost();
        EXPECT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        return pid;
    }
    fs::path folder() const { return workStateDir(tree_.path() / "System"); }

    void send(uint16_t subType, Bytes body, uint8_t kind = 0) {
        common::ByteWriter w;
        auto head = makeHead(kMainCommand, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // The viewer set (query 473), asked again until it satisfies accept.
    std::optional<viewers::AllViewerInfo> wallWhen(const std::function<bool(const viewers::AllViewerInfo&)>& accept,
                                                   std::chrono::milliseconds timeout) {
        std::optional<viewers::AllViewerInfo> seen;
        testsupport::waitFor([&] {
            common::ByteWriter w;
            auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, kMessageHeadSize,
                                 kVersionServerAndPlayers);
            head.ACK_b8 = 1;
            head.writeTo(w);
            const auto q = w.take();
            socket_.SendBuffer("127.0.0.1", 36963, q.data(), static_cast<int32_t>(q.size()));
            Bytes got(65536);
            sockaddr_in from{};
            for (;;) {
                const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (n <= 0) return false;
                auto all = viewers::readAllViewerInfoMessage(std::span<const uint8_t>(got.data(), size_t(n)));
                if (all && accept(*all)) {
                    seen = std::move(all);
                    return true;
                }
            }
        }, timeout);
        return seen;
    }
    static auto viewerCount(size_t n) {
        return [n](const viewers::AllViewerInfo& a) { return a.viewers.size() == n; };
    }
    // A 2 x 2 split, then a free viewer over the middle.
    std::optional<viewers::AllViewerInfo> giveWall() {
        if (!wallWhen([](const auto&) { return true; }, 10s)) return std::nullopt;
        common::ByteWriter split;
        split.u64(0);
        split.i32(2);
        split.i32(2);
        send(504, split.take());
        if (!wallWhen(viewerCount(4), 10s)) return std::nullopt;
        common::ByteWriter manual;
        viewers::writeCoordinateRect(manual, {0.25, 0.25, 0.75, 0.75});
        send(505, manual.take());
        return wallWhen(viewerCount(5), 10s);
    }

    TServerSocket_UDP socket_;
};

// The file with each record's z-order replaced by its rank among the
// records. A z-order is the window's place among all its siblings, the
// active-viewer frames included, and the restore raises the viewers above
// those frames: the order of the viewers is kept, not the numbers.
Bytes withStackingRanks(const Bytes& file) {
    auto state = decodeWorkStateFile(file);
    if (!state) return {};
    auto& viewers = state->Case_r.ViewerList_t;
    std::vector<int32_t> order;
    for (const auto& v : viewers) order.push_back(v.ZOrder_n32);
    std::sort(order.begin(), order.end());
    for (auto& v : viewers)
        v.ZOrder_n32 = static_cast<int32_t>(std::lower_bound(order.begin(), order.end(), v.ZOrder_n32) - order.begin());
    return encodeWorkStateFile(*state);
}

// 519 for one viewer: the kind in the head, the kind's own body after the id.
Bytes playBody(uint64_t viewer, const Bytes& kindBody) {
    common::ByteWriter w;
    w.u64(viewer);
    w.bytes(kindBody);
    return w.take();
}
Bytes countedText(std::u16string_view text, std::optional<uint8_t> before = std::nullopt) {
    common::ByteWriter w;
    if (before) w.u8(*before);
    writeCountedString(w, text);
    return w.take();
}

TEST_F(WorkStateProcess, KilledHostComesBackWithItsWall) {
    const int first = startHost();
    auto given = giveWall();
    ASSERT_TRUE(given);
    // Contents this host cannot show yet (no player for them, a file gone):
    // asked for all the same, they must outlive the restart.
    const auto picture = tree_.path() / "slide.png";
    { std::ofstream(picture) << "png"; }
    const std::u16string pictureText = platform::toUtf16(picture.string());
    const std::u16string goneClip = platform::toUtf16((tree_.path() / "gone.mp4").string());
    std::vector<uint64_t> split;
    for (const auto& e : given->viewers)
        if (!e.info.ManualCreate_b8) split.push_back(e.info.ID_u64);
    ASSERT_GE(split.size(), 3u);
    send(519, playBody(split[0], countedText(pictureText)), 1);
    send(519, playBody(split[1], countedText(goneClip)), 0);
    send(519, playBody(split[2], countedText(u"http://127.0.0.1:9/board", 1)), 2);
    // None of the three can show here (a headless host gives the web player no
    // window, the picture is no picture, the clip is gone): once their players
    // are given up on, each is named but not said to play.
    auto showing = [&](const viewers::AllViewerInfo& a) {
        size_t kept = 0;
        for (const auto& e : a.viewers) {
            const bool ours = e.host == pictureText || e.host == goneClip || e.host == u"http://127.0.0.1:9/board";
            kept += ours;
            if (ours && e.info.Playing_b8) return false;
        }
        return a.viewers.size() == 5 && kept == 3;
    };
    given = wallWhen(showing, 60s);
    ASSERT_TRUE(given) << "the requests did not reach the viewers";
    // 3 s to the restore, 10 s to the first save.
    platform::FileRead savedBytes;
    ASSERT_TRUE(testsupport::waitFor([&] {
        savedBytes = platform::readFile(folder() / "WorkState.ifm", 1u << 24);
        if (savedBytes.status != platform::FileRead::Status::Read) return false;
        const auto s = decodeWorkStateFile(savedBytes.bytes);
        if (!s || s->Case_r.ViewerList_t.size() != 5) return false;
        size_t kept = 0;
        for (const auto& v : s->Case_r.ViewerList_t) kept += v.Playing_b8 && !v.PlayContext_r.Host_pc16.empty();
        return kept == 3;
    }, 30s));
    const auto savedAt = fs::last_write_time(folder() / "WorkState.ifm");
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(platform::waitForChildExit(first, 10s));
    ASSERT_TRUE(testsupport::waitFor([] { return !platform::isWindowPresent(kHostWindowCaption); }, 10s));

    startHost();
    const auto again = wallWhen([&](const auto& a) { return placedOf(a) == placedOf(*given); }, 60s);
    ASSERT_TRUE(again) << "the restarted host did not lay the saved wall";
    EXPECT_EQ(placedOf(*again), placedOf(*given));
    // The first save after the restart (about 13 s on) writes the same wall again.
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::error_code ec;
        return fs::last_write_time(folder() / "WorkState.ifm", ec) != savedAt && !ec;
    }, 30s)) << "the restarted host saved nothing";
    const auto resaved = platform::readFile(folder() / "WorkState.ifm", 1u << 24);
    ASSERT_EQ(resaved.status, platform::FileRead::Status::Read);
    EXPECT_EQ(resaved.bytes.size(), savedBytes.bytes.size());
    ASSERT_FALSE(withStackingRanks(savedBytes.bytes).empty()) << "the saved work state does not decode";
    EXPECT_EQ(withStackingRanks(resaved.bytes), withStackingRanks(savedBytes.bytes))
        << "the saved work state changed over the restart";
}

// A stored wall of three columns, as a restore lays it.
RWorkState threeColumns() {
    RWorkState state;
    for (uint64_t i = 0; i < 3; ++i) {
        viewers::RPreviewCaseViewer v;
        v.ID_u64 = 101 + i;
        v.FRect_Split_r = {i / 3.0, 0, (i + 1) / 3.0, 1};
        v.FRect_Bounds_r = v.FRect_Split_r;
        state.Case_r.ViewerList_t.push_back(v);
    }
    return state;
}

TEST_F(WorkStateProcess, Message2024SavesTheChangeNoTickHasSeen) {
    fs::create_directories(folder());
    ASSERT_EQ(platform::replaceFile(folder() / "WorkState.ifm", encodeWorkStateFile(threeColumns())), 0);
    const int host = startHost();
    const auto restored = wallWhen([](const auto& a) {
        return a.viewers.size() == 3 && a.viewers[0].info.ID_u64 == 101 && a.viewers[2].info.ID_u64 == 103;
    }, 15s);
    ASSERT_TRUE(restored) << "the stored wall was not restored";
    const auto given = giveWall();
    ASSERT_TRUE(given);

    const auto window = platform::findWindow(kHostWindowCaption);
    ASSERT_TRUE(window);
    ASSERT_TRUE(platform::postMessage(*window, 2024, 0, 0));
    ASSERT_TRUE(platform::waitForChildExit(host, 10s));

    const auto saved = stored(folder() / "WorkState.ifm");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Case_r.ViewerList_t.size(), 5u);
    const auto old = stored(folder() / "WorkStateOld.ifm");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Case_r.ViewerList_t.size(), 3u) << "one save since the start: the exit's";
}

}  // namespace
