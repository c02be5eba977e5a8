#pragma once
// A settings file in a scratch folder, written and read as raw bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "testsupport/scratch.h"

namespace inifixture {

struct IniScratch {
    testsupport::ScratchDir dir;
    std::filesystem::path file = dir.path() / "SysCfg.ini";
    platform::IniFile ini{file};

    void put(std::string_view bytes) const {
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::optional<std::string> bytes() const {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// What a Windows editor saves as "Unicode": UTF-16LE behind its byte-order mark.
inline std::string utf16le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (const char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

}  // namespace inifixture
