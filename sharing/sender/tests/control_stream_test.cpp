// The control stream's reassembly: whatever way the bytes arrive, each whole
// message comes out once, in order, and what is not a message is skipped.
#include "sharing/sender/control_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/base/message.h"

namespace sender {
namespace {

using Bytes = std::vector<uint8_t>;

// A message of `size` bytes whose body counts from `tag`.
Bytes message(uint32_t size, uint8_t tag) {
    RMessageHead_Head head = makeHead(4, 2411, 30005, 30004, size, kVersionServerAndPlayers);
    Bytes out = head.bytes();
    for (uint32_t i = kMessageHeadSize; i < size; ++i) out.push_back(uint8_t(tag + i));
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A head that claims `size` but is followed by whatever comes next.
Bytes falseHead(uint32_t size) {
    RMessageHead_Head head = makeHead(4, 2400, 30005, 30004, size, kVersionServerAndPlayers);
    return head.bytes();
}

struct StreamRow {
    const char* name;
    std::vector<Bytes> reads;      // what each pass of the handler reads
    std::vector<Bytes> expected;   // the messages handed on, in order
};

class ControlStream : public ::testing::TestWithParam<StreamRow> {};

TEST_P(ControlStream, EveryWholeMessageIsHandedOnOnce) {
    const StreamRow& row = GetParam();
    sharing::TDataBuffer buffer(kControlBufferSize);
    std::vector<Bytes> got;
    for (const Bytes& chunk : row.reads) {
        size_t offset = 0;
        // A read larger than the free space would overrun: the handler offers
        // what is free and the case delivers the rest at later passes.
        while (offset < chunk.size()) {
            const uint64_t freeBefore = buffer.BufferLength_u64p() - buffer.DataSize_u64p();
            ReadControlStream(
                buffer,
                [&](uint8_t* into, int32_t room) {
                    EXPECT_LE(uint64_t(room), freeBefore);
                    const size_t n = std::min(size_t(room), chunk.size() - offset);
                    std::copy_n(chunk.data() + offset, n, into);
                    offset += n;
                    return int32_t(n);
                },
                [&](std::span<const uint8_t> m) { got.emplace_back(m.begin(), m.end()); });
        }
    }
    // One more pass with nothing to read hands on nothing twice.
    ReadControlStream(buffer, [](uint8_t*, int32_t) { return 0; },
                      [&](std::span<const uint8_t> m) { got.emplace_back(m.begin(), m.end()); });
    EXPECT_EQ(got, row.expected);
}

const Bytes kA = message(64, 1);
const Bytes kB = message(24, 2);
const Bytes kLarge = message(kControlBufferSize, 3);

std::vector<Bytes> splitInThree(const Bytes& m, size_t first, size_t second) {
    return {Bytes(m.begin(), m.begin() + first), Bytes(m.begin() + first, m.begin() + second),
            Bytes(m.begin() + second, m.end())};
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ControlStream,
    ::testing::Values(
        StreamRow{"garbage_before_a_head", {join({Bytes{0x57, 1, 0x4B, 0x57, 0x4B, 9, 9}, kA})}, {kA}},
        StreamRow{"head_split_over_three_reads", splitInThree(kA, 1, 30), {kA}},
        StreamRow{"head_itself_split_in_the_size_field", splitInThree(kA, 5, 6), {kA}},
        StreamRow{"size_23_is_a_false_sign", {join({falseHead(23), kA})}, {kA}},
        StreamRow{"size_262145_is_a_false_sign", {join({falseHead(kControlBufferSize + 1), kB})}, {kB}},
        StreamRow{"two_messages_in_one_read", {join({kA, kB})}, {kA, kB}},
        StreamRow{"a_message_and_half_of_the_next", {join({kA, Bytes(kB.begin(), kB.begin() + 10)}),
                                                     Bytes(kB.begin() + 10, kB.end())}, {kA, kB}},
        StreamRow{"a_message_as_large_as_the_buffer_behind_a_small_one", {join({kB, kLarge})}, {kB, kLarge}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlStreamBuffer, WithoutStorageNothingIsRead) {
    sharing::TDataBuffer buffer(0);
    bool read = false;
    ReadControlStream(buffer, [&](uint8_t*, int32_t) { return read = true, 0; }, [](std::span<const uint8_t>) {});
    EXPECT_FALSE(read);
}

}  // namespace
}  // namespace sender
