#pragma once
// The kinds of file the material depot keeps, where each lives, and which
// paths a request may name. The file type (0 to 4) is the kind of a depot file;
// the transfer kind (0 to 8) adds the companions of videos and pictures.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace depot {

constexpr uint8_t kFileTypeCount = 5;      // 0 video, 1 image, 2 PowerPoint, 3 Word, 4 Excel
constexpr uint8_t kTransferKindCount = 9;  // file types, then 5..8 companions

struct DepotKind {
    uint8_t fileType;         // on the wire: never renumber
    const char* folder;       // below MaterialFiles/
    std::string_view filter;  // "*.ext" patterns joined by ';', matched whole and without case
    bool hasCompanions;       // Ext/<name>.bmp, .txt and .s.bmp beside it
};
constexpr DepotKind kDepotKinds[kFileTypeCount] = {
    {0, "Video",
     "*.avi;*.mov;*.mpg;*.mpeg;*.dat;*.rm;*.mp4;*.mpg4;*.rmvb;*.mkv;*.webm;*.ts;*.tp;*.asf;*.wmv;*.ra;*.qt;*.3gp;*.m4v",
     true},
    {1, "Image", "*.jpg;*.jpeg;*.bmp;*.png", true},
    {2, "Office", "*.ppt;*.pptx;*.pps;*.ppsx", false},
    {3, "Office", "*.doc;*.docx", false},
    {4, "Office", "*.xls;*.xlsx;*.xlsm", false},
};

enum class Companion : uint8_t { None, Thumbnail, Information };
struct TransferKind {
    uint8_t code;  // on the wire: never renumber
    uint8_t fileType;
    Companion companion;
};
constexpr TransferKind kTransferKinds[kTransferKindCount] = {
    {0, 0, Companion::None},      {1, 1, Companion::None},        {2, 2, Companion::None},
    {3, 3, Companion::None},      {4, 4, Companion::None},        {5, 0, Companion::Thumbnail},
    {6, 0, Companion::Information}, {7, 1, Companion::Thumbnail}, {8, 1, Companion::Information},
};
// The transfer kind of a file type's companion.
constexpr uint8_t transferKindOf(uint8_t fileType, Companion companion) {
    for (const auto& k : kTransferKinds)
        if (k.fileType == fileType && k.companion == companion) return k.code;
    return 0xFF;
}

// The three companions that a delete removes; the first two also travel.
constexpr std::string_view kThumbnailSuffix = ".bmp";
constexpr std::string_view kInformationSuffix = ".txt";
constexpr std::string_view kCompanionSuffixes[] = {kThumbnailSuffix, kInformationSuffix, ".s.bmp"};

// The depot's folders under one host folder.
class DepotFolders {
public:
    explicit DepotFolders(std::filesystem::path hostDir);
    const std::filesystem::path& root() const { return root_; }
    // Empty for a file type above 4.
    std::filesystem::path ofFileType(uint8_t fileType) const;
    // Where files of a transfer kind live (Ext/ for companions); empty above 8.
    std::filesystem::path ofTransferKind(uint8_t code) const;
    // Creates the depot folder and every kind's folder (with Ext/); false when one failed.
    bool create() const;

private:
    std::filesystem::path hostDir_;
    std::filesystem::path root_;
};

// Whether a listed entry name belongs to the kind (its last extension is one
// of the filter's, whole and without case; office lock files "~$..." left out).
bool acceptsName(const DepotKind& kind, std::string_view name);
// <folder of file>/Ext/<file name><suffix>.
std::filesystem::path companionOf(const std::filesystem::path& file, std::string_view suffix);

enum class Presence { MustExist, MayBeMissing };
// The file a request names, when it lies directly in folder: checked on the
// canonical path, so ".." and symbolic links cannot lead out of it. Relative
// paths are refused (requests carry full paths). The result is canonical.
std::optional<std::filesystem::path> confinedFile(const std::filesystem::path& requested,
                                                  const std::filesystem::path& folder, Presence presence);

// The file a console asks to have copied into the depot as fileType, when it
// may be: an existing regular file (links resolved) lying under one of roots
// (the folders this PC's tree shows to consoles), whose name, and the name of
// the file a link leads to, end as that kind's files do. The result is the
// path asked (the depot file takes its name); nullopt for anything else.
std::optional<std::filesystem::path> consoleCopySource(const std::filesystem::path& requested, uint8_t fileType,
                                                       std::span<const std::filesystem::path> roots);

}  // namespace depot
