// Data units of any shape into an FEC unpacker.
#include "libs/mirrorsink/fec.h"
#include "libs/mirrorsink/fuzz/fuzz_input.h"

namespace {
int discard(int, const uint8_t*, int) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FecSetOnFrameCallback(discard);
    mirrorsink::FecUnpacker unpacker(0);
    for (const std::vector<uint8_t>& unit : mirrorsink::fuzz::datagrams(data, size)) {
        unpacker.writeUnit(unit.data(), static_cast<int>(unit.size()));
    }
    return 0;
}
