/*
 * Lists, downloads, uploads, copies and deletes depot files, each exchange over a connection of
 * its own that ends with the call. Every message starts with what request() builds, a head and the
 * login id, and the body is appended by the caller. The calls block until the exchange ends, fails
 * or times out, so they belong on a thread that may wait. Uploads and copies report their progress
 * through the event, downloads through a callback after each finished file. Failures come back as
 * return values and, in part, as log lines.
 */
#include "console/multi/depot/depot_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_wire.h"
#include "platform/log.h"
#include "platform/text.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const platform::Log gLog("console.depot");

constexpr int32_t kConnectTimeoutMs = 4000;
constexpr uint32_t kSendTimeoutMs = 4000;
constexpr uint32_t kListTimeoutMs = 20000;
constexpr uint32_t kDownloadHeadTimeoutMs = 8000;
constexpr uint32_t kChunkSendTimeoutMs = 30000;
constexpr int32_t kListReceiveBuffer = 512 * 1024;
constexpr uint32_t kMaxListSize = 64u << 20;
// Counted from the start of the message: head and login id take 32 bytes and the file type one, so
// seven zero bytes fill the space up to 40.
constexpr size_t kDeleteNameAt = 40;
constexpr size_t kDeleteNameCharacters = 255;
// Behind the 32 bytes of head and login id, one byte of file type and two of path length.
constexpr size_t kCopyPathAt = 35;

// A connection of its own, ended with the object (Free defers the delete).
struct Connection {
    TClientSocket_TCP* socket = new TClientSocket_TCP();
    // Runs on every way out of an exchange, a failed open included, so callers never close the
    // socket themselves.
    ~Connection() {
        socket->Close();
        socket->Free();
    }
    bool open(const DepotLink& link) {
        socket->SetIP_s8p(link.address);
        socket->SetHost_s8p(link.address);
        socket->SetPort_u16p(link.port);
        return socket->Open(false, kConnectTimeoutMs);
    }
    bool send(const std::vector<uint8_t>& bytes, uint32_t timeoutMs = kSendTimeoutMs) {
        return socket->SendBuf_AppointSize(bytes.data(), static_cast<int32_t>(bytes.size()), timeoutMs);
    }
    bool receive(uint8_t* into, size_t size, uint32_t timeoutMs) {
        return socket->Receive_AppointSizeData(into, static_cast<int32_t>(size), timeoutMs);
    }
};

// The request head with the login id: MainType 3, session 0, ACK 1.
common::ByteWriter request(const DepotLink& link, uint16_t subType, uint32_t size,
                           uint16_t receiver = kComponentControlServer) {
    // The size goes into the head as given. fetchDepotList passes 32, as nothing follows the login
    // id; downloadDepotFiles passes 36 plus its entries, for the four-byte count before them.
    auto head = makeHead(kMainFile, subType, link.sender, receiver, size);
    head.Session_u16 = 0;
    head.ACK_b8 = 1;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(link.loginId);
    return w;
}

// Adds a closing zero, which is why the lengths announced for such a text are size * 2 + 2.
void writeUtf16(common::ByteWriter& w, std::u16string_view text) {
    for (const char16_t c : text) w.u16(static_cast<uint16_t>(c));
    w.u16(0);
}

// Rounds down and saturates: 1023 bytes give 0, 1536 give 1, and a size beyond the int32_t range
// of KiB gives INT32_MAX instead of wrapping.
int32_t kib(int64_t bytes) { return static_cast<int32_t>(std::clamp<int64_t>(bytes / 1024, 0, INT32_MAX)); }

void report(const FDeliverMaterialFileEvent& event, uint8_t type, int64_t total, int64_t done, int32_t state,
            void* user) {
    if (event) event(type, kib(total), kib(done), state, user);
}

// The reply head of an exchange; nullopt on time-out, a wrong sign or another SubType.
std::optional<RMessageHead_Head> replyHead(Connection& c, uint16_t subType, uint32_t timeoutMs) {
    // Takes only the head; a body that follows stays in the socket for the caller to read.
    uint8_t bytes[kMessageHeadSize];
    if (!c.receive(bytes, sizeof bytes, timeoutMs)) return std::nullopt;
    auto head = RMessageHead_Head::read(bytes);
    if (!head || head->SubType_e16 != subType) return std::nullopt;
    return head;
}

