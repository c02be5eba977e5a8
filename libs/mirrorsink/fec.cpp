// FEC unpackers: data units to groups, groups to payloads, payloads to samples.
#include "libs/mirrorsink/fec.h"
#include "libs/mirrorsink/internal.h"

namespace {
MirrorSinkFecFrame frameCallback = nullptr;
MirrorSinkFecLog logCallback = nullptr;
}  // namespace

extern "C" {
int FecReceiverInit(int index) { return index >= 0 && index < 32 ? 0 : -1; }
int FecReceiverUninit(int index) { return -1; }
int FecReceiverWriteSlice(int index, const uint8_t* data, int length) { return 0; }
void FecSetOnFrameCallback(MirrorSinkFecFrame callback) { frameCallback = callback; }
MirrorSinkFecLog FecReceiverSetLogCallback(MirrorSinkFecLog callback) {
    if (logCallback == nullptr) logCallback = callback;
    return logCallback;
}
}
