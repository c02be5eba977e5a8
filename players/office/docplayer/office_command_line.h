#pragma once
// docplayer's command line: the host passes ';'-ended fields after the
// program path (Left, Top and Width end at ','), sixteen of them, checked in
// order; the first failing check refuses the whole line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace docplayer {

struct ROfficeCommandLine {
    std::string Caption_s16m;
    uint64_t ViewerID_u64m = 0;
    uint64_t PlayWindowHandle_u32m = 0;
    uint64_t CoverWindowHandle_u32m = 0;
    std::string OfficeFileName_s16m;
    uint8_t OfficeFileKind_u8m = 0;  // 0 presentation, 1 text document, 2 workbook
    bool ReadOnly_b8m = false;
    uint32_t UserData_u32m = 0;
    bool ManualCreate_b8m = false;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // SourceRect_rm, stored only
    uint8_t RegKind_u8m = 0;                             // stored only
    uint32_t LanguageID_u32m = 0;
    bool IsWPS_b8m = true;
};

struct CommandLineResult {
    std::optional<ROfficeCommandLine> line;
    std::string refusal;  // which check failed, for the log
};

CommandLineResult ProcessCommandLine(std::string_view commandLine);

}  // namespace docplayer
