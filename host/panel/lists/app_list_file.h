#pragma once
// The programs the operator panel can start and dock, as System/TVI/Ai.ifm
// keeps them: UTF-16LE, CR LF, five lines per program (id, name, program
// file, start parameters, alarm content), and message 208 that mirrors them.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace panel {

constexpr uint16_t kSubAppList = 208;
constexpr size_t kAppLines = 5;

struct RAppProgram {
    uint64_t ID_u64 = 0;
    std::u16string Name_s16, EXE_s16, Param_s16, AlarmContent_s16;
    bool operator==(const RAppProgram&) const = default;
};

// An incomplete last group is left out; an id line that is no number gets newId().
std::vector<RAppProgram> decodeAppFile(std::span<const uint8_t> bytes, const std::function<uint64_t()>& newId);
std::vector<uint8_t> encodeAppFile(std::span<const RAppProgram> programs);
std::vector<uint8_t> appListMessage(std::span<const RAppProgram> programs);

}  // namespace panel
