// A console's upload of a file into the depot (2301): after the request the
// connection carries a 16-byte file head (i64 size, u32 0, u8 0, u8 file type,
// u16 name length in bytes with the NUL), the UTF-16 name and the content.
#include <cstdio>
#include <system_error>

#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_paths.h"
#include "controlserver/consoles/net_server_wire.h"

using namespace std::chrono_literals;

namespace {

constexpr size_t kFileHeadSize = 16;
constexpr uint16_t kMaxNameBytes = 2 * 1024;
constexpr int kUploadSocketBuffer = 2 << 20;
constexpr uint32_t kUploadReceiveBuffer = 1 << 20;

}  // namespace

struct TNetServer::Upload {
    bool headTaken = false;
    bool done = false;
    int64_t size = 0;
    int64_t written = 0;
    std::filesystem::path temp;
    std::filesystem::path target;
    std::FILE* file = nullptr;
    ~Upload() {
        if (file) std::fclose(file);
    }
};

TNetServer::Step TNetServer::startUpload(TConnector_TCP& c, const Msg& m, RSockRecBuffer& buffer) {
    if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Close;
    c.CancelHeart();
    c.SetRecvBufSize(kUploadSocketBuffer);
    c.SetMsgInfo(m.data.data(), static_cast<int>(m.data.size()), 2301);
    buffer.Offset_u32 += m.head.Head_r.Size_u32;
    if (buffer.PoolLen_u32 < kUploadReceiveBuffer) c.ResetRecBuf(kUploadReceiveBuffer);
    auto upload = std::make_shared<Upload>();
    changeState(c, [&](ConnectionState& s) { s.upload = upload; });
    receiveUpload(c, buffer, *upload);
    return Step::Next;
}

void TNetServer::receiveUpload(TConnector_TCP& c, RSockRecBuffer& buffer, Upload& upload) {
    if (!upload.headTaken && !openUploadFile(c, buffer, upload)) return;
    const uint32_t held = buffer.Size_u32 - buffer.Offset_u32;
    if (!upload.done && held > 0) {
        const auto take = static_cast<uint32_t>(std::min<int64_t>(held, upload.size - upload.written));
        if (take > 0 && std::fwrite(buffer.Data_pu8.get() + buffer.Offset_u32, 1, take, upload.file) != take) {
            log_.error("upload %s: write failed, connection closed", upload.temp.c_str());
            abandonUpload(upload);
            c.Close();
            return;
        }
        upload.written += take;
    }
    // What follows the file is not written anywhere.
    buffer.Offset_u32 = buffer.Size_u32 = 0;
    if (upload.done || upload.written < upload.size) return;
    std::fclose(upload.file);
    upload.file = nullptr;
    std::error_code error;
    std::filesystem::remove(upload.target, error);
    std::filesystem::rename(upload.temp, upload.target, error);
    upload.done = true;
    if (error) log_.error("upload %s: %s", upload.target.c_str(), error.message().c_str());
    else log_.info("upload %s: %lld bytes", upload.target.c_str(), static_cast<long long>(upload.size));
}

// False while the head and name are incomplete, or when the connection closed.
bool TNetServer::openUploadFile(TConnector_TCP& c, RSockRecBuffer& buffer, Upload& upload) {
    const std::span<const uint8_t> held(buffer.Data_pu8.get() + buffer.Offset_u32, buffer.Size_u32 - buffer.Offset_u32);
    if (held.size() < kFileHeadSize) return false;
    common::ByteReader r(held);
    const int64_t size = r.i64();
    r.skip(5);
    const uint8_t fileType = r.u8();
    const uint16_t nameBytes = r.u16();
    const auto folder = depotFolder(fileType);
    if (!folder || size < 0 || size > settings_.maxUploadSize || nameBytes > kMaxNameBytes) {
        changeStats([](NetServerStats& s) { ++s.malformed; });
        log_.warn("console %s: upload of type %u, %lld bytes refused", c.IP_s8p().c_str(), fileType,
                  static_cast<long long>(size));
        c.Close();
        return false;
    }
    if (held.size() < kFileHeadSize + nameBytes) return false;
    const auto name = netserver::fileNamePart(
        netserver::utf16At(held.first(kFileHeadSize + nameBytes), kFileHeadSize, nameBytes / 2));
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (name) {
        upload.target = *folder / *name;
        upload.temp = upload.target;
        upload.temp += ".temp";
        upload.file = std::fopen(upload.temp.c_str(), "wb");
    }
    if (!upload.file) {
        log_.warn("console %s: upload file %s cannot be created, connection closed", c.IP_s8p().c_str(),
                  upload.temp.c_str());
        c.Close();
        return false;
    }
    upload.size = size;
    upload.headTaken = true;
    buffer.Offset_u32 += static_cast<uint32_t>(kFileHeadSize + nameBytes);
    return true;
}

// A connection that ends before the whole file came leaves no part behind.
void TNetServer::abandonUpload(Upload& upload) {
    if (!upload.file) return;
    std::fclose(upload.file);
    upload.file = nullptr;
    std::error_code error;
    std::filesystem::remove(upload.temp, error);
}
