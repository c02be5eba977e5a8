#pragma once
// The console's host list file System/XKLM/xklm.ifm: the record-file head,
// then per host its 48-byte head and five counted strings (address, MAC,
// name, user name, password). Only the byte layout lives here; the host
// manager decides what the password string holds.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/multi/zrpw_info.h"

namespace console {

struct HostListRead {
    enum class Status { Read, BadHead };
    Status status = Status::BadHead;
    // Password_pc16 holds the stored password text as it stands in the file.
    std::vector<PZRPWInfo> hosts;
    bool cut = false;  // the file ends inside an entry: the ones before it are kept
};

// Accepts a file longer than the record-file head whose magic is right and
// whose size field equals its length. Entries are read while more than a
// head's worth remains; a string of length 2 or less is absent and one that
// runs past the end ends the reading, the whole entries before it kept.
HostListRead decodeHostList(std::span<const uint8_t> file);

using StoredPassword = std::function<std::u16string(const RZRPWInfo&)>;
std::vector<uint8_t> encodeHostList(std::span<const PZRPWInfo> hosts, const StoredPassword& password);

}  // namespace console
