// The console's readers of the pushed source lists against the host's own
// writers: what one writes the other reads back, and a cut or lying message
// ends the walk with the records that were whole, never reading past it.
#include <gtest/gtest.h>

#include <memory>

#include "common/base/message.h"
#include "console/multi/sources/source_list_decoders.h"
#include "host/panel/lists/website_list_view.h"
#include "testsupport/qt_app.h"

namespace {

using console::decodeAppList;
using console::decodeInputList;
using console::decodeWebsiteList;
using console::decodeWindowList;

// The body of a whole message (after its 24-byte head).
std::vector<uint8_t> bodyOf(const std::vector<uint8_t>& message) {
    EXPECT_GE(message.size(), kMessageHeadSize);
    return {message.begin() + kMessageHeadSize, message.end()};
}

int32_t countOf(const std::vector<uint8_t>& message) {
    return RMessageHead_Head::read(message)->Value_n32;
}

std::vector<uint8_t> encodeInputs(const std::vector<panel::RInputerTile>& tiles) {
    testsupport::guiApp();
    panel::TInputerListView view;
    for (const auto& t : tiles) view.Add_ViewItem(730, 130)->Source_r = t;
    return view.EncodeInputList();
}

panel::RInputerTile input(std::u16string id, std::u16string name) {
    panel::RInputerTile t;
    for (size_t i = 0; i < t.Head_au8.size(); ++i) t.Head_au8[i] = uint8_t(i * 7 + 1);
    t.ID_s16 = std::move(id);
    t.Second_s16 = u"二";
    t.Name_s16 = std::move(name);
    t.Description_s16 = u"描述 ü";
    return t;
}

panel::RWebsiteSite site(std::u16string name, std::u16string password) {
    panel::RWebsiteSite s;
    s.Name_s16 = std::move(name);
    s.Site_s16 = u"http://127.0.0.1/页";
    s.Browser_u8 = 1;
    s.AutoLogon_b8 = true;
    s.UserName_s16 = u"操作员";
    s.Password_s16 = std::move(password);
    s.TimedUpdate_b8 = true;
    s.UpdateTime_u32 = 0xA1B2C3D4;
    return s;
}

panel::WindowListEntry window(uint32_t handle, int width, int height) {
    panel::WindowListEntry e;
    e.handle = handle;
    e.caption = u"窗口 ä";
    e.program = u"prog";
    e.width = width;
    e.height = height;
    for (int i = 0; i < width * height; ++i) e.pixels.push_back(uint32_t(i * 2654435761u) & 0xFFFFFF);
    return e;
}

panel::RAppProgram app(uint64_t id, std::u16string name) {
    return {id, std::move(name), u"/usr/bin/程序", u"-x ü", u"提示"};
}

TEST(SourceListDecoders, InputsRoundTrip) {
    const std::vector<std::vector<panel::RInputerTile>> table{
        {},
        {input(u"1", u"桌面 ä")},
        {input(u"", u""), input(u"id-2", u"second"), input(u"3", u"第三")},
    };
    for (const auto& tiles : table) {
        const auto body = encodeInputs(tiles);
        const auto back = decodeInputList(int32_t(tiles.size()), body);
        ASSERT_EQ(back.size(), tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(back[i].Head_au8, tiles[i].Head_au8);
            EXPECT_EQ(back[i].ID_s16, tiles[i].ID_s16);
            EXPECT_EQ(back[i].Second_s16, tiles[i].Second_s16);
            EXPECT_EQ(back[i].Name_s16, tiles[i].Name_s16);
            EXPECT_EQ(back[i].Description_s16, tiles[i].Description_s16);
        }
    }
}

TEST(SourceListDecoders, WebsitesRoundTripWithPasswordsAsTyped) {
    const std::vector<std::vector<panel::RWebsiteSite>> table{
        {},
        {site(u"站点", u"密码 pässword")},
        {site(u"a", u""), site(u"b", u"p")},
    };
    for (const auto& sites : table) {
        const auto message = panel::websiteListMessage(sites);
        EXPECT_EQ(decodeWebsiteList(countOf(message), bodyOf(message)), sites);
    }
}

TEST(SourceListDecoders, WindowsRoundTripWithPictures) {
    const std::vector<std::vector<panel::WindowListEntry>> table{
        {},
        {window(7, 0, 0)},
        {window(0x80000001u, 40, 30), window(9, 0, 0), window(10, 1, 1)},
    };
    for (const auto& windows : table) {
        const auto message = panel::encodeWindowListMessage(windows);
        const auto back = decodeWindowList(countOf(message), bodyOf(message));
        ASSERT_EQ(back.size(), windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(back[i].handle, windows[i].handle);
            EXPECT_EQ(back[i].caption, windows[i].caption);
            EXPECT_EQ(back[i].program, windows[i].program);
            EXPECT_EQ(back[i].width, windows[i].width);
            EXPECT_EQ(back[i].height, windows[i].height);
            EXPECT_EQ(back[i].pixels, windows[i].pixels);
        }
    }
}

TEST(SourceListDecoders, AppsRoundTrip) {
    const std::vector<std::vector<panel::RAppProgram>> table{
        {},
        {app(0xFFFFFFFFFFFFFFFFull, u"应用")},
        {app(1, u""), app(2, u"b")},
    };
    for (const auto& apps : table) {
        const auto message = panel::appListMessage(apps);
        EXPECT_EQ(decodeAppList(countOf(message), bodyOf(message)), apps);
    }
}

// Every list, two records: the decoder under every cut of the body and with
// counts that lie. Each cut is its own exact-sized heap copy, so a read past
// it shows under the sanitizer build.
struct CutRow {
    const char* name;
    std::vector<uint8_t> body;
    size_t firstSize;  // bytes of the first record
    std::function<size_t(int32_t, std::span<const uint8_t>)> decodedCount;
};

std::vector<CutRow> cutRows() {
    std::vector<CutRow> rows;
    auto add = [&](const char* name, std::vector<uint8_t> one, std::vector<uint8_t> both, auto decode) {
        rows.push_back({name, std::move(both), one.size(),
                        [decode](int32_t n, std::span<const uint8_t> d) { return decode(n, d).size(); }});
    };
    add("inputs", encodeInputs({input(u"1", u"a")}), encodeInputs({input(u"1", u"a"), input(u"2", u"桌")}),
        decodeInputList);
    add("websites", bodyOf(panel::websiteListMessage(std::vector{site(u"a", u"p")})),
        bodyOf(panel::websiteListMessage(std::vector{site(u"a", u"p"), site(u"b", u"q")})), decodeWebsiteList);
    add("windows", bodyOf(panel::encodeWindowListMessage(std::vector{window(1, 4, 3)})),
        bodyOf(panel::encodeWindowListMessage(std::vector{window(1, 4, 3), window(2, 2, 2)})), decodeWindowList);
    add("apps", bodyOf(panel::appListMessage(std::vector{app(1, u"a")})),
        bodyOf(panel::appListMessage(std::vector{app(1, u"a"), app(2, u"b")})), decodeAppList);
    return rows;
}

TEST(SourceListDecoders, CutBodiesKeepTheWholeRecords) {
    for (const auto& row : cutRows()) {
        SCOPED_TRACE(row.name);
        for (size_t n = 0; n <= row.body.size(); ++n) {
            auto cut = std::make_unique<uint8_t[]>(n + 1);  // never size 0; only n bytes are handed on
            std::copy(row.body.begin(), row.body.begin() + n, cut.get());
            const size_t expected = n == row.body.size() ? 2 : n >= row.firstSize ? 1 : 0;
            EXPECT_EQ(row.decodedCount(2, std::span(cut.get(), n)), expected) << "cut at " << n;
        }
    }
}

TEST(SourceListDecoders, LyingCountsEndTheWalk) {
    for (const auto& row : cutRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.decodedCount(3, row.body), 2u);
        EXPECT_EQ(row.decodedCount(0x7FFFFFFF, row.body), 2u);
        EXPECT_EQ(row.decodedCount(1, row.body), 1u);
        EXPECT_EQ(row.decodedCount(0, row.body), 0u);
        EXPECT_EQ(row.decodedCount(-1, row.body), 0u);
    }
}

