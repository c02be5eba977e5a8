#pragma once
// The console's side of a control server's material-depot file service. Each
// exchange runs on a TCP connection of its own to the host's control-link
// address and port, carries the login id at 24 and ends with the
// connection: the depot list, the download of named files, the upload of a
// local file, the copy of a file of the wall PC into its depot, and the
// delete of a depot file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace console {

// One entry of a depot list or a download request: the transfer kind (0..8)
// and the text (a full path on the host, or a thumbnail's path).
struct DepotEntry {
    uint8_t Kind_u8 = 0;
    std::u16string Path_s16;
    bool operator==(const DepotEntry&) const = default;
};

// Where and as whom the exchanges connect.
struct DepotLink {
    std::string address;
    uint16_t port = 0;
    uint64_t loginId = 0;
    uint16_t sender = 0;  // 30019 multi-host console, 30015 touch console
    // A download or a host-side copy that hears nothing for this long has failed.
    std::chrono::milliseconds idleTimeout{20000};
};

// (FileType, TotalKiB, DeliveredKiB, State, UserData): State 0 start, 1
// progress, 2 finished, -1 failed.
using FDeliverMaterialFileEvent = std::function<void(uint8_t, int32_t, int32_t, int32_t, void*)>;
enum DeliverState : int32_t { kDeliverStart = 0, kDeliverProgress = 1, kDeliverDone = 2, kDeliverFailed = -1 };

constexpr uint16_t kSubDepotList = 2211;
constexpr uint16_t kSubDepotDownload = 2210;
constexpr uint16_t kSubDepotUpload = 2301;
constexpr uint16_t kSubDepotCopy = 2300;
constexpr uint16_t kSubDepotDelete = 2001;
constexpr uint16_t kSubDepotListReply = 210;
constexpr uint16_t kSubDepotDownloadReply = 221;
constexpr size_t kDepotDeleteSize = 552;
constexpr size_t kDownloadBufferSize = 1u << 20;
constexpr size_t kUploadChunkSize = 512u * 1024;

// The entries of a list body (the 2211 reply and a pushed 210): u8 kind, u8
// 0, u16 byte length, then that many bytes of UTF-16 text with its NUL. At
// most count entries, never a byte past the body; an entry with an odd or
// too small length ends the list. A text is cut at its first NUL.
std::vector<DepotEntry> decodeDepotEntries(std::span<const uint8_t> body, uint32_t count);
// The same layout, as a download request carries it.
void appendDepotEntry(std::vector<uint8_t>& out, const DepotEntry& entry);

// The whole depot list (empty for an empty depot); nullopt when the exchange fails.
std::optional<std::vector<DepotEntry>> fetchDepotList(const DepotLink& link);

// The file-name part a local file may take from a host's name: nullopt for an
// empty, ".", ".." or NUL-holding name.
std::optional<std::filesystem::path> localFileName(std::u16string_view hostName);

struct DownloadResult {
    bool connected = false;
    size_t written = 0;      // files renamed into place
    bool complete = false;   // the announced count was reached or the end mark came
};
// Asks for the entries and writes each file that arrives into folderOf(its
// kind) under its file-name part, through a ".tmp" renamed over the target
// when whole. progress, when given, runs after each file written.
DownloadResult downloadDepotFiles(const DepotLink& link, std::span<const DepotEntry> entries,
                                  const std::function<std::filesystem::path(uint8_t kind)>& folderOf,
                                  const std::function<void()>& progress = {});

// Sends the local file into the host's depot as fileType; true when every
// byte went out. A missing, unreadable or empty file fails before connecting.
bool uploadDepotFile(const DepotLink& link, const std::filesystem::path& file, uint8_t fileType,
                     const FDeliverMaterialFileEvent& event, void* userData);

// Asks the host to copy one of its own files into its depot; true when the
// host reported the whole size copied.
bool copyIntoHostDepot(const DepotLink& link, std::u16string_view hostPath, uint8_t fileType,
                       const FDeliverMaterialFileEvent& event, void* userData);

// Deletes the depot file of that name part (fileType 0 video, 1 image, 2
// office); true when the server confirmed (it is silent for a missing file).
bool deleteDepotFile(const DepotLink& link, std::u16string_view name, uint8_t fileType,
                     std::chrono::milliseconds replyWithin = std::chrono::seconds(10));

}  // namespace console
