// docplayer on a real X server: its pages in the host's play window compared
// with what pdftoppm makes of the same conversion, the slides paged by the
// control server's commands, by the mouse and by the slide controller it
// puts into the sub-controller's console window.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>

#include "common/base/bytes.h"
#include "common/config/host_names.h"
#include "players/office/docplayer/office_converter.h"
#include "players/office/docplayer/tests/docplayer_rig.h"
#include "platform/input_injection.h"
#include "platform/text.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace docplayer::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A local peer by its window and port, recording what arrives with its sender.
class PeerStandIn {
public:
    PeerStandIn(const char* caption, uint16_t port) {
        window_ = platform::WindowPresence::claim(caption, &target_);
        socket_.SetPort_u16p(port);
        ok_ = window_ && socket_.Open(false, "127.0.0.1");
    }
    bool ok() const { return ok_; }
    // The next datagram that satisfies accept, within timeout.
    std::optional<Datagram> next(const std::function<bool(const RMessageHead_Head&, const Bytes&)>& accept,
                                 std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            Datagram d;
            d.bytes.resize(65536);
            const int32_t n = socket_.ReceiveBuffer(d.bytes.data(), 65536, d.from, 100);
            if (n <= 0) continue;
            d.bytes.resize(size_t(n));
            const auto h = RMessageHead_Head::read(d.bytes);
            // A datagram that accept turns down is dropped, not kept for a later call, so a test
            // has to wait for messages in the order they arrive.
            if (h && accept(*h, d.bytes)) return d;
        }
        return std::nullopt;
    }
    void send(const sockaddr_in& to, const Bytes& b) { socket_.SendBuffer(to, b.data(), int32_t(b.size())); }

private:
    QObject target_;
    std::optional<platform::WindowPresence> window_;
    TServerSocket_UDP socket_;
    bool ok_ = false;
};

// Turns a received head round: fields not set here, the subtype among them, go back as they came.
// The caller gives size for the whole datagram, head included, and it must match what body writes:
// 24 bytes of head and one u64 make 32.
Bytes reply(const RMessageHead_Head& request, uint16_t sender, uint32_t size, const std::function<void(common::ByteWriter&)>& body) {
    auto h = request;
    h.Head_r.Size_u32 = size;
    h.Sender_e16 = sender;
    h.Recevier_e16 = kComponentOfficePlayer;
    common::ByteWriter w;
    h.writeTo(w);
    body(w);
    return w.take();
}

// A bare head of 24 bytes: the value travels inside it, so no body follows.
Bytes command(uint16_t subType, int16_t value) {
    auto h = makeHead(kMainCommand, subType, kComponentControlServer, kComponentOfficePlayer, 24, kVersionServerAndPlayers);
    h.Value_n16 = value;
    return h.bytes();
}

// Page of the cached conversion as pdftoppm draws it at width x height.
QImage reference(const fs::path& pdf, int page, int width, int height, const fs::path& dir) {
    // With -singlefile pdftoppm adds no page number of its own, so the picture lands at exactly
    // stem plus .png. A second call for the same page overwrites that file, which does no harm to
    // an image already loaded.
    const auto stem = dir / ("page" + std::to_string(page));
    const auto r = platform::spawnProcess("pdftoppm", {"-f", std::to_string(page), "-l", std::to_string(page),
                                                       "-singlefile", "-png", "-scale-to-x", std::to_string(width),
                                                       "-scale-to-y", std::to_string(height), pdf.string(),
                                                       stem.string()});
    // A failed start, a non-zero exit or more than 30 seconds gives a null image, which mismatch()
    // counts as wholly different.
    if (!r || platform::waitForChildExit(r.pid, 30s) != 0) return {};
    return QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
}

// Share of the pixels (of the window's top rows) that differ by more than 64 in a channel.
double mismatch(const std::vector<uint32_t>& shown, const QImage& ref, int width, int height) {
    // A window that could not be read in full counts as 1.0 too, so a missing picture can never
    // pass for a match.
    if (ref.isNull() || shown.size() != size_t(width) * height) return 1.0;
    size_t off = 0, all = 0;
    // Only rows that both pictures have are compared; window rows below a shorter reference go
    // unchecked.
    for (int y = 0; y < std::min(height, ref.height()); ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a = shown[size_t(y) * width + x], b = ref.pixel(x, y) & 0xFFFFFF;
            ++all;
            // Blue, green and red in turn. Leaving at the first channel that is too far off counts
            // a pixel once, however many channels differ; 200 against 136 still passes, 200
            // against 135 does not.
            for (int s : {0, 8, 16})
                if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 64) {
                    ++off;
                    break;
                }
        }
    return all ? double(off) / all : 1.0;
}

