#pragma once
// The console's own identity and its one lasting operator preference: the
// local id it puts into every discovery beacon, and whether the wall mirror
// swaps or drags viewers (Config/Config.ini, [CONTROLVALUE] VSM), and the
// account name it logs in to every host with ([CONTROLVALUE] USER).
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ini.h"

namespace console {

class TConfigSet {
public:
    // programDir: the folder of the executable, which holds Config/.
    explicit TConfigSet(const std::filesystem::path& programDir);

    uint64_t ID_u64p() const { return ID_u64m; }
    bool ViewerSwitchMode_b8p() const { return ViewerSwitchMode_b8m; }
    // Written to the file at once; a failed write keeps the mode for this run.
    void SetViewerSwitchMode_b8p(bool swap);
    // One name for all hosts; "admin" when the file names none.
    const std::u16string& UserName_s16p() const { return UserName_s16m; }
    void Load();

private:
    uint64_t ID_u64m = 0;
    bool ViewerSwitchMode_b8m = false;  // true: swap, false: drag
    std::u16string UserName_s16m = u"admin";
    platform::IniFile file_;
};

}  // namespace console
