// The depot of the real host as the real control server serves it to a
// logged-in console: a requested file arrives byte for byte, a path that
// leads out of the depot (by "..", from elsewhere, by a link) gets nothing,
// and files uploaded or copied in land in the depot and its pushed list.
#include "controlserver/tests/wall_e2e_rig.h"

#include <algorithm>
#include <fstream>

#include "host/core/start/host_paths.h"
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

class RealDepotFiles : public WallE2E {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        depotrig::writeFile(hostpaths::videoDepotDir(tree_.path()) / "clip.mp4", testsupport::patternBytes(900 * 1024, 7));
        depotrig::writeFile(hostpaths::imageDepotDir(tree_.path()) / "still.png", testsupport::patternBytes(5000, 8));
        depotrig::writeFile(tree_.path() / "System" / "VPCase" / "1.jpg", testsupport::patternBytes(3000, 9));
        fs::create_symlink(tree_.path() / "Config" / "SysCfg.ini",
                           hostpaths::videoDepotDir(tree_.path()) / "link.mp4");
        writeConfig("[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n");
        startHost();
        loginId_ = readyConsole(login_);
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

class RealDepot : public RealDepotFiles, public ::testing::WithParamInterface<DepotRow> {};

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
                      DepotRow{"NamedCasePicture", kNamedFile, 0, "System/VPCase/1.jpg", true},
                      DepotRow{"NamedDotDotOut", kNamedFile, 0, "MaterialFiles/Video/../../Config/SysCfg.ini", false},
                      DepotRow{"NamedEtcPasswd", kNamedFile, 0, "/etc/passwd", false},
                      DepotRow{"NamedSymlinkOut", kNamedFile, 0, "MaterialFiles/Video/link.mp4", false}),
    testsupport::RowName{});

// Whether a pushed video list (210) names the file, read until it does.
bool videoListNames(testsupport::PlainStream& s, const std::u16string& name, std::chrono::milliseconds within) {
    Bytes text;
    for (const char16_t c : name) text.push_back(uint8_t(c)), text.push_back(uint8_t(c >> 8));
    const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(within.count());
    uint64_t lastHeart = 0;
    while (platform::GetTickCount64() < until) {
        if (platform::GetTickCount64() - lastHeart >= 1000) {
            if (!s.sendAll(head(kMainSession, 5, kMessageHeadSize))) return false;
            lastHeart = platform::GetTickCount64();
        }
        const auto m = readMessage(s, 300ms);
        if (!m || u16At(*m, 10) != 210) continue;
        if (std::search(m->begin(), m->end(), text.begin(), text.end()) != m->end()) return true;
    }
    return false;
}

struct UploadRow {
    std::string name;
    std::u16string fileName;  // as the console names it
};

class RealUpload : public RealDepotFiles, public ::testing::WithParamInterface<UploadRow> {};

// Whatever folders the name carries, the file lands in the video folder
// under its file-name part.
TEST_P(RealUpload, LandsInTheDepotAndItsList) {
    const auto content = testsupport::patternBytes(700 * 1024, 3);
    auto upload = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(upload);
    auto m = withLogin(kMainFile, 2301, 32, loginId_);
    common::ByteWriter w(m);
    const std::u16string& name = GetParam().fileName;
    w.i64(static_cast<int64_t>(content.size()));
    w.u32(0);
    w.u8(0);
    w.u8(0);  // video
    w.u16(static_cast<uint16_t>(2 * name.size() + 2));
    for (const char16_t c : name) w.u16(c);
    w.u16(0);
    ASSERT_TRUE(upload.sendAll(m));
    ASSERT_TRUE(upload.sendAll(content));
    const auto target = hostpaths::videoDepotDir(tree_.path()) / "up.mp4";
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(target); }, 10s));
    EXPECT_EQ(depotrig::readFile(target), content);
    EXPECT_FALSE(fs::exists(tree_.path() / "up.mp4"));
    EXPECT_FALSE(fs::exists(tree_.path() / "MaterialFiles" / "up.mp4"));
    EXPECT_TRUE(videoListNames(login_, u"up.mp4", 20s)) << "the ready console was not shown the new file";
}

INSTANTIATE_TEST_SUITE_P(Names, RealUpload,
                         ::testing::Values(UploadRow{"Plain", u"up.mp4"}, UploadRow{"DotDot", u"../../up.mp4"},
                                           UploadRow{"Backslashes", u"..\\..\\up.mp4"},
                                           UploadRow{"Absolute", u"/tmp/up.mp4"}),
                         testsupport::RowName{});

