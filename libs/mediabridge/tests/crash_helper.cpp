// Installs the crash dump (twice, as careless callers do) and then ends by the
// fault its argument names, so a test can look for the dump it leaves.
#include "libs/mediabridge/mediabridge.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    MediabridgeDeclareDumpFile();
    MediabridgeDeclareDumpFile();
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "bad-address") == 0) {
        // Not null: the sanitizers' null checks would end the process first.
        volatile int* wild = reinterpret_cast<volatile int*>(uintptr_t{16});
        *wild = 1;
    } else if (std::strcmp(fault, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(fault, "bus") == 0) {
        std::raise(SIGBUS);
    }
    return 3;
}
