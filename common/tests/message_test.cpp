#include "common/base/message.h"

#include <gtest/gtest.h>

#include "testsupport/row_name.h"

namespace {

std::vector<uint8_t> hex(std::initializer_list<int> bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(MessageHead, WritesTheTwentyFourBytesInFieldOrder) {
    auto h = makeHead(kMainCommand, 519, kComponentMultiConsole, kComponentHost, 40);
    h.ACK_b8 = 1;
    h.Value_n16 = -2;
    h.Value_n32 = 0x01020304;
    EXPECT_EQ(h.bytes(), hex({0x57, 0x4B, 32, 0, 40, 0, 0, 0, 1, 2, 0x07, 0x02, 1, 0,
                             0x43, 0x75, 0x36, 0x75, 0xFE, 0xFF, 4, 3, 2, 1}));
}

TEST(MessageHead, ReadsAnyVersionButOnlyTheSign) {
    auto bytes = makeHead(kMainSession, 5, kComponentControlServer, kComponentHost, 24,
                          kVersionServerAndPlayers).bytes();
    const auto h = RMessageHead_Head::read(bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Head_r.Version_u8, 18);
    EXPECT_EQ(h->Head_r.Size_u32, 24u);
    EXPECT_EQ(h->SubType_e16, 5);

    bytes[0] ^= 1;
    EXPECT_FALSE(RMessageHead_Head::read(bytes));
    bytes[0] ^= 1;
    bytes.pop_back();
    EXPECT_FALSE(RMessageHead_Head::read(bytes)) << "23 bytes are no head";
}

TEST(MessageHead, ReplyCopiesTheRequestAndTurnsItAround) {
    auto request = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, 24);
    request.Session_u16 = 7;
    request.ACK_b8 = 1;
    request.Value_n32 = 99;
    const auto reply = makeReply(request, 1, kComponentHost, 28);
    EXPECT_EQ(reply.Session_u16, 7);
    EXPECT_EQ(reply.Value_n32, 99);
    EXPECT_EQ(reply.ACK_b8, 0);
    EXPECT_EQ(reply.SubType_e16, 1);
    EXPECT_EQ(reply.Sender_e16, kComponentHost);
    EXPECT_EQ(reply.Recevier_e16, kComponentControlServer);
    EXPECT_EQ(reply.Head_r.Size_u32, 28u);
}

struct CountedCase {
    const char* name;
    std::u16string text;
    std::vector<uint8_t> bytes;
};
class CountedString : public ::testing::TestWithParam<CountedCase> {};

TEST_P(CountedString, EncodesAndDecodes) {
    const auto& c = GetParam();
    common::ByteWriter w;
    writeCountedString(w, c.text);
    EXPECT_EQ(w.data(), c.bytes);
    EXPECT_EQ(countedStringSize(c.text), c.bytes.size());
    common::ByteReader r(c.bytes);
    const auto back = readCountedString(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.text);
    EXPECT_EQ(r.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Texts, CountedString, ::testing::Values(
    CountedCase{"Ascii", u"abc", hex({8, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0})},
    CountedCase{"Empty", u"", hex({2, 0, 0, 0})},
    CountedCase{"Cjk", u"\u4E2D", hex({4, 0, 0x2D, 0x4E, 0, 0})}), testsupport::RowName());

TEST(CountedString, RefusesBadLengths) {
    for (const auto& bad : {hex({1, 0, 0}), hex({0, 0}), hex({9, 0, 1, 2}), hex({10, 0, 0x61, 0}), hex({3})}) {
        common::ByteReader r(bad);
        EXPECT_FALSE(readCountedString(r));
        EXPECT_TRUE(r.failed());
    }
}

TEST(RecordFile, HeadCarriesCountSizeAndValue) {
    RecordFileWriter file(0xFFFFFFFF);
    file.records().u32(7);
    file.countRecord();
    file.records().u32(8);
    file.countRecord();
    const auto bytes = file.finish();
    ASSERT_EQ(bytes.size(), 24u);
    const auto head = RRecordFileHead::read(bytes);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Count_u32, 2u);
    EXPECT_EQ(head->Size_u32, 24u);
    EXPECT_EQ(head->Value_u32, 0xFFFFFFFFu);
    EXPECT_EQ(bytes[0], 0x53);
    EXPECT_EQ(bytes[3], 0x4B);
}

TEST(RecordFile, RefusesTruncatedOrForeignFiles) {
    RecordFileWriter file;
    file.records().u64(1);
    file.countRecord();
    auto bytes = file.finish();
    EXPECT_FALSE(RRecordFileHead::read(std::span(bytes).first(bytes.size() - 1)));
    EXPECT_FALSE(RRecordFileHead::read(std::span(bytes).first(10)));
    bytes[1] = 0;
    EXPECT_FALSE(RRecordFileHead::read(bytes));
}

}  // namespace