// 2300: a file of the wall PC copied into the depot, reported as its total
// and the bytes copied since the last report.
TEST_F(RealDepotFiles, ACopyInReportsItsProgressAndLandsInTheDepot) {
    const auto source = tree_.path() / "Incoming" / "copied.mp4";
    depotrig::writeFile(source, testsupport::patternBytes(1500 * 1024, 4));
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(copyInRequest(loginId_, source)));
    const auto total = side.readExactly(8, 10s);
    ASSERT_TRUE(total);
    ASSERT_EQ(u64At(*total, 0), 1500u * 1024);
    uint64_t copied = 0;
    while (copied < 1500u * 1024) {
        const auto step = side.readExactly(4, 10s);
        ASSERT_TRUE(step) << "after " << copied << " bytes";
        const auto block = static_cast<int32_t>(u32At(*step, 0));
        ASSERT_GT(block, 0);
        copied += static_cast<uint64_t>(block);
    }
    EXPECT_EQ(copied, 1500u * 1024);
    const auto target = hostpaths::videoDepotDir(tree_.path()) / "copied.mp4";
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(target) && fs::file_size(target) == copied; }, 5s));
    EXPECT_EQ(depotrig::readFile(target), depotrig::readFile(source));
    EXPECT_TRUE(videoListNames(login_, u"copied.mp4", 20s)) << "the ready console was not shown the new file";
}

// A logged-in console naming a system file, as a video or through a link
// with a video's name: nothing reaches the depot, the console's connection
// is closed, and the depot serves no such file afterwards.
TEST_F(RealDepotFiles, ACopyInOfAFileThatIsNoMediaOfItsKindIsRefused) {
    const auto link = tree_.path() / "Incoming" / "movie.mp4";
    fs::create_directories(link.parent_path());
    fs::create_symlink("/etc/passwd", link);
    for (const fs::path& source : {fs::path("/etc/passwd"), link}) {
        auto side = testsupport::PlainStream::connectTo(kConsolePort);
        ASSERT_TRUE(side);
        ASSERT_TRUE(side.sendAll(copyInRequest(loginId_, source)));
        EXPECT_TRUE(side.seesEndOfStream(10s)) << source;
    }
    const auto video = hostpaths::videoDepotDir(tree_.path());
    EXPECT_FALSE(fs::exists(video / "passwd"));
    EXPECT_FALSE(fs::exists(video / "movie.mp4"));
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(depotFiles(video / "passwd", 0)));
    const auto count = readMessage(side, 5s);
    ASSERT_TRUE(count);
    EXPECT_EQ(RMessageHead_Head::read(*count)->Value_n32, 0) << "2210 returned the file";
    EXPECT_FALSE(videoListNames(login_, u"passwd", 2s));
}

// A source that grows while it is copied: the console was told its size at
// the start, so the increments add up to that and the depot file holds it.
TEST_F(RealDepotFiles, ACopyInOfAGrowingSourceStopsAtTheSizeItAnnounced) {
    const auto source = tree_.path() / "Incoming" / "growing.mp4";
    constexpr uint64_t kAnnounced = 16u * 1024 * 1024;
    const auto start = testsupport::patternBytes(kAnnounced, 5);
    depotrig::writeFile(source, start);
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(copyInRequest(loginId_, source)));
    const auto total = side.readExactly(8, 10s);
    ASSERT_TRUE(total);
    ASSERT_EQ(u64At(*total, 0), kAnnounced);
    {
        std::ofstream grow(source, std::ios::binary | std::ios::app);
        const auto more = testsupport::patternBytes(4u * 1024 * 1024, 6);
        grow.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
    }
    uint64_t copied = 0;
    while (copied < kAnnounced) {
        const auto step = side.readExactly(4, 10s);
        ASSERT_TRUE(step) << "after " << copied << " bytes";
        copied += u32At(*step, 0);
    }
    EXPECT_EQ(copied, kAnnounced);
    EXPECT_FALSE(side.readExactly(4, 500ms)) << "increments past the size announced";
    const auto target = hostpaths::videoDepotDir(tree_.path()) / "growing.mp4";
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(target) && fs::file_size(target) == kAnnounced; }, 5s));
    EXPECT_EQ(depotrig::readFile(target), start);
}

