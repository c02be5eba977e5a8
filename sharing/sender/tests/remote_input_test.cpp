// The wall's input records as the desktop gets them: positions scaled from the
// receiver's window to the primary monitor and moved to its origin, the
// buttons, wheel, keys and characters, and the records that must not act.
#include "sharing/sender/remote_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sharing/protocol/share_protocol.h"

namespace sender {
namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;

template <class T>
void put(Bytes& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

Bytes mouse(int32_t event, uint8_t button, int32_t x, int32_t y, uint16_t w, uint16_t h, int32_t wheel = 0) {
    sharing::RMessage_RemoteInput m;
    m.Head_r = sharing::makeShareHead(2, 808, 30005, 30004, 0);
    m.SharerID_text = "4711";
    m.Event.assign(32, 0);
    put(m.Event, 0, event);
    m.Event[9] = button;
    put(m.Event, 12, wheel);
    put(m.Event, 20, w);
    put(m.Event, 22, h);
    put(m.Event, 24, x);
    put(m.Event, 28, y);
    return m.bytes();
}

// A key message sized as the mouse one, its tail holding another record: the
// key is the one behind the id text, not the last 16 bytes.
Bytes key(int32_t event, uint16_t code) {
    sharing::RMessage_RemoteInput m;
    m.Head_r = sharing::makeShareHead(2, 809, 30005, 30004, 0);
    m.SharerID_text = "4711";
    m.Event.assign(32, 0);
    put(m.Event, 0, event);
    put(m.Event, 12, code);
    put(m.Event, 16, int32_t(2));
    put(m.Event, 28, uint16_t(0x7A));
    return m.bytes();
}

struct InputRow {
    const char* name;
    Bytes datagram;
    RemoteInputResult result;
    Events events;
};

class RemoteInput : public ::testing::TestWithParam<InputRow> {};

TEST_P(RemoteInput, ReachesTheDesktopAsTheRecordSays) {
    const InputRow& row = GetParam();
    Events got;
    RemoteInputSink sink;
    sink.move = [&](int x, int y) { got.push_back("move " + std::to_string(x) + "," + std::to_string(y)); };
    sink.button = [&](uint8_t b, bool down) { got.push_back("button " + std::to_string(b) + (down ? " down" : " up")); };
    sink.wheel = [&](int d) { got.push_back("wheel " + std::to_string(d)); };
    sink.key = [&](uint8_t k, bool down) { got.push_back("key " + std::to_string(k) + (down ? " down" : " up")); };
    sink.character = [&](char16_t c) { got.push_back("char " + std::to_string(int(c))); };
    // The primary monitor is the right one of two.
    const common::TRect primary{1920, 0, 1920 + 1366, 768};
    EXPECT_EQ(ExecuteRemoteInput(row.datagram, primary, sink), row.result);
    EXPECT_EQ(got, row.events);
}

Bytes cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

Bytes withL(Bytes b, uint16_t length) {
    put(b, 56, length);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteInput,
    ::testing::Values(
        // 1366 / 640 x 639 = 1363.8: cut, not rounded; the origin added after.
        InputRow{"move_only", mouse(1, 0, 639, 479, 640, 480), RemoteInputResult::Executed, {"move 3283,766"}},
        InputRow{"left_down", mouse(0, 0, 320, 240, 640, 480), RemoteInputResult::Executed,
                 {"move 2603,384", "button 0 down"}},
        InputRow{"right_up", mouse(2, 1, 0, 0, 640, 480), RemoteInputResult::Executed, {"move 1920,0", "button 1 up"}},
        InputRow{"middle_down", mouse(0, 2, 0, 0, 640, 480), RemoteInputResult::Executed,
                 {"move 1920,0", "button 2 down"}},
        InputRow{"other_button_does_not_click", mouse(0, 3, 0, 0, 640, 480), RemoteInputResult::Executed,
                 {"move 1920,0"}},
        InputRow{"wheel", mouse(3, 0, 0, 0, 640, 480, -240), RemoteInputResult::Executed, {"move 1920,0", "wheel -240"}},
        InputRow{"key_down_low_byte", key(0, 0x0141), RemoteInputResult::Executed, {"key 65 down"}},
        InputRow{"key_up", key(2, 0x0D), RemoteInputResult::Executed, {"key 13 up"}},
        InputRow{"character", key(1, 0x00E9), RemoteInputResult::Executed, {"char 233"}},
        InputRow{"zero_width", mouse(0, 0, 1, 1, 0, 480), RemoteInputResult::Malformed, {}},
        InputRow{"zero_height", mouse(0, 0, 1, 1, 640, 0), RemoteInputResult::Malformed, {}},
        InputRow{"size_past_the_datagram", cut(mouse(1, 0, 1, 1, 640, 480), 90), RemoteInputResult::Malformed, {}},
        InputRow{"id_text_past_the_end", withL(key(0, 0x41), 400), RemoteInputResult::Malformed, {}},
        InputRow{"odd_id_text", withL(key(0, 0x41), 9), RemoteInputResult::Malformed, {}},
        InputRow{"head_only", cut(mouse(1, 0, 1, 1, 640, 480), 24), RemoteInputResult::Malformed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteInputKinds, OtherMessagesAreNotInput) {
    RemoteInputSink sink;
    Bytes other = mouse(1, 0, 1, 1, 640, 480);
    put(other, 10, uint16_t(810));
    EXPECT_EQ(ExecuteRemoteInput(other, {0, 0, 100, 100}, sink), RemoteInputResult::NotInput);
    EXPECT_EQ(ExecuteRemoteInput(Bytes(10, 0), {0, 0, 100, 100}, sink), RemoteInputResult::NotInput);
}

}  // namespace
}  // namespace sender
