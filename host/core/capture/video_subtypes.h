#pragma once
// The short names by which the host and its settings know a capture format,
// and the device pixel codes they stand for. Looked up both ways; the first
// matching row wins.
#include <cstdint>
#include <string_view>

struct TVideoSubtype {
    std::string_view Name;
    uint32_t Fourcc;  // the V4L2 pixel code
};

// From a device's pixel code; empty when the table has no row for it.
std::string_view SubtypeName(uint32_t fourcc);
// From a name (case-sensitive); the first row's code when no row has it.
uint32_t SubtypeFourcc(std::string_view name);
// Formats that the default choice prefers at equal size: the device delivers
// them uncompressed and without planes.
bool IsPreferredSubtype(std::string_view name);
