/*
 * Sends one file over a console's connection on a worker thread, in blocks, with an optional
 * message head in front. The service either takes a path as given or first confines it to the
 * depot and case-picture folders, then starts a worker through its roster. The worker sends,
 * reports the result to its callback and leaves the roster. Destroying the service stops the
 * workers still listed there.
 */
#include "controlserver/consoles/file_send.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_connector.h"
#include "controlserver/consoles/net_server_paths.h"
#include "host/core/start/host_paths.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace controlserver {
namespace {

const platform::Log& sendLog() {
    static const platform::Log instance{"filesend"};
    return instance;
}

constexpr uint16_t kSubFileContent = 222;
constexpr int kSendBufferBytes = 512 * 1024;
constexpr uint32_t kHeadTimeoutMs = 1000;
constexpr uint32_t kPieceTimeoutMs = 15000;
constexpr auto kStopWait = std::chrono::seconds(5);
// The head's Size is a u32 that also counts the head.
constexpr uint64_t kLargestFile = 0xFFFFFFFFull - kMessageHeadSize;

}  // namespace

// Returns the resolved path, so what is opened later is not the console's own spelling.
// weakly_canonical accepts a path whose last parts do not exist, so this step does not fail for a
// missing file.
std::optional<fs::path> fileInsideFolders(const fs::path& requested, const std::vector<fs::path>& folders) {
    if (!netserver::insideServedFolders(requested, folders)) return std::nullopt;
    std::error_code ec;
    const auto path = fs::weakly_canonical(requested, ec);
    if (ec) return std::nullopt;
    return path;
}

// Resume comes in the body, after every member is set, because Execute uses them all. The floor of
// 4096 also covers a zero or negative length: with an empty buffer the loop in sendAll would never
// advance.
TThread_SendFile::TThread_SendFile(std::shared_ptr<WorkerRoster> roster, fs::path FileName_s16i,
                                   TConnector_TCP& Connector_ti, bool WidthMsgHead_b8i, uint16_t Recevier_e16i,
                                   int32_t BufferLength_n32i, Done done, bool& started)
    : TThread(16 * 1024, "csrvfilesend"),
      roster_(std::move(roster)),
      FileName_s16m(std::move(FileName_s16i)),
      Connector_tm(Connector_ti),
      WidthMsgHead_b8m(WidthMsgHead_b8i),
      Recevier_e16m(Recevier_e16i),
      BufferLength_n32m(std::max(BufferLength_n32i, 4096)),
      done_(std::move(done)) {
    started = Actived_b8p();
    if (started) Resume();
}

// The callback runs on this thread, for failure as well as success, and before leave, so the
// worker stays on the roster until the callback has returned.
void TThread_SendFile::Execute() {
    try {
        if (Connector_tm.CheckActive()) Success_b8m = sendAll();
    } catch (const std::exception& e) {
        sendLog().error("file send of %s ended: %s", FileName_s16m.c_str(), e.what());
        Connector_tm.Close(true);
    }
    if (done_) done_(Success_b8m);
    roster_->leave(&Connector_tm);
}

// Goes out in place of a head and leaves the connection open.
bool TThread_SendFile::refuse() {
    const uint32_t none = 0xFFFFFFFF;
    Connector_tm.SendBuf_AppointSize(&none, 4, kHeadTimeoutMs);
    return false;
}

// Opening at the end makes tellg the file size; a failed open gives -1 and is refused. With blocks
// of 393216, a file of 1000000 bytes goes out as 393216, 393216 and 213568, under a head Size of
// 1000024. An empty file is a head alone and counts as success.
bool TThread_SendFile::sendAll() {
    std::ifstream in(FileName_s16m, std::ios::binary | std::ios::ate);
    const auto end = in ? static_cast<int64_t>(in.tellg()) : -1;
    if (end < 0 || static_cast<uint64_t>(end) > kLargestFile) return refuse();
    in.seekg(0);
    Connector_tm.SetSendBufSize(kSendBufferBytes);
    const uint64_t size = static_cast<uint64_t>(end);
    if (WidthMsgHead_b8m) {
        const auto head = makeHead(kMainQuery, kSubFileContent, kComponentControlServer, Recevier_e16m,
                                   static_cast<uint32_t>(size + kMessageHeadSize), kVersionServerAndPlayers);
        const auto bytes = head.bytes();
        if (!Connector_tm.SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), kHeadTimeoutMs)) {
            Connector_tm.Close(true);
            return false;
        }
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(BufferLength_n32m));
    for (uint64_t left = size; left > 0;) {
        const auto want = static_cast<std::streamsize>(std::min<uint64_t>(left, buffer.size()));
        in.read(reinterpret_cast<char*>(buffer.data()), want);
        // The size is already announced, so a file that shrank, a stop or a failed send can only
        // be shown by closing. Bytes added to the file after it was opened are not sent.
        if (in.gcount() != want || roster_->stopping() ||
            !Connector_tm.SendBuf_AppointSize(buffer.data(), static_cast<int>(want), kPieceTimeoutMs)) {
            Connector_tm.Close(true);
            return false;
        }
        left -= static_cast<uint64_t>(want);
    }
    return true;
}

FileSendService::FileSendService(const fs::path& hostDir)
    : folders_{hostpaths::depotDir(hostDir), hostpaths::caseFile(hostDir).parent_path()},
      roster_(std::make_shared<WorkerRoster>()) {}

FileSendService::~FileSendService() {
    if (!roster_->stopAll(kStopWait)) sendLog().error("file sends did not stop within 5 s");
}

// Does not check the path against the folders; names that come from a console go through
// SendConfined.
bool FileSendService::Send(TConnector_TCP& connector, const fs::path& file, uint16_t receiver,
                           TThread_SendFile::Done done) {
    return startWorker<TThread_SendFile>(roster_, &connector, file, connector, true, receiver,
                                         kConsoleFileBlockBytes, std::move(done));
}

// False means either a refusal or a send that did not start; only the refusal is counted.
bool FileSendService::SendConfined(TConnector_TCP& connector, const fs::path& requested, uint16_t receiver,
                                   TThread_SendFile::Done done) {
    const auto file = fileInsideFolders(requested, folders_);
    if (!file) {
        ++refused_;
        sendLog().warnEvery(std::chrono::seconds(30), "%s asked for %s outside the depot and case pictures; refused",
                            connector.IP_s8p().c_str(), requested.c_str());
        return false;
    }
    return Send(connector, *file, receiver, std::move(done));
}

}  // namespace controlserver
