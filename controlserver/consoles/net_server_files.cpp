// The console file requests (MainType 3): each is consumed once and handed to
// the depot's file service, confined to the folders that service may serve.
#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_paths.h"
#include "controlserver/consoles/net_server_wire.h"
#include "host/core/start/host_paths.h"
#include "platform/text.h"

using namespace std::chrono_literals;

namespace {

constexpr int64_t kDeletedTimeOutSeconds = 10;
constexpr int64_t kDeleteFailedTimeOutSeconds = 1;
constexpr int64_t kCasePictureIdleSeconds = 8;
constexpr size_t kMaxNameCharacters = 256;
constexpr uint32_t kReplyTimeoutMs = 4000;

}  // namespace

// Sorts file requests by SubType_e16. Requests of the wrong size are dropped before the login
// check and leave the connection open, while a request without a current login closes it. An
// unknown SubType is ignored.
TNetServer::Step TNetServer::fileRequest(TConnector_TCP& c, const Msg& m) {
    const uint16_t sub = m.head.SubType_e16;
    // Every file request carries the login id at 24: the consoles send them
    // on connections of their own.
    if (sub == 2209) {
        if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Close;
        c.CancelHeart();
        if (links_.sendMaterialDepot) links_.sendMaterialDepot(c);
        else noteUnwired("sendMaterialDepot");
        return Step::Next;
    }
    using Service = std::function<bool(TConnector_TCP&, std::span<const uint8_t>)>;
    // Points into links_, so whether the chosen member is wired is tested once, further down.
    // Every case that reaches that test has set it; the others return.
    const Service* service = nullptr;
    switch (sub) {
        case 2001: return authorised(c, m, LoginIdAt::Byte24) ? deleteFile(c, m) : Step::Close;
        case 2202:
        case 2207:
        case 2212:
        case 2213: return authorised(c, m, LoginIdAt::Byte24) ? sendHostFile(c, m) : Step::Close;
        case 2210:
            // 36 bytes are the 24-byte head, the 8-byte login id and at least four bytes of
            // request behind them.
            if (m.data.size() < 36) return Step::Next;
            service = &links_.sendMaterialFiles;
            break;
        case 2211:
            // 32 bytes are head and login id, with nothing behind them.
            if (m.data.size() != 32) return Step::Next;
            c.RefreshHeartTime();
            service = &links_.sendMaterialFileList;
            break;
        case 2300: service = &links_.copyIntoDepot; break;
        default: return Step::Next;
    }
    if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Close;
    c.CancelHeart();
    if (*service) (*service)(c, m.data);
    else noteUnwired("depot file service");
    return Step::Next;
}

// Reads the file type at byte 32 and a UTF-16 name from byte 40. fileNamePart drops every
// directory in the name, so "sub\a.png" with a depot folder /d deletes /d/a.png.
TNetServer::Step TNetServer::deleteFile(TConnector_TCP& c, const Msg& m) {
    const uint8_t fileType = netserver::u8At(m.data, 32);
    const auto folder = depotFolder(fileType);
    const auto name = netserver::fileNamePart(netserver::utf16At(m.data, 40, kMaxNameCharacters));
    bool deleted = false;
    if (folder && name && links_.deleteDepotFile) deleted = links_.deleteDepotFile(fileType, *folder / *name);
    else if (!links_.deleteDepotFile) noteUnwired("deleteDepotFile");
    // A type without a folder, an unusable name, an unwired link and a delete the service turned
    // down all end here. The console gets no reply, only the short time-out.
    if (!deleted) {
        changeStats([](NetServerStats& s) { ++s.malformed; });
        c.ResetTimeOut(kDeleteFailedTimeOutSeconds);
        return Step::Next;
    }
    // The confirmation is the request's own head, cut to 24 bytes and with ACK_b8 cleared.
    auto head = m.head;
    head.Head_r.Size_u32 = kMessageHeadSize;
    head.ACK_b8 = 0;
    sendWhole(c, head.bytes(), kReplyTimeoutMs);
    c.ResetTimeOut(kDeletedTimeOutSeconds);
    return Step::Next;
}

// Settles the path by SubType and starts the send. 2202, 2207 and 2213 build theirs from the
// host's login information; 2212 takes it from the console, so it alone has to pass
// insideServedFolders.
TNetServer::Step TNetServer::sendHostFile(TConnector_TCP& c, const Msg& m) {
    const uint16_t sub = m.head.SubType_e16;
    if (sub == 2213 && m.data.size() != 32) return Step::Next;
    const auto host = hostInfo();
    std::filesystem::path file;
    int64_t idleAfter = 0;
    switch (sub) {
        case 2202: file = netserver::hostFolder(host) / "Bin" / "Lgg" / "LGG.llb"; break;
        case 2207: file = std::filesystem::path(platform::toUtf8(host.SystemPath)) / "tmp.g"; break;
        case 2213: file = hostpaths::splitTemplateFile(netserver::hostFolder(host)); break;
        case 2212: {
            file = std::filesystem::path(platform::fileNameFromUtf16(netserver::utf16At(m.data, 34, 4096)));
            std::vector<std::filesystem::path> depot;
            // A type without a folder adds nothing to the list; servedFolders then appends the
            // folder of the case list.
            for (const uint8_t type : {0, 1, 2})
                if (auto folder = depotFolder(type)) depot.push_back(std::move(*folder));
            if (!netserver::insideServedFolders(file, netserver::servedFolders(std::move(depot), host))) {
                changeStats([](NetServerStats& s) { ++s.malformed; });
                log_.warnEvery(30s, "console %s: file %s is outside the served folders, refused",
                               c.IP_s8p().c_str(), file.c_str());
                return Step::Close;
            }
            // The other SubTypes leave idleAfter at 0, with which the worker sets no idle time-out
            // after the send.
            idleAfter = kCasePictureIdleSeconds;
            break;
        }
        default: return Step::Next;
    }
    c.CancelHeart();
    // The requester's Sender_e16 becomes the receiver, so the content is addressed back to the
    // component that asked.
    if (links_.sendFile) links_.sendFile(c, file, m.head.Sender_e16, idleAfter);
    else noteUnwired("sendFile");
    return Step::Next;
}

// The depot's sends serve the same folders: a file a console was listed can
// be deleted, and an uploaded one is listed.
std::optional<std::filesystem::path> TNetServer::depotFolder(uint8_t fileType) {
    if (!links_.depotFolder) {
        noteUnwired("depotFolder");
        return std::nullopt;
    }
    auto folder = links_.depotFolder(fileType);
    // An empty folder joined with a name would give a path relative to the working directory, so
    // callers get nullopt instead.
    if (folder.empty()) return std::nullopt;
    return folder;
}
