/*
 * Clears two capabilities from the calling thread's effective set and restores them on
 * destruction, each time reading the current sets and writing them back with only those bits
 * changed.
 */
#include "testsupport/file_rights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {
namespace {

// Capabilities 1 and 2 give the mask 6; both are below 32, so they lie in data[0].
constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &head, data) == 0;
}

// Only the effective set changes: the permitted set keeps the rights to take back.
bool setOverrides(bool on) {
    __user_cap_data_struct data[2]{};
    if (!readCaps(data)) return false;
    data[0].effective = on ? (data[0].effective | kOverrides) : (data[0].effective & ~kOverrides);
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &head, data) == 0;
}

}  // namespace

ObeyFileModes::ObeyFileModes() {
    __user_cap_data_struct data[2]{};
    if (!readCaps(data)) return;
    if ((data[0].effective & kOverrides) == 0) {
        // dropped_ stays false here, so the destructor does not raise rights that were not in
        // effect.
        holds_ = true;
        return;
    }
    dropped_ = setOverrides(false);
    holds_ = dropped_;
}

ObeyFileModes::~ObeyFileModes() {
    if (dropped_) setOverrides(true);
}

}  // namespace testsupport
