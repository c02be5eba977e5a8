#pragma once
// The datagram socket of the 64-bit programs is the system's own: unbound,
// fragmenting above 61440 bytes behind the 12-byte head, one datagram per
// receive with a time-out in ms, _NOCS forms and buffer-size properties.
#include "common/net/udp_client.h"

namespace sharing {

using TClientSocket_UDP = ::TClientSocket_UDP;

}  // namespace sharing
