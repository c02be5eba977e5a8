// RTP packets of any shape into the access-unit reassembly of one slot.
#include "libs/mirrorsink/fuzz/fuzz_input.h"
#include "libs/mirrorsink/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirrorsink::RtpAssembler rtp;
    for (std::vector<uint8_t>& packet : mirrorsink::fuzz::datagrams(data, size)) {
        if (packet.size() > 4096) packet.resize(4096);  // the receive buffer's size
        rtp.take(0, packet.data(), static_cast<int>(packet.size()));
    }
    ClearMediacodecVideoBuff(0);
    return 0;
}
