#pragma once
// Functions as the bar makes them, and the file's bytes built field by field
// from its layout, apart from the code under test.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "console/multi/functions/function_records.h"

namespace functiontest {

using namespace console::functions;
using Bytes = std::vector<uint8_t>;

inline PFunction function(std::string name, uint8_t sendKind, std::string command, uint8_t commandKind = 0) {
    auto f = std::make_shared<RMulticonsole_Function_Extend>();
    f->Info_r.Name_pc8 = std::move(name);
    f->Info_r.Command_pc8 = std::move(command);
    f->Info_r.Head_r.CommandKind_u8 = commandKind;
    f->Info_r.Head_r.SendKind_u8 = sendKind;
    return f;
}

inline PGroup group(uint64_t id, std::string name, std::vector<PFunction> functions = {}) {
    auto g = std::make_shared<RMulticonsole_Group_Extend>();
    g->Info_r.Head_r.ID_u64 = id;
    g->Info_r.Name_pc8 = std::move(name);
    g->List_Functions_t = std::move(functions);
    return g;
}

inline Bytes bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& p, const Bytes& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Counted text: u16 length with the NUL, the bytes, the NUL.
inline void text(common::ByteWriter& w, const std::string& t) {
    w.u16(static_cast<uint16_t>(t.size() + 1));
    for (char c : t) w.u8(static_cast<uint8_t>(c));
    w.u8(0);
}

}  // namespace functiontest