// The file being written from the stream (or dropped, for a name refused).
struct Incoming {
    std::FILE* file = nullptr;
    // True while the bytes of a file are being taken from the stream. It is separate from file,
    // which stays null for a dropped one whose bytes must still be passed over to reach the next
    // head.
    bool open = false;
    int64_t left = 0;
    fs::path target;
    fs::path temp;

    void abandon() {
        if (file) std::fclose(file);
        file = nullptr;
        // A non-empty temp means an unfinished file. The path is cleared once the file is in
        // place, so that the destructor deletes nothing that was completed.
        if (!temp.empty()) {
            std::error_code ec;
            fs::remove(temp, ec);
        }
        temp.clear();
        open = false;
    }
    ~Incoming() { abandon(); }
};

}  // namespace

// Each entry is a kind byte, an unused byte, a little-endian length in bytes and UTF-16 text with
// its closing zero. For "ab" the length is 6, two characters are read and the next entry starts 10
// bytes on. Decoding stops at the first malformed entry and keeps those before it.
std::vector<DepotEntry> decodeDepotEntries(std::span<const uint8_t> body, uint32_t count) {
    std::vector<DepotEntry> out;
    size_t at = 0;
    while (out.size() < count && body.size() - at >= 4) {
        const uint8_t kind = body[at];
        const size_t length = static_cast<size_t>(body[at + 2] | body[at + 3] << 8);
        // Also keeps at within the body, so that the subtraction in the loop condition cannot
        // wrap.
        if (length < 2 || length % 2 != 0 || length > body.size() - at - 4) break;
        DepotEntry entry{kind, {}};
        for (size_t i = 0; i < length - 2; i += 2) {
            const auto c = static_cast<char16_t>(body[at + 4 + i] | body[at + 5 + i] << 8);
            // An early zero ends the path only; the step to the next entry still uses the full
            // length.
            if (c == 0) break;
            entry.Path_s16.push_back(c);
        }
        out.push_back(std::move(entry));
        at += 4 + length;
    }
    return out;
}

void appendDepotEntry(std::vector<uint8_t>& out, const DepotEntry& entry) {
    common::ByteWriter w(out);
    w.u8(entry.Kind_u8);
    w.u8(0);
    // The length field has 16 bits, so a path may have at most 32766 characters;
    // downloadDepotFiles filters by its own limit before it calls this.
    w.u16(static_cast<uint16_t>(entry.Path_s16.size() * 2 + 2));
    writeUtf16(w, entry.Path_s16);
}

