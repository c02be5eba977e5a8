// Page addresses in the real host: a 519 for a web page starts webplayer (a
// stand-in that notes its command line) only for http, https and files of
// the tree's own material depot; any other address starts nothing and the
// request stays with the viewer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "platform/text.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct AddressRow {
    const char* name;
    std::u16string (*url)(const fs::path& tree);
    bool starts;
};

class WebAddressInTheHost : public HostProcessTest, public ::testing::WithParamInterface<AddressRow> {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        const fs::path player = tree_.path() / "Bin/HApp/webplayer";
        fs::remove(player);
        // It runs as the shell, which the tree's own clean-up does not
        // find: it notes its pid and this case ends it.
        std::ofstream(player) << "#!/bin/sh\n"
                                 "exec >/dev/null 2>&1\n"
                                 "printf '%s %s\\n' \"$$\" \"$1\" >> \"$(dirname \"$0\")/starts\"\n"
                                 "trap 'exit 0' TERM\n"
                                 "while :; do sleep 0.05; done\n";
        fs::permissions(player, fs::perms::owner_all);
        fs::create_directories(tree_.path() / "MaterialFiles/Web");
        std::ofstream(tree_.path() / "MaterialFiles/Web/page.html") << "<p>depot</p>";
        std::ofstream(tree_.path() / "secret.html") << "<p>not for the wall</p>";
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    }
    void TearDown() override {
        std::ifstream in(tree_.path() / "Bin/HApp/starts");
        for (std::string l; std::getline(in, l);)
            if (const int pid = std::atoi(l.c_str()); pid > 0) ::kill(pid, SIGKILL);
        HostProcessTest::TearDown();
    }
    void send(uint8_t mainType, uint16_t subType, const Bytes& body, uint8_t kind = 0) {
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
    // The host's viewers, asked for until an answer comes: the host has
    // handled every command sent before.
    std::optional<viewers::AllViewerInfo> wall() {
        std::optional<viewers::AllViewerInfo> seen;
        testsupport::waitFor([&] {
            send(kMainQuery, 473, {});
            Bytes got(65536);
            sockaddr_in from{};
            for (;;) {
                const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (n <= 0) return false;
                seen = viewers::readAllViewerInfoMessage(std::span<const uint8_t>(got.data(), size_t(n)));
                if (seen && !seen->viewers.empty()) return true;
            }
        }, 10s);
        return seen;
    }
    size_t starts() const {
        std::ifstream in(tree_.path() / "Bin/HApp/starts");
        size_t n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }
    TServerSocket_UDP socket_;
};

TEST_P(WebAddressInTheHost, StartsAPlayerOnlyForWebPagesAndDepotFiles) {
    const auto before = wall();
    ASSERT_TRUE(before);
    const uint64_t viewer = before->viewers[0].info.ID_u64;
    const std::u16string url = GetParam().url(tree_.path());
    common::ByteWriter w;
    w.u64(viewer);
    w.u8(0);  // engine
    writeCountedString(w, url);
    send(kMainCommand, 519, w.take(), 2);
    if (GetParam().starts) {
        EXPECT_TRUE(testsupport::waitFor([&] { return starts() == 1; }, 10s)) << "no player for an allowed address";
        return;
    }
    const auto after = wall();
    ASSERT_TRUE(after);
    EXPECT_EQ(starts(), 0u) << "a player was started for " << platform::toUtf8(url);
    // The request stays with the viewer: the stand-in shows it with its reason.
    EXPECT_EQ(after->viewers[0].info.PlayKind_Main_u8, 2);
    EXPECT_EQ(after->viewers[0].host, url);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebAddressInTheHost,
    ::testing::Values(
        AddressRow{"Http", [](const fs::path&) { return std::u16string(u"http://127.0.0.1:8/page"); }, true},
        AddressRow{"DepotFile",
                   [](const fs::path& t) { return u"file://" + platform::toUtf16((t / "MaterialFiles/Web/page.html").string()); },
                   true},
        AddressRow{"JavaScript", [](const fs::path&) { return std::u16string(u"javascript:alert(document.cookie)"); },
                   false},
        AddressRow{"FileOutsideTheDepot",
                   [](const fs::path& t) { return u"file://" + platform::toUtf16((t / "secret.html").string()); },
                   false}),
    testsupport::RowName{});

}  // namespace
