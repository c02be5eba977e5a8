#pragma once
// The dotted-text forms of a datagram socket's sends. Socket has the sockaddr
// forms SendBuffer and SendBuffer_NOCS; the text forms build the address and
// call them, and give -1 for text that is not an IPv4 address. A socket names
// both forms with using-declarations, since its own overloads hide these.
#include <netinet/in.h>

#include <cstdint>
#include <string_view>

#include "common/net/socket_util.h"

namespace common::net {

template <class Socket>
class TextAddressSends {
public:
    int32_t SendBuffer(std::string_view IP_s8i, uint16_t Port_u16i, const uint8_t* Data_pu8i, int32_t Size_n32i) {
        const auto to = makeAddress(IP_s8i, Port_u16i);
        return to ? socket().SendBuffer(*to, Data_pu8i, Size_n32i) : -1;
    }
    int32_t SendBuffer_NOCS(std::string_view IP_s8i, uint16_t Port_u16i, const uint8_t* Data_pu8i,
                            int32_t Size_n32i) {
        const auto to = makeAddress(IP_s8i, Port_u16i);
        return to ? socket().SendBuffer_NOCS(*to, Data_pu8i, Size_n32i) : -1;
    }

protected:
    TextAddressSends() = default;
    ~TextAddressSends() = default;

private:
    Socket& socket() { return static_cast<Socket&>(*this); }
};

}  // namespace common::net
