#pragma once
// How the sender fills the share link's heads: session 0, itself as sender,
// the receiver as receiver.
#include <vector>

#include "sharing/protocol/share_protocol.h"

namespace sender {

inline RMessageHead_Head senderHead(uint8_t mainType, uint16_t subType, uint32_t size, uint8_t kind, uint8_t ack,
                                    int32_t value = 0) {
    RMessageHead_Head head = sharing::makeShareHead(mainType, subType, kComponentSharingSender,
                                                    kComponentShareReceiver, size, kind, ack);
    head.Session_u16 = 0;
    head.Value_n32 = value;
    return head;
}

inline std::vector<uint8_t> senderCastMessage(uint16_t subType, uint8_t kind, uint8_t ack,
                                              const sharing::RCastDesktopInfo& info) {
    sharing::RMessage_CastDesktop message{senderHead(sharing::kMainShare, subType, sharing::kCastDesktopSize, kind, ack),
                                          info};
    return message.bytes();
}

}  // namespace sender
