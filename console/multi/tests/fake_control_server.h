#pragma once
// A host's control server as the multi-host console meets it, on a free
// loopback port: it answers a login the way the row asks (accepted, refused,
// garbage, short, strings declaring more than the body holds, late, or
// closing at a step), answers the work-area query, counts connections and
// keeps every message a logged-in console sends.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/rect.h"
#include "testsupport/loopback.h"

namespace console_test {

enum class LoginAnswer {
    Accept,
    RefuseTwo,          // SubType 2
    RefuseThree,        // SubType 3
    OtherSubType,       // SubType 7
    WrongMainType,
    Garbage,            // 24 bytes without the sign
    ShortBody,          // Size 24 + 16
    Overdeclared,       // the MAC's length runs past the body
    Late,               // the head after 5 s
    Slow,               // the reply after 3.5 s, within the console's wait
    CloseAtRequest,     // closes once the request is read
    CloseAfterHead,     // head sent, then closes
    CloseInBody,        // head and half the body, then closes
    CloseAfterReply,    // the whole accepted reply, then closes
};

enum class FileAnswer {
    Send,    // the head with the body's size, then the body
    Refuse,  // the u32 0xFFFFFFFF of a server without the file
    Cut,     // the head and half the body, then closes
};

struct FakeReply {
    uint64_t hostId = 0x0000AABBCCDDEEFFull;
    uint64_t loginId = 0x1122334455667788ull;
    common::TRect desktop{0, 0, 3840, 2160};
    common::TRect workArea{0, 0, 1920, 1080};
    std::array<uint8_t, 6> kinds{1, 2, 3, 1, 1, 4};
    int32_t viewerColor = 0x102030;
    int32_t wallColor = 0x405060;
    std::array<std::u16string, 7> paths{u"5.1", u"C:/Wall/wallhost", u"C:/Wall/System/", u"C:/Wall/Depot/",
                                        u"C:/Wall/web.ifm", u"C:/Wall/cases.ifm", u"C:/Wall/Teams/"};
    std::u16string mac = u"00-11-22-33-44-55";
    // The work area the 471 answer carries, and its shown flag.
    common::TRect limitWall{10, 20, 1930, 1100};
    bool limitShown = true;
    // The short reply a touch console gets: no host id, rectangles or MAC.
    bool touch = false;
    // The body ShortBody cuts the reply to.
    size_t shortBody = 16;
    // The 471 answer's SubType and size.
    uint16_t limitSubType = 219;
    uint32_t limitSize = 40;
    bool limitAnswered = true;
    // The 470 answer's language id; nullopt: the query gets no answer.
    std::optional<uint32_t> languageId = 2052;
};


// The accepted reply as the control server writes it for the multi-host console.
inline std::vector<uint8_t> acceptedReply(const FakeReply& f, uint8_t mainType = kMainSession, uint16_t subType = 1) {
    common::ByteWriter w;
    makeHead(mainType, subType, kComponentControlServer, f.touch ? kComponentTouchConsole : kComponentMultiConsole)
        .writeTo(w);
    if (!f.touch) w.u64(f.hostId);
    w.u64(f.loginId);
    if (!f.touch) {
        common::writeRectFields(w, f.desktop);
        common::writeRectFields(w, f.workArea);
    }
    for (uint8_t k : f.kinds) w.u8(k);
    w.zeros(2);
    w.i32(f.viewerColor);
    w.i32(f.wallColor);
    for (const auto& p : f.paths) writeCountedString(w, p);
    if (!f.touch) writeCountedString(w, f.mac);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

class FakeControlServer {
public:
    // port 0: a free one; a given port is for programs that have theirs fixed.
    explicit FakeControlServer(uint16_t port = 0) : listener_(1024, port), acceptor_([this] { acceptLoop(); }) {}
    ~FakeControlServer() {
        stop_ = true;
        acceptor_.join();
        for (auto& t : connections_) t.join();
    }
    uint16_t port() const { return listener_.port(); }

    void setAnswer(LoginAnswer a) { answer_ = a; }
    void setReply(const FakeReply& r) {
        std::lock_guard lock(lock_);
        reply_ = r;
    }
    int connectionCount() const { return count_; }
    // Every message the consoles sent after their logins, in order.
    std::vector<std::vector<uint8_t>> received() const {
        std::lock_guard lock(lock_);
        return received_;
    }
    // The login requests, as they came.
    std::vector<std::vector<uint8_t>> logins() const {
        std::lock_guard lock(lock_);
        return logins_;
    }

    // Sends bytes to the console last logged in, as a host pushes them;
    // false when none is or the console stops taking them.
    bool push(std::span<const uint8_t> bytes) {
        std::lock_guard lock(lock_);
        size_t sent = 0;
        while (pushFd_ >= 0 && sent < bytes.size()) {
            pollfd p{pushFd_, POLLOUT, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
            const ssize_t n = ::send(pushFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) return false;
            if (n > 0) sent += static_cast<size_t>(n);
        }
        return sent == bytes.size();
    }
    void setFile(uint16_t subType, FileAnswer answer, std::vector<uint8_t> body) {
        std::lock_guard lock(lock_);
        files_[subType] = {answer, std::move(body)};
    }
    // Takes over the file requests (MainType 3): gets each connection and its
    // first message, and answers as the case needs.
    using FileService = std::function<void(testsupport::PlainStream&, const std::vector<uint8_t>&)>;
    void setFileService(FileService service) {
        std::lock_guard lock(lock_);
        fileService_ = std::move(service);
    }
    // Takes the live-picture requests (801) on connections of their own.
    void setStreamService(FileService service) {
        std::lock_guard lock(lock_);
        streamService_ = std::move(service);
    }
    int streamRequests() const { return streamRequests_; }
    // Takes the visual editor's stream requests (553) on connections of their own.
    void setEditorService(FileService service) {
        std::lock_guard lock(lock_);
        editorService_ = std::move(service);
    }
    // How many connections asked for a file of that SubType.
    int fileRequests(uint16_t subType) const {
        std::lock_guard lock(lock_);
        const auto it = fileRequests_.find(subType);
        return it == fileRequests_.end() ? 0 : it->second;
    }
    // Ends the link of the console last logged in, as a server that went.
    void dropLogin() {
        std::lock_guard lock(lock_);
        if (pushFd_ >= 0) ::shutdown(pushFd_, SHUT_RDWR);
    }
    // 470 queries on connections of their own.
    int languageQueries() const { return languageQueries_; }
    bool loggedIn() const {
        std::lock_guard lock(lock_);
        return pushFd_ >= 0;
    }

private:
    void acceptLoop() {
        while (!stop_) {
            auto s = listener_.accept(std::chrono::milliseconds(100));
            if (!s) continue;
            ++count_;
            connections_.emplace_back([this, stream = std::move(s)]() mutable { serve(stream); });
        }
    }
    // The next whole message; nullopt once the console closed, sent a head
    // no server takes, or the case ends.
    std::optional<std::vector<uint8_t>> readMessage(testsupport::PlainStream& s) {
        std::vector<uint8_t> got;
        size_t want = kMessageHeadSize;
        while (!stop_) {
            pollfd p{s.fd(), POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            uint8_t chunk[65536];
            const ssize_t n = ::recv(s.fd(), chunk, std::min(sizeof chunk, want - got.size()), 0);
            if (n <= 0) return std::nullopt;
            got.insert(got.end(), chunk, chunk + n);
            if (got.size() < want) continue;
            if (want == kMessageHeadSize) {
                const auto h = RMessageHead_Head::read(got);
                if (!h || h->Head_r.Size_u32 < kMessageHeadSize || h->Head_r.Size_u32 > (1u << 20)) return std::nullopt;
                want = h->Head_r.Size_u32;
                if (got.size() < want) continue;
            }
            return got;
        }
        return std::nullopt;
    }
    void serve(testsupport::PlainStream& s) {
        auto first = readMessage(s);
        if (!first) return;
        const auto h = RMessageHead_Head::read(*first);
        FakeReply reply;
        {
            std::lock_guard lock(lock_);
            reply = reply_;
        }
        if (h->MainType_e8 == kMainQuery && h->SubType_e16 == 471) {
            if (!reply.limitAnswered) {
                s.seesClose(std::chrono::seconds(6));
                return;
            }
            common::ByteWriter w;
            auto head = makeHead(kMainQuery, reply.limitSubType, kComponentControlServer, h->Sender_e16, reply.limitSize);
            head.Value_n16 = reply.limitShown ? 1 : 0;
            head.writeTo(w);
            common::writeRectFields(w, reply.limitWall);
            s.sendAll(w.take());
            s.seesClose(std::chrono::seconds(5));
            return;
        }
        if (h->MainType_e8 == kMainQuery && h->SubType_e16 == 470) {
            ++languageQueries_;
            if (reply.languageId) {
                common::ByteWriter w;
                makeHead(kMainQuery, 470, kComponentControlServer, h->Sender_e16, 28).writeTo(w);
                w.u32(*reply.languageId);
                s.sendAll(w.take());
            }
            s.seesClose(std::chrono::seconds(6));
            return;
        }
        if (h->MainType_e8 == kMainCommand && h->SubType_e16 == 801) {
            ++streamRequests_;
            FileService service;
            {
                std::lock_guard lock(lock_);
                service = streamService_;
            }
            if (service) service(s, *first);
            else s.seesClose(std::chrono::seconds(30));
            return;
        }
        if (h->MainType_e8 == kMainCommand && h->SubType_e16 == 553) {
            FileService service;
            {
                std::lock_guard lock(lock_);
                service = editorService_;
            }
            if (service) service(s, *first);
            return;
        }
        if (h->MainType_e8 == kMainFile) {
            FileService service;
            {
                std::lock_guard lock(lock_);
                service = fileService_;
                if (service) ++fileRequests_[h->SubType_e16];
            }
            if (service) service(s, *first);
            else sendFile(s, h->SubType_e16);
            return;
        }
        if (h->MainType_e8 != kMainSession || h->SubType_e16 != 0) return;
        {
            std::lock_guard lock(lock_);
            logins_.push_back(*first);
        }
        if (!answerLogin(s, reply)) return;
        {
            std::lock_guard lock(lock_);
            pushFd_ = s.fd();
        }
        while (auto m = readMessage(s)) {
            std::lock_guard lock(lock_);
            received_.push_back(std::move(*m));
        }
        std::lock_guard lock(lock_);
        if (pushFd_ == s.fd()) pushFd_ = -1;
    }
    void sendFile(testsupport::PlainStream& s, uint16_t subType) {
        std::pair<FileAnswer, std::vector<uint8_t>> file{FileAnswer::Refuse, {}};
        {
            std::lock_guard lock(lock_);
            ++fileRequests_[subType];
            if (const auto it = files_.find(subType); it != files_.end()) file = it->second;
        }
        if (file.first == FileAnswer::Refuse) {
            s.sendAll({0xFF, 0xFF, 0xFF, 0xFF});
            s.seesClose(std::chrono::seconds(20));  // the console gives up by itself
            return;
        }
        const auto size = static_cast<uint32_t>(kMessageHeadSize + file.second.size());
        auto bytes = makeHead(kMainQuery, 2000, kComponentControlServer, kComponentMultiConsole, size,
                              kVersionServerAndPlayers)
                         .bytes();
        const size_t body = file.first == FileAnswer::Cut ? file.second.size() / 2 : file.second.size();
        bytes.insert(bytes.end(), file.second.begin(), file.second.begin() + static_cast<long>(body));
        s.sendAll(bytes);
        if (file.first == FileAnswer::Send) s.seesClose(std::chrono::seconds(20));
    }
    // False when the console is to see the connection end.
    bool answerLogin(testsupport::PlainStream& s, const FakeReply& reply) {
        auto accepted = acceptedReply(reply);
        auto refusal = [&](uint8_t mainType, uint16_t sub) {
            return makeHead(mainType, sub, kComponentControlServer, kComponentMultiConsole).bytes();
        };
        switch (answer_.load()) {
            case LoginAnswer::Accept:
                return s.sendAll(accepted);
            case LoginAnswer::RefuseTwo:
                s.sendAll(refusal(kMainSession, 2));
                break;
            case LoginAnswer::RefuseThree:
                s.sendAll(refusal(kMainSession, 3));
                break;
            case LoginAnswer::OtherSubType:
                s.sendAll(refusal(kMainSession, 7));
                break;
            case LoginAnswer::WrongMainType:
                s.sendAll(acceptedReply(reply, kMainQuery, 1));
                break;
            case LoginAnswer::Garbage:
                s.sendAll(std::vector<uint8_t>(kMessageHeadSize, 0x5A));
                break;
            case LoginAnswer::ShortBody: {
                std::vector<uint8_t> m(accepted.begin(),
                                       accepted.begin() + static_cast<long>(kMessageHeadSize + reply.shortBody));
                m[4] = static_cast<uint8_t>(m.size());
                m[5] = m[6] = m[7] = 0;
                s.sendAll(m);
                break;
            }
            case LoginAnswer::Overdeclared: {
                // The MAC's L is the last string's; make it claim 200 bytes.
                const size_t macAt = accepted.size() - (2 * reply.mac.size() + 4);
                accepted[macAt] = 200;
                accepted[macAt + 1] = 0;
                s.sendAll(accepted);
                break;
            }
            case LoginAnswer::Late:
                std::this_thread::sleep_for(std::chrono::seconds(5));
                s.sendAll(accepted);
                break;
            case LoginAnswer::Slow:
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
                return s.sendAll(accepted);
            case LoginAnswer::CloseAtRequest:
                break;
            case LoginAnswer::CloseAfterHead:
                s.sendAll({accepted.begin(), accepted.begin() + kMessageHeadSize});
                break;
            case LoginAnswer::CloseInBody:
                s.sendAll({accepted.begin(), accepted.begin() + static_cast<long>(accepted.size() / 2)});
                break;
            case LoginAnswer::CloseAfterReply:
                s.sendAll(accepted);
                return false;
        }
        // Holds the connection until the console closes it or the case ends.
        while (!stop_ && !s.seesClose(std::chrono::milliseconds(100))) {
            if (answer_ == LoginAnswer::CloseAtRequest || answer_ == LoginAnswer::CloseAfterHead ||
                answer_ == LoginAnswer::CloseInBody)
                break;
        }
        return false;
    }

    testsupport::PlainListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<LoginAnswer> answer_{LoginAnswer::Accept};
    std::atomic<int> count_{0};
    std::atomic<int> languageQueries_{0};
    std::atomic<int> streamRequests_{0};
    mutable std::mutex lock_;
    FakeReply reply_;
    std::vector<std::vector<uint8_t>> received_, logins_;
    int pushFd_ = -1;
    std::map<uint16_t, std::pair<FileAnswer, std::vector<uint8_t>>> files_;
    std::map<uint16_t, int> fileRequests_;
    FileService fileService_;
    FileService streamService_;
    FileService editorService_;
    std::list<std::thread> connections_;  // accept thread only, joined at the end
    std::thread acceptor_;
};

}  // namespace console_test
