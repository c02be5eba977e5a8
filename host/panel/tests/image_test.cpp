/*
 * Exercises TImage by loading good and broken pictures, then checking what it stores, what size it
 * takes and what it paints. Most cases first load a picture that works, so that a later failed
 * load has something to keep. Broken and tiny files are built from bytes in memory and written to
 * a scratch directory, while the named pictures come from the program's own resources. Colours are
 * compared as 0x00BBGGRR numbers, so red reads 0x0000FF. Each test calls widgetApp first, because
 * Qt needs its application object before any widget.
 */
#include "host/panel/kit/image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <fstream>
#include <string>

#include "host/panel/kit/kit_resources.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TImage;

// A one-pixel red GIF, as drawing programs write it.
const std::string kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

// Binary mode keeps the 0x0A and 0x0D bytes of a picture as they are. The stream is a temporary
// that closes at the end of the statement, so the file is complete before a test loads it.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Encodes a single-colour picture in memory. The buffer writes straight into the byte array, so
// nothing has to be flushed before the bytes are returned.
std::string pngBytes(QColor colour, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Renders the control and reads one pixel of the result, so it tests what is painted, where
// Picture() only tells what is stored. The point must lie inside the control.
int32_t shownAt(TImage& image, QPoint at) { return panel::tColorFromQColor(image.grab().toImage().pixelColor(at)); }

struct BrokenCase {
    std::string name;
    std::string bytes;  // of the second file
    bool byStream;
};

class PictureThatDoesNotDecode : public ::testing::TestWithParam<BrokenCase> {};

// The control has the size of the good picture, 8 by 6, so the point 3,3 lies inside it. Both
// loads go the same way, by name or by stream, and the face must still be green after the second.
TEST_P(PictureThatDoesNotDecode, KeepsTheOldPicture) {
    testsupport::widgetApp();
    const BrokenCase& c = GetParam();
    testsupport::ScratchDir dir;
    writeFile(dir.path() / "good.png", pngBytes(Qt::green, {8, 6}));
    writeFile(dir.path() / "bad.png", c.bytes);
    TImage image;
    image.resize(8, 6);
    ASSERT_TRUE(image.LoadPNG(QString::fromStdString((dir.path() / "good.png").string()), c.byStream));
    ASSERT_EQ(shownAt(image, {3, 3}), 0x00FF00);
    EXPECT_FALSE(image.LoadPNG(QString::fromStdString((dir.path() / "bad.png").string()), c.byStream));
    EXPECT_EQ(image.Picture().size(), QSize(8, 6));
    EXPECT_EQ(shownAt(image, {3, 3}), 0x00FF00) << "the face changed after a failed load";
}

// With these eight bytes in front, a file passes for a PNG by its signature, and the failure has
// to come from decoding what follows.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Forty bytes hold the signature (8) and the whole header chunk (25), then stop 7 bytes into the
// next chunk: the size is readable but the pixels are not.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureThatDoesNotDecode,
    ::testing::Values(BrokenCase{"TruncatedByName", pngBytes(Qt::red, {8, 6}).substr(0, 40), false},
                      BrokenCase{"TruncatedByStream", pngBytes(Qt::red, {8, 6}).substr(0, 40), true},
                      BrokenCase{"SignatureThenGarbage", kPngSignature + std::string(64, '\x5a'), false},
                      BrokenCase{"Empty", "", true}),
    testsupport::RowName{});

TEST(Picture, MissingFileKeepsTheOldPicture) {
    testsupport::widgetApp();
    TImage image;
    ASSERT_TRUE(image.LoadPNGFromResourceName("Form_Close_KWX_2"));
    // Each kind of load fails here in turn, the empty resource name included, and none may clear
    // the 32 by 32 picture loaded above.
    EXPECT_FALSE(image.LoadPNG("/nonexistent/face.png"));
    EXPECT_FALSE(image.LoadGIF("/nonexistent/face.gif"));
    EXPECT_FALSE(image.LoadPNGFromResourceName("NoSuchPicture"));
    EXPECT_FALSE(image.LoadPNGFromResourceName(""));
    EXPECT_EQ(image.Picture().size(), QSize(32, 32));
}

