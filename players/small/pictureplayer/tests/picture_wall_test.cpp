// The real player in a viewer window on a real X server: what reaches the
// screen, the heartbeat the host links by, and the host's commands. The checks
// run in a child of this binary on the test wall's display, since a process
// picks its Qt platform once.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/process.h"
#include "players/small/pictureplayer/picture_source.h"
#include "players/small/pictureplayer/tests/fake_picture_host.h"
#include "testsupport/bytes_at.h"
#include "testsupport/child_case.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace pictureplayer {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::at;

constexpr char kChildMark[] = "PICTUREPLAYER_WALL_CHILD";
constexpr uint32_t kUserData = 0x8000002a;
constexpr uint64_t kViewerId = 0x0123456789abcdefull;

// Flat quadrants with a band of colour changes, so a misplaced or unstretched
// picture shows at the sampled points.
QImage quadrants(int width, int height, bool inverse) {
    QImage image(width, height, QImage::Format_RGB32);
    const uint32_t colours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int q = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
            if (inverse) q = 3 - q;
            image.setPixel(x, y, colours[q]);
        }
    return image;
}

std::vector<uint8_t> command(uint16_t subType, uint8_t kind = 0, const std::vector<uint8_t>& body = {}) {
    RMessageHead_Head head = makeHead(kMainCommand, subType, kComponentHost, kComponentPicturePlayer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Head_r.Kind_u8 = kind;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<uint8_t> showCommand(const fs::path& file) {
    common::ByteWriter w;
    writeCountedString(w, QString::fromStdString(file.string()).toStdU16String());
    return command(651, 0, w.take());
}

int channelGap(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

// Every 8th pixel of the window against the expected picture, within what JPEG
// leaves of flat colour; pixels next to an edge of the quadrants are skipped.
bool windowShows(testsupport::XCanvas& canvas, uint64_t window, const QImage& expected) {
    const int w = expected.width(), h = expected.height();
    const auto pixels = canvas.readWindow(window, w, h);
    if (pixels.size() != size_t(w) * h) return false;
    for (int y = 4; y < h; y += 8)
        for (int x = 4; x < w; x += 8) {
            if (std::abs(x - w / 2) < 6 || std::abs(y - h / 2) < 6) continue;
            if (channelGap(pixels[size_t(y) * w + x], expected.pixel(x, y)) > 48) return false;
        }
    return true;
}

struct Player {
    testing::FakePictureHost& host;
    sockaddr_in at{};
    bool send(const std::vector<uint8_t>& bytes) { return host.sendTo(at, bytes); }
};

TEST(PictureOnTheWall, ChildShowsAndObeys) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShowsStretchedAndObeysTheHost";
    testsupport::guiApp();
    testsupport::ScratchDir dir;
    const fs::path photo = dir.path() / "photo.JPG";
    const fs::path other = dir.path() / "other.png";
    ASSERT_TRUE(quadrants(640, 360, false).save(QString::fromStdString(photo.string()), "JPG"));
    ASSERT_TRUE(quadrants(64, 64, true).save(QString::fromStdString(other.string()), "PNG"));

    QWidget viewer;
    viewer.setWindowFlags(Qt::FramelessWindowHint);
    viewer.setGeometry(40, 40, 320, 200);
    viewer.show();
    const uint64_t viewerWindow = viewer.winId();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());

    testing::FakePictureHost host;
    ASSERT_TRUE(host.ok());
    const std::string line = "\"" PICTUREPLAYER "\" kwxImageShower_9;" + std::to_string(viewerWindow) + ";" +
                             photo.string() + ";" + std::to_string(kViewerId) + ";" + std::to_string(kUserData) + ";";
    const auto child = platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
    ASSERT_TRUE(child);
    struct EndChild {
        int pid;
        ~EndChild() { if (platform::isProcessRunning(pid)) platform::endProcess(pid, std::chrono::seconds(2)); }
    } endChild{child.pid};

    const auto beat = host.next(10s);
    ASSERT_TRUE(beat);
    ASSERT_EQ(beat->bytes.size(), 40u);
    EXPECT_EQ(at<uint16_t>(beat->bytes, 10), 6004);
    EXPECT_EQ(at<uint16_t>(beat->bytes, 14), 30009);
    EXPECT_NE(at<uint32_t>(beat->bytes, 24), 0u);
    EXPECT_NE(at<uint32_t>(beat->bytes, 24), viewerWindow);
    EXPECT_EQ(at<uint32_t>(beat->bytes, 28), kUserData);
    EXPECT_EQ(at<uint64_t>(beat->bytes, 32), kViewerId);
    Player player{host, beat->from};

    // The cache is what is shown, stretched over the viewer.
    const QString cache = QString::fromStdString((dir.path() / "Ext" / "photo.JPG.s.bmp").string());
    QImage source;
    ASSERT_TRUE(testsupport::waitDelivering([&] { return source.load(cache, "BMP"); }, 10s));
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return windowShows(canvas, viewerWindow, stretchPicture(source, QSize(320, 200))); }, 10s))
        << "the picture does not fill the viewer";

    // The host tells of a resize with 652 (twice, as it sends it).
    viewer.resize(480, 300);
    ASSERT_TRUE(player.send(command(652)));
    ASSERT_TRUE(player.send(command(652)));
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return windowShows(canvas, viewerWindow, stretchPicture(source, QSize(480, 300))); }, 10s))
        << "the picture was not refitted";

    // The name shown already does nothing (a load would make the removed cache
    // again); another one is shown.
    fs::remove(dir.path() / "Ext" / "photo.JPG.s.bmp");
    ASSERT_TRUE(player.send(showCommand(photo)));
    ASSERT_TRUE(player.send(showCommand(other)));
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return windowShows(canvas, viewerWindow, quadrants(480, 300, true)); }, 10s))
        << "the other picture is not shown";
    EXPECT_FALSE(testsupport::waitDelivering([&] { return fs::exists(dir.path() / "Ext" / "photo.JPG.s.bmp"); }, 500ms))
        << "the picture shown was loaded again";

    // A new viewer id goes out with the next heartbeat.
    ASSERT_TRUE(player.send(command(655, 0, {1, 0, 0, 0, 0, 0, 0, 0x80})));
    const auto later = host.next(8s);
    ASSERT_TRUE(later);
    EXPECT_EQ(at<uint64_t>(later->bytes, 32), 0x8000000000000001ull);

    // A close from outside this PC, or with another sign, is dropped.
    testsupport::PlainDatagramSocket outside("10.200.0.1");
    auto foreignSign = command(650);
    foreignSign[0] ^= 1;
    ASSERT_TRUE(outside.sendTo(player.at, command(650)));
    ASSERT_TRUE(player.send(foreignSign));
    // Two deferred closes are counted, the third ends the player.
    ASSERT_TRUE(player.send(command(650, 200)));
    ASSERT_TRUE(player.send(command(650, 200)));
    EXPECT_FALSE(platform::waitForChildExit(child.pid, 1500ms)) << "ended before the third deferred close";
    ASSERT_TRUE(player.send(command(650, 200)));
    EXPECT_EQ(platform::waitForChildExit(child.pid, 10s), 0);
}