// Adds an X server with a play window and a cover window to the process fixture. The player draws
// into the play window, and the tests read its pixels back through canvas_.
class DocplayerOnTheWall : public DocplayerProcess {
protected:
    void SetUp() override {
        DocplayerProcess::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before a wall is started.
        if (IsSkipped()) return;
        wall_ = std::make_unique<testsupport::TestWall>(1, 1, 1280, 720);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_->display());
        ASSERT_TRUE(canvas_->opened());
        // At the screen's origin, so that a point in this window has the same coordinates for the
        // injected pointer.
        play_ = canvas_->showWindow({0, 0, kWidth, kHeight});
        cover_ = canvas_->showWindow({0, 500, 10, 10});
        ASSERT_NE(play_, 0u);
        ::setenv("DISPLAY", wall_->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override {
        // The player is ended first, while the X server it draws on is still running; wall_ goes
        // only with the fixture.
        DocplayerProcess::TearDown();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The injection's connection follows DISPLAY: closed here, before its server ends.
        ::unsetenv("DISPLAY");
        platform::injectPointerMove(0, 0);
    }
    // Works out where the conversion of doc is kept, without converting. The document must exist,
    // since cacheEntry() gives nothing for a missing one and the result is dereferenced unchecked.
    fs::path cached(const fs::path& doc) {
        TOfficeConverter::Settings s;
        s.cacheDir = fixtureDir() / "cache";
        return *TOfficeConverter(s).cacheEntry(doc, "pdf");
    }
    // Waits until the play window shows what ref shows.
    bool shows(const QImage& ref, std::chrono::milliseconds timeout, double* last = nullptr) {
        double m = 1.0;
        const bool ok = testsupport::waitFor([&] {
            m = mismatch(canvas_->readWindow(play_, kWidth, kHeight), ref, kWidth, kHeight);
            // Of the 640 x 480 = 307200 pixels fewer than 6144 may be off, which leaves room for
            // two renderers smoothing edges differently.
            return m < 0.02;
        }, timeout);
        if (last) *last = m;
        return ok;
    }
    static constexpr int kWidth = 640, kHeight = 480;
    // Declared before canvas_, so the canvas is destroyed first, while its server still runs.
    std::unique_ptr<testsupport::TestWall> wall_;
    std::unique_ptr<testsupport::XCanvas> canvas_;
    uint64_t play_ = 0, cover_ = 0;
};

TEST_F(DocplayerOnTheWall, FirstPageFillsThePlayWindowsWidth) {
    const auto doc = threePageText();
    start(line(42, play_, cover_, doc, 1));
    // The heartbeat is awaited first, so that a player that never came up is told apart from a
    // conversion that takes too long.
    ASSERT_TRUE(heartbeat(10s));
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(cached(doc)); }, 60s)) << "not converted";
    // The page's width is the window's; its height follows the page.
    const QImage page = reference(cached(doc), 1, kWidth, -1, host_.path());
    ASSERT_FALSE(page.isNull());
    double m = 1.0;
    EXPECT_TRUE(shows(page, 20s, &m)) << "mismatch " << m;
    const QImage half = reference(cached(doc), 1, kWidth / 2, -1, host_.path());
    EXPECT_GT(mismatch(canvas_->readWindow(play_, kWidth, kHeight), half, kWidth, kHeight), 0.02)
        << "the comparison would pass a page of half the width";
}

// The page drawn at width w, centred in the window while narrower, its left
// part when wider, as the window shows its top rows.
QImage placed(const QImage& page, int windowWidth, int windowHeight) {
    QImage out(windowWidth, windowHeight, QImage::Format_RGB32);
    out.fill(Qt::black);
    // In a window 640 wide, a page of 512 starts at 64; one of 3200 would start at -1280, which is
    // raised to 0 so that its left part shows.
    const int left = std::max(0, (windowWidth - page.width()) / 2);
    for (int y = 0; y < std::min(windowHeight, page.height()); ++y)
        for (int x = 0; x < std::min(windowWidth - left, page.width()); ++x) out.setPixel(left + x, y, page.pixel(x, y));
    return out;
}

