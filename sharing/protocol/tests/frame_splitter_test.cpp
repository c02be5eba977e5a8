#include "sharing/protocol/frame_splitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testsupport/row_name.h"

namespace {

using sharing::TFrameSplitter;

constexpr size_t kCapacity = 4096;

// A frame of `size` bytes in all; payload bytes have the top bit set, so they
// never hold the magic by chance.
std::vector<uint8_t> frame(int32_t size, uint8_t type = csrv::kFrameTypeOther, uint8_t count = 0) {
    csrv::REncodedFrameHead h;
    h.FrameType_u8 = type;
    h.Count_u8 = count;
    h.PicWidth_u16 = 320;
    h.PicHeight_u16 = 240;
    h.Size_n32 = size;
    std::vector<uint8_t> out;
    h.writeTo(out);
    for (int32_t i = csrv::kFrameHeadSize; i < size; ++i) out.push_back(static_cast<uint8_t>(0x80 | ((i + count) & 0x7F)));
    return out;
}

// Only a head, claiming `size`: what a false magic in the stream looks like.
std::vector<uint8_t> falseHead(int32_t size) {
    csrv::REncodedFrameHead h;
    h.Size_n32 = size;
    std::vector<uint8_t> out;
    h.writeTo(out);
    return out;
}

struct Row {
    const char* name;
    std::vector<std::vector<uint8_t>> pieces;  // the stream, piece after piece
    std::vector<size_t> frames;               // indexes of the pieces that come out as frames
};

std::vector<uint8_t> garbage() { return {0x00, 0x53, 0x58, 0x57, 0x11, 0x53, 0x58, 0xFF}; }

std::vector<Row> rows() {
    return {
        {"twoFrames", {frame(100, 1, 1), frame(300, 50, 2)}, {0, 1}},
        {"garbageBetween", {garbage(), frame(100, 1, 1), garbage(), frame(64, 50, 2), garbage()}, {1, 3}},
        {"skippedType52", {frame(100, 1, 1), frame(80, 52, 2), frame(90, 50, 3)}, {0, 2}},
        {"size15", {falseHead(15), frame(40, 1, 1)}, {1}},
        {"size16", {frame(16, 1, 1), frame(40, 50, 2)}, {0, 1}},
        {"sizeOfBuffer", {frame(kCapacity, 1, 1), frame(40, 50, 2)}, {0, 1}},
        {"sizeAboveBuffer", {falseHead(kCapacity + 1), frame(40, 1, 1)}, {1}},
        {"negative", {falseHead(-20), frame(40, 1, 1)}, {1}},
        {"largest", {falseHead(0x7FFFFFFF), frame(50, 1, 1), frame(kCapacity - 8, 50, 2)}, {1, 2}},
    };
}

class FrameSplitterTable : public ::testing::TestWithParam<std::tuple<Row, size_t>> {};

TEST_P(FrameSplitterTable, EachFrameOnceInOrder) {
    const auto& [row, chunk] = GetParam();
    std::vector<uint8_t> stream;
    for (const auto& p : row.pieces) stream.insert(stream.end(), p.begin(), p.end());

    TFrameSplitter splitter(kCapacity);
    std::vector<std::vector<uint8_t>> got;
    const auto collect = [&](const csrv::REncodedFrameHead& head, std::span<const uint8_t> bytes) {
        EXPECT_EQ(static_cast<size_t>(head.Size_n32), bytes.size());
        got.emplace_back(bytes.begin(), bytes.end());
    };
    size_t offset = 0;
    while (offset < stream.size()) {
        // Each piece in its own exactly sized heap block: a read past it is a sanitizer error.
        const size_t n = std::min(chunk, stream.size() - offset);
        const std::vector<uint8_t> piece(stream.begin() + offset, stream.begin() + offset + n);
        const size_t taken = splitter.append(piece);
        splitter.split(collect);
        ASSERT_TRUE(taken > 0 || splitter.held() < splitter.capacity()) << "stuck at " << offset;
        offset += taken;
    }
    splitter.split(collect);

    std::vector<std::vector<uint8_t>> want;
    for (size_t i : row.frames) want.push_back(row.pieces[i]);
    EXPECT_EQ(got, want);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Row, size_t>>& info) {
    return std::string(std::get<0>(info.param).name) + "_by" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Rows, FrameSplitterTable,
                         ::testing::Combine(::testing::ValuesIn(rows()), ::testing::Values(1, 7, 333, 100000)),
                         caseName);

TEST(FrameSplitter, ReceivesIntoIdleSpace) {
    TFrameSplitter splitter(kCapacity);
    const auto f = frame(200, 1, 9);
    auto idle = splitter.idle();
    ASSERT_GE(idle.size(), f.size());
    std::copy(f.begin(), f.end(), idle.begin());
    splitter.added(f.size());
    int frames = 0;
    splitter.split([&](const csrv::REncodedFrameHead& head, std::span<const uint8_t> bytes) {
        ++frames;
        EXPECT_EQ(head.Count_u8, 9);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.begin()));
    });
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(splitter.held(), 0u);
}

TEST(FrameSplitter, BufferSizeBySides) {
    EXPECT_EQ(sharing::frameBufferSize(1920, 1080), 4u << 20);
    EXPECT_EQ(sharing::frameBufferSize(1024, 1024), 2u << 20);
    EXPECT_EQ(sharing::frameBufferSize(705, 400), 2u << 20);
    EXPECT_EQ(sharing::frameBufferSize(704, 704), 1u << 20);
    EXPECT_EQ(sharing::frameBufferSize(400, 1025), 4u << 20);
}

}  // namespace
