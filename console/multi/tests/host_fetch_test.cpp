// The fetches after a login against a fake control server: what is fetched
// when, and what a refusal or a broken transfer leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "platform/clock.h"

namespace fs = std::filesystem;
using console_test::FakeControlServer;
using console_test::FileAnswer;
using console_test::LinkRig;

namespace {

// Template and logo files are fetched from a fake control server into the host's system folder,
// and the tests compare what ends up on disk. Each test sets the server's file answers, logs in
// through the shared fixture and calls the two downloads directly. The server's request and
// connection counts tell a fetch that failed from one that was never tried.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> b(n);
    // The second term shifts the 256-byte cycle of the first: byte 0 is 0 but byte 256 is 1, so a
    // lost or repeated block shows up.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + i / 251);
    return b;
}

// A missing file reads as empty, which fails against any expected content.
std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The rig is declared after the fake and so destroyed before it, while the server is still there.
struct Fetching {
    FakeControlServer fake;
    LinkRig rig;
    console::PZRPWInfo h = console_test::host(0, u"127.0.0.1");
    fs::path folder;
    bool login() {
        h->Head_r.Port_u16 = fake.port();
        if (rig.links->Login_BXOG(h) != console::kLoginOk) return false;
        // Stays empty if the login fails, so tests assert the login before using it.
        folder = rig.manager->GetSystemPath(h->Head_r.ID_u64);
        return true;
    }
    // Nothing of a transfer but the target itself.
    std::vector<fs::path> leftovers() const {
        std::vector<fs::path> all;
        // Iterating a folder that does not exist would throw; here it counts as no files.
        if (fs::exists(folder))
            for (const auto& e : fs::recursive_directory_iterator(folder))
                if (e.is_regular_file()) all.push_back(e.path());
        return all;
    }
};

TEST(HostFetch, TemplatesAndLogoArriveWhole) {
    Fetching f;
    const auto templates = pattern(3 * 512 * 1024 + 17);  // more than one buffer
    const auto logo = pattern(4000);
    f.fake.setFile(2213, FileAnswer::Send, templates);
    f.fake.setFile(2207, FileAnswer::Send, logo);
    ASSERT_TRUE(f.login());
    f.rig.links->Download_ViewerSplitsTemplate(f.h);
    f.rig.links->Download_LogoImage(f.h);
    EXPECT_EQ(bytesOf(f.folder / "VST" / "STI.ifm"), templates);
    EXPECT_EQ(bytesOf(f.folder / "Lg.png"), logo);
    // Exactly the two targets: a temporary file left behind would make it three.
    EXPECT_EQ(f.leftovers().size(), 2u);
}

TEST(HostFetch, LocalTemplatesOpenNoConnection) {
    Fetching f;
    f.fake.setFile(2213, FileAnswer::Send, pattern(100));
    ASSERT_TRUE(f.login());
    fs::create_directories(f.folder / "VST");
    std::ofstream(f.folder / "VST" / "STI.ifm") << "local";
    // Taken after the login, whose own connection is counted too.
    const int before = f.fake.connectionCount();
    f.rig.links->Download_ViewerSplitsTemplate(f.h);
    EXPECT_EQ(f.fake.connectionCount(), before);
    EXPECT_EQ(f.fake.fileRequests(2213), 0);
    EXPECT_EQ(bytesOf(f.folder / "VST" / "STI.ifm"), (std::vector<uint8_t>{'l', 'o', 'c', 'a', 'l'}));
}

TEST(HostFetch, RefusedLogoLeavesNoneAtOnce) {
    Fetching f;
    f.fake.setFile(2207, FileAnswer::Refuse, {});
    ASSERT_TRUE(f.login());
    fs::create_directories(f.folder);
    std::ofstream(f.folder / "Lg.png") << "old logo";
    // The server holds the link open after its refusal, so the console has to end it. The old logo
    // must go as well.
    f.rig.links->Download_LogoImage(f.h);
    EXPECT_EQ(f.fake.fileRequests(2207), 1);
    EXPECT_TRUE(f.leftovers().empty());
}

TEST(HostFetch, CutTransfersLeaveNothing) {
    Fetching f;
    f.fake.setFile(2213, FileAnswer::Cut, pattern(200000));
    f.fake.setFile(2207, FileAnswer::Cut, pattern(5000));
    ASSERT_TRUE(f.login());
    f.rig.links->Download_ViewerSplitsTemplate(f.h);
    f.rig.links->Download_LogoImage(f.h);
    // Proves each transfer was started; the head promised 200000 bytes and only 100000 followed.
    EXPECT_EQ(f.fake.fileRequests(2213), 1);
    EXPECT_EQ(f.fake.fileRequests(2207), 1);
    EXPECT_TRUE(f.leftovers().empty());
    // The templates are fetched again at the next login, as the file is missing.
    f.fake.setFile(2213, FileAnswer::Send, pattern(100));
    f.rig.links->Download_ViewerSplitsTemplate(f.h);
    EXPECT_EQ(bytesOf(f.folder / "VST" / "STI.ifm"), pattern(100));
}

TEST(HostFetch, NothingWhileLoggedOut) {
    Fetching f;
    // The port is valid, so a connection attempt would reach the fake and be counted.
    f.h->Head_r.Port_u16 = f.fake.port();
    f.rig.links->Download_ViewerSplitsTemplate(f.h);
    f.rig.links->Download_LogoImage(f.h);
    EXPECT_EQ(f.fake.connectionCount(), 0);
}

}  // namespace
