// Smaller faults of the console server and the depot, as a console meets them
// on the real server: a remote-view range at the extremes of its fields, a
// delete of a file that is not there, the card a full login reply names, a
// copy-in of things that are no plain files or do not fit, and a file whose
// name is no UTF-8.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>

#include "controlserver/tests/wall_e2e_rig.h"
#include "host/core/start/host_paths.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace csrvtest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCardAddress = "10.200.0.1";  // v0 of the private network

Bytes utf16z(std::u16string_view text) {
    Bytes out;
    for (const char16_t c : text) out.push_back(uint8_t(c)), out.push_back(uint8_t(c >> 8));
    out.push_back(0), out.push_back(0);
    return out;
}

// A connection to the console port of the card's own address.
testsupport::PlainStream connectToCard() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kConsolePort);
    ::inet_pton(AF_INET, kCardAddress, &at.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (fd >= 0) ::close(fd);
        return testsupport::PlainStream{};
    }
    return testsupport::PlainStream{fd};
}

class RealServerFaults : public WallE2E {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        writeConfig("[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n");
    }
    void TearDown() override {
        WallE2E::TearDown();
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    }
    void startReady() {
        startHost();
        loginId_ = readyConsole(login_);
        ASSERT_NE(loginId_, 0u);
    }
    fs::path videoDir() const { return hostpaths::videoDepotDir(tree_.path()); }
    // The video folder on a file system of its own that holds bytes, in a
    // mount namespace of this case (the host and its server inherit it).
    bool smallVideoFolder(uint64_t bytes, std::string* why) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        fs::create_directories(videoDir());
        const auto options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", videoDir().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            *why = std::string("no tmpfs: ") + std::strerror(errno);
            return false;
        }
        mounted_ = videoDir();
        return true;
    }
    Bytes copyIn(const fs::path& source) const { return copyInRequest(loginId_, source); }
    // 2001 as the console sends it: 552 bytes, the name at 40.
    Bytes deleteRequest(std::u16string_view name) const {
        auto m = withLogin(kMainFile, 2001, 552, loginId_);
        const auto text = utf16z(name);
        std::copy(text.begin(), text.end(), m.begin() + 40);
        return m;
    }

    testsupport::PlainStream login_;
    uint64_t loginId_ = 0;
    fs::path mounted_;
};

// 553 from the sub-controller needs no login; an edge beyond what a display
// has is refused and the server stays to answer the next console.
struct EdgeRow {
    std::string name;
    int32_t left, top, right, bottom;
};

class RealRemoteViewEdges : public RealServerFaults, public ::testing::WithParamInterface<EdgeRow> {};

TEST_P(RealRemoteViewEdges, AreRefusedAndTheServerStays) {
    const auto& row = GetParam();
    startReady();
    auto view = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(view);
    auto m = withLogin(kMainCommand, 553, 56, 0, kComponentSubController);
    putI32(m, 40, row.left), putI32(m, 44, row.top), putI32(m, 48, row.right), putI32(m, 52, row.bottom);
    ASSERT_TRUE(view.sendAll(m));
    const auto answer = view.readExactly(32, 10s);
    ASSERT_TRUE(answer) << "no answer: the server is gone";
    EXPECT_EQ(u16At(*answer, 10), 1999);
    testsupport::PlainStream next;
    EXPECT_NE(logIn(next), 0u) << "the server no longer takes logins";
}

INSTANTIATE_TEST_SUITE_P(Edges, RealRemoteViewEdges,
                         ::testing::Values(EdgeRow{"RightIntMax", 0, 0, INT_MAX, 64},
                                           EdgeRow{"BottomIntMax", 0, 0, 64, INT_MAX},
                                           EdgeRow{"LeftIntMin", INT_MIN, 0, INT_MAX, 64},
                                           EdgeRow{"RightPastTheLargestEdge", 0, 0, INT16_MAX + 1, 64}),
                         testsupport::RowName{});

// A delete is answered only when the file was there and is gone.
struct DeleteRow {
    std::string name;
    std::string fileName;     // as the file system spells it
    std::u16string asked;     // as the console names it
    bool present;
};

