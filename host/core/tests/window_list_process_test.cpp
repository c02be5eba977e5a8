// The real host's desktop-window list as a control server gets it over UDP:
// after its login, every window with its thumbnail in one message that is
// cut into fragments and arrives whole, and again without a window that closed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "common/base/message.h"
#include "common/net/udp_fragment.h"
#include "host/core/tests/host_process_rig.h"
#include "platform/clock.h"
#include "platform/presence.h"
#include "testsupport/fake_peers.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kWindows = 40;
constexpr size_t kThumbPixels = 200 * 150 * 3;

template <class T>
T at(const Bytes& b, size_t o) {
    T v{};
    std::memcpy(&v, b.data() + o, sizeof v);
    return v;
}

// One 207 as the control server reads it: item handle to the colour of its
// picture's top-left pixel (0 without picture); nullopt when it does not parse whole.
std::optional<std::map<uint32_t, uint32_t>> windowList(const Bytes& m) {
    if (m.size() < 24 || at<uint16_t>(m, 0) != 0x4B57 || at<uint32_t>(m, 4) != m.size() || m[9] != 1 ||
        at<uint16_t>(m, 10) != 207)
        return std::nullopt;
    std::map<uint32_t, uint32_t> items;
    size_t o = 24;
    while (o < m.size()) {
        if (o + 4 > m.size()) return std::nullopt;
        const uint32_t handle = at<uint32_t>(m, o);
        o += 4;
        for (int i = 0; i < 2; ++i) {
            if (o + 2 > m.size()) return std::nullopt;
            o += 2 + at<uint16_t>(m, o);
        }
        if (o + 5 > m.size()) return std::nullopt;
        const size_t pixels = size_t(at<uint16_t>(m, o)) * at<uint16_t>(m, o + 2) * 3;
        const int height = at<uint16_t>(m, o + 2), width = at<uint16_t>(m, o);
        o += 5;
        if (o + pixels > m.size()) return std::nullopt;
        uint32_t colour = 0;
        if (pixels) {  // bottom row first: the top-left pixel opens the last row
            const size_t top = o + size_t(height - 1) * width * 3;
            colour = uint32_t(m[top]) | uint32_t(m[top + 1]) << 8 | uint32_t(m[top + 2]) << 16;
        }
        items[handle] = colour;
        o += pixels;
    }
    if (at<int32_t>(m, 20) != int32_t(items.size())) return std::nullopt;
    return items;
}

class WindowListProcess : public HostProcessTest {
protected:
    // The whole messages the listener got so far, put together from its datagrams.
    std::vector<Bytes> messages(size_t* fragments = nullptr) {
        UdpReassembler reassembler;
        sockaddr_in host{};
        host.sin_family = AF_INET;
        std::vector<Bytes> whole;
        size_t cut = 0;
        for (const Bytes& d : listener_->received()) {
            const auto r = reassembler.feed(host, d, 16u << 20, platform::GetTickCount64());
            if (r.outcome == UdpReassembler::Outcome::Held) ++cut;
            if (r.outcome == UdpReassembler::Outcome::Plain || r.outcome == UdpReassembler::Outcome::Complete)
                whole.emplace_back(r.message.begin(), r.message.end());
        }
        if (fragments) *fragments = cut;
        return whole;
    }
    void login() {
        auto bytes = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers)
                         .bytes();
        bytes[8] = 1;  // ACK
        ASSERT_TRUE(testsupport::waitFor([&] {
            listener_->sendTo(36963, bytes);
            return testsupport::waitFor([&] {
                for (const Bytes& d : listener_->received())
                    if (d.size() == 28) return true;
                return false;
            }, 300ms);
        }, 15s));
    }
    std::unique_ptr<testsupport::FakePeer> listener_;
};

TEST_F(WindowListProcess, FortyThumbnailsArriveWholeAndAClosedWindowLeaves) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    listener_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeControlServerRole());
    ASSERT_TRUE(listener_->ok());
    std::vector<std::unique_ptr<testsupport::WindowChild>> children;
    std::map<uint32_t, uint32_t> colours;  // window to colour
    for (int i = 0; i < kWindows; ++i) {
        const uint32_t colour = 0x102030 + uint32_t(i) * 0x030201;
        children.push_back(std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, wall.display(), colour,
                                                                      (i % 8) * 150, (i / 8) * 130, 140, 120));
    }
    for (int i = 0; i < kWindows; ++i) {
        const uint64_t w = children[size_t(i)]->awaitWindow();
        ASSERT_NE(w, 0u);
        colours[uint32_t(w)] = 0x102030 + uint32_t(i) * 0x030201;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    startHost();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 15s));
    login();

    // the last list with every window and its picture
    size_t seen = 0;
    auto complete = [&](const std::map<uint32_t, uint32_t>& want) {
        const size_t now = listener_->received().size();
        if (now == seen) return false;  // nothing new to put together
        seen = now;
        const auto all = messages();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (const auto list = windowList(*it)) return *list == want;
        return false;
    };
    ASSERT_TRUE(testsupport::waitFor([&] { return complete(colours); }, 60s)) << "no whole list of every thumbnail";
    size_t fragments = 0;
    const auto all = messages(&fragments);
    size_t largest = 0;
    for (const Bytes& m : all)
        if (windowList(m)) largest = std::max(largest, m.size());
    EXPECT_GT(largest, kWindows * kThumbPixels);
    EXPECT_GE(fragments, largest / kWholeDatagramMax) << "the list went in fragments";

    const auto closed = colours.begin()->first;
    for (auto& child : children)
        if (!child->windows().empty() && uint32_t(child->windows().front()) == closed) child.reset();
    colours.erase(closed);
    seen = 0;
    EXPECT_TRUE(testsupport::waitFor([&] { return complete(colours); }, 10s)) << "the closed window stayed listed";
}

}  // namespace
