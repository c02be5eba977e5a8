// File requests: the folders the file service is confined to, deletes and uploads.
#include <climits>
#include <fstream>

#include "common/base/bytes.h"
#include "controlserver/tests/net_server_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace csrvtest;
using testsupport::waitFor;

namespace {

// Low byte first, with a two-byte zero at the end. The terminator is part of the result, so the
// name lengths in the requests count it: "a.mp4" gives 12 bytes, not 10.
Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (const char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

class Files : public NetServerRig {
protected:
    // Fills the two members the request builders rely on: id must be set before withLogin is used,
    // also for requests that go out on other connections.
    void loginNow() {
        stream = connect();
        id = login(stream);
        ASSERT_NE(id, 0u);
    }
    Bytes casePictureRequest(const std::filesystem::path& file) {
        auto m = withLogin(kMainFile, 2212, 34, id);
        const auto text = utf16(platform::toUtf16(file.string()));
        m.insert(m.end(), text.begin(), text.end());
        // withLogin wrote the length for 34 bytes; with the path appended the field must be set
        // again, or the server would cut the message in the wrong place.
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return m;
    }
    // The 2301 request, the 16-byte file head and the name.
    Bytes uploadStart(uint8_t fileType, std::u16string_view name, int64_t size) {
        // The length field stays at 32 on purpose: the file head and the name follow the message
        // as plain stream bytes and are not counted in it.
        auto m = withLogin(kMainFile, 2301, 32, id);
        common::ByteWriter w(m);
        const auto text = utf16(name);
        w.i64(size);
        w.u32(0);
        w.u8(0);
        w.u8(fileType);
        // The name length is in bytes with the terminator, so 12 for "a.mp4". It closes the
        // 16-byte head: 8 for the size, 4, 1, 1 and 2.
        w.u16(static_cast<uint16_t>(text.size()));
        w.bytes(text);
        return m;
    }
    testsupport::PlainStream stream;
    uint64_t id = 0;
};

struct Served {
    const char* name;
    const char* relative;  // below the host folder
    bool served;
};

class CasePicture : public Files, public ::testing::WithParamInterface<Served> {};

TEST_P(CasePicture, IsServedOnlyFromTheServedFolders) {
    const auto row = GetParam();
    std::ofstream(hostDir() / "System" / "VPCase" / "1.jpg") << "picture";
    // The file behind the dot-dot row really exists, so its refusal comes from the path and not
    // from a missing file.
    std::ofstream(hostDir() / "Config" / "secret.txt") << "not for consoles";
    loginNow();
    auto side = connect();
    ASSERT_TRUE(side.sendAll(casePictureRequest(hostDir() / row.relative)));
    if (row.served) {
        ASSERT_TRUE(waitFor([&] { return fakes.sentFiles().size() == 1; }, 3s));
    } else {
        // Waiting for the close first gives the next check its meaning: by then the request has
        // been handled, and an empty list is not just an early look.
        EXPECT_TRUE(side.seesClose(3s));
        EXPECT_TRUE(fakes.sentFiles().empty());
    }
}

// Two rows would pass a plain text comparison with "System/VPCase": the dot-dot path starts with
// that folder but leaves it, and "VPCaseX" merely shares its first letters. The check has to
// resolve the dots and compare whole path parts. The folder itself is refused, as it is not a file
// in it.
INSTANTIATE_TEST_SUITE_P(Paths, CasePicture,
                         ::testing::Values(Served{"CasePicture", "System/VPCase/1.jpg", true},
                                           Served{"DepotVideo", "MaterialFiles/Video/a.mp4", true},
                                           Served{"DotDotOut", "System/VPCase/../../Config/secret.txt", false},
                                           Served{"Config", "Config/SysCfg.ini", false},
                                           Served{"TheFolderItself", "System/VPCase", false},
                                           Served{"SiblingWithCommonPrefix", "System/VPCaseX/1.jpg", false}),
                         testsupport::RowName{});

TEST_F(Files, HostFilesComeFromTheirFixedPlaces) {
    loginNow();
    // These requests are just the head and the login id. They carry no path, so the server alone
    // decides which file goes out.
    for (const uint16_t sub : {2202, 2207, 2213}) {
        auto side = connect();
        ASSERT_TRUE(side.sendAll(withLogin(kMainFile, sub, 32, id)));
    }
    ASSERT_TRUE(waitFor([&] { return fakes.sentFiles().size() == 3; }, 3s));
    auto files = fakes.sentFiles();
    // The three connections may be served in any order, so the list is sorted to match the
    // expected one, which is written in path order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{hostDir() / "Bin" / "HApp" / "STI.ifm",
                                                          hostDir() / "Bin" / "Lgg" / "LGG.llb",
                                                          hostDir() / "System" / "tmp.g"}));
}

