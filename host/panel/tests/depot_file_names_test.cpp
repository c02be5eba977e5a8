// Depot files whose names are no UTF-8: each is a tile of its own, and the
// tile names its file by the bytes the file system spells it with.
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "host/panel/kit/file_name_text.h"
#include "host/panel/kit/label.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/tiles/picture_thumbnail.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::optional<std::vector<fs::path>> listAll(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    if (ec) return std::nullopt;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DepotFileNames, NamesThatDifferOnlyInBytesThatAreNoUtf8StayTwoTilesAndGoOneByOne) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    const auto video = dir.path() / "Video";
    fs::create_directories(video);
    const auto first = video / "bad\xfe.mp4", second = video / "bad\xff.mp4";
    for (const auto& f : {first, second}) std::ofstream(f) << "x";
    TVideoFileListView view(nullptr, {video, listAll});
    view.StartSearch();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.Paths().size() == 2; }, 10s))
        << view.Paths().size() << " tile(s)";
    EXPECT_EQ(view.Paths(), (std::vector<fs::path>{first, second}));
    EXPECT_NE(view.Get_ViewItem(0)->Label_tp()->text(), view.Get_ViewItem(1)->Label_tp()->text());

    fs::remove(first);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.Paths().size() == 1; }, 10s));
    EXPECT_EQ(view.Paths(), std::vector<fs::path>{second});
    view.Delete(second);
    EXPECT_TRUE(view.Paths().empty());
}

TEST(DepotFileNames, APictureNamedWithBytesThatAreNoUtf8GetsItsThumbnail) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && image.save(&out, "PNG"));
    const auto picture = dir.path() / "caf\xe9.png";
    std::ofstream(picture, std::ios::binary).write(png.constData(), png.size());
    const auto thumbnail = pictureThumbnail(picture);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->info, QStringLiteral("64 x 48"));
}

// The mapping the panel keeps names by, against the one the control server
// lists them with to consoles: the same text, and back to the same bytes.
TEST(DepotFileNames, TheTextOfANameIsTheConsolesAndMapsBack) {
    for (const std::string bytes : {"a.mp4", "bad\xfe.mp4", "caf\xe9.jpg", "\xef\xbf\xbd.mp4", "新闻.mp4"}) {
        const QString text = fileNameText(bytes);
        EXPECT_EQ(text.toStdU16String(), platform::fileNameToUtf16(bytes));
        EXPECT_EQ(fileNameOf(text).native(), bytes);
    }
}

}  // namespace
