/*
 * Runs the player's parts inside the test process, from reading the command line to the form that
 * asks for a larger picture, with no host or child player. Command lines, host commands and load
 * sizes are tables whose rows become parameterised cases. The byte helpers build datagrams that
 * are then bent on purpose, and the picture cases write flat quadrants to a scratch folder so that
 * a few sampled pixels tell whether scaling and caching kept the picture. Loading and cache making
 * are called in the order the player uses them: load first, cache afterwards.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "players/small/pictureplayer/picture_command_line.h"
#include "players/small/pictureplayer/picture_form.h"
#include "players/small/pictureplayer/picture_link.h"
#include "players/small/pictureplayer/picture_loader.h"
#include "players/small/pictureplayer/picture_messages.h"
#include "players/small/pictureplayer/picture_source.h"
#include "testsupport/bytes_at.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace pictureplayer {
namespace {
namespace fs = std::filesystem;
using testsupport::at;

// A row without an expected value is a line the parser must refuse. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct LineCase {
    const char* name;
    const char* line;
    std::optional<RPictureCommandLine> expected;
};

// The window field is strict and the two numbers after the file are lenient: 4294967296 as the
// window refuses the line, while as the last field it reads as 0. The closing separator is
// required too, so "c;5;f;1;2" is refused although all five values are there.
const LineCase kLines[] = {
    {"AsTheHostWritesIt", "\"/w/Bin/HApp/pictureplayer\" kwxImageShower_7;4194305;/d/My pictures/a.jpg;12;99;",
     RPictureCommandLine{"kwxImageShower_7", 4194305, "/d/My pictures/a.jpg", 12, 99}},
    {"WithoutTheProgramPath", "cap;2;f.png;3;4;", RPictureCommandLine{"cap", 2, "f.png", 3, 4}},
    {"LargestNumbers", "c;4294967295;f;18446744073709551615;4294967295;",
     RPictureCommandLine{"c", 4294967295u, "f", UINT64_MAX, 4294967295u}},
    {"NumbersPastTheirRangeReadAsZero", "c;5;f;18446744073709551616;4294967296;",
     RPictureCommandLine{"c", 5, "f", 0, 0}},
    {"SignedAndTrailingTextReadAsZero", "c;7;f;-1;12x;", RPictureCommandLine{"c", 7, "f", 0, 0}},
    {"WindowOneNamesNoViewer", "c;1;f;0;0;", RPictureCommandLine{"c", 1, "f", 0, 0}},
    {"WindowZeroRefused", "c;0;f;1;2;", std::nullopt},
    {"UnreadableWindowRefused", "c;abc;f;1;2;", std::nullopt},
    {"WindowPastRangeRefused", "c;4294967296;f;1;2;", std::nullopt},
    {"LastSeparatorMissing", "c;5;f;1;2", std::nullopt},
    {"OnlyTheCaption", "c;", std::nullopt},
    {"Empty", "", std::nullopt},
    {"UnclosedProgramPath", "\"/w/pictureplayer c;5;f;1;2;", std::nullopt},
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

// Both sides are optionals, so a refusal where fields were expected fails just as a wrong field
// does.
TEST_P(CommandLine, ReadsTheFieldsOrRefuses) {
    EXPECT_EQ(parsePictureCommandLine(GetParam().line), GetParam().expected) << GetParam().line;
}
INSTANTIATE_TEST_SUITE_P(Lines, CommandLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Heartbeat, IsTheFortyByteRecordTheHostLinks) {
    // The three values differ in size and pattern, so two swapped fields would show. 0xfffffffe
    // also has its top bit set, which catches a value cut down to a signed range.
    const auto b = heartbeatBytes({0x01c00007, 0xfffffffe, 0x1122334455667788ull});
    // Fatal on a mismatch, because the checks below read at fixed offsets up to byte 39.
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(at<uint16_t>(b, 0), 0x4B57);
    EXPECT_EQ(b[2], 18);  // version
    EXPECT_EQ(b[3], 0);   // kind
    EXPECT_EQ(at<uint32_t>(b, 4), 40u);
    EXPECT_EQ(b[8], 0);   // ACK
    EXPECT_EQ(b[9], 9);   // MainType
    EXPECT_EQ(at<uint16_t>(b, 10), 6004);
    EXPECT_EQ(at<uint16_t>(b, 12), 1);      // session
    EXPECT_EQ(at<uint16_t>(b, 14), 30009);  // sender
    EXPECT_EQ(at<uint16_t>(b, 16), 30006);  // receiver
    EXPECT_EQ(at<int16_t>(b, 18), 0);
    EXPECT_EQ(at<int32_t>(b, 20), 0);
    // The caller's three values follow the 24-byte head in the order they were given: 4 bytes, 4
    // bytes, then 8.
    EXPECT_EQ(at<uint32_t>(b, 24), 0x01c00007u);
    EXPECT_EQ(at<uint32_t>(b, 28), 0xfffffffeu);
    EXPECT_EQ(at<uint64_t>(b, 32), 0x1122334455667788ull);
}

// A host command as the host builds it: version 32, sender 30006, receiver 30009.
std::vector<uint8_t> command(uint16_t subType, uint8_t kind = 0, std::vector<uint8_t> body = {}) {
    // The size field counts head and body together, so a command with a body of 8 bytes announces
    // 8 more than one without.
    RMessageHead_Head head = makeHead(kMainCommand, subType, kComponentHost, kComponentPicturePlayer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.size()));
    // makeHead takes no kind, so it is set on the finished head, before the head is turned into
    // bytes.
    head.Head_r.Kind_u8 = kind;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Uses the same writer as the player's message code, so the length in front always agrees with the
// name; rows that need a wrong length use rawBody.
std::vector<uint8_t> countedName(std::u16string_view name) {
    common::ByteWriter w;
    writeCountedString(w, name);
    return w.take();
}

// Takes the bytes as they stand, so a row can state a length that disagrees with what follows it.
std::vector<uint8_t> rawBody(std::initializer_list<uint8_t> bytes) { return bytes; }

// The expected value is either a decoded command or the reason for refusing the datagram.
struct CommandCase {
    const char* name;
    std::vector<uint8_t> datagram;
    DecodedCommand expected;
};

// Compares two nested variants: first command against refusal, then the command's type, then its
// value. The index checks come first because std::get throws when the other side holds a different
// alternative.
bool sameCommand(const DecodedCommand& a, const DecodedCommand& b) {
    if (a.index() != b.index()) return false;
    if (const auto* r = std::get_if<ECommandRefusal>(&a)) return *r == std::get<ECommandRefusal>(b);
    const auto& x = std::get<PictureCommand>(a);
    const auto& y = std::get<PictureCommand>(b);
    if (x.index() != y.index()) return false;
    if (auto* c = std::get_if<CloseCommand>(&x)) return c->kind == std::get<CloseCommand>(y).kind;
    if (auto* s = std::get_if<ShowFileCommand>(&x)) return s->file == std::get<ShowFileCommand>(y).file;
    if (auto* l = std::get_if<PaintLockCommand>(&x)) return l->locked == std::get<PaintLockCommand>(y).locked;
    if (auto* v = std::get_if<ViewerIdCommand>(&x)) return v->viewerId == std::get<ViewerIdCommand>(y).viewerId;
    // Reached by commands without a value to compare, such as FitCommand. A new command that
    // carries data needs its own branch above, or any two of them would count as equal here.
    return true;
}

// Writes the sign low byte first, as it travels: 0x4B58 becomes 58 4B. The datagram must have at
// least two bytes.
std::vector<uint8_t> withSign(std::vector<uint8_t> bytes, uint16_t sign) {
    bytes[0] = static_cast<uint8_t>(sign);
    bytes[1] = static_cast<uint8_t>(sign >> 8);
    return bytes;
}

// Only shortens the datagram; the size written in its head stays as it was. A size above the
// present one would pad with zeros instead.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Refusals are told apart by reason, so a short body must not be reported as a short head: 23
// bytes give TooShort, while a whole head with 7 of the 8 id bytes gives BadBody. Ids are read low
// byte first, so 1, 2, 3, 4, 5, 6, 7, 0xff becomes 0xff07060504030201. A length of 8 with four
// bytes behind it is refused, not read past the end.
const CommandCase kCommands[] = {
    {"CloseAtOnce", command(650), PictureCommand{CloseCommand{0}}},
    {"CloseDeferred", command(650, 200), PictureCommand{CloseCommand{200}}},
    {"ShowName", command(651, 0, countedName(u"/d/b.png")), PictureCommand{ShowFileCommand{u"/d/b.png"}}},
    {"ShowLengthOneIsEmpty", command(651, 0, rawBody({1, 0, 'x', 0})), PictureCommand{ShowFileCommand{}}},
    {"ShowLengthTwoIsEmpty", command(651, 0, rawBody({2, 0, 0, 0})), PictureCommand{ShowFileCommand{}}},
    {"ShowLengthPastTheEndRefused", command(651, 0, rawBody({8, 0, 'a', 0, 'b', 0})), ECommandRefusal::BadBody},
    {"ShowWithoutLengthRefused", command(651), ECommandRefusal::BadBody},
    {"Fit", command(652), PictureCommand{FitCommand{}}},
    {"Lock", command(653), PictureCommand{PaintLockCommand{true}}},
    {"Unlock", command(654), PictureCommand{PaintLockCommand{false}}},
    {"NewViewerId", command(655, 0, rawBody({1, 2, 3, 4, 5, 6, 7, 0xff})),
     PictureCommand{ViewerIdCommand{0xff07060504030201ull}}},
    {"ViewerIdOneByteShortRefused", command(655, 0, rawBody({1, 2, 3, 4, 5, 6, 7})), ECommandRefusal::BadBody},
    {"HeadOnlyIsEnough", cut(command(652), 24), PictureCommand{FitCommand{}}},
    {"TwentyThreeBytesRefused", cut(command(650), 23), ECommandRefusal::TooShort},
    {"ForeignSignRefused", withSign(command(650), 0x4B58), ECommandRefusal::BadSign},
    {"UnknownSubType", command(656), ECommandRefusal::UnknownSubType},
};

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, DecodeOrRefuse) {
    EXPECT_TRUE(sameCommand(decodePictureCommand(GetParam().datagram), GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Host, Commands, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Four flat quadrants: colours survive JPEG and any scaling away from their edges.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red is top left, green top right, blue bottom left and yellow bottom right. With an
            // odd size the middle column and row go to the right and bottom: at width 5, x = 2 is
            // already right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? 0xffffff00 : 0xff0000ff) : (right ? 0xff00ff00 : 0xffff0000));
        }
    return image;
}

// Each case gets a fresh fixture and with it an empty scratch folder, so no cache from another
// case can be found.
class PictureFiles : public ::testing::Test {
protected:
    // Qt looks for its image format plugins through the application object, so one must exist
    // before a picture is saved or loaded.
    void SetUp() override { testsupport::coreApp(); }
    fs::path write(const char* name, const QImage& image, const char* format) {
        const fs::path file = dir_.path() / name;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), format));
        return file;
    }
    testsupport::ScratchDir dir_;
};

TEST_F(PictureFiles, CameraPictureIsCachedOnceAndReused) {
    const fs::path photo = write("photo.JPG", quadrants(64, 48), "JPG");
    const fs::path cache = dir_.path() / "Ext" / "photo.JPG.s.bmp";
    // The cache name keeps the whole file name with its extension, so photo.JPG and photo.png in
    // one folder do not share a cache.
    ASSERT_EQ(bitmapCachePath(photo), cache);

    const auto first = loadPicture(photo);
    ASSERT_TRUE(first.picture);
    EXPECT_EQ(first.picture->size(), QSize(64, 48));
    // Made after the first showing, as the loading thread does.
    ASSERT_TRUE(first.cacheToMake);
    EXPECT_FALSE(fs::exists(cache));
    ASSERT_TRUE(makeBitmapCache(photo));
    ASSERT_TRUE(fs::is_regular_file(cache));
    EXPECT_TRUE(QImage(QString::fromStdString(cache.string()), "BMP").size() == QSize(64, 48));

    // An hour back, so a rewrite shows even within the file system's time grain.
    const auto old = fs::last_write_time(cache) - std::chrono::hours(1);
    fs::last_write_time(cache, old);
    const auto again = loadPicture(photo);
    ASSERT_TRUE(again.picture);
    EXPECT_FALSE(again.cacheToMake);
    EXPECT_EQ(fs::last_write_time(cache), old);
    // Exact equality holds although the source is a JPEG: the bitmap stores the decoded pixels
    // without further loss.
    EXPECT_EQ(again.picture->pixel(5, 5), first.picture->pixel(5, 5));
}

TEST_F(PictureFiles, OtherKindsAreReadDirectly) {
    const fs::path file = write("plain.bmp", quadrants(20, 10), "BMP");
    const auto load = loadPicture(file);
    ASSERT_TRUE(load.picture);
    // In a 20 by 10 picture (15, 8) lies right of 10 and below 5, so it is yellow. The mask drops
    // the alpha byte.
    EXPECT_EQ(load.picture->pixel(15, 8) & 0xffffff, 0xffff00u);
    EXPECT_FALSE(fs::exists(dir_.path() / "Ext"));
}

TEST_F(PictureFiles, FailuresShowNothingAndLeaveNoCache) {
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the load below.
        std::ofstream(dir_.path() / "broken.jpg") << "\xff\xd8\xff not really a picture";
    }
    const auto broken = loadPicture(dir_.path() / "broken.jpg");
    EXPECT_FALSE(broken.picture);
    EXPECT_EQ(broken.failure, ELoadFailure::Unreadable);
    EXPECT_FALSE(fs::exists(dir_.path() / "Ext" / "broken.jpg.s.bmp"));

    const auto missing = loadPicture(dir_.path() / "none.png");
    EXPECT_FALSE(missing.picture);
    EXPECT_EQ(missing.failure, ELoadFailure::Missing);

    // A file where the cache folder belongs: no cache can be written.
    testsupport::ScratchDir blocked;
    // A second scratch folder is used because the loads above may already have made "Ext" as a
    // real folder in the first.
    std::ofstream(blocked.path() / "Ext") << "in the way";
    const fs::path png = blocked.path() / "b.png";
    ASSERT_TRUE(quadrants(8, 8).save(QString::fromStdString(png.string()), "PNG"));
    // The PNG itself is sound, yet no picture comes back: the cache's folder is prepared before
    // the decode, and failing there ends the load.
    const auto unwritable = loadPicture(png);
    EXPECT_FALSE(unwritable.picture);
    EXPECT_EQ(unwritable.failure, ELoadFailure::CacheNotWritten);
}

struct LoadSizeRow {
    const char* name;
    QSize full;
    std::optional<QSize> fitTo;
    QSize loaded;
};

class LoadSize : public ::testing::TestWithParam<LoadSizeRow> {};

TEST_P(LoadSize, HalvesWhileTheViewerIsStillCovered) {
    const LoadSizeRow row = GetParam();
    EXPECT_EQ(loadSize(row.full, row.fitTo), row.loaded);
}

// For 6000x4000 in 1920x1080 the half, 3000x2000, covers the viewer, but the quarter, 1500x1000,
// is too narrow. Both sides must be covered, so a viewer 3000 high rules out even the half. Odd
// sizes round up at each halving: 6001 to 3001 to 1501. An empty viewer counts as no viewer;
// otherwise every size would cover it and the eighth would be taken.
INSTANTIATE_TEST_SUITE_P(Rows, LoadSize, ::testing::Values(
    LoadSizeRow{"CameraInHd", {6000, 4000}, QSize(1920, 1080), {3000, 2000}},
    LoadSizeRow{"CameraInQuarterHd", {6000, 4000}, QSize(960, 540), {1500, 1000}},
    LoadSizeRow{"AtMostAnEighth", {16000, 16000}, QSize(100, 100), {2000, 2000}},
    LoadSizeRow{"OddSizesRoundUp", {6001, 4001}, QSize(1500, 1000), {1501, 1001}},
    LoadSizeRow{"TallViewerKeepsHeight", {6000, 4000}, QSize(1000, 3000), {6000, 4000}},
    LoadSizeRow{"SmallerThanViewer", {640, 480}, QSize(1920, 1080), {640, 480}},
    LoadSizeRow{"NoViewerSize", {6000, 4000}, std::nullopt, {6000, 4000}},
    LoadSizeRow{"EmptyViewer", {6000, 4000}, QSize(0, 0), {6000, 4000}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture four times the viewer's size each way is read at a quarter, from
// the JPEG and from its cache alike, and keeps its quadrants.
TEST_F(PictureFiles, LargePictureIsReadForTheViewer) {
    const fs::path photo = write("large.jpg", quadrants(1600, 1200), "JPG");
    // Exactly a quarter of the picture each way, so this also checks that a size equal to the
    // viewer's counts as covering it.
    const QSize viewer(400, 300);
    const auto first = loadPicture(photo, viewer);
    ASSERT_TRUE(first.picture);
    EXPECT_EQ(first.fullSize, QSize(1600, 1200));
    EXPECT_EQ(first.picture->size(), QSize(400, 300));
    ASSERT_TRUE(makeBitmapCache(photo));
    EXPECT_EQ(QImage(QString::fromStdString(bitmapCachePath(photo).string()), "BMP").size(), QSize(1600, 1200))
        << "the cache holds the whole picture";
    const auto cached = loadPicture(photo, viewer);
    ASSERT_TRUE(cached.picture);
    EXPECT_EQ(cached.fullSize, QSize(1600, 1200));
    EXPECT_EQ(cached.picture->size(), QSize(400, 300));
    for (const auto* load : {&first, &cached}) {
        const QImage& p = *load->picture;
        // The first element is spelled out as a tuple because the type of the list is deduced from
        // it; the bare braces after it could not give one. All four points lie well away from the
        // quadrant edges at x = 200 and y = 150.
        for (const auto& [x, y, colour] : {std::tuple{50, 50, 0xff0000u}, {350, 50, 0x00ff00u},
                                           {50, 250, 0x0000ffu}, {350, 250, 0xffff00u}}) {
            const QRgb got = p.pixel(x, y);
            // The tolerance allows for JPEG's loss, which is also in the cache since that was
            // decoded from the JPEG. It is still far too small to take one quadrant's colour for
            // another's.
            EXPECT_NEAR(qRed(got), int(colour >> 16 & 0xff), 24) << x << "," << y;
            EXPECT_NEAR(qGreen(got), int(colour >> 8 & 0xff), 24) << x << "," << y;
            EXPECT_NEAR(qBlue(got), int(colour & 0xff), 24) << x << "," << y;
        }
    }
    // Without a viewer's size, the whole picture.
    EXPECT_EQ(loadPicture(photo).picture->size(), QSize(1600, 1200));
}

// A grey picture's cache is an 8-bit bitmap with a colour table: not read
// row by row but by the general reader, and still at the viewer's size.
TEST_F(PictureFiles, GreyCacheGoesThroughTheGeneralReader) {
    QImage grey(800, 600, QImage::Format_Grayscale8);
    grey.fill(200);
    const fs::path photo = write("grey.jpg", grey, "JPG");
    ASSERT_TRUE(makeBitmapCache(photo));
    const auto cached = loadPicture(photo, QSize(200, 150));
    ASSERT_TRUE(cached.picture);
    EXPECT_EQ(cached.picture->size(), QSize(200, 150));
    // A flat grey stays near 200 at any scale; a colour table ignored or misread would move it
    // further than 8.
    EXPECT_NEAR(qGray(cached.picture->pixel(100, 75)), 200, 8);
}

// A picture read at a quarter for a small viewer is read again once the form
// grows past it (once for each size); one read whole never is.
TEST(PictureForm, AskForThePictureAgainWhenOutgrown) {
    testsupport::coreApp();
    // State and counter are declared before the form, so they outlive it; the hook holds the
    // counter by reference.
    TPictureState state;
    int reloads = 0;
    TMainForm form(state, "kwxImageShower_77", 1, TMainForm::Hooks{[] { return uint64_t{0}; }, {}, {}, [&] { ++reloads; }});
    form.resize(100, 75);
    form.show();  // a hidden widget gets its resize events only when shown
    // Hands the form a picture by the same message a finished load uses. sendPostedEvents handles
    // it before returning, so loaded() already reflects this delivery. A full size above the
    // picture's own tells the form that a larger reading exists.
    auto deliver = [&](QSize picture, QSize full) {
        PictureLoad load;
        load.picture = quadrants(picture.width(), picture.height());
        load.fullSize = full;
        platform::postMessage(&form, kPictureLoadedMessage, 0, 0,
                              platform::makePayload(LoadedPicture{0, "big.jpg", std::move(load)}));
        QCoreApplication::sendPostedEvents(&form);
        return form.loaded();
    };
    ASSERT_TRUE(deliver({100, 75}, {400, 300}));
    EXPECT_EQ(reloads, 0);
    // The form is now 200x150 and the picture at hand 100x75 out of 400x300, so one request goes
    // out.
    form.resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(form.scaledPicture().size(), QSize(200, 150)) << "the picture at hand stands in meanwhile";
    // Neither step may ask again: the first repeats a size already asked for, the second is
    // smaller than the picture at hand.
    form.resize(200, 150);
    form.resize(60, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    // Picture and full size are equal here, so reading the file again could give no more pixels,
    // however far the form grows.
    ASSERT_TRUE(deliver({200, 150}, {200, 150}));
    form.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1) << "a picture read whole was asked for again";
}

TEST(Stretch, FillsTheWholeSizeKeepingEachQuadrant) {
    const QImage stretched = stretchPicture(quadrants(40, 40), QSize(300, 100));
    ASSERT_EQ(stretched.size(), QSize(300, 100));
    // The samples sit 10 pixels in from each side. The source's middle at 20 lands on x = 150 and
    // y = 50, so each falls inside its own quadrant.
    EXPECT_EQ(stretched.pixel(10, 10) & 0xffffff, 0xff0000u);
    EXPECT_EQ(stretched.pixel(290, 10) & 0xffffff, 0x00ff00u);
    EXPECT_EQ(stretched.pixel(10, 90) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(stretched.pixel(290, 90) & 0xffffff, 0xffff00u);
    // A null source or a size with an empty side gives a null image, which callers can test for
    // before painting.
    EXPECT_TRUE(stretchPicture(QImage(), QSize(10, 10)).isNull());
    EXPECT_TRUE(stretchPicture(quadrants(4, 4), QSize(0, 10)).isNull());
}

}  // namespace
}  // namespace pictureplayer
