#pragma once
// The desktop sharers' stored settings (System/DIA/DIA.ifm): one record per
// sharer with the alias, the alarm text and the controlled system an operator
// gave it, and the mouse-idle time after which a console's editing of a shared
// desktop stops. The desktop-sharer manager owns this store; the desktops
// page edits it through the manager. Main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/core/capture/desktop_sharer_info.h"

// The file: record-file head (fourth u32 = the idle time in seconds), then per
// sharer its 24-byte head and the counted ID, name, alias and alarm text.
struct RDesktopSharerFile {
    uint32_t StopEditTimes_MouseStatic_u32 = 0;
    std::vector<RDesktopSharer_Info> List;
};
std::vector<uint8_t> encodeDesktopSharerFile(const RDesktopSharerFile& file);
// nullopt for a wrong head, a cut record or bytes left over.
std::optional<RDesktopSharerFile> decodeDesktopSharerFile(std::span<const uint8_t> bytes);

class TDesktopSharerStore {
public:
    explicit TDesktopSharerStore(std::filesystem::path file);

    // A missing file is an empty list; a damaged one is left on disk untouched
    // (false, logged) and the list stays empty, so no save replaces it.
    bool Load();
    const std::vector<RDesktopSharer_Info>& List() const { return file_.List; }
    const RDesktopSharer_Info* Find(const std::u16string& id) const;
    uint32_t StopEditTimes_MouseStatic_u32p() const { return file_.StopEditTimes_MouseStatic_u32; }
    // The operator's settings of one known sharer and the idle time, written at
    // once; false (and nothing changed, in memory or on disk) for an unknown
    // sharer, a damaged file or a failed write.
    bool Modify(const std::u16string& id, const std::u16string& alias, const std::u16string& alarmContent,
                uint8_t ctrlOS, uint32_t stopEditTime);
    // A sharer seen for the first time, written at once so the settings an
    // operator gives it have a record to stay in; false (nothing changed) for
    // an empty or known id, a damaged file or a failed write.
    bool Add(const RDesktopSharer_Info& sharer);
    const std::filesystem::path& FileName() const { return path_; }

private:
    bool write(const RDesktopSharerFile& next);

    std::filesystem::path path_;
    RDesktopSharerFile file_;
    bool damaged_ = false;
};
