// The depot of the real host as the real control server serves it to a
// logged-in console: a requested file arrives byte for byte, and a path that
// leads out of the depot (by "..", from elsewhere, by a link) gets nothing.
#include "controlserver/tests/wall_e2e_rig.h"

#include "host/core/host_paths.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace csrvtest;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kDepotFiles = 2210;  // entries of kind and path; a 221 count, then a file stream
constexpr uint16_t kNamedFile = 2212;   // one path; the file behind a 222 head

struct DepotRow {
    std::string name;
    uint16_t request;
    uint32_t kind;      // of a 2210 entry
    std::string path;   // below the tree, or absolute when it starts with /
    bool served;
};

class RealDepot : public WallE2E, public ::testing::WithParamInterface<DepotRow> {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        depotrig::writeFile(hostpaths::videoDepotDir(tree_.path()) / "clip.mp4", testsupport::patternBytes(900 * 1024, 7));
        depotrig::writeFile(hostpaths::imageDepotDir(tree_.path()) / "still.png", testsupport::patternBytes(5000, 8));
        fs::create_symlink(tree_.path() / "Config" / "SysCfg.ini",
                           hostpaths::videoDepotDir(tree_.path()) / "link.mp4");
        writeConfig("[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n");
        startHost();
        loginId_ = logIn(login_);
        ASSERT_NE(loginId_, 0u);
    }
    fs::path asked(const std::string& path) const {
        return path.starts_with("/") ? fs::path(path) : tree_.path() / path;
    }
    Bytes depotFiles(const fs::path& file, uint32_t kind) const {
        common::ByteWriter w;
        makeHead(kMainFile, kDepotFiles, kComponentMultiConsole, kComponentControlServer).writeTo(w);
        w.u64(loginId_);
        w.i32(1);
        const auto name = depotrig::wide(file);
        w.u32(kind | (static_cast<uint32_t>(2 * name.size() + 2) << 16));
        for (const char16_t c : name) w.u16(c);
        w.u16(0);
        w.patchU32(4, static_cast<uint32_t>(w.size()));
        return w.take();
    }
    Bytes namedFile(const fs::path& file) const {
        auto m = withLogin(kMainFile, kNamedFile, 34, loginId_);
        common::ByteWriter w(m);
        for (const char16_t c : depotrig::wide(file)) w.u16(c);
        w.u16(0);
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return m;
    }

    testsupport::PlainStream login_;
    uint64_t loginId_ = 0;
};

TEST_P(RealDepot, ServesOnlyTheDepot) {
    const auto& row = GetParam();
    const fs::path file = asked(row.path);
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    if (row.request == kNamedFile) {
        ASSERT_TRUE(side.sendAll(namedFile(file)));
        if (!row.served) {
            EXPECT_TRUE(side.seesEndOfStream(5s)) << "closed with nothing sent";
            return;
        }
        const auto m = readMessage(side, 10s);
        ASSERT_TRUE(m);
        EXPECT_EQ(RMessageHead_Head::read(*m)->SubType_e16, 222);
        EXPECT_EQ(Bytes(m->begin() + kMessageHeadSize, m->end()), depotrig::readFile(file));
        return;
    }
    ASSERT_TRUE(side.sendAll(depotFiles(file, row.kind)));
    const auto count = readMessage(side, 5s);
    ASSERT_TRUE(count);
    const auto h = RMessageHead_Head::read(*count);
    EXPECT_EQ(h->SubType_e16, 221);
    ASSERT_EQ(h->Value_n32, row.served ? 1 : 0);
    if (!row.served) {
        EXPECT_FALSE(side.readExactly(1, 500ms)) << "something followed a refusal";
        return;
    }
    const auto files = depotrig::readFiles(side);
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector{depotrig::expected(static_cast<uint8_t>(row.kind), file)}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RealDepot,
    ::testing::Values(DepotRow{"Video", kDepotFiles, 0, "MaterialFiles/Video/clip.mp4", true},
                      DepotRow{"Image", kDepotFiles, 1, "MaterialFiles/Image/still.png", true},
                      DepotRow{"DotDotOut", kDepotFiles, 0, "MaterialFiles/Video/../../Config/SysCfg.ini", false},
                      DepotRow{"EtcPasswd", kDepotFiles, 0, "/etc/passwd", false},
                      DepotRow{"SymlinkOut", kDepotFiles, 0, "MaterialFiles/Video/link.mp4", false},
                      DepotRow{"NamedVideo", kNamedFile, 0, "MaterialFiles/Video/clip.mp4", true},
                      DepotRow{"NamedDotDotOut", kNamedFile, 0, "MaterialFiles/Video/../../Config/SysCfg.ini", false},
                      DepotRow{"NamedEtcPasswd", kNamedFile, 0, "/etc/passwd", false},
                      DepotRow{"NamedSymlinkOut", kNamedFile, 0, "MaterialFiles/Video/link.mp4", false}),
    testsupport::RowName{});

}  // namespace
