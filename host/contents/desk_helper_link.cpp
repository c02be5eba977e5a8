#include "host/contents/desk_helper_link.h"

#include <algorithm>
#include <cstring>

#include "common/base/message.h"
#include "platform/files.h"
#include "platform/log.h"

namespace contents {
namespace {
const platform::Log gLog("deskhelper");
constexpr uint16_t kHostId = 30006;
constexpr uint16_t kSubControllerId = 30007;
constexpr uint8_t kCommandVersion = 0x20;
constexpr size_t kMaxRecordBytes = 4096;
}  // namespace

std::string placementFields(int32_t x, int32_t y, const common::TRect& limit) {
    return std::to_string(x) + "," + std::to_string(y) + ";" + std::to_string(limit.Left) + "," +
           std::to_string(limit.Top) + "," + std::to_string(limit.Right) + "," + std::to_string(limit.Bottom) + ";";
}

void loadRecordFile(const std::filesystem::path& file, std::span<uint8_t> record) {
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec)) {
        if (const int e = platform::makeFolders(file.parent_path()))
            gLog.warn("%s: %s", file.parent_path().c_str(), platform::errorText(e).c_str());
        return;
    }
    const auto read = platform::readFile(file, kMaxRecordBytes);
    if (read.status == platform::FileRead::Status::Missing) return;
    if (read.status != platform::FileRead::Status::Read) {
        gLog.warn("%s unreadable (%s): defaults kept", file.c_str(), platform::errorText(read.error).c_str());
        return;
    }
    std::memcpy(record.data(), read.bytes.data(), std::min(record.size(), read.bytes.size()));
}

bool saveRecordFile(const std::filesystem::path& file, std::span<const uint8_t> record) {
    if (const int e = platform::replaceFile(file, record)) {
        gLog.warn("%s not saved: %s", file.c_str(), platform::errorText(e).c_str());
        return false;
    }
    return true;
}

void writeShownState(common::ByteWriter& w, bool opened, uint8_t alpha, common::TPoint position) {
    w.u8(opened ? 1 : 0);
    w.u8(alpha);
    w.i32(position.X);
    w.i32(position.Y);
}

void readShownState(common::ByteReader& r, bool& opened, uint8_t& alpha, common::TPoint& position) {
    opened = r.u8() != 0;
    alpha = r.u8();
    position.X = r.i32();
    position.Y = r.i32();
}

std::vector<uint8_t> relayedStatus(uint16_t subType, std::span<const uint8_t> body) {
    auto head = makeHead(kMainQuery, subType, kHostId, kSubControllerId,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kCommandVersion);
    auto out = head.bytes();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TDeskHelperLink::TDeskHelperLink(Settings settings)
    : settings_(std::move(settings)),
      keeper_(settings_.launcher, {settings_.program, "", [this] {
                                       peer_ = {};
                                       child_ = settings_.launcher ? settings_.launcher->start(settings_.program, commandLine_)
                                                                   : RStartedChild{};
                                       return child_;
                                   },
                                   [this](const std::string&) { peer_ = {}; }, {},
                                   [this](const std::string&) {
                                       peer_ = {};
                                       child_ = {};
                                       if (settings_.gaveUp) settings_.gaveUp();
                                   }}) {}

bool TDeskHelperLink::start(const std::string& commandLine) {
    if (!settings_.launcher) return false;
    commandLine_ = commandLine;
    child_ = settings_.launcher->start(settings_.program, commandLine);
    keeper_.watch(child_);
    return static_cast<bool>(child_);
}

void TDeskHelperLink::setPeer(const sockaddr_in& peer) {
    peer_ = peer;
    keeper_.heard();
}

bool TDeskHelperLink::send(uint16_t subType, int16_t value16, int32_t value32, std::span<const uint8_t> body) {
    if (!peerKnown()) return false;
    auto head = makeHead(kMainCommand, subType, kHostId, settings_.receiver,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kCommandVersion);
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return socket_.SendBuffer(peer_, bytes.data(), static_cast<int32_t>(bytes.size())) ==
           static_cast<int32_t>(bytes.size());
}

bool TDeskHelperLink::sendPosition(uint16_t subType, common::TPoint position) {
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    w.i32(position.X);
    w.i32(position.Y);
    return send(subType, 0, 0, body);
}

void TDeskHelperLink::close() {
    keeper_.release();
    if (peerKnown()) send(settings_.closeSubType, 0, 0);
    peer_ = {};
    if (settings_.launcher && child_) settings_.launcher->endAfterGrace(child_);
    child_ = {};
}

}  // namespace contents