TEST_F(DocplayerOnTheWall, ZoomStepsFromAConsoleClampAndSnap) {
    const auto doc = threePageText();
    // Bound before the player starts, so the port is already open when the registration is sent.
    PeerStandIn server(kControlServerWindowCaption, 12421);
    ASSERT_TRUE(server.ok());
    start(line(42, play_, cover_, doc, 1));
    const auto reg = server.next([](const auto& h, const auto&) { return h.SubType_e16 == 491; }, 60s);
    ASSERT_TRUE(reg) << "no registration of the text manager";
    const auto head = *RMessageHead_Head::read(reg->bytes);
    EXPECT_EQ(head.Sender_e16, 30020);
    EXPECT_EQ(head.Recevier_e16, kComponentControlServer);
    EXPECT_EQ(head.Head_r.Size_u32, reg->bytes.size());
    // Past the first 32 bytes come the viewer number given to line() and the path as counted
    // UTF-16; nothing may follow them.
    common::ByteReader r(reg->bytes.data() + 32, reg->bytes.size() - 32);
    EXPECT_EQ(r.u64(), 42u);
    EXPECT_EQ(readCountedString(r), platform::toUtf16(doc.string())) << "the registration names the document";
    EXPECT_EQ(r.remaining(), 0u);
    server.send(reg->from, reply(head, kComponentControlServer, 32, [](auto& w) { w.u64(901); }));
    // The length belongs to the condition: a 6004 of any size but 40 is read and passed over.
    ASSERT_TRUE(server.next([](const auto& h, const auto& b) { return h.SubType_e16 == 6004 && b.size() == 40; }, 10s))
        << "no heartbeat after the registration";
    const fs::path pdf = cached(doc);
    struct Step {
        int16_t step;
        int zoom;
    };
    // Zoom starts at 100. A step of -15 makes 85, which snaps back to 100; -20 then gives 80,
    // where a kept 85 would have given 65; 430 makes 510, held at 500. The first row leaves the
    // picture as it was, so it is the second that proves the snap.
    const Step steps[] = {{-15, 100}, {-20, 80}, {430, 500}};
    double m = 1.0;
    for (const auto& s : steps) {
        server.send(reg->from, command(757, s.step));
        const QImage ref = placed(reference(pdf, 1, kWidth * s.zoom / 100, -1, host_.path()), kWidth, kHeight);
        EXPECT_TRUE(shows(ref, 10s, &m)) << "step " << s.step << " should give " << s.zoom << ": mismatch " << m;
    }
}

