// Picture thumbnails: made scaled with their size as information, cached in
// Ext/, taken from the cache next time; a picture that does not decode stays bare.
#include <gtest/gtest.h>

#include <fstream>

#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/tiles/picture_thumbnail.h"
#include "platform/files.h"
#include "host/panel/lists/utf16_lines.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Makes the parent folder first, because QImage::save creates none. ASSERT_TRUE in a helper
// returns only from the helper: a failed save marks the test failed, but the calling test runs on.
void savePicture(const fs::path& p, QSize size, const char* format) {
    fs::create_directories(p.parent_path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(p.string()), format));
}

// Regular files only, so the Ext folder that a thumbnail adds beside the pictures does not become
// an item. An error at the start or partway gives nullopt instead of a short list. The order is
// whatever directory_iterator yields.
std::optional<std::vector<fs::path>> listAll(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    if (ec) return std::nullopt;
    return out;
}

struct Thumbnails : ::testing::Test {
    Thumbnails() { testsupport::widgetApp(); }
    testsupport::ScratchDir dir;
    // Built from dir, so it must stay declared after it.
    fs::path image = dir.path() / "Image";
};

TEST_F(Thumbnails, PngAndJpegGetTheirSizeAndACacheTheNextStartUses) {
    savePicture(image / "a.png", {640, 480}, "PNG");
    savePicture(image / "b.jpg", {300, 1000}, "JPG");
    for (auto [name, info] : {std::pair{"a.png", "640 x 480"}, std::pair{"b.jpg", "300 x 1000"}}) {
        const auto t = pictureThumbnail(image / name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->info, QString::fromLatin1(info));
        EXPECT_LE(t->picture.width(), kThumbnailWidth);
        EXPECT_LE(t->picture.height(), kThumbnailHeight);
        EXPECT_TRUE(fs::exists(image / "Ext" / (std::string(name) + ".bmp")));
        EXPECT_EQ(utf16Lines(platform::readFile(image / "Ext" / (std::string(name) + ".txt"), 600).bytes),
                  std::vector<std::u16string>{QString::fromLatin1(info).toStdU16String()});
    }
    // The picture itself now would not decode: only the cache can answer.
    std::ofstream(image / "a.png", std::ios::trunc) << "not a picture";
    // The stream above is a temporary, closed at the end of its statement, so the bad bytes are on
    // disk before this call. A picture rewritten after its cache was made still gets the cached
    // answer.
    const auto again = pictureThumbnail(image / "a.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->info, QStringLiteral("640 x 480"));
}

TEST_F(Thumbnails, ACorruptJpegLeavesItsTileBareAndTheListGoesOn) {
    fs::create_directories(image);
    std::ofstream(image / "a.jpg") << "\xFF\xD8\xFF garbage";
    savePicture(image / "b.png", {40, 30}, "PNG");
    EXPECT_FALSE(pictureThumbnail(image / "a.jpg"));
    TImageFileListView view(nullptr, {image, listAll});
    view.StartSearch();
    // Waiting on the second item shows that the list got past the picture that failed. The count
    // is tested first, so item 1 is not asked for before it exists.
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        return view.ItemCount_n32p() == 2 && view.Get_ViewItem(1)->Info_tp()->text() == QStringLiteral("40 x 30");
    }, 10s));
    EXPECT_TRUE(view.Get_ViewItem(0)->Image_tp()->Picture().isNull());
    EXPECT_FALSE(view.Get_ViewItem(1)->Image_tp()->Picture().isNull());
    // A failed decode must leave no cache entry, or the next start would take it for a finished
    // thumbnail.
    EXPECT_FALSE(fs::exists(image / "Ext" / "a.jpg.bmp"));
}

struct InfoCase {
    const char* name;
    Bytes bytes;
    // Expected length in UTF-16 units, not bytes.
    size_t characters;
};
class InfoFile : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoFile, ReadsToTheFirstNulOr256Characters) {
    EXPECT_EQ(static_cast<size_t>(readThumbnailInfo(GetParam().bytes).size()), GetParam().characters);
}

Bytes repeated(size_t characters) { return utf16Bytes(std::u16string(characters, u'x')); }
Bytes withNul() {
    auto b = utf16Bytes(u"ab");
    // A NUL unit, then 'c' with its low byte first: the text goes on after the NUL, and the reader
    // must still stop at 2.
    b.insert(b.end(), {0, 0, 'c', 0});
    return b;
}

// In odd_byte the first two bytes make one character and the lone third is dropped, giving 1. The
// cases at 256 and 257 sit on both sides of the limit.
INSTANTIATE_TEST_SUITE_P(Infos, InfoFile,
                         ::testing::Values(InfoCase{"empty", {}, 0}, InfoCase{"odd_byte", {'a', 0, 'b'}, 1},
                                           InfoCase{"nul_ends_it", withNul(), 2},
                                           InfoCase{"largest_whole", repeated(256), 256},
                                           InfoCase{"one_past", repeated(257), 256},
                                           InfoCase{"past_512_bytes", repeated(1000), 256}),
                         testsupport::RowName());

}  // namespace
