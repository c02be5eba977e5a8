// The datagrams byte for byte as the peers read them, and the answers the
// player takes or refuses.
#include <gtest/gtest.h>

#include <bit>

#include "common/base/message.h"
#include "players/media/cliplink/clip_link_messages.h"
#include "testsupport/bytes_at.h"

namespace cliplink {
namespace {
using testsupport::at;

// A wrong size ends these checks at once, since the reads below need the bytes to be there. It
// ends this helper alone; the calling test goes on.
void expectHead(const std::vector<uint8_t>& b, size_t size, uint8_t ack, uint8_t main, uint16_t sub,
                uint16_t receiver) {
    ASSERT_EQ(b.size(), size);
    EXPECT_EQ(at<uint16_t>(b, 0), 0x4B57);
    EXPECT_EQ(b[2], 18);
    EXPECT_EQ(at<uint32_t>(b, 4), size);
    EXPECT_EQ(b[8], ack);
    EXPECT_EQ(b[9], main);
    EXPECT_EQ(at<uint16_t>(b, 10), sub);
    EXPECT_EQ(at<uint16_t>(b, 12), 1);
    EXPECT_EQ(at<uint16_t>(b, 14), 30008);
    EXPECT_EQ(at<uint16_t>(b, 16), receiver);
}

TEST(LinkMessages, HeartbeatCarriesTheCommandLineVolume) {
    // The non-zero ids differ, so two swapped fields would show, and the second has its top bits
    // set, so a narrowed copy would show too.
    const auto b = heartbeatBytes({0x1122334455667788ull, 0xfffffffffffffff0ull, 0, 77}, 100, 30007);
    expectHead(b, 56, 0, 9, 6004, 30007);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(at<int16_t>(b, 18), 100);
    EXPECT_EQ(at<int32_t>(b, 20), 0);
    EXPECT_EQ(at<uint64_t>(b, 24), 0x1122334455667788ull);
    EXPECT_EQ(at<uint64_t>(b, 32), 0xfffffffffffffff0ull);
    EXPECT_EQ(at<int64_t>(b, 40), 0);
    EXPECT_EQ(at<uint64_t>(b, 48), 77u);
}

TEST(LinkMessages, RegistrationNamesTheFile) {
    const auto b = registrationBytes(5, 6, u"/d/a é.mp4", 30014);
    // The name has 10 UTF-16 units: 24 bytes of head, two 8-byte ids, a 2-byte count, 20 bytes of
    // name and a 2-byte terminator make 64.
    expectHead(b, 44 + 2 * 10, 1, 1, 478, 30014);
    EXPECT_EQ(at<uint64_t>(b, 24), 5u);
    EXPECT_EQ(at<uint64_t>(b, 32), 6u);
    // The count is in bytes and takes in the terminator: 2 * 10 + 2 = 22.
    EXPECT_EQ(at<uint16_t>(b, 40), 22);
    EXPECT_EQ(at<char16_t>(b, 42 + 2 * 5), u'é');
    EXPECT_EQ(at<uint16_t>(b, 62), 0);
}

TEST(LinkMessages, StatusCopiesDifferInAckAndReceiver) {
    const RClipPlayStatus s{3723000, -1, 0.25f, 2, true, 100};
    const auto q = playStatusBytes(9, 10, s, 30007);
    const auto c = playStatusBytes(9, 10, s, 30015);
    expectHead(q, 66, 1, 1, 214, 30007);
    expectHead(c, 66, 0, 1, 214, 30015);
    EXPECT_EQ(at<uint64_t>(q, 24), 9u);
    EXPECT_EQ(at<uint64_t>(q, 32), 10u);
    EXPECT_EQ(at<int64_t>(q, 40), 3723000);
    EXPECT_EQ(at<int64_t>(q, 48), -1);
    EXPECT_EQ(at<float>(q, 56), 0.25f);
    EXPECT_EQ(at<int32_t>(q, 60), 2);
    EXPECT_EQ(q[64], 1);
    EXPECT_EQ(q[65], 100);
}

TEST(LinkMessages, VolumeReportAndQuitNotice) {
    // The 33 bytes are the head, an 8-byte id and one volume byte; the flag travels in byte 3 of
    // the head.
    const auto v = volumeReportBytes(0x0102030405060708ull, true, 55);
    expectHead(v, 33, 1, 1, 214, 30007);
    EXPECT_EQ(v[3], 1);
    EXPECT_EQ(at<uint64_t>(v, 24), 0x0102030405060708ull);
    EXPECT_EQ(v[32], 55);
    EXPECT_EQ(volumeReportBytes(1, false, 0)[3], 0);

    const auto q = quitNoticeBytes(11, 12, 13, 30014);
    expectHead(q, 48, 0, 2, 600, 30014);
    EXPECT_EQ(at<uint64_t>(q, 24), 11u);
    EXPECT_EQ(at<uint64_t>(q, 32), 12u);
    EXPECT_EQ(at<uint64_t>(q, 40), 13u);
}

TEST(LinkMessages, RegistrationAnswersOfAnyOtherLengthRefuse) {
    std::vector<uint8_t> a(64, 0);
    // Fields are little-endian, so setting the lowest byte of the 8-byte ids at 24 and 40 gives 7
    // and 9.
    a[24] = 7;
    a[40] = 9;
    const auto ids = readSubControllerAnswer(a);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->playHandle, 7u);
    EXPECT_EQ(ids->controllerId, 9u);
    EXPECT_FALSE(readSubControllerAnswer(std::vector<uint8_t>(63)));
    EXPECT_FALSE(readSubControllerAnswer(std::vector<uint8_t>(65)));
    std::vector<uint8_t> c(32, 0);
    // Byte 31 is the top byte of the id that starts at 24, so 0x80 there sets bit 63.
    c[31] = 0x80;
    EXPECT_EQ(readControlServerAnswer(c), 0x8000000000000000ull);
    EXPECT_FALSE(readControlServerAnswer(std::vector<uint8_t>(31)));
    EXPECT_FALSE(readControlServerAnswer(std::vector<uint8_t>(33)));
}

TEST(LinkMessages, StatusAnswers) {
    auto head = makeHead(1, 214, 30007, 30008, 24, 18);
    EXPECT_EQ(readStatusAnswer(head.bytes()), EStatusAnswer::Accepted);
    head.Value_n16 = -1;
    EXPECT_EQ(readStatusAnswer(head.bytes()), EStatusAnswer::Refused);
    head.Value_n16 = 0;
    head.SubType_e16 = 215;
    EXPECT_EQ(readStatusAnswer(head.bytes()), EStatusAnswer::Refused);
    auto unsigned_ = makeHead(1, 214, 30007, 30008, 24, 18).bytes();
    // Clears the high byte of the 0x4B57 mark. Value and subtype are still good, so the mark alone
    // brings the refusal.
    unsigned_[1] = 0;
    EXPECT_EQ(readStatusAnswer(unsigned_), EStatusAnswer::Refused);
    // A wrong length gives no answer at all, which is distinct from Refused.
    EXPECT_FALSE(readStatusAnswer(std::vector<uint8_t>(23)));
    EXPECT_FALSE(readStatusAnswer(std::vector<uint8_t>(25)));
}

}  // namespace
}  // namespace cliplink
