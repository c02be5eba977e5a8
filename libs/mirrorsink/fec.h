#pragma once
// The FEC receive chain behind the Fec* exports.
#include <cstdint>

namespace mirrorsink {
}  // namespace mirrorsink
