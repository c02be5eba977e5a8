#pragma once
// The consoles' local copies of a host's case pictures, one folder per host,
// and their fetch after a login: the case list is asked for on a connection
// of its own, then each picture the folder lacks is asked for on that same
// connection. Window-free: both consoles use it, each with its folder row and
// its own sender; it runs on the login thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace console {

// Where and as whom a console asks a host's control server.
struct RCasePictureSource {
    uint16_t Sender_u16 = 0;  // the console's component number
    std::string Address_s8;
    uint16_t Port_u16 = 0;
    uint64_t LoginID_u64 = 0;
    std::u16string CaseListFile_s16;  // the host's case-list file, from its login reply
};

// What one fetch did.
struct RCasePictureFetch {
    bool Listed_b8 = false;  // the case list came
    size_t Cases = 0;
    size_t Fetched = 0;
    size_t Skipped = 0;      // missing on the host, cut or late
};

class TVideoPreviewCaseSet {
public:
    static constexpr int32_t kOpenTimeoutMs = 4000;
    static constexpr uint32_t kListTimeoutMs = 4000;
    static constexpr uint32_t kPictureHeadTimeoutMs = 8000;
    static constexpr int32_t kReceiveBuffer = 512 * 1024;
    // A case list larger than this is not a case list.
    static constexpr uint32_t kLargestList = 64u * 1024 * 1024;

    // folderOf: the console's folder of a host's pictures.
    using FolderOf = std::function<std::filesystem::path(uint64_t hostId)>;
    explicit TVideoPreviewCaseSet(FolderOf folderOf) : folderOf_(std::move(folderOf)) {}

    // The folder, ending in its separator.
    std::filesystem::path GetCaseSetPath_Local(uint64_t ID) const;
    std::filesystem::path CaseImageFile(uint64_t ID, uint64_t CaseID) const;
    bool DeleteCaseImage(uint64_t ID, uint64_t CaseID) const;
    // That host's folder and nothing else.
    bool ClearCasesImage(uint64_t ID) const;

    // After a login: every listed case whose picture the folder lacks is
    // fetched; an empty list clears the folder. A picture the host lacks is
    // passed over on the same connection; a cut or late one over a new one;
    // a failed connect ends the fetch. progress(done, count) per case.
    using Progress = std::function<void(size_t done, size_t count)>;
    RCasePictureFetch DownloadCasesImage(uint64_t hostId, const RCasePictureSource& from,
                                         const Progress& progress = {}) const;

private:
    FolderOf folderOf_;
};

}  // namespace console