// Requests that the depot answers by closing their connection inside the
// server's handler, each with a key-frame acknowledgement behind it in the
// same segment: only that connection goes, and the server (the same one: the
// first console's login still counts) goes on serving.
struct ClosingRow {
    std::string name;
    uint16_t request;
    int32_t count;  // 2210: entries announced
    uint32_t kind;  // 2210: kind of the entry; 2300: file type
};

class RealDepotCloses : public WallE2E, public ::testing::WithParamInterface<ClosingRow> {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        writeConfig("[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n");
        startHost();
        loginId_ = readyConsole(login_);
        ASSERT_NE(loginId_, 0u);
    }
    Bytes request(const ClosingRow& row) const {
        if (row.request == 2209) return withLogin(kMainFile, 2209, 32, loginId_);
        auto m = withLogin(kMainFile, row.request, 32, loginId_);
        common::ByteWriter w(m);
        const auto path = depotrig::wide(tree_.path() / "Incoming" / "a.mp4");
        if (row.request == 2300) {
            w.u8(static_cast<uint8_t>(row.kind));
            w.u16(static_cast<uint16_t>(2 * path.size()));
        } else {
            w.i32(row.count);
            w.u32(row.kind | static_cast<uint32_t>(2 * path.size() + 2) << 16);
        }
        for (const char16_t c : path) w.u16(c);
        w.u16(0);
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return m;
    }
    testsupport::PlainStream login_;
    uint64_t loginId_ = 0;
};

TEST_P(RealDepotCloses, OnlyItsConnectionCloses) {
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    auto both = request(GetParam());
    const auto ack = head(kMainForward, 6001, kMessageHeadSize);
    both.insert(both.end(), ack.begin(), ack.end());
    ASSERT_TRUE(side.sendAll(both));
    EXPECT_TRUE(side.seesClose(5s));

    auto list = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list.sendAll(withLogin(kMainFile, 2211, 32, loginId_)));
    const auto answer = readMessage(list, 5s);
    ASSERT_TRUE(answer) << "the server that closed the request no longer knows the login";
    EXPECT_EQ(u16At(*answer, 10), 210);
    testsupport::PlainStream other;
    EXPECT_NE(logIn(other), 0u);
    // A server that read on in the closed connection's buffer dies of it
    // (the sanitizer ends it) a little later, and its consoles with it.
    EXPECT_FALSE(login_.seesClose(3s)) << "the first console's connection went down";
}

INSTANTIATE_TEST_SUITE_P(Requests, RealDepotCloses,
                         ::testing::Values(ClosingRow{"EmptyDepot", 2209, 0, 0},
                                           ClosingRow{"KindNine", 2210, 1, 9},
                                           ClosingRow{"CountZero", 2210, 0, 0},
                                           ClosingRow{"CountMinusOne", 2210, -1, 0},
                                           ClosingRow{"CopyInTypeFive", 2300, 0, 5}),
                         testsupport::RowName{});

// File requests sent back to back on one connection: each transfer has the
// connection to itself, so every file arrives whole, in the order asked.
class RealDepotPipelined : public RealDepotFiles, public ::testing::WithParamInterface<int> {
protected:
    static constexpr size_t kFileBytes = 6u << 20;
    fs::path file(int n) const { return hostpaths::videoDepotDir(tree_.path()) / ("big" + std::to_string(n) + ".mp4"); }
};

TEST_P(RealDepotPipelined, EveryFileArrivesWholeInOrder) {
    const int requests = GetParam();
    Bytes all;
    for (int n = 0; n < requests; ++n) {
        depotrig::writeFile(file(n), testsupport::patternBytes(kFileBytes, static_cast<uint8_t>(20 + n)));
        const auto m = depotFiles(file(n), 0);
        all.insert(all.end(), m.begin(), m.end());
    }
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(all));
    for (int n = 0; n < requests; ++n) {
        const auto count = readMessage(side, 10s);
        ASSERT_TRUE(count) << "request " << n;
        const auto h = RMessageHead_Head::read(*count);
        ASSERT_TRUE(h) << "request " << n << ": no message head where its answer begins";
        EXPECT_EQ(h->SubType_e16, 221);
        ASSERT_EQ(h->Value_n32, 1) << "request " << n;
        const auto files = depotrig::readFiles(side);
        ASSERT_TRUE(files) << "request " << n;
        EXPECT_EQ(*files, (std::vector{depotrig::expected(0, file(n))})) << "request " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, RealDepotPipelined, ::testing::Values(2, 5),
                         [](const auto& info) { return "Requests" + std::to_string(info.param); });

}  // namespace