TEST(Picture, GifAnimatesAndBrokenGifKeepsIt) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    writeFile(dir.path() / "red.gif", kRedGif);
    // The GIF signature takes 6 bytes and the screen descriptor 7, so a cut at 12 ends inside the
    // descriptor, before any colour or frame.
    writeFile(dir.path() / "bad.gif", kRedGif.substr(0, 12));
    TImage image;
    // With auto size on, the control follows each picture that loads: 1 by 1 for the GIF, then 32
    // by 32 for the still one.
    image.SetAutoSize(true);
    ASSERT_TRUE(image.LoadGIF(QString::fromStdString((dir.path() / "red.gif").string())));
    EXPECT_TRUE(image.Animated());
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(panel::tColorFromQColor(image.Picture().pixelColor(0, 0)), 0x0000FF);
    EXPECT_FALSE(image.LoadGIF(QString::fromStdString((dir.path() / "bad.gif").string())));
    EXPECT_TRUE(image.Animated());
    EXPECT_EQ(panel::tColorFromQColor(image.Picture().pixelColor(0, 0)), 0x0000FF);
    // A still picture replaces the animation.
    ASSERT_TRUE(image.LoadPNGFromResourceName("Form_Close_KWX_2"));
    EXPECT_FALSE(image.Animated());
    EXPECT_EQ(image.size(), QSize(32, 32));
}

// Tiles ask for their pictures at every refresh: a missing one is told once
// per name, its repeats at most once a minute.
TEST(Picture, AMissingPictureAskedForAgainAndAgainIsLoggedByName) {
    testsupport::widgetApp();
    TImage image;
    ::testing::internal::CaptureStderr();
    // Two names asked for 2000 times make 4000 failed loads; alternating them shows that one
    // name's repeats do not hide the other.
    for (int k = 0; k < 2000; ++k) {
        EXPECT_FALSE(image.LoadPNGFromResourceName(QStringLiteral("No_Such_Picture_A")));
        EXPECT_FALSE(image.LoadPNGFromResourceName(QStringLiteral("No_Such_Picture_B")));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = log.find("does not decode"); at != std::string::npos; at = log.find("does not decode", at + 1))
        ++lines;
    // Two first lines, one per name, leave room for one line about repeats.
    EXPECT_LE(lines, 3u) << log.substr(0, 2000);
    EXPECT_NE(log.find("No_Such_Picture_A"), std::string::npos);
    EXPECT_NE(log.find("No_Such_Picture_B"), std::string::npos);
}

// The forms load these by name; a missing one would leave every title blank.
TEST(KitPictures, EveryNamedPictureDecodes) {
    testsupport::widgetApp();
    const std::pair<const char*, QSize> pictures[] = {{"Form_Title_KWX", {8, 44}},
                                                      {"Form_Close_KWX_1", {32, 32}},
                                                      {"Form_Close_KWX_2", {32, 32}},
                                                      {"Form_Close_KWX_3", {32, 32}}};
    // The name is printed with a mismatch, and the loop goes on, so one run tells every picture
    // that is wrong.
    for (const auto& [name, size] : pictures) EXPECT_EQ(panel::loadResourcePicture(name).size(), size) << name;
}

TEST(Picture, StretchFillsTheControl) {
    testsupport::widgetApp();
    TImage image;
    image.resize(100, 44);
    image.SetStretch(true);
    ASSERT_TRUE(image.LoadPNGFromResourceName("Form_Title_KWX"));
    const QImage shown = image.grab().toImage();
    // The picture is 8 wide and the control 100, so column 99 matches column 0 only if the picture
    // was stretched across.
    EXPECT_EQ(shown.pixelColor(99, 43), shown.pixelColor(0, 43)) << "the title picture does not reach the right edge";
}

}  // namespace
