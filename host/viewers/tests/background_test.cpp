// The background: its picture and the file that remembers it.
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

#include "host/viewers/geometry/background_picture_file.h"
#include "host/viewers/tests/viewer_rig.h"
#include "platform/files.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

// The 4096-byte cap is well above the 512 bytes of a valid file, so an oversized one would show up
// in the size check.
std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    return platform::readFile(p, 4096).bytes;
}

// A two-output wall with its own scratch folder, plus the paths the picture cases need. The
// remembered file lies in the System folder below it.
struct PictureRig {
    PictureRig() : rig(testing::gridLayout(2, 1)) {}
    std::filesystem::path dti() { return backgroundPictureFile(rig.dir.path() / "System"); }
    std::filesystem::path picture(const std::string& name) {
        const auto p = rig.dir.path() / name;
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(image.save(QString::fromStdString(p.string()), "PNG"));
        return p;
    }
    testing::WallRig rig;
};

// Follows one picture through show, restart, clear and another restart, checking the stored bytes
// as well as the object at each stage.
TEST(BackgroundPicture, ShownRememberedAndClearedToZeros) {
    PictureRig p;
    const auto png = p.picture("wall.png");
    ASSERT_TRUE(p.rig.background().Show_Image(png));
    EXPECT_EQ(p.rig.background().ImageFile_s16p(), png);
    EXPECT_EQ(p.rig.background().picture().size(), QSize(8, 4));
    const auto stored = readAll(p.dti());
    ASSERT_EQ(stored.size(), kBackgroundPictureFileSize);
    EXPECT_EQ(decodeBackgroundPicture(stored), png);
    EXPECT_FALSE(std::filesystem::exists(png.parent_path() / "Ext"));  // nothing beside the picture

    // A second background on the same folder stands for the next program start; it gets the path
    // from the file alone.
    TBackground again(*p.rig.geometry, {p.rig.dir.path() / "System", 0});
    EXPECT_EQ(again.ImageFile_s16p(), png);  // the next start shows it

    p.rig.background().Clear_Image();
    // Clearing overwrites the file with zeros instead of deleting it, and the decoder takes that
    // as no picture.
    EXPECT_EQ(readAll(p.dti()), std::vector<uint8_t>(kBackgroundPictureFileSize, 0));
    EXPECT_TRUE(p.rig.background().picture().isNull());
    TBackground cleared(*p.rig.geometry, {p.rig.dir.path() / "System", 0});
    EXPECT_TRUE(cleared.ImageFile_s16p().empty());
}

// One way to make an unusable picture. make runs inside the test because the path depends on that
// test's scratch folder.
struct BadPicture {
    std::string name;
    std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
};
class RefusesABackgroundPicture : public ::testing::TestWithParam<BadPicture> {};

TEST_P(RefusesABackgroundPicture, AndKeepsThePreviousOne) {
    PictureRig p;
    // A good picture goes first, so that a refusal has something to destroy: the path, the loaded
    // image or the stored bytes.
    const auto good = p.picture("good.png");
    ASSERT_TRUE(p.rig.background().Show_Image(good));
    const auto before = readAll(p.dti());
    EXPECT_FALSE(p.rig.background().Show_Image(GetParam().make(p.rig.dir.path())));
    EXPECT_EQ(p.rig.background().ImageFile_s16p(), good);
    EXPECT_FALSE(p.rig.background().picture().isNull());
    EXPECT_EQ(readAll(p.dti()), before);
}

// The cases fail at different stages: no file, a folder, contents that do not decode, a device
// that never ends, and a genuine picture whose path cannot be stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesABackgroundPicture,
    ::testing::Values(BadPicture{"Missing", [](const auto& d) { return d / "none.png"; }},
                      BadPicture{"Folder",
                                 [](const auto& d) {
                                     std::filesystem::create_directory(d / "dir.png");
                                     return d / "dir.png";
                                 }},
                      BadPicture{"NotAPicture",
                                 [](const auto& d) {
                                     std::ofstream(d / "text.png") << "not a picture";
                                     return d / "text.png";
                                 }},
                      BadPicture{"Device", [](const auto&) { return std::filesystem::path("/dev/zero"); }},
                      BadPicture{"PathTooLongToKeep",
                                 [](const auto& d) {
                                     // The name has 250 + 4 = 254 characters, within the usual
                                     // limit of 255 for one file name, so the picture can be
                                     // saved. Only the length of the whole path is left as a
                                     // ground for refusal.
                                     const auto p = d / (std::string(250, 'a') + ".png");
                                     QImage image(2, 2, QImage::Format_RGB32);
                                     image.fill(Qt::red);
                                     image.save(QString::fromStdString(p.string()), "PNG");
                                     return p;
                                 }}),
    testsupport::RowName{});

TEST(BackgroundPictureFile, MalformedFilesShowNoPicture) {
    testsupport::ScratchDir dir;
    const auto file = dir.path() / "DTI.ifm";
    std::ofstream(file) << "short";
    EXPECT_TRUE(readBackgroundPicture(file).empty());
    EXPECT_TRUE(readBackgroundPicture(dir.path() / "missing.ifm").empty());
    // One byte over the fixed size gives no value at all, whereas 512 zeros give a value holding
    // an empty path. Malformed and deliberately empty stay distinct.
    EXPECT_FALSE(decodeBackgroundPicture(std::vector<uint8_t>(513, 0)));
    EXPECT_EQ(decodeBackgroundPicture(std::vector<uint8_t>(512, 0)), std::filesystem::path());
}

TEST(Background, CoversTheWorkAreaWithTheWallColour) {
    testing::WallRig rig(testing::gridLayout(2, 1));
    // Two outputs of 1920 x 1080 side by side make the 3840 x 1080 area.
    EXPECT_EQ(rig.background().geometry(), QRect(0, 0, 3840, 1080));
    EXPECT_EQ(rig.background().GetParent()->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Red sits in the lowest byte of the number and blue in the third, so 0x00FF0000 must come out
    // as pure blue in the palette.
    rig.background().SetColor(0x00FF0000);
    EXPECT_EQ(rig.background().Color(), 0x00FF0000);
    EXPECT_EQ(rig.background().GetParent()->palette().color(QPalette::Window), QColor(0, 0, 255));
    // The background starts at the screen origin, so client and screen X are equal here.
    EXPECT_EQ(rig.background().ClientToScreen({5, 6}).X, 5);
}

}  // namespace
}  // namespace viewers
