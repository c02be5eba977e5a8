#pragma once
// The wall as it stood, kept on disk so that a restarted host shows it again:
// WorkState/WorkState.ifm holds a record-file head whose own value is the
// running case-cycle kind, then one case record. Every save first writes
// WorkStateBak.ifm, then turns the last WorkState.ifm into WorkStateOld.ifm, so
// a damaged file always leaves one of the two copies to read instead.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "host/viewers/cases/preview_case_info.h"
#include "platform/log.h"

// What the head's own value says about case cycling when the file was written.
enum class EWorkStateCycle : int32_t {
    None = -1,    // the wall itself is restored
    Plain = 0,    // a plain case cycle ran: it is started again, the wall is not
    Weekly = 1,   // the weekly plan ran: the wall is restored, then the plan
};

struct RWorkState {
    // Read as signed: -1 is stored as all ones. Values above 1 are kept as they
    // stand; the controller treats every positive value as the weekly plan.
    int32_t CycleKind_n32 = static_cast<int32_t>(EWorkStateCycle::None);
    viewers::RPreviewCaseInfo Case_r;
    bool operator==(const RWorkState&) const = default;
};

std::vector<uint8_t> encodeWorkStateFile(const RWorkState& state);
// nullopt unless the bytes are exactly one work state: a valid head with count
// 1 and the file's own size, and one case whose length ends where the file does.
std::optional<RWorkState> decodeWorkStateFile(std::span<const uint8_t> file);

// Which copy a load took the work state from.
enum class EWorkStateCopy { None, Main, Bak, Old };

struct WorkStateLoad {
    EWorkStateCopy from = EWorkStateCopy::None;
    std::optional<RWorkState> state;
};

// The three files of one work-state folder. Not thread-safe: the main thread
// owns it.
class WorkStateFiles {
public:
    // folder: the system folder's WorkState folder; created by the first save.
    explicit WorkStateFiles(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path mainFile() const { return folder_ / "WorkState.ifm"; }
    std::filesystem::path bakFile() const { return folder_ / "WorkStateBak.ifm"; }
    std::filesystem::path oldFile() const { return folder_ / "WorkStateOld.ifm"; }

    // Writes the image as the new Bak and main file, the previous main file
    // becoming Old. False when the Bak file cannot be written (nothing else is
    // then touched) or the main file cannot be replaced (Bak already holds the
    // image, so a load still finds it).
    bool save(std::span<const uint8_t> image);

    // The first copy that decodes whole: main, then Bak, then Old. When a backup
    // is used it is written over the main file, so the next save rotates a good
    // copy into Old; with no usable copy a damaged main file is removed.
    WorkStateLoad load();

private:
    std::optional<RWorkState> readCopy(const std::filesystem::path& file) const;
    void repairMain(const std::filesystem::path& from);

    std::filesystem::path folder_;
    platform::Log log_{"workstate"};
};

// The work-state folder under the host's system folder.
inline std::filesystem::path workStateDir(const std::filesystem::path& systemDir) {
    return systemDir / "WorkState";
}
