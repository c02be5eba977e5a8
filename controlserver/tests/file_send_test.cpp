// Single-file sends over a real TCP connection: the file behind its 222
// head, the bare -1 for a missing file, and the paths a console may not name.
#include "controlserver/consoles/file_send.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace depotrig;
using testsupport::patternBytes;
using testsupport::waitFor;

namespace {

class FileSend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pair.connector());
        writeFile(casePictures / "42.bmp", patternBytes(900 * 1024, 1));  // more than two blocks
        writeFile(hostpaths::videoDepotDir(host.path()) / "a.mp4", patternBytes(1000, 2));
        writeFile(host.path() / "Bin" / "HApp" / "STI.ifm", patternBytes(300, 3));
        writeFile(outside.path() / "secret.txt", patternBytes(64, 4));
        fs::create_symlink(outside.path() / "secret.txt", casePictures / "link.bmp");
        fs::create_directories(host.path() / "MaterialFilesX");
        writeFile(host.path() / "MaterialFilesX" / "b.mp4", patternBytes(10, 5));
    }
    // The 222 head and the file's bytes, or nullopt.
    std::optional<std::vector<uint8_t>> receiveFile(uint16_t receiver) {
        const auto head = pair.client.readExactly(24, 3s);
        if (!head) return std::nullopt;
        const auto h = RMessageHead_Head::read(*head);
        if (!h || h->SubType_e16 != 222 || h->MainType_e8 != 1 || h->Recevier_e16 != receiver ||
            h->Head_r.Version_u8 != 18 || h->Head_r.Size_u32 < 24)
            return std::nullopt;
        return pair.client.readExactly(h->Head_r.Size_u32 - 24, 10s);
    }

    testsupport::ScratchDir host, outside;
    fs::path casePictures = hostpaths::caseFile(host.path()).parent_path();
    ConnectorPair pair;  // outlives the service, whose workers use its connector
    std::unique_ptr<controlserver::FileSendService> service =
        std::make_unique<controlserver::FileSendService>(host.path());
};

struct AllowedRow {
    std::string name;
    std::string path;  // below the host folder
    bool confined;     // asked by the console itself
};

class AllowedFile : public FileSend, public ::testing::WithParamInterface<AllowedRow> {};

TEST_P(AllowedFile, ArrivesByteForByteBehindItsHead) {
    const auto& row = GetParam();
    std::atomic<int> done{-1};
    const auto file = host.path() / row.path;
    const auto report = [&](bool ok) { done = ok ? 1 : 0; };
    ASSERT_TRUE(row.confined ? service->SendConfined(*pair.connector(), file, kComponentMultiConsole, report)
                             : service->Send(*pair.connector(), file, kComponentMultiConsole, report));
    EXPECT_EQ(receiveFile(kComponentMultiConsole), readFile(file));
    EXPECT_TRUE(waitFor([&] { return done.load() == 1; }, 3s));
}

INSTANTIATE_TEST_SUITE_P(Files, AllowedFile,
                         ::testing::Values(AllowedRow{"CasePicture", "System/VPCase/42.bmp", true},
                                           AllowedRow{"DepotFile", "MaterialFiles/Video/a.mp4", true},
                                           AllowedRow{"ServersOwnChoice", "Bin/HApp/STI.ifm", false}),
                         testsupport::RowName{});

TEST_F(FileSend, AMissingFileIsAnsweredWithMinusOne) {
    std::atomic<int> done{-1};
    ASSERT_TRUE(service->SendConfined(*pair.connector(), casePictures / "7.bmp", kComponentTouchConsole,
                                      [&](bool ok) { done = ok ? 1 : 0; }));
    const auto answer = pair.client.readExactly(4, 3s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(waitFor([&] { return done.load() == 0; }, 3s));
    EXPECT_TRUE(pair.connector()->CheckActive());
}

struct RefusedRow {
    std::string name;
    std::string path;  // below the host folder, or absolute when it starts with /
};

class RefusedFile : public FileSend, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedFile, GetsNothing) {
    const auto& row = GetParam();
    const fs::path asked = row.path.starts_with("/") ? fs::path(row.path)
                           : row.path.starts_with("rel:") ? fs::path(row.path.substr(4))
                                                          : host.path() / row.path;
    EXPECT_FALSE(service->SendConfined(*pair.connector(), asked, kComponentMultiConsole));
    EXPECT_FALSE(pair.client.readExactly(1, 300ms));
    EXPECT_EQ(service->refused(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedFile,
                         ::testing::Values(RefusedRow{"DotDotOut", "System/VPCase/../../Bin/HApp/STI.ifm"},
                                           RefusedRow{"SymlinkOut", "System/VPCase/link.bmp"},
                                           RefusedRow{"AbsoluteElsewhere", "/etc/hostname"},
                                           RefusedRow{"NamePrefixIsNoFolder", "MaterialFilesX/b.mp4"},
                                           RefusedRow{"TheFolderItself", "MaterialFiles"},
                                           RefusedRow{"Relative", "rel:System/VPCase/42.bmp"}),
                         testsupport::RowName{});

}  // namespace