TEST(PictureOnTheWall, ChildEndsWhenTheHostGoes) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShowsStretchedAndObeysTheHost";
    testsupport::guiApp();
    testsupport::ScratchDir dir;
    const fs::path picture = dir.path() / "p.png";
    ASSERT_TRUE(quadrants(32, 32, false).save(QString::fromStdString(picture.string()), "PNG"));
    QWidget viewer;
    viewer.setGeometry(0, 0, 100, 100);
    viewer.show();
    testing::FakePictureHost host;
    ASSERT_TRUE(host.ok());
    // As the host's picture shower writes it: the fields only, without the program's path.
    const std::string line = "kwxImageShower_10;" + std::to_string(viewer.winId()) + ";" + picture.string() + ";1;1;";
    const auto child = platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
    ASSERT_TRUE(child);
    ASSERT_TRUE(host.next(10s));
    EXPECT_FALSE(platform::waitForChildExit(child.pid, 2500ms)) << "ended while the host was there";
    host.vanishNames();
    EXPECT_EQ(platform::waitForChildExit(child.pid, 5s), 0);
    if (platform::isProcessRunning(child.pid)) platform::endProcess(child.pid, 2s);
}

TEST(PictureOnTheWall, ShowsStretchedAndObeysTheHost) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1024, 768};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    for (const char* childCase : {"PictureOnTheWall.ChildShowsAndObeys", "PictureOnTheWall.ChildEndsWhenTheHostGoes"}) {
        const auto child = testsupport::runCaseOnDisplay(wall.display(), childCase, kChildMark, 120s);
        ASSERT_TRUE(child.exitCode) << childCase << ": " << child.failure;
        EXPECT_EQ(*child.exitCode, 0) << childCase << " failed (its output is above)";
    }
}

}  // namespace
}  // namespace pictureplayer
