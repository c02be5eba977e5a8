// Office documents in the real host: 519 starts docplayer (a stand-in that
// notes its command line and speaks the real heartbeat) in the viewer, its
// heartbeat links it, 520 ends it and only it, and a path with ';' starts
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A file that does not exist yet reads as an empty string, which lets callers poll for records
// before they are written.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Talks to the host as a control server would: commands and queries go out through one UDP socket,
// and the wall is read back from the answers. What the players did is read from files in the
// records directory.
class OfficeInTheHost : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the tree is used.
        if (IsSkipped()) return;
        fs::copy_file(FAKE_DOCPLAYER, tree_.path() / "Bin/HApp/docplayer", fs::copy_options::overwrite_existing);
        // The directory and the environment variable have to be in place before startHost, since a
        // process receives its environment when it is created.
        records_ = tree_.path() / "records";
        fs::create_directories(records_);
        ::setenv("FAKE_DOCPLAYER_DIR", records_.c_str(), 1);
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
        startHost();
        // The host's window shows before its command port hands messages on:
        // its first answer to a query says it takes commands.
        ASSERT_TRUE(wallWhen([](const auto&) { return true; })) << "the host answered no query";
    }
    void send(uint16_t subType, const Bytes& body, uint8_t kind = 0, uint8_t mainType = kMainCommand) {
        // The head carries the length of head and body together, so the body must be complete
        // before the head is made.
        common::ByteWriter w;
        auto head = makeHead(mainType, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        head.ACK_b8 = mainType == kMainQuery;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // Asks for the wall again on every try, since a datagram can be lost and a command may not
    // have taken effect yet. Returns the first answer that satisfies accept, or nothing after 60
    // seconds.
    std::optional<viewers::AllViewerInfo> wallWhen(const std::function<bool(const viewers::AllViewerInfo&)>& accept) {
        std::optional<viewers::AllViewerInfo> seen;
        testsupport::waitFor([&] {
            send(473, {}, 0, kMainQuery);
            Bytes got(65536);
            sockaddr_in from{};
            // Drains what has arrived before asking again: messages that do not parse and answers
            // showing an older wall are passed over.
            for (;;) {
                const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (n <= 0) return false;
                auto all = viewers::readAllViewerInfoMessage(std::span<const uint8_t>(got.data(), size_t(n)));
                if (all && accept(*all)) {
                    seen = std::move(all);
                    return true;
                }
            }
        }, 60s);
        return seen;
    }
    void play(uint64_t viewer, const fs::path& file) {
        common::ByteWriter w;
        w.u64(viewer);
        w.u8(3);
        writeCountedString(w, platform::toUtf16(file.string()));
        send(519, w.take(), 3);
    }
    // The stand-ins started so far, by pid.
    std::vector<int> started() const {
        // The ten characters cut off are "docplayer-", so "docplayer-4711.args" gives 4711. The
        // order of the result is that of the directory, not of the starts.
        std::vector<int> pids;
        for (const auto& e : fs::directory_iterator(records_))
            if (e.path().extension() == ".args") pids.push_back(std::stoi(e.path().stem().string().substr(10)));
        return pids;
    }
    // Tests for lines that begin with the prefix. Callers end it with a space, so "750 " does not
    // match a longer number such as 7501.
    bool got(int pid, const std::string& prefix) const {
        std::istringstream in(readAll(records_ / ("docplayer-" + std::to_string(pid) + ".got")));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    fs::path records_;
    TServerSocket_UDP socket_;
};

TEST_F(OfficeInTheHost, PlaysLinksAndStopsItsOwnDocplayer) {
    common::ByteWriter split;
    split.u64(0);
    split.i32(2);
    split.i32(1);
    send(504, split.take());
    // The split is carried out by another process, so the viewer ids are taken only from an answer
    // that already shows both viewers.
    auto wall = wallWhen([](const auto& a) { return a.viewers.size() == 2; });
    ASSERT_TRUE(wall);
    const auto document = tree_.path() / "plan.docx";
    std::ofstream(document) << "x";
    const uint64_t first = wall->viewers[0].info.ID_u64, second = wall->viewers[1].info.ID_u64;
    play(first, document);
    // The second player is started only after the first has left its record; otherwise the pids
    // could not be matched to their viewers.
    ASSERT_TRUE(testsupport::waitFor([&] { return started().size() == 1; }, 60s));
    const int firstPid = started()[0];
    play(second, document);
    ASSERT_TRUE(testsupport::waitFor([&] { return started().size() == 2; }, 60s));
    // Directory order is unspecified, so the second pid is whichever one is not the first.
    const int secondPid = started()[0] == firstPid ? started()[1] : started()[0];

    const std::string line = readAll(records_ / ("docplayer-" + std::to_string(firstPid) + ".args"));
    // The whole line must match. Fields are separated by semicolons, so one inside the path would
    // shift every field after it. In the rectangle only the first two numbers may be negative.
    const std::regex shape(";qvrOffice_[0-9]+;" + std::to_string(first) +
                           ";[1-9][0-9]*;[1-9][0-9]*;" + document.string() +
                           ";1;0;[1-9][0-9]*;0;-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+;0;[0-9]+;Y;");
    EXPECT_TRUE(std::regex_match(line, shape)) << line;

    // Linked by its heartbeat: a resize of its viewer reaches it as 752.
    common::ByteWriter resize;
    resize.u64(first);
    viewers::writeCoordinateRect(resize, {0.0, 0.0, 0.25, 0.5});
    // The first resize may arrive before a heartbeat has linked the player, so it is repeated
    // until 752 shows up. take() hands the bytes over, hence the body is written again for the
    // next try.
    EXPECT_TRUE(testsupport::waitFor([&] {
        send(510, resize.take());
        resize.u64(first);
        viewers::writeCoordinateRect(resize, {0.0, 0.0, 0.25, 0.5});
        return got(firstPid, "752 ");
    }, 60s)) << "no fit command after the resize";

    common::ByteWriter stop;
    stop.u64(first);
    send(520, stop.take());
    EXPECT_TRUE(testsupport::waitFor([&] { return got(firstPid, "750 "); }, 60s));
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(firstPid); }, 60s));
    // Checked after the first player has gone, when a stop that reached both would show: the
    // second must still run and must not have been sent 750.
    EXPECT_TRUE(platform::isProcessRunning(secondPid));
    EXPECT_FALSE(got(secondPid, "750 "));

    // A ';' in the path: nothing starts, the running one is stopped as for any new start.
    const auto odd = tree_.path() / "a;b.docx";
    std::ofstream(odd) << "x";
    play(first, odd);
    wallWhen([](const auto&) { return true; });  // the host has handled the command once it answers
    // Records outlive their processes, so this counts all starts so far: still two, although the
    // first player has ended.
    EXPECT_EQ(started().size(), 2u);
}

}  // namespace
