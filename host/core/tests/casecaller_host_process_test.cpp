// The real host with the real case caller, started as the README says: an
// HTTP call of a stored case shows that case on the wall.
#include <gtest/gtest.h>

#include <httplib.h>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/start/host_paths.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

class CaseCallerHost : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    void send(uint16_t mainType, uint16_t subType, const Bytes& body = {}) {
        common::ByteWriter w;
        auto head = makeHead(mainType, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        // Set for queries alone; the commands 504 and 512 go out without it, and the test watches
        // their effect instead.
        head.ACK_b8 = mainType == kMainQuery ? 1 : 0;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // The viewer count of the wall (query 473), asked again until it is n (any, with n unset).
    bool wallHas(std::optional<size_t> n, std::chrono::milliseconds timeout) {
        // The query is repeated because the wall changes some time after a command. An answer with
        // another count is read past; after 300 ms of silence the next round asks again.
        return testsupport::waitFor([&] {
            send(kMainQuery, 473);
            Bytes got(65536);
            sockaddr_in from{};
            for (;;) {
                const int32_t r = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (r <= 0) return false;
                const auto all = viewers::readAllViewerInfoMessage(std::span<const uint8_t>(got.data(), size_t(r)));
                if (all && (!n || all->viewers.size() == *n)) return true;
            }
        }, timeout);
    }
    bool caseStored(std::chrono::milliseconds timeout) {
        return testsupport::waitFor([&] {
            // A new set is made each round, so the case comes from the file the host process wrote
            // and not from an earlier reading.
            viewers::TVideoPreviewCaseSet set(hostpaths::caseFile(tree_.path()));
            set.Refresh();
            return set.CaseInfoList().size() == 1;
        }, timeout);
    }
    // The wall ends up with columns times rows viewers: split(2, 2) gives the 4 and split(1, 1)
    // the 1 that wallHas() waits for.
    void split(int32_t columns, int32_t rows) {
        common::ByteWriter w;
        w.u64(0);
        w.i32(columns);
        w.i32(rows);
        send(kMainCommand, 504, w.take());
    }

    TServerSocket_UDP socket_;
};

TEST_F(CaseCallerHost, HttpCallShowsTheStoredCase) {
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    // Any count will do here: an answer at all shows that the host takes messages, which must hold
    // before the first command is sent, since commands are not repeated.
    ASSERT_TRUE(wallHas(std::nullopt, 15s)) << "the host does not answer 473";
    split(2, 2);
    ASSERT_TRUE(wallHas(4, 10s));
    common::ByteWriter name;
    writeCountedString(name, u"Morning");
    send(kMainCommand, 512, name.take());
    ASSERT_TRUE(caseStored(10s)) << "the case was not stored";
    // The case was stored with four viewers. Going down to one makes sure that a later count of
    // four comes from the call and is not left over from the first split.
    split(1, 1);
    ASSERT_TRUE(wallHas(1, 10s));

    // As the README starts it, from the stage's root.
    const auto caller = platform::spawnProcess(tree_.path() / "Bin/HApp/casecaller",
                                               {"1;8090;Bin/HApp/Html/;System/VPCase/;"}, tree_.path());
    ASSERT_TRUE(caller);
    // Noted before the next assertion, which can leave the test early while the caller is still
    // running.
    started_.push_back(caller.pid);
    // The port is the one given in the caller's argument, "1;8090;".
    httplib::Client http("127.0.0.1", 8090);
    http.set_connection_timeout(2, 0);
    http.set_read_timeout(15, 0);
    // Until the caller listens, the request gives no result and r is false. The exact body also
    // shows that the caller has read the stored case, so the call below has a case to find.
    ASSERT_TRUE(testsupport::waitFor([&] {
        const auto r = http.Get("/Command?Case:List=NameList");
        return r && r->body == R"({["Morning"]})";
    }, 20s));
    const auto done = http.Get("/Command?Case:Call=Morning");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->body, "Done");
    // "Done" is the caller's own answer; only the viewer count, asked of the host, shows that the
    // case reached the wall.
    EXPECT_TRUE(wallHas(4, 15s)) << "the case's four viewers are not on the wall";
    EXPECT_TRUE(platform::isProcessRunning(caller.pid)) << "the host takes its heartbeats";
}

}  // namespace
