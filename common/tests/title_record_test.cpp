// The title record as file, ticker command and title list carry it: the
// string lengths at their edges, lengths that run past the buffer, and every
// cut and every changed byte of valid records read without a read past them.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "common/base/message.h"
#include "common/base/title_record.h"

using namespace common;

namespace {

RScrollTitle_Info sampleTitle(uint32_t id, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r = {id, 1, 3, 1, 0, {INT_MIN, -1, INT_MAX, 200}};
    t.Font_r.Head_r = {255, 150, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 150, 0, 0x00102030};
    t.Name_pc16 = u"Title_1";
    t.Title_pc16 = std::move(text);
    return t;
}

// A record whose three lengths are given as they stand, with `room` bytes
// after each length (so a length may claim more than follows).
std::vector<uint8_t> rawRecord(uint16_t f, uint16_t n, uint16_t t, size_t textBytes) {
    ByteWriter w;
    w.zeros(24 + 8);
    w.u16(f);
    w.zeros(f);
    w.zeros(8);
    w.u16(n);
    w.zeros(n);
    w.u16(t);
    for (size_t i = 0; i < textBytes; ++i) w.u8(i % 2 == 0 ? 'A' + static_cast<uint8_t>(i / 2) : 0);
    return w.take();
}

struct LengthCase {
    const char* name;
    std::vector<uint8_t> record;
    std::optional<std::u16string> text;  // nullopt: dropped
};

class TitleLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TitleLengths, TextIsTakenOrTheRecordDropped) {
    const auto& c = GetParam();
    ByteReader r(c.record);
    const auto t = readTitleRecord(r);
    ASSERT_EQ(t.has_value(), c.text.has_value());
    if (t) {
        EXPECT_EQ(t->Title_pc16, *c.text);
        EXPECT_EQ(r.offset(), c.record.size()) << "the whole record is consumed";
    } else {
        EXPECT_TRUE(r.failed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TitleLengths,
    ::testing::Values(LengthCase{"T0", rawRecord(2, 2, 0, 0), u""},
                      LengthCase{"T1", rawRecord(2, 2, 1, 1), u""},
                      LengthCase{"T2LoneNul", rawRecord(2, 2, 2, 2), u""},
                      LengthCase{"T3", rawRecord(2, 2, 3, 3), u""},
                      LengthCase{"T4OneCharacter", rawRecord(2, 2, 4, 4), u"A"},
                      LengthCase{"T5OddLength", rawRecord(2, 2, 5, 5), u"A"},
                      LengthCase{"T8ThreeCharacters", rawRecord(2, 2, 8, 8), u"ABC"},
                      LengthCase{"TPastEndByOne", rawRecord(2, 2, 4, 3), std::nullopt},
                      LengthCase{"TMaxPastEnd", rawRecord(2, 2, 65535, 4), std::nullopt},
                      LengthCase{"NPastEnd", [] {
                                     auto r = rawRecord(2, 2, 2, 2);
                                     r[34 + 2 + 8] = 0xFF;  // N's low byte
                                     return r;
                                 }(), std::nullopt},
                      LengthCase{"FPastEnd", [] {
                                     auto r = rawRecord(2, 2, 2, 2);
                                     r[32] = 0xFF;
                                     r[33] = 0xFF;
                                     return r;
                                 }(), std::nullopt},
                      LengthCase{"CutInFixedPart", std::vector<uint8_t>(31, 0), std::nullopt},
                      LengthCase{"Empty", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleRecord, RoundTripsWithTheStatedSize) {
    for (const auto& t : {sampleTitle(1, u""), sampleTitle(0xFFFFFFFE, u"Line 1\r\nLine 2"),
                          sampleTitle(7, std::u16string(40000, u'x'))}) {
        ByteWriter w;
        writeTitleRecord(w, t);
        EXPECT_EQ(w.size(), titleRecordSize(t));
        ByteReader r(w.data());
        const auto back = readTitleRecord(r);
        ASSERT_TRUE(back);
        auto expected = t;
        expected.Title_pc16.resize(std::min(t.Title_pc16.size(), kTitleStringMaxChars));
        EXPECT_EQ(*back, expected);
    }
}

TEST(TitleRecord, EmptyTextTravelsAsALoneNul) {
    const auto t = sampleTitle(1, u"");
    ByteWriter w;
    writeTitleRecord(w, t);
    const auto& b = w.data();
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[b.size() - 4], 2);
    EXPECT_EQ(b[b.size() - 3], 0);
    EXPECT_EQ(b[b.size() - 2], 0);
    EXPECT_EQ(b[b.size() - 1], 0);
}

TEST(TitleRecord, CommandPutsTheFontNameLengthAtOffset56) {
    const auto t = sampleTitle(9, u"Hello");
    const auto m = titleCommand(kSubTitleCreate, t);
    const auto head = RMessageHead_Head::read(m);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, m.size());
    EXPECT_EQ(head->Head_r.Version_u8, 0x20);
    EXPECT_EQ(head->MainType_e8, kMainCommand);
    EXPECT_EQ(head->SubType_e16, kSubTitleCreate);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    EXPECT_EQ(head->Recevier_e16, kComponentTicker);
    EXPECT_EQ(head->Value_n32, 0);
    const size_t f = m[56] | m[57] << 8;
    EXPECT_EQ(f, 2 * t.Font_r.Name_pc16.size() + 2);
    EXPECT_EQ(m[58], 'D');
}

TEST(TitleRecord, ListCarriesCountAndSizeInEitherHead) {
    const std::vector<RScrollTitle_Info> titles{sampleTitle(1, u"a"), sampleTitle(2, u"bc")};
    const auto withHead = encodeTitleList(titles, true);
    const auto head = RMessageHead_Head::read(withHead);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->SubType_e16, kSubTitleList);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    EXPECT_EQ(head->Value_n32, 2);
    EXPECT_EQ(head->Head_r.Size_u32, withHead.size());
    const auto plain = encodeTitleList(titles, false);
    ByteReader r(plain);
    EXPECT_EQ(r.u32(), plain.size());
    EXPECT_EQ(r.u32(), 2u);
    EXPECT_EQ(*readTitleRecord(r), titles[0]);
    EXPECT_EQ(*readTitleRecord(r), titles[1]);
}

struct FileCase {
    const char* name;
    std::vector<uint8_t> file;
    TitleFileRead::Status status;
    size_t titles;
    size_t dropped;
};

std::vector<uint8_t> threeTitleFile() {
    const std::vector<RScrollTitle_Info> titles{sampleTitle(1, u"a"), sampleTitle(2, u"b"), sampleTitle(3, u"c")};
    return encodeTitleFile(titles);
}

class TitleFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(TitleFiles, HeadAndRecordsAreChecked) {
    const auto& c = GetParam();
    const auto read = decodeTitleFile(c.file);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.titles.size(), c.titles);
    EXPECT_EQ(read.dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TitleFiles,
    ::testing::Values(
        FileCase{"ThreeTitles", threeTitleFile(), TitleFileRead::Status::Read, 3, 0},
        FileCase{"EmptyList", encodeTitleFile({}), TitleFileRead::Status::Read, 0, 0},
        FileCase{"SizeFieldOneShort", [] {
                     auto f = threeTitleFile();
                     f[8] -= 1;
                     return f;
                 }(), TitleFileRead::Status::BadHead, 0, 0},
        FileCase{"SizeFieldOneLong", [] {
                     auto f = threeTitleFile();
                     f[8] += 1;
                     return f;
                 }(), TitleFileRead::Status::BadHead, 0, 0},
        FileCase{"WrongMagic", [] {
                     auto f = threeTitleFile();
                     f[0] ^= 1;
                     return f;
                 }(), TitleFileRead::Status::BadHead, 0, 0},
        FileCase{"CountBeyondRecords", [] {
                     auto f = threeTitleFile();
                     f[4] = 0xFF;
                     f[5] = 0xFF;
                     f[6] = 0xFF;
                     f[7] = 0xFF;
                     return f;
                 }(), TitleFileRead::Status::Read, 3, 0xFFFFFFFFu - 3},
        FileCase{"SecondTextOverruns", [] {
                     // The second record's text length claims a byte past the file's end.
                     const auto a = sampleTitle(1, u"a");
                     auto f = threeTitleFile();
                     const size_t second = 16 + titleRecordSize(a);
                     const size_t tAt = second + titleRecordSize(a) - 6;
                     f[tAt] = 0xFF;
                     f[tAt + 1] = 0xFF;
                     return f;
                 }(), TitleFileRead::Status::Read, 1, 2},
        FileCase{"HeadOnlyCut", std::vector<uint8_t>(15, 0), TitleFileRead::Status::BadHead, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Under AddressSanitizer a read past the buffer ends the run; the buffers are
// copied to their exact size so that nothing behind them hides one.
void readAll(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> exact(bytes);
    ByteReader r(exact);
    const auto t = readTitleRecord(r);
    if (t) {
        EXPECT_LE(r.offset(), exact.size());
    }
}

std::vector<std::vector<uint8_t>> validRecords() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& t : {sampleTitle(1, u""), sampleTitle(2, u"ab\rcd"), sampleTitle(3, u"\u4e2d\u6587")}) {
        ByteWriter w;
        writeTitleRecord(w, t);
        out.push_back(w.take());
    }
    return out;
}

TEST(TitleRecordRobustness, EveryTruncationIsRefused) {
    for (const auto& record : validRecords()) {
        for (size_t n = 0; n < record.size(); ++n) {
            const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<ptrdiff_t>(n));
            ByteReader r(cut);
            EXPECT_FALSE(readTitleRecord(r)) << "cut at " << n;
        }
    }
}

TEST(TitleRecordRobustness, EverySingleByteChangeReadsInBounds) {
    for (const auto& record : validRecords()) {
        for (size_t at = 0; at < record.size(); ++at) {
            for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
                auto changed = record;
                changed[at] = static_cast<uint8_t>(v);
                readAll(changed);
            }
        }
    }
}

