#pragma once
// Login ids of the consoles: random from the system's cryptographic source,
// non-zero, upper 32 bits 0 (consoles keep 0 as "logged out"). The list that
// holds the logins makes them unique.
#include <cstdint>
#include <optional>

namespace csrv {

// nullopt when the random source failed.
std::optional<uint64_t> randomLoginId();

}  // namespace csrv
