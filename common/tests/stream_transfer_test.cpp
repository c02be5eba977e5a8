/*
 * Checks the conversion between UTF-16 text and its low-byte-first form, first as plain functions
 * and then through a TCP client connected to a listener on loopback.
 */
#include "common/net/stream_transfer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/net/tcp_client.h"
#include "testsupport/loopback.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

struct TextBytes {
    const char* name;
    std::u16string text;
    std::vector<uint8_t> bytes;
};

class StreamText : public ::testing::TestWithParam<TextBytes> {};

TEST_P(StreamText, EncodesLowByteFirstAndDecodesBack) {
    const auto& c = GetParam();
    EXPECT_EQ(common::net::utf16leBytes(c.text), c.bytes);
    EXPECT_EQ(common::net::utf16leText(c.bytes.data(), static_cast<ptrdiff_t>(c.bytes.size())), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, StreamText,
                         ::testing::Values(TextBytes{"Empty", u"", {}},
                                           TextBytes{"Ascii", u"ab", {0x61, 0, 0x62, 0}},
                                           TextBytes{"Cjk", u"\u4E2D", {0x2D, 0x4E}}),
                         testsupport::RowName());

TEST(StreamText, OddLastByteAndFailedReadGiveOnlyWholeCharacters) {
    const std::vector<uint8_t> odd{0x61, 0, 0x62};
    // Three bytes hold one whole character, 61 00, and half of another; the lone 62 is dropped.
    EXPECT_EQ(common::net::utf16leText(odd.data(), 3), u"a");
    // A length of -1 gives empty text, so the result of a failed read can be passed straight on.
    EXPECT_EQ(common::net::utf16leText(odd.data(), -1), u"");
}

// The text forms over a real connection, both ways.
TEST(StreamText, ClientSendsAndReceivesTextOverLoopback) {
    testsupport::PlainListener listener;
    TClientSocket_TCP client;
    client.SetIP_s8p("127.0.0.1");
    client.SetPort_u16p(listener.port());
    ASSERT_TRUE(client.Open(false, 2000));
    auto peer = listener.accept();
    ASSERT_TRUE(peer);

    // The result counts bytes and not characters: two characters give 4.
    EXPECT_EQ(client.SendString(u"K\u4E2D"), 4);
    const auto sent = peer.readExactly(4, 2s);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, (std::vector<uint8_t>{0x4B, 0, 0x2D, 0x4E}));

    ASSERT_TRUE(peer.sendAll({0x4F, 0, 0x4B, 0}));
    // TCP may deliver the 4 bytes in pieces, so the case waits until all have arrived before it
    // takes the text in one call.
    ASSERT_TRUE(testsupport::waitFor([&] { return client.ReceiveLength() == 4; }, 2s));
    EXPECT_EQ(client.ReceiveString(), u"OK");
}

}  // namespace
