// The all-viewer information as it goes on the wire.
#include <gtest/gtest.h>

#include <cstring>

#include "common/base/message.h"
#include "host/viewers/viewer/play_context.h"
#include "host/viewers/face/viewer_info.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

RWindowViwerInfo sample() {
    RWindowViwerInfo i;
    i.ParentID_u64 = 0x0102030405060708ULL;
    i.ID_u64 = 0x1112131415161718ULL;
    i.CycleTeamID_u64 = 0x2122232425262728ULL;
    i.Index_n32 = 0x31323334;
    i.Active_b8 = true;
    i.ManualCreate_b8 = true;
    i.ViewerState_u8 = 3;
    i.Floating_b8 = true;
    i.Playing_b8 = true;
    i.Cycling_b8 = true;
    i.PlayKind_Main_u8 = 4;
    i.PlayKind_Sub_u16 = 30004;
    i.Sound_b8 = true;
    i.Volume_u8 = 77;
    i.FRect_Bounds_r = {0.125, 0.25, 0.5, 0.75};
    i.FRect_Split_r = {0.0625, 0.5, 1, 0.875};
    i.ZOrder_n32 = 0x41424344;
    return i;
}

std::vector<uint8_t> le(uint64_t v, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

std::vector<uint8_t> f64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return le(bits, 8);
}

struct Field {
    std::string name;
    size_t offset;
    std::vector<uint8_t> bytes;
};
class ViewerRecordField : public ::testing::TestWithParam<Field> {};

TEST_P(ViewerRecordField, LiesAtItsOffset) {
    common::ByteWriter w;
    writeWindowViwerInfo(w, sample());
    const auto record = w.take();
    ASSERT_EQ(record.size(), kWindowViwerInfoSize);
    const Field& f = GetParam();
    const std::vector<uint8_t> got(record.begin() + static_cast<long>(f.offset),
                                   record.begin() + static_cast<long>(f.offset + f.bytes.size()));
    EXPECT_EQ(got, f.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ViewerRecordField,
    ::testing::Values(Field{"ParentID", 0, le(0x0102030405060708ULL, 8)}, Field{"ID", 8, le(0x1112131415161718ULL, 8)},
                      Field{"CycleTeamID", 16, le(0x2122232425262728ULL, 8)}, Field{"Index", 24, le(0x31323334, 4)},
                      Field{"Flags", 28, {1, 1, 3, 1, 1, 0, 1}},  // active, manual, state, floating, playing, editing, cycling
                      Field{"MainKind", 35, {4}}, Field{"SubKind", 36, le(30004, 2)}, Field{"Sound", 38, {1}},
                      Field{"Volume", 39, {77}}, Field{"BoundsLeft", 40, f64(0.125)}, Field{"BoundsBottom", 64, f64(0.75)},
                      Field{"SplitLeft", 72, f64(0.0625)}, Field{"SplitBottom", 96, f64(0.875)},
                      Field{"ZOrder", 104, le(0x41424344, 4)}, Field{"Idle", 108, std::vector<uint8_t>(12, 0)}),
    testsupport::RowName{});

TEST(ViewerRecord, ReadsBackWhatWasWritten) {
    common::ByteWriter w;
    writeWindowViwerInfo(w, sample());
    auto bytes = w.take();
    common::ByteReader r(bytes);
    EXPECT_EQ(readWindowViwerInfo(r), sample());
    common::ByteReader cut(std::span<const uint8_t>(bytes).first(119));
    EXPECT_FALSE(readWindowViwerInfo(cut));
}

TEST(AllViewerInfo, TwoViewersMakeTheDocumentedSize) {
    AllViewerInfo all{true, {{sample(), u""}, {sample(), u"ab"}}};
    const auto m = allViewerInfoMessage(all, true, kComponentControlServer);
    ASSERT_EQ(m.size(), 276u);  // 24 + 124 + (124 + 4)
    const auto head = RMessageHead_Head::read(m);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 276u);
    EXPECT_EQ(head->Head_r.Version_u8, 32);
    EXPECT_EQ(head->MainType_e8, 1);
    EXPECT_EQ(head->SubType_e16, 212);
    EXPECT_EQ(head->Session_u16, 1);
    EXPECT_EQ(head->Sender_e16, 30006);
    EXPECT_EQ(head->Recevier_e16, 30014);
    EXPECT_EQ(head->Value_n16, 1);
    EXPECT_EQ(head->Value_n32, 2);
    // The first viewer's empty text: length 2 and a NUL right after its record.
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 144, m.begin() + 148), (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 268, m.end()), (std::vector<uint8_t>{6, 0, 'a', 0, 'b', 0, 0, 0}));
    const auto back = readAllViewerInfoMessage(m);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->autoAlign);
    EXPECT_EQ(back->viewers, all.viewers);
    EXPECT_EQ(allViewerInfoMessage(all, false, kComponentControlServer).size(), 252u);
}

struct Broken {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};
class RefusesAllViewerInfo : public ::testing::TestWithParam<Broken> {};

TEST_P(RefusesAllViewerInfo, Broken) {
    auto m = allViewerInfoMessage({false, {{sample(), u"x"}}}, true, kComponentSubController);
    ASSERT_TRUE(readAllViewerInfoMessage(m));
    GetParam().spoil(m);
    EXPECT_FALSE(readAllViewerInfoMessage(m));
}

void setU32(std::vector<uint8_t>& m, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesAllViewerInfo,
    ::testing::Values(Broken{"CountBeyondTheData", [](auto& m) { setU32(m, 20, 1000000); }},
                      Broken{"NegativeCount", [](auto& m) { setU32(m, 20, 0xFFFFFFFF); }},
                      Broken{"CountTooSmall", [](auto& m) { setU32(m, 20, 0); }},
                      Broken{"Truncated", [](auto& m) { m.pop_back(), setU32(m, 4, static_cast<uint32_t>(m.size())); }},
                      Broken{"StringRunsPast", [](auto& m) { m[144] = 200; }},
                      Broken{"SizeDisagrees", [](auto& m) { setU32(m, 4, 9999); }},
                      Broken{"OtherSubType", [](auto& m) { m[10] = 213; }}),
    testsupport::RowName{});

TEST(PlayContext, ResetAndLayout) {
    RPlayContext c;
    c.Head_r.PlayKind_r.MainKind_u8 = 0;
    c.Head_r.Volume_u8 = 50;
    c.Head_r.Started_b8 = true;
    c.Head_r.DataTime_n64 = 12;
    c.Host_pc16 = u"/a.mp4";
    c.reset();
    EXPECT_EQ(c.Head_r.PlayKind_r.MainKind_u8, 255);
    EXPECT_EQ(c.Head_r.Volume_u8, 0);
    EXPECT_FALSE(c.Head_r.Started_b8);
    EXPECT_EQ(c.Head_r.DataTime_n64, -1);
    EXPECT_TRUE(c.Host_pc16.empty());
    c.Head_r.PlayKind_r.SubKind_u16 = 0x0A0B;
    c.Head_r.Channel_u16 = 0x0C0D;
    common::ByteWriter w;
    writePlayContext(w, c);
    const auto bytes = w.take();
    ASSERT_EQ(bytes.size(), kPlayContextSize);
    EXPECT_EQ(bytes[9], 255);
    EXPECT_EQ(bytes[10], 0x0B);
    EXPECT_EQ(bytes[18], 0x0D);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 32), std::vector<uint8_t>(8, 0xFF));
    common::ByteReader r(bytes);
    EXPECT_EQ(readPlayHead(r), c.Head_r);
}

}  // namespace
}  // namespace viewers