// The depot requests come on connections of their own, with the login id.
TEST_F(Files, DepotRequestsOnSideConnectionsReachTheDepot) {
    loginNow();
    const std::pair<uint16_t, uint32_t> requests[] = {{2209, 32}, {2210, 40}, {2211, 32}, {2300, 40}};
    // Holds the connections open until the calls are counted; a stream local to the loop would be
    // gone after its turn.
    std::vector<testsupport::PlainStream> sides;
    for (const auto& [sub, size] : requests) {
        sides.push_back(connect());
        ASSERT_TRUE(sides.back().sendAll(withLogin(kMainFile, sub, size, id)));
    }
    EXPECT_TRUE(waitFor([&] { return fakes.calls() == 4; }, 3s));
}

// A depot service that closes the connection inside the handler ends the
// framing there: the request behind it in the same segment is not read (the
// closed connection's buffer is gone), and the server goes on serving others.
struct DepotClose {
    const char* name;
    uint16_t subType;
    int32_t count;    // 2210: entries announced
    uint32_t kind;    // 2210: kind of the one entry; 2300: file type
    bool emptyDepot;  // 2209
    bool closes;
};

class DepotRequestClose : public Files, public ::testing::WithParamInterface<DepotClose> {
protected:
    Bytes request(const DepotClose& row) {
        if (row.subType == 2209) return withLogin(kMainFile, 2209, 32, id);
        if (row.subType == 2300) {
            auto m = withLogin(kMainFile, 2300, 48, id);
            // The file type is the first byte behind the login id.
            m[32] = static_cast<uint8_t>(row.kind);
            return m;
        }
        // 36 bytes are the head, the login id and the 32-bit entry count at offset 32; the one
        // entry is appended behind them.
        auto m = withLogin(kMainFile, 2210, 36, id);
        putI32(m, 32, row.count);
        const auto name = utf16(u"a.mp4");
        common::ByteWriter w(m);
        // One word holds both fields, the kind in the low 16 bits and the name's byte length in
        // the high 16. Kind 8 with the 12-byte name gives 0x000C0008.
        w.u32(row.kind | static_cast<uint32_t>(name.size()) << 16);
        w.bytes(name);
        // Written last, once the entry is in: 36 + 4 + 12 makes 52.
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return m;
    }
};

TEST_P(DepotRequestClose, ClosesOnlyItsConnection) {
    const auto row = GetParam();
    fakes.depotEmpty = row.emptyDepot;
    loginNow();
    auto side = connect();
    auto both = request(row);
    const auto marker = withLogin(kMainFile, 2211, 32, id);
    // Both requests go out in one send, so the second can already lie in the server's buffer when
    // the first closes the connection.
    both.insert(both.end(), marker.begin(), marker.end());
    ASSERT_TRUE(side.sendAll(both));
    if (row.closes) {
        EXPECT_TRUE(side.seesClose(3s));
        // The first request did reach the depot, which closed the connection; a count of 2 would
        // mean the framing went on into the marker.
        EXPECT_EQ(fakes.calls(), 1) << "the request behind the close was read";
        // A fresh login shows that the close took down that one connection and not the server.
        auto again = connect();
        EXPECT_NE(login(again), 0u);
    } else {
        EXPECT_TRUE(waitFor([&] { return fakes.calls() == 2; }, 3s));
    }
}

// The rows sit on both sides of each limit: kind 8 passes and 9 closes, file type 4 passes and 5
// closes. For the odd counts the message still holds one entry, so INT32_MAX has to be refused and
// must not lead to reading or reserving that many.
INSTANTIATE_TEST_SUITE_P(
    Requests, DepotRequestClose,
    ::testing::Values(DepotClose{"EmptyDepot", 2209, 0, 0, true, true},
                      DepotClose{"FilledDepot", 2209, 0, 0, false, false},
                      DepotClose{"KindEight", 2210, 1, 8, false, false},
                      DepotClose{"KindNine", 2210, 1, 9, false, true},
                      DepotClose{"KindAllOnes", 2210, 1, 0xFFFF, false, true},
                      DepotClose{"CountZero", 2210, 0, 0, false, true},
                      DepotClose{"CountMinusOne", 2210, -1, 0, false, true},
                      DepotClose{"CountIntMin", 2210, INT32_MIN, 0, false, true},
                      DepotClose{"CountIntMax", 2210, INT32_MAX, 0, false, true},
                      DepotClose{"CopyInTypeFour", 2300, 0, 4, false, false},
                      DepotClose{"CopyInTypeFive", 2300, 0, 5, false, true},
                      DepotClose{"CopyInType255", 2300, 0, 255, false, true}),
    testsupport::RowName{});

// Requests behind a running transfer wait for it, in order, up to the bound.
struct Behind {
    const char* name;
    size_t waiting;  // requests sent behind the first, in the same segment
    bool closes;
};