TEST(TitleRecordRobustness, SeededChangesReadInBounds) {
    std::mt19937 random(20);
    const auto records = validRecords();
    for (int round = 0; round < 20000; ++round) {
        auto bytes = records[static_cast<size_t>(round) % records.size()];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        bytes.resize(random() % (bytes.size() + 1));
        readAll(bytes);
    }
}

// The bounds a title must keep, at their edges.
TEST(TitleRecord, BoundsOfWhatAWallShows) {
    const auto with = [](common::TRect area, uint16_t points) {
        common::RScrollTitle_Info t;
        t.Act_r.Area_r = area;
        t.Font_r.Head_r.Size_u16 = points;
        return common::titleOutOfBounds(t) == nullptr;
    };
    EXPECT_TRUE(with({0, 0, 0, 0}, 0));
    EXPECT_TRUE(with({-32767, -32767, -16383, -16383}, 500));
    EXPECT_TRUE(with({16383, 16383, 32767, 32767}, 12));
    EXPECT_FALSE(with({-32768, 0, 0, 100}, 12));
    EXPECT_FALSE(with({0, 0, 32768, 100}, 12));
    EXPECT_FALSE(with({0, 0, 16385, 100}, 12));
    EXPECT_FALSE(with({0, 0, 100, 16385}, 12));
    EXPECT_FALSE(with({0, 100, 100, 99}, 12));
    EXPECT_FALSE(with({INT_MIN, 0, INT_MAX, 100}, 12));
    EXPECT_FALSE(with({0, 0, 100, 100}, 501));
}

}  // namespace
