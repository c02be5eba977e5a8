// Datagrams of any shape into a KCP link, taking every message it makes whole.
#include "libs/mirrorsink/fuzz/fuzz_input.h"
#include "libs/mirrorsink/kcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirrorsink::KcpLink link(0, [](const uint8_t*, int) {});
    uint32_t now = 0;
    std::vector<uint8_t> message;
    for (const std::vector<uint8_t>& d : mirrorsink::fuzz::datagrams(data, size)) {
        link.input(d.data(), static_cast<int>(d.size()));
        link.update(now += 7);
        while (link.receive(message, 2 * 1024 * 1024) != 0) {
        }
    }
    return 0;
}