class BehindTransfer : public Files, public ::testing::WithParamInterface<Behind> {
protected:
    // The number goes into the name, so no two requests are alike and a swapped order would be
    // seen. The kind in the low half of the word stays 0.
    Bytes fileRequest(int n) {
        auto m = withLogin(kMainFile, 2210, 36, id);
        putI32(m, 32, 1);
        const auto name = utf16(platform::toUtf16("file" + std::to_string(n) + ".mp4"));
        common::ByteWriter w(m);
        w.u32(static_cast<uint32_t>(name.size()) << 16);
        w.bytes(name);
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return m;
    }
};

TEST_P(BehindTransfer, WaitInOrderUpToTheBound) {
    const auto row = GetParam();
    // The bound counts the requests that wait, not the one being served, so with 3 a connection
    // may have four requests under way.
    settings.maxRequestsBehindTransfer = 3;
    // The fake leaves each transfer running until endOldestTransfer is called, which lets the test
    // decide when the next request may be read.
    fakes.holdTransfers = true;
    loginNow();
    auto side = connect();
    Bytes all;
    std::vector<Bytes> sent;
    // Runs up to and including row.waiting, as request 0 is the one that starts the transfer:
    // AtTheBound sends four requests, OneBeyond five.
    for (size_t n = 0; n <= row.waiting; ++n) {
        sent.push_back(fileRequest(static_cast<int>(n)));
        all.insert(all.end(), sent.back().begin(), sent.back().end());
    }
    ASSERT_TRUE(side.sendAll(all));
    if (row.closes) {
        EXPECT_TRUE(side.seesClose(3s));
        // The transfer that was running is the only one the depot ever saw; none of the waiting
        // requests was started before the close.
        EXPECT_EQ(fakes.fileRequests().size(), 1u);
        EXPECT_EQ(server->stats().behindTransfer, 1u);
        return;
    }
    // Each turn checks three things in order: request n has arrived, the next one stays away for
    // 200 ms while the transfer runs, and ending the transfer lets it in.
    for (size_t n = 0; n < sent.size(); ++n) {
        ASSERT_TRUE(waitFor([&] { return fakes.fileRequests().size() == n + 1; }, 3s)) << "request " << n;
        EXPECT_FALSE(waitFor([&] { return fakes.fileRequests().size() > n + 1; }, 200ms))
            << "request " << n + 1 << " was read while a transfer ran";
        ASSERT_TRUE(fakes.endOldestTransfer());
    }
    // Whole messages are compared, so this covers both the order and that waiting in the buffer
    // did not change a byte.
    EXPECT_EQ(fakes.fileRequests(), sent);
    EXPECT_EQ(server->stats().behindTransfer, 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, BehindTransfer,
                         ::testing::Values(Behind{"None", 0, false}, Behind{"AtTheBound", 3, false},
                                           Behind{"OneBeyond", 4, true}),
                         testsupport::RowName{});

TEST_F(Files, DeleteTakesTheFileNamePartInsideTheDepotFolder) {
    loginNow();
    // The name begins at offset 40. The byte at 32 is the file type, which picks the folder below
    // the depot.
    auto m = withLogin(kMainFile, 2001, 40, id);
    m[32] = 0;  // video
    // Mixes both kinds of slash. Just the part behind the last one may count, so clip.mp4 is
    // deleted in the Video folder and the steps upwards have no effect.
    const auto name = utf16(u"..\\..\\Config/../clip.mp4");
    m.insert(m.end(), name.begin(), name.end());
    putI32(m, 4, static_cast<int32_t>(m.size()));
    ASSERT_TRUE(stream.sendAll(m));
    const auto answer = readMessage(stream, 3s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 24u);
    EXPECT_EQ(fakes.deletedFiles(), std::vector<std::filesystem::path>{hostDir() / "MaterialFiles" / "Video" / "clip.mp4"});
}

TEST_F(Files, UploadLandsInTheDepotUnderItsFileName) {
    loginNow();
    auto upload = connect();
    const std::string content = "0123456789abcdef";
    auto m = uploadStart(1, u"../../escape.png", static_cast<int64_t>(content.size()));
    // Cut inside the name, then the content and bytes beyond the file.
    ASSERT_TRUE(upload.sendAll(Bytes(m.begin(), m.begin() + 50)));
    // The request and the file head take 48 bytes, so the cut at 50 leaves a single character of
    // the name in the first piece. The server has to hold it and wait for the rest.
    ASSERT_TRUE(upload.sendAll(Bytes(m.begin() + 50, m.end())));
    ASSERT_TRUE(upload.sendAll(Bytes(content.begin(), content.end())));
    // Eight bytes more than announced. The file must still hold just the 16 of the content, so the
    // size in the head ends it and not the end of the data.
    ASSERT_TRUE(upload.sendAll(Bytes(8, 'x')));
    const auto target = hostDir() / "MaterialFiles" / "Image" / "escape.png";
    // The content is read as soon as the name appears, which relies on the file getting its final
    // name when it is whole.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(target); }, 3s));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    // This is where the two steps up from MaterialFiles/Image would have led.
    EXPECT_FALSE(std::filesystem::exists(hostDir() / "escape.png"));
}

// The login names the host's depot path, but a delete, an upload and a named
// file go by the folders the depot's sends serve, as the lists do.
TEST_F(Files, DeleteUploadAndNamedFileGoByTheFoldersTheSendsServe) {
    const auto elsewhere = hostDir() / "Elsewhere";
    std::filesystem::create_directories(elsewhere / "Video");
    // The two paths are set apart before the login: the one the host names points to Elsewhere,
    // the one the sends use to MaterialFiles. Whichever path a request goes by then shows in where
    // its file ends up.
    fakes.host.DepotPath = platform::toUtf16(elsewhere.string());
    fakes.depotRoot = hostDir() / "MaterialFiles";
    loginNow();

    auto m = withLogin(kMainFile, 2001, 40, id);
    m[32] = 0;
    const auto name = utf16(u"clip.mp4");
    m.insert(m.end(), name.begin(), name.end());
    putI32(m, 4, static_cast<int32_t>(m.size()));
    ASSERT_TRUE(stream.sendAll(m));
    ASSERT_TRUE(readMessage(stream, 3s));
    EXPECT_EQ(fakes.deletedFiles(), std::vector<std::filesystem::path>{hostDir() / "MaterialFiles" / "Video" / "clip.mp4"});

    auto upload = connect();
    ASSERT_TRUE(upload.sendAll(uploadStart(0, u"up.mp4", 4)));
    // Four bytes, as announced, so this upload is complete and its file can be asked for below.
    ASSERT_TRUE(upload.sendAll(Bytes(4, 'u')));
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(hostDir() / "MaterialFiles" / "Video" / "up.mp4"); }, 3s));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "Video" / "up.mp4"));

    // The file exists, so the refusal below is about its folder and not about a missing file.
    std::ofstream(elsewhere / "Video" / "other.mp4") << "x";
    auto served = connect();
    ASSERT_TRUE(served.sendAll(casePictureRequest(hostDir() / "MaterialFiles" / "Video" / "up.mp4")));
    auto refused = connect();
    ASSERT_TRUE(refused.sendAll(casePictureRequest(elsewhere / "Video" / "other.mp4")));
    EXPECT_TRUE(refused.seesClose(3s));
    // One path exactly: this shows that the uploaded file was sent and that the one from Elsewhere
    // was not.
    const std::vector<std::filesystem::path> servedOnly{hostDir() / "MaterialFiles" / "Video" / "up.mp4"};
    EXPECT_TRUE(waitFor([&] { return fakes.sentFiles() == servedOnly; }, 3s));
}