TEST_F(DocplayerOnTheWall, SlidesPageByCommandMouseAndControler) {
    const auto doc = threeSlides();
    PeerStandIn server(kControlServerWindowCaption, 12421);
    PeerStandIn sub(kSubControllerWindowCaption, 12321);
    ASSERT_TRUE(server.ok() && sub.ok());
    // Lies to the right of the 640 wide play window, so clicks meant for the slides miss it. Its
    // fill colour later tells whether anything has been drawn there.
    const uint64_t console = canvas_->showWindow({800, 0, 400, 230}, 0x123456);
    ASSERT_NE(console, 0u);
    start(line(42, play_, cover_, doc, 0));

    // Registration with the control server: the counted slide list.
    const auto reg = server.next([](const auto& h, const auto&) { return h.SubType_e16 == 480; }, 90s);
    ASSERT_TRUE(reg) << "no registration with the control server";
    const auto regHead = *RMessageHead_Head::read(reg->bytes);
    // The head carries the number of slides; the list itself starts at byte 40, not at 32 as in
    // the text registration.
    EXPECT_EQ(regHead.Value_n16, 3);
    common::ByteReader rr(reg->bytes.data() + 40, reg->bytes.size() - 40);
    EXPECT_EQ(readCountedString(rr), u"1  Opening\r\n2  Numbers\r\n3  Slide_3\r\n");
    server.send(reg->from, reply(regHead, kComponentControlServer, 32, [](auto& w) { w.u64(777); }));

    // The sub-controller grants the console window; its queries are answered.
    const auto subReg = sub.next([](const auto& h, const auto&) { return h.SubType_e16 == 480; }, 10s);
    ASSERT_TRUE(subReg);
    // 24 bytes of head and 4 + 4 + 8 + 16 of body make the 56. X window ids fit in 32 bits, so the
    // cast loses nothing.
    sub.send(subReg->from, reply(*RMessageHead_Head::read(subReg->bytes), kComponentSubController, 56, [&](auto& w) {
        w.u32(static_cast<uint32_t>(console));
        w.u32(0);
        w.u64(555);
        w.zeros(16);
    }));
    // Its sender is kept as the address for the two queries below.
    const auto qfwBeat = sub.next([](const auto& h, const auto& b) { return h.SubType_e16 == 6004 && b.size() == 48; }, 10s);
    ASSERT_TRUE(qfwBeat);
    auto query = makeHead(kMainQuery, 489, kComponentSubController, kComponentOfficePlayer, 24, kVersionServerAndPlayers);
    sub.send(qfwBeat->from, query.bytes());
    const auto list = sub.next([](const auto& h, const auto&) { return h.SubType_e16 == 489; }, 5s);
    ASSERT_TRUE(list);
    common::ByteReader lr(list->bytes.data() + 24, list->bytes.size() - 24);
    EXPECT_EQ(readCountedString(lr), u"1  Opening\r\n2  Numbers\r\n3  Slide_3\r\n");
    // The same head serves for the second query, with only the subtype changed.
    query.SubType_e16 = 490;
    sub.send(qfwBeat->from, query.bytes());
    const auto index = sub.next([](const auto& h, const auto&) { return h.SubType_e16 == 490; }, 5s);
    ASSERT_TRUE(index);
    // Slides are counted from 0 here, so this is the first one.
    EXPECT_EQ(RMessageHead_Head::read(index->bytes)->Value_n32, 0);

    const fs::path pdf = cached(doc);
    std::vector<QImage> pages;
    // Both sides are given, so each slide is stretched to the full window; pdftoppm counts pages
    // from 1, the vector from 0.
    for (int p = 1; p <= 3; ++p) pages.push_back(reference(pdf, p, kWidth, kHeight, host_.path()));
    double m = 1.0;
    // Must hold before the steps begin, since the table counts on starting from slide 1.
    ASSERT_TRUE(shows(pages[0], 20s, &m)) << "slide 1: mismatch " << m;
    // Reads on until a 270 names the expected slide, counted from 0; reports of other slides are
    // used up on the way.
    auto reported = [&](int expected) {
        return server.next([&](const auto& h, const auto&) { return h.SubType_e16 == 270 && h.Value_n16 == expected; },
                           5s).has_value();
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int index;
    };
    const int cx = kWidth / 2, cy = kHeight / 2;
    auto click = [&](bool shift) {
        platform::injectPointerMove(cx, cy);
        // Shift goes down before the button and comes up after it, so it covers the whole click
        // and does not leak into the next one.
        if (shift) platform::injectVirtualKey(0x10, true);
        platform::injectPointerButton(platform::PointerButton::Left, true);
        platform::injectPointerButton(platform::PointerButton::Left, false);
        if (shift) platform::injectVirtualKey(0x10, false);
    };
    // The rows depend on their order, as each index follows from the one before: after 756 has
    // gone to index 2, 755 wraps to 0 and 754 back to 2. The wheel-up row moves no pointer and
    // relies on the row above having left it over the slides.
    const Step steps[] = {
        {"755 next", [&] { server.send(reg->from, command(755, 0)); }, 1},
        {"756 to 3", [&] { server.send(reg->from, command(756, 2)); }, 2},
        {"755 wraps to 1", [&] { server.send(reg->from, command(755, 0)); }, 0},
        {"754 wraps to 3", [&] { server.send(reg->from, command(754, 0)); }, 2},
        {"756 with 0 to 1", [&] { server.send(reg->from, command(756, 0)); }, 0},
        {"click", [&] { click(false); }, 1},
        {"shift-click", [&] { click(true); }, 0},
        {"shift-click wraps", [&] { click(true); }, 2},
        {"wheel down", [&] { platform::injectPointerMove(cx, cy); platform::injectWheel(-120); }, 0},
        {"wheel up", [&] { platform::injectWheel(120); }, 2},
    };
    for (const auto& s : steps) {
        s.act();
        // These checks do not stop the test, so one failed step still lets the remaining rows
        // report.
        EXPECT_TRUE(reported(s.index)) << s.name << ": no report of slide " << s.index + 1;
        EXPECT_TRUE(shows(pages[size_t(s.index)], 5s, &m)) << s.name << ": mismatch " << m;
    }

    // The controller in the console window: its next button pages.
    ASSERT_TRUE(testsupport::waitFor([&] {
        const auto px = canvas_->readWindow(console, 400, 230);
        // The point is x = 400 - 148 + 20 = 272, y = 27 in the console window; once it has lost
        // the fill colour the controller has been drawn.
        return !px.empty() && px[size_t(27) * 400 + (400 - 148 + 20)] != 0x123456;
    }, 10s)) << "no controller in the console window";
    // The same point in screen coordinates, 800 + 272 = 1072, because the console window starts at
    // x = 800.
    platform::injectPointerMove(800 + 400 - 148 + 20, 27);
    platform::injectPointerButton(platform::PointerButton::Left, true);
    platform::injectPointerButton(platform::PointerButton::Left, false);
    // The last step left slide 3 showing, so next has to wrap to index 0.
    EXPECT_TRUE(reported(0)) << "the controller's next button did not page";
    EXPECT_TRUE(shows(pages[0], 5s, &m)) << "mismatch " << m;
}

}  // namespace
}  // namespace docplayer::testing
