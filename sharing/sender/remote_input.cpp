#include "sharing/sender/remote_input.h"

#include <cmath>
#include <cstring>

#include "common/base/message.h"
#include "platform/input_injection.h"
#include "sharing/protocol/share_protocol.h"

namespace sender {
namespace {

template <class T>
T at(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

RemoteInputResult mouse(const uint8_t* record, const common::TRect& primary, const RemoteInputSink& sink) {
    const int32_t event = at<int32_t>(record, 0);
    const uint8_t button = record[9];
    const int32_t wheelDelta = at<int32_t>(record, 12);
    const uint16_t width = at<uint16_t>(record, 20);
    const uint16_t height = at<uint16_t>(record, 22);
    const int32_t x = at<int32_t>(record, 24);
    const int32_t y = at<int32_t>(record, 28);
    if (width == 0 || height == 0) return RemoteInputResult::Malformed;
    // The root spans every monitor, so the primary's origin is added.
    const double scaledX = std::trunc(double(x) * double(primary.Width()) / double(width));
    const double scaledY = std::trunc(double(y) * double(primary.Height()) / double(height));
    if (sink.move) sink.move(primary.Left + int(scaledX), primary.Top + int(scaledY));
    switch (event) {
    case 0:
    case 2:
        if (button <= 2 && sink.button) sink.button(button, event == 0);
        break;
    case 3:
        if (sink.wheel) sink.wheel(wheelDelta);
        break;
    default:
        break;  // 1 moves only
    }
    return RemoteInputResult::Executed;
}

RemoteInputResult key(const uint8_t* record, const RemoteInputSink& sink) {
    const int32_t event = at<int32_t>(record, 0);
    const uint16_t key = at<uint16_t>(record, 12);
    if (event == 0 || event == 2) {
        if (sink.key) sink.key(uint8_t(key & 0xFF), event == 0);
    } else if (event == 1) {
        if (sink.character) sink.character(char16_t(key));
    }
    return RemoteInputResult::Executed;
}

}  // namespace

RemoteInputSink desktopInputSink() {
    RemoteInputSink sink;
    sink.move = [](int x, int y) { platform::injectPointerMove(x, y); };
    sink.button = [](uint8_t button, bool down) {
        platform::injectPointerButton(static_cast<platform::PointerButton>(button), down);
    };
    sink.wheel = [](int delta) { platform::injectWheel(delta); };
    sink.key = [](uint8_t virtualKey, bool down) { platform::injectVirtualKey(virtualKey, down); };
    sink.character = [](char16_t character) { platform::injectCharacter(character); };
    return sink;
}

RemoteInputResult ExecuteRemoteInput(std::span<const uint8_t> datagram, const common::TRect& primary,
                                     const RemoteInputSink& sink) {
    const auto head = RMessageHead_Head::read(datagram);
    if (!head || head->MainType_e8 != kMainCommand ||
        (head->SubType_e16 != sharing::kSubRemoteMouse && head->SubType_e16 != sharing::kSubRemoteKey))
        return RemoteInputResult::NotInput;
    // The record lies behind the id text, inside the message's size, which
    // lies inside the datagram.
    const auto message = sharing::RMessage_RemoteInput::read(datagram);
    if (!message) return RemoteInputResult::Malformed;
    return head->SubType_e16 == sharing::kSubRemoteMouse ? mouse(message->Event.data(), primary, sink)
                                                         : key(message->Event.data(), sink);
}

}  // namespace sender