struct BadUpload {
    const char* name;
    uint8_t fileType;
    int64_t size;
};

class RefusedUpload : public Files, public ::testing::WithParamInterface<BadUpload> {};

TEST_P(RefusedUpload, ClosesWithoutAFile) {
    const auto row = GetParam();
    // 1 << 20 is 1048576 bytes, so the last row, which announces 1048577, is one byte too big.
    settings.maxUploadSize = 1 << 20;
    loginNow();
    auto upload = connect();
    // No content follows, so the refusal has to come from the head alone.
    ASSERT_TRUE(upload.sendAll(uploadStart(row.fileType, u"a.mp4", row.size)));
    EXPECT_TRUE(upload.seesClose(3s));
    // Also rules out a leftover .temp file, which would lie in this same folder.
    EXPECT_TRUE(std::filesystem::is_empty(hostDir() / "MaterialFiles" / "Video"));
}

INSTANTIATE_TEST_SUITE_P(Heads, RefusedUpload,
                         ::testing::Values(BadUpload{"UnknownFileType", 9, 10},
                                           BadUpload{"NegativeSize", 0, -1},
                                           BadUpload{"BeyondTheBound", 0, (1 << 20) + 1}),
                         testsupport::RowName{});

TEST_F(Files, AnUnfinishedUploadLeavesNoPart) {
    loginNow();
    auto upload = connect();
    // 1000 bytes are announced and 10 sent, so the upload is still open when the connection goes.
    ASSERT_TRUE(upload.sendAll(uploadStart(0, u"cut.mp4", 1000)));
    ASSERT_TRUE(upload.sendAll(Bytes(10, 'a')));
    const auto temp = hostDir() / "MaterialFiles" / "Video" / "cut.mp4.temp";
    // The part must be seen first. Without this wait the last check could pass before the file was
    // ever made.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(temp); }, 3s));
    upload.close();
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(temp); }, 3s));
}

}  // namespace