std::optional<fs::path> localFileName(std::u16string_view hostName) {
    // Both separators count, whatever the local platform uses, so the host's folders never become
    // part of the local name. "C:\Depot\a.mp4" gives "a.mp4"; a name that ends in a separator
    // gives nothing.
    const size_t cut = hostName.find_last_of(u"/\\");
    const auto part = cut == std::u16string_view::npos ? hostName : hostName.substr(cut + 1);
    if (part.empty() || part == u"." || part == u".." || part.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    return fs::path(platform::fileNameFromUtf16(part));
}

std::optional<std::vector<DepotEntry>> fetchDepotList(const DepotLink& link) {
    Connection c;
    if (!c.open(link)) return std::nullopt;
    c.socket->SetRecvBufSize(kListReceiveBuffer);
    if (!c.send(request(link, kSubDepotList, 32).take())) return std::nullopt;
    const auto head = replyHead(c, kSubDepotListReply, kListTimeoutMs);
    // A negative value is a refusal and gives nullopt, while zero is a valid empty list; callers
    // can tell the two apart.
    if (!head || head->Value_n32 < 0) return std::nullopt;
    if (head->Value_n32 == 0) return std::vector<DepotEntry>{};
    const uint32_t size = head->Head_r.Size_u32;
    // Checked before the allocation: the lower bound keeps the subtraction below from wrapping,
    // the upper one limits what a reply can make this allocate.
    if (size < kMessageHeadSize || size > kMaxListSize) return std::nullopt;
    std::vector<uint8_t> body(size - kMessageHeadSize);
    if (!body.empty() && !c.receive(body.data(), body.size(), kListTimeoutMs)) return std::nullopt;
    return decodeDepotEntries(body, static_cast<uint32_t>(head->Value_n32));
}

DownloadResult downloadDepotFiles(const DepotLink& link, std::span<const DepotEntry> entries,
                                  const std::function<fs::path(uint8_t kind)>& folderOf,
                                  const std::function<void()>& progress) {
    DownloadResult result;
    // The request lives in the 1 MiB the server reads; what does not fit waits for the next one.
    std::vector<uint8_t> body;
    uint32_t asked = 0;
    for (const auto& entry : entries) {
        // A name that is too long is passed over, but the first entry that does not fit the
        // request ends the loop, so the entries asked for keep their order.
        if (entry.Path_s16.size() > depot::kMaxNameCharacters) continue;
        // 36 bytes of head, login id and count, then four bytes of entry head and two for the
        // closing zero around the path.
        if (36 + body.size() + 4 + entry.Path_s16.size() * 2 + 2 > kDownloadBufferSize) break;
        appendDepotEntry(body, entry);
        ++asked;
    }
    if (asked == 0) return result;
    auto w = request(link, kSubDepotDownload, static_cast<uint32_t>(36 + body.size()));
    w.u32(asked);
    w.bytes(body);

    Connection c;
    if (!c.open(link)) return result;
    result.connected = true;
    c.socket->SetRecvBufSize(static_cast<int32_t>(kDownloadBufferSize));
    if (!c.send(w.take())) return result;
    const auto head = replyHead(c, kSubDepotDownloadReply, kDownloadHeadTimeoutMs);
    if (!head) return result;
    int64_t count = head->Value_n32;

    std::vector<uint8_t> buffer(kDownloadBufferSize);
    // The first held bytes of buffer are received but not yet used; consume() moves what it leaves
    // back to the front.
    size_t held = 0;
    // Its destructor closes and deletes a half-written file on every return below.
    Incoming in;
    auto lastHeard = Clock::now();
    // Takes what the buffer holds; false when the stream is to end here.
    auto consume = [&]() -> bool {
        // The read position for this pass. It moves past a head only when the name is complete as
        // well; otherwise the head stays and is parsed again after more bytes arrive.
        size_t at = 0;
        while (count > 0) {
            if (!in.open) {
                if (held - at < depot::kFileHeadSize) break;
                common::ByteReader r(buffer.data() + at, depot::kFileHeadSize);
                const int64_t size = r.i64();
                r.skip(5);
                const uint8_t kind = r.u8();
                const size_t nameBytes = r.u16();
                // The end mark (kind 255) carries size 0: the kind decides first.
                if (kind >= depot::kTransferKindCount) {
                    // The end mark completes the download even if fewer files came than the reply
                    // announced; another unknown kind ends it as incomplete.
                    result.complete = kind == depot::kEndMarkKind;
                    return false;
                }
                // A head and name larger than the buffer could never be held whole, so waiting for
                // the rest would not end.
                if (depot::kFileHeadSize + nameBytes > buffer.size() || nameBytes % 2 != 0 || size < 0) {
                    gLog.warn("download from %s: a file head of %zu name bytes, size %lld; stream ended",
                              link.address.c_str(), nameBytes, static_cast<long long>(size));
                    return false;
                }
                if (held - at < depot::kFileHeadSize + nameBytes) break;
                std::u16string name;
                for (size_t i = 0; i + 2 <= nameBytes; i += 2)
                    name.push_back(static_cast<char16_t>(buffer[at + 16 + i] | buffer[at + 17 + i] << 8));
                // The closing zero has to go, because localFileName refuses a name that contains
                // one.
                if (!name.empty() && name.back() == u'\0') name.pop_back();
                at += depot::kFileHeadSize + nameBytes;
                if (size == 0) continue;
                // Set before the name is judged: a refused file still has its bytes in the stream,
                // and they are counted off below with no file open.
                in.open = true;
                in.left = size;
                const auto part = localFileName(name);
                const auto folder = folderOf(kind);
                if (!part || folder.empty()) {
                    gLog.warn("download from %s: a file without a usable name dropped", link.address.c_str());
                    continue;
                }
                std::error_code ec;
                fs::create_directories(folder, ec);
                in.target = folder / *part;
                in.temp = in.target;
                in.temp += ".tmp";
                in.file = std::fopen(in.temp.c_str(), "wb");
                if (!in.file) {
                    gLog.warn("download: %s cannot be created", in.temp.c_str());
                    // Nothing was opened, so the path is cleared to keep abandon() from deleting a
                    // file of that name.
                    in.temp.clear();
                    return false;
                }
                continue;
            }
            // Takes no more than this file's share, as the next head may already be in the buffer.
            // With 100 bytes left and 40 held it takes 40, leaves 60 and waits for more.
            const size_t take = static_cast<size_t>(std::min<int64_t>(in.left, static_cast<int64_t>(held - at)));
            if (take == 0) break;
            if (in.file && std::fwrite(buffer.data() + at, 1, take, in.file) != take) {
                gLog.warn("download: writing %s failed", in.temp.c_str());
                return false;
            }
            at += take;
            in.left -= static_cast<int64_t>(take);
            if (in.left > 0) break;
            if (in.file) {
                // Closing writes out what the stream still buffers, so a full disk may show only
                // here; the rename has to wait for its result.
                const bool flushed = std::fclose(in.file) == 0;
                in.file = nullptr;
                std::error_code ec;
                // The target name appears only with the whole content behind it, and a file
                // already there stays until then.
                if (flushed) fs::rename(in.temp, in.target, ec);
                if (!flushed || ec) {
                    gLog.warn("download: %s could not be put in place", in.target.c_str());
                    in.abandon();
                    return false;
                }
                in.temp.clear();
                ++result.written;
                if (progress) progress();
            }
            in.open = false;
            // Dropped files count here too, but not in result.written.
            --count;
        }
        // The two ranges can overlap, which memcpy does not allow.
        std::memmove(buffer.data(), buffer.data() + at, held - at);
        held -= at;
        return true;
    };

    while (count > 0) {
        if (!consume()) break;
        if (count <= 0) {
            result.complete = true;
            break;
        }
        int32_t got = 0;
        // Asking for the length first avoids a blocking read, so the checks below get their turn.
        // The buffer has room here, because consume() leaves at most part of a head and name, and
        // those are known to fit.
        if (c.socket->ReceiveLength() > 0)
            got = c.socket->ReceiveBuf(buffer.data() + held, static_cast<int32_t>(buffer.size() - held));
        if (got > 0) {
            held += static_cast<size_t>(got);
            lastHeard = Clock::now();
            continue;
        }
        // Checked only when nothing could be read, so bytes that arrived before the peer closed
        // are still used.
        if (!c.socket->CheckActive()) break;
        if (Clock::now() - lastHeard >= link.idleTimeout) {
            gLog.warn("download from %s: nothing heard for %lld ms, ended", link.address.c_str(),
                      static_cast<long long>(link.idleTimeout.count()));
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    return result;
}

bool uploadDepotFile(const DepotLink& link, const fs::path& file, uint8_t fileType,
                     const FDeliverMaterialFileEvent& event, void* userData) {
    auto failed = [&] {
        report(event, fileType, 0, 0, kDeliverFailed, userData);
        return false;
    };
    std::error_code ec;
    // Anything but a regular file counts as size 0 and is refused below, just like an empty file.
    const auto size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
    std::ifstream in(file, std::ios::binary);
    const auto name = platform::fileNameToUtf16(file.filename().native());
    if (ec || size == 0 || !in || name.empty() || name.size() > depot::kMaxNameCharacters) return failed();

    auto w = request(link, kSubDepotUpload, 32);
    // The same 16-byte file head that the download parses: size, five zero bytes, kind and name
    // length.
    w.i64(static_cast<int64_t>(size));
    w.u32(0);
    w.u8(0);
    w.u8(fileType);
    w.u16(static_cast<uint16_t>(name.size() * 2 + 2));
    writeUtf16(w, name);
    Connection c;
    if (!c.open(link)) return failed();
    c.socket->SetSendBufSize(1 << 20);
    if (!c.send(w.take())) return failed();
    // Reported only once the request is out, so an earlier failure gives the failed event without
    // a start.
    report(event, fileType, static_cast<int64_t>(size), 0, kDeliverStart, userData);
    std::vector<char> chunk(kUploadChunkSize);
    uint64_t sent = 0;
    while (sent < size && c.socket->CheckActive()) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<int32_t>(in.gcount());
        // A file that became shorter meanwhile ends the loop here with sent below size, which is
        // then reported as a failure.
        if (got <= 0) break;
        if (!c.socket->SendBuf_AppointSize(chunk.data(), got, kChunkSendTimeoutMs)) break;
        sent += static_cast<uint64_t>(got);
        report(event, fileType, static_cast<int64_t>(size), static_cast<int64_t>(sent), kDeliverProgress, userData);
        std::this_thread::sleep_for(1ms);
    }
    if (sent != size) return failed();
    // Done means that all bytes were handed to the socket; no reply is awaited.
    report(event, fileType, static_cast<int64_t>(size), static_cast<int64_t>(size), kDeliverDone, userData);
    return true;
}

// Only the path and the progress cross the connection, not the file. The reply is an eight-byte
// total followed by four-byte steps, each the number of bytes added since the last.
bool copyIntoHostDepot(const DepotLink& link, std::u16string_view hostPath, uint8_t fileType,
                       const FDeliverMaterialFileEvent& event, void* userData) {
    auto failed = [&] {
        report(event, fileType, 0, 0, kDeliverFailed, userData);
        return false;
    };
    if (hostPath.empty() || hostPath.size() > depot::kMaxNameCharacters) return failed();
    auto w = request(link, kSubDepotCopy, static_cast<uint32_t>(kCopyPathAt + 2 + hostPath.size() * 2),
                     kComponentHost);
    w.u8(fileType);
    w.u16(static_cast<uint16_t>(hostPath.size() * 2 + 2));
    writeUtf16(w, hostPath);
    Connection c;
    if (!c.open(link) || !c.send(w.take())) return failed();

    // Waits for n bytes while the peer is there and not silent too long.
    auto await = [&](uint8_t* into, size_t n) {
        size_t have = 0;
        auto lastHeard = Clock::now();
        while (have < n) {
            int32_t got = 0;
            if (c.socket->ReceiveLength() > 0)
                got = c.socket->ReceiveBuf(into + have, static_cast<int32_t>(n - have));
            if (got > 0) {
                have += static_cast<size_t>(got);
                lastHeard = Clock::now();
                continue;
            }
            if (!c.socket->CheckActive() || Clock::now() - lastHeard >= link.idleTimeout) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    };
    uint8_t bytes[8];
    if (!await(bytes, 8)) return failed();
    const int64_t total = common::ByteReader(bytes, 8).i64();
    if (total <= 0) return failed();
    report(event, fileType, total, 0, kDeliverStart, userData);
    int64_t done = 0;
    while (done < total) {
        if (!await(bytes, 4)) return failed();
        const int32_t step = common::ByteReader(bytes, 4).i32();
        // A zero step is accepted and counts as a sign of life; a negative one ends the copy as
        // failed.
        if (step < 0) return failed();
        // Capped so that the progress never passes the total: at 90 of 100 a step of 20 gives 100.
        done = std::min(total, done + step);
        report(event, fileType, total, done, kDeliverProgress, userData);
    }
    report(event, fileType, total, total, kDeliverDone, userData);
    return true;
}

// Returns true once a whole reply head arrives within replyWithin; its content is not looked at.
bool deleteDepotFile(const DepotLink& link, std::u16string_view name, uint8_t fileType,
                     std::chrono::milliseconds replyWithin) {
    const size_t cut = name.find_last_of(u"/\\");
    const auto part = cut == std::u16string_view::npos ? name : name.substr(cut + 1);
    // Longer names are refused rather than cut, as a cut name could denote another file.
    if (part.empty() || part.size() > kDeleteNameCharacters || fileType > 2) return false;
    auto w = request(link, kSubDepotDelete, kDepotDeleteSize);
    w.u8(fileType);
    w.zeros(kDeleteNameAt - 33);
    for (const char16_t ch : part) w.u16(static_cast<uint16_t>(ch));
    // Pads the message to its fixed size and so also supplies the zero after the name.
    // kDepotDeleteSize must be at least 550, where a name of 255 characters ends.
    w.zeros(kDepotDeleteSize - w.size());
    Connection c;
    if (!c.open(link) || !c.send(w.take())) return false;
    uint8_t reply[kMessageHeadSize];
    return c.receive(reply, sizeof reply, static_cast<uint32_t>(replyWithin.count()));
}

}  // namespace console
