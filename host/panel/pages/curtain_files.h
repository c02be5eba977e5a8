#pragma once
// The panel-wall program outside the system reads the wall's panel geometry
// from two ini files in a shared folder. Sign.txt's one byte ('0' or '1')
// says which of them is written next, so the reader always finds one whole
// file while the other is being rewritten.
#include <cstdint>
#include <filesystem>

#include "platform/ini.h"

namespace panel {

struct RCurtainSize {
    int32_t PanelWidth_n32 = 0;
    int32_t PanelHeight_n32 = 0;
    int32_t Row_n32 = 0;
    int32_t Col_n32 = 0;
};

enum class ECurtainResult {
    Written,    // one ini file written and the sign flipped
    BadSign,    // Sign.txt held another byte; it is deleted, the next write starts at A
    Failed,     // the folder or a file could not be made or written
};

// The shared folder: [PNLCONFIG] FOLDER of the host's SysCfg.ini, else
// PNLConfig in the host's own System folder, which a host not run by root
// can write as well.
std::filesystem::path curtainFolder(const platform::IniFile& sysCfg, const std::filesystem::path& systemDir);

// Makes the folder when it is missing (readable by every local program),
// writes the file Sign.txt names and flips the sign.
ECurtainResult writeCurtainFiles(const std::filesystem::path& folder, const RCurtainSize& size);

}  // namespace panel