class RealDelete : public RealServerFaults, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(RealDelete, AnswersOnlyWhatItDeleted) {
    const auto& row = GetParam();
    const auto file = videoDir() / row.fileName;
    if (row.present) depotrig::writeFile(file, testsupport::patternBytes(2000, 5));
    startReady();
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(deleteRequest(row.asked)));
    if (!row.present) {
        EXPECT_TRUE(side.seesEndOfStream(5s)) << "a failed delete was answered";
        return;
    }
    const auto reply = readMessage(side, 5s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), kMessageHeadSize);
    EXPECT_EQ(u16At(*reply, 10), 2001);
    EXPECT_FALSE(fs::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Names, RealDelete,
                         ::testing::Values(DeleteRow{"Present", "gone.mp4", u"gone.mp4", true},
                                           DeleteRow{"Missing", "never.mp4", u"never.mp4", false},
                                           DeleteRow{"Latin1Name", "f\xE9te.mp4", u"f\xDCE9te.mp4", true},
                                           DeleteRow{"Latin1NameAsReplacement", "f\xE9te.mp4", u"f\uFFFDte.mp4",
                                                     false}),
                         testsupport::RowName{});

// 2300 copies only a regular file outside the kernel's trees, and only
// when the depot has the room; a refusal sends not even the total.
struct CopyRow {
    std::string name;
    std::function<fs::path(const fs::path& tree)> source;
    uint64_t depotRoom;  // bytes of the video folder's own file system; 0: the disk
    bool copied;
};

fs::path sourceOf(const fs::path& tree, size_t bytes) {
    const auto path = tree / "Incoming" / "copied.mp4";
    depotrig::writeFile(path, testsupport::patternBytes(bytes, 6));
    return path;
}

fs::path linkTo(const fs::path& tree, const fs::path& target) {
    fs::create_directories(tree / "Incoming");
    fs::create_symlink(target, tree / "Incoming" / "copied.mp4");
    return tree / "Incoming" / "copied.mp4";
}

class RealCopyIn : public RealServerFaults, public ::testing::WithParamInterface<CopyRow> {};

TEST_P(RealCopyIn, TakesOnlyPlainFilesThatFit) {
    const auto& row = GetParam();
    std::string why;
    if (row.depotRoom > 0) { ASSERT_TRUE(smallVideoFolder(row.depotRoom, &why)) << why; }
    const auto source = row.source(tree_.path());
    startReady();
    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(copyIn(source)));
    const auto target = videoDir() / "copied.mp4";
    if (!row.copied) {
        EXPECT_FALSE(side.readExactly(8, 15s)) << "the copy started";
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(videoDir() / "copied.mp4.temp"));
        return;
    }
    const auto total = side.readExactly(8, 10s);
    ASSERT_TRUE(total);
    const uint64_t size = u64At(*total, 0);
    uint64_t copied = 0;
    while (copied < size) {
        const auto step = side.readExactly(4, 10s);
        ASSERT_TRUE(step) << "after " << copied << " bytes";
        copied += u32At(*step, 0);
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(target) && fs::file_size(target) == size; }, 5s));
    EXPECT_EQ(depotrig::readFile(target), depotrig::readFile(source));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RealCopyIn,
    ::testing::Values(
        CopyRow{"RegularFile", [](const fs::path& t) { return sourceOf(t, 300 * 1024); }, 0, true},
        CopyRow{"Fifo",
                [](const fs::path& t) {
                    fs::create_directories(t / "Incoming");
                    ::mkfifo((t / "Incoming" / "copied.mp4").c_str(), 0600);
                    return t / "Incoming" / "copied.mp4";
                },
                0, false},
        CopyRow{"DevZero", [](const fs::path& t) { return linkTo(t, "/dev/zero"); }, 0, false},
        CopyRow{"SysFile", [](const fs::path&) { return fs::path("/sys/kernel/uevent_seqnum"); }, 0, false},
        CopyRow{"LinkIntoSys", [](const fs::path& t) { return linkTo(t, "/sys/kernel/uevent_seqnum"); }, 0, false},
        CopyRow{"ProcFile", [](const fs::path&) { return fs::path("/proc/self/status"); }, 0, false},
        CopyRow{"FitsTheRoom", [](const fs::path& t) { return sourceOf(t, 1 << 20); }, 2u << 20, true},
        CopyRow{"LargerThanTheRoom", [](const fs::path& t) { return sourceOf(t, 3u << 20); }, 2u << 20, false}),
    testsupport::RowName{});