TEST(SourceListDecoders, OversizedStringsAndPicturesAreRefused) {
    // A first string length of 0xFFFF in each list.
    auto withLength = [](std::vector<uint8_t> body, size_t at) {
        body[at] = 0xFF;
        body[at + 1] = 0xFF;
        return body;
    };
    const auto inputs = encodeInputs({input(u"1", u"a")});
    EXPECT_TRUE(decodeInputList(1, withLength(inputs, 24)).empty());
    const auto web = bodyOf(panel::websiteListMessage(std::vector{site(u"a", u"p")}));
    EXPECT_TRUE(decodeWebsiteList(1, withLength(web, 1)).empty());
    const auto apps = bodyOf(panel::appListMessage(std::vector{app(1, u"a")}));
    EXPECT_TRUE(decodeAppList(1, withLength(apps, 8)).empty());

    // A window whose width x height x 3 runs past the data, up to 0xFFFF x 0xFFFF.
    const auto one = bodyOf(panel::encodeWindowListMessage(std::vector{window(1, 4, 3)}));
    const size_t sizeAt = 4 + countedStringSize(u"窗口 ä") + countedStringSize(u"prog");
    ASSERT_EQ(one[sizeAt], 4);
    ASSERT_EQ(one[sizeAt + 2], 3);
    for (auto [w, h] : {std::pair{4, 4}, {5, 3}, {0xFFFF, 0xFFFF}, {0xFFFF, 1}}) {
        auto body = one;
        body[sizeAt] = uint8_t(w);
        body[sizeAt + 1] = uint8_t(w >> 8);
        body[sizeAt + 2] = uint8_t(h);
        body[sizeAt + 3] = uint8_t(h >> 8);
        EXPECT_TRUE(decodeWindowList(1, body).empty()) << w << " x " << h;
    }
    // 0 x 0 with nothing after it is a whole record.
    const auto empty = bodyOf(panel::encodeWindowListMessage(std::vector{window(1, 0, 0)}));
    EXPECT_EQ(decodeWindowList(1, empty).size(), 1u);
}

}  // namespace
