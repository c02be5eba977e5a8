#include "host/panel/lists/window_list_rules.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace panel {
namespace {

using platform::WindowType;

WindowCandidate normal() {
    WindowCandidate c;
    c.facts.rect = {10, 10, 640, 480};
    c.facts.viewable = true;
    c.facts.caption = "Report - Editor";
    c.program = "/usr/bin/editor";
    return c;
}

struct FilterCase {
    const char* name;
    void (*change)(WindowCandidate&);
    const char* refusedBy;  // nullptr: listed
};

const WindowFilterContext kContext{"/opt/wall/Bin/wallhost", {"/usr/bin/onboard"}};

const FilterCase kFilterCases[] = {
    {"normal", [](WindowCandidate&) {}, nullptr},
    {"dialog", [](WindowCandidate& c) { c.facts.type = WindowType::Dialog; }, nullptr},
    {"unknown program", [](WindowCandidate& c) { c.program.clear(); }, nullptr},
    {"one pixel", [](WindowCandidate& c) { c.facts.rect.width = c.facts.rect.height = 1; }, nullptr},
    {"similar caption", [](WindowCandidate& c) { c.facts.caption = "KWX_QDMX_QFW "; }, nullptr},
    {"unmapped", [](WindowCandidate& c) { c.facts.viewable = false; }, "not viewable"},
    {"override-redirect", [](WindowCandidate& c) { c.facts.overrideRedirect = true; }, "override-redirect"},
    {"transient", [](WindowCandidate& c) { c.facts.transient = true; }, "transient for another window"},
    {"utility", [](WindowCandidate& c) { c.facts.type = WindowType::Utility; }, "helper window type"},
    {"desktop", [](WindowCandidate& c) { c.facts.type = WindowType::Desktop; }, "helper window type"},
    {"dock", [](WindowCandidate& c) { c.facts.type = WindowType::Dock; }, "helper window type"},
    {"toolbar", [](WindowCandidate& c) { c.facts.type = WindowType::Toolbar; }, "helper window type"},
    {"menu", [](WindowCandidate& c) { c.facts.type = WindowType::Menu; }, "helper window type"},
    {"splash", [](WindowCandidate& c) { c.facts.type = WindowType::Splash; }, "helper window type"},
    {"notification", [](WindowCandidate& c) { c.facts.type = WindowType::Notification; }, "helper window type"},
    {"zero width", [](WindowCandidate& c) { c.facts.rect.width = 0; }, "empty"},
    {"negative height", [](WindowCandidate& c) { c.facts.rect.height = INT_MIN; }, "empty"},
    {"sub-controller", [](WindowCandidate& c) { c.facts.caption = "KWX_QDMX_QFW"; }, "the system's own caption"},
    {"host main window", [](WindowCandidate& c) { c.facts.caption = "KWX_QDMX"; }, "the system's own caption"},
    {"host program", [](WindowCandidate& c) { c.program = "/opt/wall/Bin/wallhost"; }, "the host's own program"},
    {"keyboard", [](WindowCandidate& c) { c.program = "/usr/bin/onboard"; }, "the host's own program"},
    {"keyboard window",
     [](WindowCandidate& c) {
         c.facts.caption = "Onboard";
         c.program = "/usr/bin/python3.11";
     },
     "the on-screen keyboard"},
    {"keyboard settings", [](WindowCandidate& c) { c.facts.caption = "Onboard Preferences"; }, nullptr},
    {"lower-case caption", [](WindowCandidate& c) { c.facts.caption = "onboard"; }, nullptr},
    {"another script", [](WindowCandidate& c) { c.program = "/usr/bin/python3.11"; }, nullptr},
};

class WindowFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(WindowFilter, ListsOnlyApplicationWindows) {
    WindowCandidate c = normal();
    GetParam().change(c);
    const WindowRule* rule = refusingRule(c, kContext);
    if (!GetParam().refusedBy) {
        EXPECT_EQ(rule, nullptr) << rule->name;
    } else {
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->name, GetParam().refusedBy);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(WindowListCaption, KeepsAtMost255Characters) {
    EXPECT_EQ(listCaption(std::string(255, 'a')).size(), 255u);
    EXPECT_EQ(listCaption(std::string(256, 'a')).size(), 255u);
    EXPECT_EQ(listCaption(""), u"");
    // a character outside the basic plane is never cut in half
    const std::string wide = std::string(254, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(listCaption(wide), std::u16string(254, u'a'));
}

WindowListEntry entry(uint32_t handle, std::u16string caption, std::u16string program, int w = 0, int h = 0) {
    WindowListEntry e{handle, std::move(caption), std::move(program), w, h, {}};
    if (w > 0 && h > 0) e.pixels.assign(size_t(w) * h, 0x112233);
    return e;
}

struct SizeCase {
    const char* name;
    WindowListEntry entry;
    size_t bytes;
};

TEST(WindowListEncoding, TakesTheSizeOfItsParts) {
    const SizeCase cases[] = {
        {"no picture", entry(5, u"abc", u"ed"), 4 + (2 + 8) + (2 + 6) + 5},
        {"empty texts", entry(5, u"", u""), 4 + 4 + 4 + 5},
        {"thumbnail", entry(5, u"abc", u"ed", 200, 150), 4 + (2 + 8) + (2 + 6) + 5 + 90000},
        {"one pixel", entry(5, u"abc", u"ed", 1, 1), 4 + (2 + 8) + (2 + 6) + 5 + 3},
        {"pixels short of the size", [] {
             auto e = entry(5, u"abc", u"ed", 200, 150);
             e.pixels.pop_back();
             return e;
         }(), 4 + (2 + 8) + (2 + 6) + 5},
        {"size without pixels", [] {
             auto e = entry(5, u"abc", u"ed");
             e.width = 200;
             e.height = 150;
             return e;
         }(), 4 + (2 + 8) + (2 + 6) + 5},
        {"negative size", [] {
             auto e = entry(5, u"abc", u"ed");
             e.width = -1;
             e.height = INT_MIN;
             return e;
         }(), 4 + (2 + 8) + (2 + 6) + 5},
        {"wider than a u16", [] {
             auto e = entry(5, u"abc", u"ed");
             e.width = 65536;
             e.height = 1;
             e.pixels.assign(65536, 0);
             return e;
         }(), 4 + (2 + 8) + (2 + 6) + 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = EncodeItemList({&c.entry, 1});
        ASSERT_EQ(bytes.size(), c.bytes);
        common::ByteReader r(bytes);
        EXPECT_EQ(r.u32(), 5u);
        readCountedString(r);
        readCountedString(r);
        const uint16_t w = r.u16(), h = r.u16();
        EXPECT_EQ(r.u8(), 3);
        EXPECT_EQ(size_t(w) * h * 3, c.bytes - r.offset());
    }
}

TEST(WindowListEncoding, PixelsAreBlueGreenRedBottomRowFirst) {
    // a banded picture: each row its own colour
    WindowListEntry e = entry(0x01020304, u"banded", u"paint", 2, 3);
    const uint32_t bands[] = {0xff0000, 0x00ff00, 0x0000ff};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) e.pixels[size_t(y) * 2 + x] = bands[y] | uint32_t(x);
    const auto bytes = EncodeItemList({&e, 1});
    common::ByteReader r(bytes);
    EXPECT_EQ(r.u32(), 0x01020304u);
    EXPECT_EQ(readCountedString(r), u"banded");
    EXPECT_EQ(readCountedString(r), u"paint");
    EXPECT_EQ(r.u16(), 2);
    EXPECT_EQ(r.u16(), 3);
    EXPECT_EQ(r.u8(), 3);
    const std::vector<uint8_t> pixels(bytes.begin() + ptrdiff_t(r.offset()), bytes.end());
    const std::vector<uint8_t> expected = {
        0xff, 0, 0, 0xff, 0, 0,  // bottom row (blue) first: B G R
        0, 0xff, 0, 1, 0xff, 0,  // green
        0, 0, 0xff, 1, 0, 0xff,  // top row (red) last
    };
    EXPECT_EQ(pixels, expected);
}

TEST(WindowListMessage, CarriesTheCountAndAnEmptyListIsTheBareHead) {
    const auto bare = encodeWindowListMessage({});
    ASSERT_EQ(bare.size(), kMessageHeadSize);
    auto head = RMessageHead_Head::read(bare);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->MainType_e8, 1);
    EXPECT_EQ(head->SubType_e16, 207);
    EXPECT_EQ(head->Sender_e16, 30006);
    EXPECT_EQ(head->Recevier_e16, 30014);
    EXPECT_EQ(head->Head_r.Size_u32, 24u);
    EXPECT_EQ(head->Value_n32, 0);

    const WindowListEntry two[] = {entry(1, u"a", u"b"), entry(2, u"c", u"d", 200, 150)};
    const auto message = encodeWindowListMessage(two);
    head = RMessageHead_Head::read(message);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Value_n32, 2);
    EXPECT_EQ(head->Head_r.Size_u32, message.size());
    EXPECT_EQ(message.size(), 24 + EncodeItemList(two).size());
}

}  // namespace
}  // namespace panel