// The entries of a 210 list: UTF-16 paths as they came.
std::vector<std::u16string> listedNames(const Bytes& m) {
    std::vector<std::u16string> names;
    common::ByteReader r(m);
    r.skip(kMessageHeadSize);
    while (r.remaining() >= 4 && !r.failed()) {
        r.skip(2);
        const uint16_t bytes = r.u16();
        std::u16string name;
        for (uint16_t i = 0; i + 2 <= bytes && !r.failed(); i += 2) name.push_back(static_cast<char16_t>(r.u16()));
        if (!name.empty() && name.back() == 0) name.pop_back();
        names.push_back(std::move(name));
    }
    return names;
}

// A name that is no UTF-8 is listed in a form that the console can hand back:
// the file is fetched byte for byte under it and deleted by it.
TEST_F(RealServerFaults, ALatin1NameIsListedFetchedAndDeleted) {
    const auto file = videoDir() / "f\xE9te.mp4";
    const auto content = testsupport::patternBytes(70 * 1024, 2);
    depotrig::writeFile(file, content);
    startReady();
    const std::u16string tail = u"/f\xDCE9te.mp4";
    std::u16string listed;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            auto side = testsupport::PlainStream::connectTo(kConsolePort);
            if (!side || !side.sendAll(withLogin(kMainFile, 2211, 32, loginId_))) return false;
            const auto list = readMessage(side, 5s);
            if (!list || u16At(*list, 10) != 210) return false;
            for (const auto& name : listedNames(*list))
                if (name.ends_with(tail)) listed = name;
            return !listed.empty();
        },
        20s))
        << "the file was not listed under its escaped name";

    auto fetch = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(fetch);
    common::ByteWriter w;
    makeHead(kMainFile, 2210, kComponentMultiConsole, kComponentControlServer).writeTo(w);
    w.u64(loginId_);
    w.i32(1);
    w.u32(0 | (static_cast<uint32_t>(2 * listed.size() + 2) << 16));
    for (const char16_t c : listed) w.u16(c);
    w.u16(0);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    ASSERT_TRUE(fetch.sendAll(w.take()));
    const auto count = readMessage(fetch, 5s);
    ASSERT_TRUE(count);
    ASSERT_EQ(RMessageHead_Head::read(*count)->Value_n32, 1) << "the listed name was not served";
    const auto head = fetch.readExactly(16, 5s);
    ASSERT_TRUE(head);
    const auto name = fetch.readExactly(u16At(*head, 14), 5s);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, utf16z(u"f\xDCE9te.mp4"));
    EXPECT_EQ(fetch.readExactly(content.size(), 10s), std::optional<Bytes>(content));

    auto side = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(side);
    ASSERT_TRUE(side.sendAll(deleteRequest(listed.substr(listed.rfind(u'/') + 1))));
    const auto reply = readMessage(side, 5s);
    ASSERT_TRUE(reply) << "the delete was not answered";
    EXPECT_FALSE(fs::exists(file));
}

// The full login reply names the card that carries the connection: v0, the
// only card with an address, for a console on loopback (which stands for the
// PC's address) and for one that comes to that address.
TEST_F(RealServerFaults, TheFullLoginReplyNamesTheCardOfTheConnection) {
    const auto v0 = cardMac("v0");
    ASSERT_FALSE(v0.empty());
    startHost();
    const auto onLoopback = loginAnswer(user_, password_);
    ASSERT_TRUE(onLoopback);
    const auto loopbackReply = parseLoginReply(onLoopback->reply, true);
    ASSERT_TRUE(loopbackReply);
    EXPECT_EQ(platform::toUtf8(loopbackReply->texts.at(7)), v0) << "v1 is " << cardMac("v1");

    auto onCard = connectToCard();
    ASSERT_TRUE(onCard);
    ASSERT_TRUE(onCard.sendAll(loginRequest(user_, password_, kComponentMultiConsole, 2)));
    const auto answer = readMessage(onCard, 5s);
    ASSERT_TRUE(answer);
    const auto cardReply = parseLoginReply(*answer, true);
    ASSERT_TRUE(cardReply);
    EXPECT_EQ(platform::toUtf8(cardReply->texts.at(7)), v0);
}

}  // namespace
