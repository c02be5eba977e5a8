// The real host's cases page as the consoles reach it: rows 511, 512 and 513
// press the page's buttons, and what they make is what the control server
// hears of and what the case file holds.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/start/host_paths.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "platform/presence.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// 513 is both the command a console sends to delete and the sub type under which the host tells of
// the deletion.
constexpr uint16_t kCaseList = 202, kCaseDeleted = 513, kCycleState = 224;

// Low byte first: CA 00 at bytes 10 and 11 gives 202. The message must hold a whole head;
// awaitMessage() checks that before it calls this.
uint16_t subTypeOf(const Bytes& m) { return static_cast<uint16_t>(m[10] | m[11] << 8); }
// The head's 32-bit value, low byte first. In a case list (202) it is the number of cases.
int32_t value32Of(const Bytes& m) { return static_cast<int32_t>(m[20] | m[21] << 8 | m[22] << 16 | m[23] << 24); }

class CasesPageProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    // Has to run before the other helpers are used. The login is sent again every 300 ms at most
    // until a 28-byte datagram comes back, so it does not matter when the host begins to listen.
    void startAndLogin() {
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        auto login = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, kMessageHeadSize,
                              kVersionServerAndPlayers);
        login.ACK_b8 = 1;
        const auto bytes = login.bytes();
        ASSERT_TRUE(testsupport::waitFor([&] {
            socket_.SendBuffer("127.0.0.1", 36963, bytes.data(), static_cast<int32_t>(bytes.size()));
            const auto d = receive(300ms);
            return d && d->size() == 28;
        }, 15s));
    }
    void send(uint16_t subType, const Bytes& body, uint8_t kind = 0, int16_t value16 = 0) {
        common::ByteWriter w;
        auto head = makeHead(kMainCommand, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        head.Value_n16 = value16;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // Gives nothing on a timeout or an error; otherwise the buffer is cut to the length that was
    // received.
    std::optional<Bytes> receive(std::chrono::milliseconds timeout) {
        Bytes got(1 << 16);
        sockaddr_in from{};
        const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                                static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    // The first message of that main and sub type that passes accept.
    std::optional<Bytes> awaitMessage(uint8_t mainType, uint16_t subType, const std::function<bool(const Bytes&)>& accept,
                                      std::chrono::milliseconds within = 10s) {
        std::optional<Bytes> seen;
        // Messages that do not match are taken off the socket and lost, so a test has to await
        // messages in the order the host sends them. The length is tested before the type bytes
        // are read.
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (d && d->size() >= kMessageHeadSize && (*d)[9] == mainType && subTypeOf(*d) == subType && accept(*d))
                seen = d;
            return seen.has_value();
        }, within);
        return seen;
    }
    // Reads the file afresh, so it shows what the host has written by now.
    std::vector<viewers::PRPreviewCaseInfo> caseFile() {
        viewers::TVideoPreviewCaseSet set(hostpaths::caseFile(tree_.path()));
        set.Refresh();
        return set.CaseInfoList();
    }
    static Bytes counted(std::u16string_view text) {
        common::ByteWriter w;
        writeCountedString(w, text);
        return w.take();
    }
    static Bytes id(uint64_t value) {
        common::ByteWriter w;
        w.u64(value);
        return w.take();
    }

    TServerSocket_UDP socket_;
};

TEST_F(CasesPageProcess, ConsoleRowsPressTheCaseButtonsWithoutAQuestion) {
    startAndLogin();
    // Accepts a case list that reports exactly this many cases, passing over lists from before the
    // change.
    auto listOf = [](int32_t count) { return [count](const Bytes& m) { return value32Of(m) == count; }; };
    // The second case is sent only after the list with one case was heard. That settles their
    // order in the file: Noon, then Eve.
    for (auto [name, count] : {std::pair{u"Noon", 1}, std::pair{u"Eve", 2}}) {
        send(512, counted(name));
        ASSERT_TRUE(awaitMessage(kMainQuery, kCaseList, listOf(count))) << "case " << count;
    }
    const auto stored = caseFile();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->CaseName_pc16, u"Noon");
    EXPECT_EQ(stored[1]->CaseName_pc16, u"Eve");
    EXPECT_EQ(stored[0]->ViewerList_t, stored[1]->ViewerList_t) << "the same wall, made alike";
    // This set is used only to work out the thumbnail paths, so it is not refreshed.
    const viewers::TVideoPreviewCaseSet set(hostpaths::caseFile(tree_.path()));
    for (const auto& c : stored) EXPECT_TRUE(std::filesystem::exists(set.ThumbnailFile(c->Head_r.ID_u64)));

    // The plan: kind 1 with a non-zero value.
    send(511, {}, 1, 1);
    // The body starts at byte 24. The size test comes first so that bytes 24 and 25 exist when
    // they are read.
    ASSERT_TRUE(awaitMessage(kMainCommand, kCycleState, [](const Bytes& m) { return m.size() >= 26 && m[24] == 1 && m[25] == 1; }));

    // A question would hold the host's main thread: no 513 would come out.
    send(513, id(~0ULL));
    const auto deleted = awaitMessage(kMainCommand, kCaseDeleted, [](const Bytes&) { return true; });
    ASSERT_TRUE(deleted);
    ASSERT_GE(deleted->size(), kMessageHeadSize + 8);
    // The 8 bytes after the 24-byte head are the deleted id, compared with 0 written in the same
    // byte order.
    EXPECT_EQ(std::vector<uint8_t>(deleted->begin() + 24, deleted->begin() + 32), id(0)) << "0: all cases";
    ASSERT_TRUE(awaitMessage(kMainQuery, kCaseList, listOf(0)));
    EXPECT_TRUE(caseFile().empty());

    // The same row with value 0 switches the plan off again. Only byte 24 is checked this time.
    send(511, {}, 0, 0);
    ASSERT_TRUE(awaitMessage(kMainCommand, kCycleState, [](const Bytes& m) { return m.size() >= 26 && m[24] == 0; }));
}

}  // namespace
