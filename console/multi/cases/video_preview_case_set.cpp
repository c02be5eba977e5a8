/*
 * Keeps a local folder of case pictures for each host and fills it from that host over a
 * connection of its own. A download asks for the host's case list, then requests one picture after
 * another for the ids that have no local file yet. The files on disk are the only record of what
 * has been fetched, so deleting one makes the next download ask for it again. Requests and answers
 * take turns on one socket, which is why an answer that was not read to its end costs the
 * connection.
 */
#include "console/multi/cases/video_preview_case_set.h"

#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "console/multi/cases/case_records.h"
#include "console/multi/host_fetch.h"
#include "console/multi/host_paths.h"
#include "platform/log.h"

namespace console {
namespace {

const platform::Log gLog("console.casepictures");
constexpr uint16_t kCaseListQuery = 484;
constexpr uint16_t kFileQuery = 2212;
constexpr uint32_t kSendTimeoutMs = 4000;
// Comes in place of the first four bytes of a message head when the host does not have the file.
constexpr uint32_t kNoSuchFile = 0xFFFFFFFF;

std::vector<uint8_t> caseListQuery(const RCasePictureSource& from) {
    common::ByteWriter w;
    // The size is fixed: 24 bytes of head and 8 of login id make 32.
    makeHead(kMainQuery, kCaseListQuery, from.Sender_u16, kComponentControlServer, 32).writeTo(w);
    w.u64(from.LoginID_u64);
    return w.take();
}

std::vector<uint8_t> pictureQuery(const RCasePictureSource& from, std::u16string_view hostFile) {
    common::ByteWriter w;
    auto head = makeHead(kMainFile, kFileQuery, from.Sender_u16, kComponentControlServer);
    head.ACK_b8 = 1;
    head.writeTo(w);
    w.u64(from.LoginID_u64);
    writeCountedString(w, hostFile);
    // The path varies in length, so the total size is written into the head, at offset 4, after
    // everything else.
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

bool sendAll(TClientSocket_TCP& s, const std::vector<uint8_t>& bytes) {
    return s.SendBuf_AppointSize(bytes.data(), static_cast<int32_t>(bytes.size()), kSendTimeoutMs);
}

// The case ids of the server's kept case list; nullopt when no list came.
std::optional<std::vector<uint64_t>> askCaseIds(TClientSocket_TCP& s, const RCasePictureSource& from) {
    if (!sendAll(s, caseListQuery(from))) return std::nullopt;
    uint8_t head[kMessageHeadSize];
    if (!s.Receive_AppointSizeData(head, kMessageHeadSize, TVideoPreviewCaseSet::kListTimeoutMs)) return std::nullopt;
    const auto h = RMessageHead_Head::read(std::span<const uint8_t>(head, kMessageHeadSize));
    // A host without cases pushes a bare head: an empty list, not a failure.
    if (!h || h->Head_r.Size_u32 < kMessageHeadSize || h->Head_r.Size_u32 > TVideoPreviewCaseSet::kLargestList)
        return std::nullopt;
    // The check above keeps the size between the bare head and kLargestList. A smaller size would
    // wrap around in this unsigned subtraction, and a larger one would let the host choose how
    // much memory is taken.
    std::vector<uint8_t> body(h->Head_r.Size_u32 - kMessageHeadSize);
    if (!body.empty() &&
        !s.Receive_AppointSizeData(body.data(), static_cast<int32_t>(body.size()), TVideoPreviewCaseSet::kListTimeoutMs))
        return std::nullopt;
    std::vector<uint64_t> ids;
    // The head's value field carries the number of records; the body holds the records themselves.
    for (const auto& c : decodeCaseRecords(h->Value_n32, body)) ids.push_back(c.Head_r.ID_u64);
    return ids;
}

// Missing is a complete answer, so the socket can serve the next request. Broken leaves it unknown
// how many bytes are still to come, so the socket cannot be used again.
enum class PictureOutcome { Written, Missing, Broken };

PictureOutcome askPicture(TClientSocket_TCP& s, const RCasePictureSource& from, std::u16string_view hostFile,
                          const std::filesystem::path& target) {
    if (!sendAll(s, pictureQuery(from, hostFile))) return PictureOutcome::Broken;
    uint8_t head[kMessageHeadSize];
    // Reads four bytes first because the answer for a missing file may be no longer than that;
    // waiting for a whole head would run into the timeout.
    if (!s.Receive_AppointSizeData(head, 4, TVideoPreviewCaseSet::kPictureHeadTimeoutMs)) return PictureOutcome::Broken;
    common::ByteReader first(std::span<const uint8_t>(head, 4));
    if (first.u32() == kNoSuchFile) return PictureOutcome::Missing;
    // Completes the same head behind the four bytes already read, so that it can be parsed as one
    // piece.
    if (!s.Receive_AppointSizeData(head + 4, kMessageHeadSize - 4, TVideoPreviewCaseSet::kPictureHeadTimeoutMs))
        return PictureOutcome::Broken;
    const auto h = RMessageHead_Head::read(std::span<const uint8_t>(head, kMessageHeadSize));
    if (!h || h->Head_r.Size_u32 < kMessageHeadSize) return PictureOutcome::Broken;
    // The body goes straight into the target file. Any outcome but Written counts as Broken, since
    // part of the body may still be in the socket.
    return receiveFileBody(s, h->Head_r.Size_u32 - kMessageHeadSize, target) == FetchOutcome::Written
               ? PictureOutcome::Written
               : PictureOutcome::Broken;
}

}  // namespace

std::filesystem::path TVideoPreviewCaseSet::GetCaseSetPath_Local(uint64_t ID) const {
    // Joining with an empty name adds a trailing separator, so /a/b becomes /a/b/. Without a
    // folder function the path is empty, which callers test for.
    return folderOf_ ? folderOf_(ID) / "" : std::filesystem::path();
}

std::filesystem::path TVideoPreviewCaseSet::CaseImageFile(uint64_t ID, uint64_t CaseID) const {
    return GetCaseSetPath_Local(ID) / (std::to_string(CaseID) + ".bmp");
}

bool TVideoPreviewCaseSet::DeleteCaseImage(uint64_t ID, uint64_t CaseID) const {
    std::error_code ec;
    // True only if a file was really removed; a file that was not there gives false, as does an
    // error, and neither throws.
    return std::filesystem::remove(CaseImageFile(ID, CaseID), ec);
}

bool TVideoPreviewCaseSet::ClearCasesImage(uint64_t ID) const {
    const auto folder = GetCaseSetPath_Local(ID);
    if (folder.empty()) return false;
    std::error_code ec;
    // A folder that does not exist is no error here, so clearing twice returns true both times.
    std::filesystem::remove_all(folder, ec);
    if (ec) gLog.warn("%s: not cleared: %s", folder.c_str(), ec.message().c_str());
    return !ec;
}

RCasePictureFetch TVideoPreviewCaseSet::DownloadCasesImage(uint64_t hostId, const RCasePictureSource& from,
                                                           const Progress& progress) const {
    // Listed_b8 is set only once a list has arrived. That lets the caller tell a host that could
    // not be asked from one that has no cases.
    RCasePictureFetch result;
    const auto folder = GetCaseSetPath_Local(hostId);
    if (folder.empty()) return result;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Held by pointer so that a broken connection can be dropped in the loop and replaced by a new
    // one.
    auto link = std::make_unique<OwnConnection>();
    if (!link->open(from.Address_s8, from.Port_u16, kReceiveBuffer)) return result;
    const auto ids = askCaseIds(*link->socket, from);
    if (!ids) {
        gLog.warn("host %llu: no case list from %s:%u", static_cast<unsigned long long>(hostId),
                  from.Address_s8.c_str(), unsigned(from.Port_u16));
        return result;
    }
    result.Listed_b8 = true;
    result.Cases = ids->size();
    if (ids->empty()) {
        // A list that came and is empty means that pictures still on disk belong to no case; a
        // failed query has returned earlier and leaves them alone.
        ClearCasesImage(hostId);
        return result;
    }
    // The pictures are requested from the folder on the host that holds its case list file.
    const std::u16string hostFolder = hostFolderOf(from.CaseListFile_s16);
    for (size_t i = 0; i < ids->size(); ++i) {
        const uint64_t id = (*ids)[i];
        const auto target = CaseImageFile(hostId, id);
        // An existing file is taken as it is, without asking whether the host's picture has
        // changed.
        if (!std::filesystem::exists(target, ec)) {
            // Reconnects only when another picture is needed, so a break on the last one costs no
            // new connection.
            if (!link) {
                link = std::make_unique<OwnConnection>();
                // The remaining cases count neither as fetched nor as skipped. With 5 cases, none
                // on disk, a break on the second and no reconnect, the result is Cases 5, Fetched
                // 1, Skipped 1.
                if (!link->open(from.Address_s8, from.Port_u16, kReceiveBuffer)) break;
            }
            const auto name = std::to_string(id) + ".bmp";
            // The name is made of digits and ".bmp", all ASCII, so widening it character by
            // character gives correct UTF-16.
            const auto outcome =
                askPicture(*link->socket, from, hostJoin(hostFolder, std::u16string(name.begin(), name.end())), target);
            if (outcome == PictureOutcome::Written) {
                ++result.Fetched;
            } else {
                ++result.Skipped;
                // What is left of a cut answer would be read as the next head.
                if (outcome == PictureOutcome::Broken) link.reset();
            }
        }
        // Runs for pictures already on disk and for skipped ones too, so the count reaches the
        // total unless the loop breaks off.
        if (progress) progress(i + 1, ids->size());
    }
    return result;
}

}  // namespace console
