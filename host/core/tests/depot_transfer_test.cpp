// The depot's transfers over a real TCP pair and a scratch depot: the whole
// depot, the file list and file requests, with the paths a request may not name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/base/tthread.h"
#include "host/core/depot/depot_wire.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace depotrig;
using testsupport::patternBytes;
using testsupport::waitFor;

namespace {

// SetUp leaves the depot unbuilt: a test first writes its files, then calls startDepot, or calls
// fillDepot, which does both. Building it earlier would let the depot look at a half-written
// folder. Until then depot is null, and listed would dereference it.
class DepotTransfer : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so connector() below may dereference
    // the pointer without a check of its own.
    void SetUp() override { ASSERT_TRUE(pair.connector()); }

    void startDepot() {
        depot = std::make_unique<TMaterialDepotManager>(
            TMaterialDepotManager::Settings{host.path(), std::chrono::seconds(1)});
    }

    // A depot with every kind, companions for some files, and entries the lists
    // leave out; written whole before the depot looks at it.
    void fillDepot() {
        writeFile(video / "a.mp4", patternBytes(300 * 1024, 1));  // more than one send block
        writeFile(video / "Ext" / "a.mp4.bmp", patternBytes(5000, 2));
        writeFile(video / "Ext" / "a.mp4.txt", patternBytes(40, 3));
        writeFile(video / "Ext" / "a.mp4.s.bmp", patternBytes(70, 4));
        writeFile(video / "b.mkv", patternBytes(9000, 5));
        writeFile(video / "readme", patternBytes(10, 6));
        writeFile(video / "notes.doc", patternBytes(10, 7));
        writeFile(image / "x.png", patternBytes(7000, 8));
        writeFile(image / "Ext" / "x.png.bmp", patternBytes(800, 9));
        writeFile(image / "Ext" / "x.png.txt", patternBytes(30, 10));
        writeFile(office / "s.pptx", patternBytes(1200, 11));
        writeFile(office / "d.docx", patternBytes(1300, 12));
        writeFile(office / "~$d.docx", patternBytes(20, 13));
        writeFile(office / "t.xlsx", {});  // an empty file travels as a head alone
        startDepot();
        // The test goes on only when the lists hold exactly these counts: a.mp4 and b.mkv, then
        // one image, one pptx, one docx and one xlsx. The files readme, notes.doc, ~$d.docx and
        // the companions in Ext must stay out of them, so one listed by mistake lets the wait run
        // out.
        ASSERT_TRUE(waitFor([&] { return listed(0) == 2 && listed(1) == 1 && listed(2) == 1 && listed(3) == 1 &&
                                         listed(4) == 1; }, 15s));
    }

    size_t listed(uint8_t type) { return depot->GetMaterialFileList(type)->size(); }
    TConnector_TCP& connector() { return *pair.connector(); }

    // Declared first because the three folder paths below are initialised from it, and destroyed
    // last, after the depot that works in it is gone.
    testsupport::ScratchDir host;
    fs::path video = hostpaths::videoDepotDir(host.path());
    fs::path image = hostpaths::imageDepotDir(host.path());
    fs::path office = hostpaths::officeDepotDir(host.path());
    ConnectorPair pair;  // outlives the depot, whose workers use its connector
    std::unique_ptr<TMaterialDepotManager> depot;
};

// The stream is an eight-byte total, then file heads with names and bytes, then the end mark.
// Companions come before the files they belong to, so the kinds run 5, 6, 0, 7, 8, 1, 2, 3, 4.
TEST_F(DepotTransfer, WholeDepotArrivesByteForByteInGroupOrder) {
    fillDepot();
    depot->SendMaterialDepot(connector());

    // The total must be taken off first, since readFiles expects a 16-byte file head at the point
    // where it starts.
    const auto total = pair.client.readExactly(8, 5s);
    ASSERT_TRUE(total);
    // The sum is 331500. The two text companions travel as well, with 40 and 30 bytes, but are not
    // counted, so the file bytes in the stream come to 70 more than the total. The empty t.xlsx
    // adds nothing, and a.mp4.s.bmp is neither counted nor sent.
    const uint64_t counted = 300 * 1024 + 5000 + 9000 + 7000 + 800 + 1200 + 1300;  // files and thumbnails
    EXPECT_EQ(u64At(*total, 0), counted);
    EXPECT_EQ(depot->GetTotalFileSize(), counted);
    const auto files = readFiles(pair.client);
    ASSERT_TRUE(files);
    const std::vector<StreamFile> want = {
        expected(5, video / "Ext" / "a.mp4.bmp"), expected(6, video / "Ext" / "a.mp4.txt"),
        expected(0, video / "a.mp4"),             expected(0, video / "b.mkv"),
        expected(7, image / "Ext" / "x.png.bmp"), expected(8, image / "Ext" / "x.png.txt"),
        expected(1, image / "x.png"),             expected(2, office / "s.pptx"),
        expected(3, office / "d.docx"),           expected(4, office / "t.xlsx"),
    };
    EXPECT_EQ(*files, want);
}

TEST_F(DepotTransfer, EndingTheDepotStopsASendInProgress) {
    // Counted before the depot exists but after the pair is up, so a thread of the depot or of its
    // send that outlives the reset shows as a surplus.
    const int threadsBefore = TThread::LiveCount();
    writeFile(video / "big.mp4", patternBytes(32 * 1024 * 1024, 4));  // more than the socket buffers hold
    startDepot();
    ASSERT_TRUE(waitFor([&] { return listed(0) == 1; }, 15s));
    depot->SendMaterialDepot(connector());
    ASSERT_TRUE(pair.client.readExactly(8, 5s));  // the sender runs and now waits for room
    // The destructor runs here while the client has read only the total and reads nothing more. It
    // has to break off the send by itself; waiting for the send to finish would hang the test.
    depot.reset();
    EXPECT_TRUE(pair.client.seesClose(10s));
    EXPECT_TRUE(waitFor([&] { return TThread::LiveCount() <= threadsBefore; }, 5s));
}

// Sizes past 4 GiB travel whole in the file head.
TEST(DepotWire, FileHeadCarriesSixtyFourBitSizes) {
    // This is 5368709123, or 0x140000003. Cut to 32 bits it would read back as 0x40000003, so a
    // head that loses the upper half fails the comparison.
    const uint64_t size = (5ull << 30) + 3;
    const auto head = depot::fileHead(size, 6, u"a.b");
    // Sixteen fixed bytes, then the name: three characters and a terminating zero at two bytes
    // each make 8.
    ASSERT_EQ(head.size(), 16u + 8u);
    EXPECT_EQ(u64At(head, 0), size);
    // Zero marks a file; the end mark carries 1 in this byte and 255 in the next, which is how
    // readFiles tells them apart.
    EXPECT_EQ(head[12], 0);
    EXPECT_EQ(head[13], 6);
    // Bytes 14 and 15 hold the name's length in bytes, low byte first, with the terminator
    // included.
    EXPECT_EQ(head[14], 8);
    EXPECT_EQ(head[15], 0);
}

// Not even a total of zero or an end mark arrives. The file list differs here: for an empty depot
// it does answer, with a count.
TEST_F(DepotTransfer, EmptyDepotClosesTheConnectionWithNothingSent) {
    startDepot();
    depot->SendMaterialDepot(connector());
    EXPECT_TRUE(pair.client.seesEndOfStream(5s));
}

// u32 count, then per entry u32 (kind | length << 16) and the UTF-16 name.
std::vector<std::pair<uint8_t, std::string>> readFileList(testsupport::PlainStream& client) {
    // A reply that breaks off inside an entry gives an empty list and drops the entries already
    // read, so a cut reply can't pass for a shorter good one.
    std::vector<std::pair<uint8_t, std::string>> entries;
    const auto count = client.readExactly(4, 5s);
    if (!count) return entries;
    const uint32_t n = common::ByteReader(*count).u32();
    for (uint32_t i = 0; i < n; ++i) {
        const auto word = client.readExactly(4, 5s);
        // The word is little-endian: the kind is in byte 0, byte 1 must be zero, and bytes 2 and 3
        // hold the name's length in bytes.
        if (!word || (*word)[1] != 0) return {};
        const auto name = client.readExactly(static_cast<size_t>((*word)[2] | ((*word)[3] << 8)), 5s);
        if (!name) return {};
        entries.emplace_back((*word)[0], platform::toUtf8(utf16At(*name)));
    }
    return entries;
}

// Entries carry full paths, where the transfer stream carries bare file names. The order differs
// too: here the files of a kind come before their companions, as in 0, 0, 5, 6, while the whole
// depot is sent companions first.
TEST_F(DepotTransfer, FileListNamesEachKindsFilesThenTheirCompanions) {
    fillDepot();
    depot->SendMaterialFileList(connector());
    const std::vector<std::pair<uint8_t, std::string>> want = {
        {0, (video / "a.mp4").string()},
        {0, (video / "b.mkv").string()},
        {5, (video / "Ext" / "a.mp4.bmp").string()},
        {6, (video / "Ext" / "a.mp4.txt").string()},
        {1, (image / "x.png").string()},
        {7, (image / "Ext" / "x.png.bmp").string()},
        {8, (image / "Ext" / "x.png.txt").string()},
        {2, (office / "s.pptx").string()},
        {3, (office / "d.docx").string()},
        {4, (office / "t.xlsx").string()},
    };
    EXPECT_EQ(readFileList(pair.client), want);
}

TEST_F(DepotTransfer, FileListOfAnEmptyDepotIsACountOfZero) {
    startDepot();
    depot->SendMaterialFileList(connector());
    const auto list = pair.client.readExactly(4, 5s);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, std::vector<uint8_t>(4, 0));
}

// A request naming one path, followed by a file that is always sent: the
// stream shows whether the first one was sent, with nothing in its place.
struct AskedPath {
    const char* name;
    uint8_t kind;
    // A function and not a path, because the parameters are built before the test that creates the
    // scratch folder.
    std::function<fs::path(const fs::path& host)> path;
    bool sent;
};

class RequestedPath : public DepotTransfer, public ::testing::WithParamInterface<AskedPath> {};

TEST_P(RequestedPath, IsSentOnlyFromItsKindsDepotFolder) {
    const auto& row = GetParam();
    fillDepot();
    // Both the outside file and the link are made after fillDepot, so they can't disturb the
    // counts it waits for.
    writeFile(host.path() / "outside.mp4", patternBytes(100, 20));
    // The link's own path lies in the Video folder and ends in .mp4, so only following it to its
    // target shows that it leads out of the depot.
    fs::create_symlink(host.path() / "outside.mp4", video / "link.mp4");
    // Set before the request goes out, so that the arriving bytes find a handler. It runs in the
    // server's thread, which is why the depot is filled first.
    pair.onMessage([&](TConnector_TCP& c, std::vector<uint8_t> m) { depot->SendMaterialFiles(c, m); });

    const auto asked = row.path(host.path());
    const auto sentinel = office / "d.docx";
    ASSERT_TRUE(pair.client.sendAll(fileRequest({{row.kind, wide(asked)}, {3, wide(sentinel)}})));
    const auto files = readFiles(pair.client);
    ASSERT_TRUE(files);
    std::vector<StreamFile> want;
    // The head names the last part of the path only, so Video/../Video/a.mp4 is expected back as
    // a.mp4.
    if (row.sent) want.push_back(expected(row.kind, asked));
    want.push_back(expected(3, sentinel));
    // Answers to a request come in ascending kind number, unlike the whole depot. In the
    // video_thumbnail row the asked path has kind 5 and so follows the sentinel of kind 3, though
    // it was named first.
    std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.kind < b.kind; });
    EXPECT_EQ(*files, want);
    // A refused path is counted by itself and doesn't spoil the request: the sentinel is still
    // sent. A missing file and a folder count as refused too.
    EXPECT_EQ(depot->stats().refusedPaths, row.sent ? 0u : 1u);
}

// The join keeps any dot-dot parts as written, so the depot receives them unresolved.
fs::path in(const fs::path& host, const char* relative) { return hostpaths::depotDir(host) / relative; }

// A path is judged by where it ends up and by the kind asked for. Leaving Video and coming back is
// accepted, and a.mp4.bmp is sent as kind 5 but refused as kind 0. The image x.png exists inside
// the depot, yet is refused because kind 0 belongs to the Video folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, RequestedPath,
    ::testing::Values(
        AskedPath{"video_file", 0, [](const fs::path& h) { return in(h, "Video/a.mp4"); }, true},
        AskedPath{"video_thumbnail", 5, [](const fs::path& h) { return in(h, "Video/Ext/a.mp4.bmp"); }, true},
        AskedPath{"image_text", 8, [](const fs::path& h) { return in(h, "Image/Ext/x.png.txt"); }, true},
        AskedPath{"back_in_by_dotdot", 0, [](const fs::path& h) { return in(h, "Video/../Video/a.mp4"); }, true},
        AskedPath{"relative_dotdot", 0, [](const fs::path&) { return fs::path("../../etc/passwd"); }, false},
        AskedPath{"out_by_dotdot", 0, [](const fs::path& h) { return in(h, "Video/../../../../../../etc/passwd"); },
                  false},
        AskedPath{"absolute_outside", 0, [](const fs::path&) { return fs::path("/etc/passwd"); }, false},
        AskedPath{"beside_the_depot", 0, [](const fs::path& h) { return h / "outside.mp4"; }, false},
        AskedPath{"link_leading_out", 0, [](const fs::path& h) { return in(h, "Video/link.mp4"); }, false},
        AskedPath{"other_kinds_folder", 0, [](const fs::path& h) { return in(h, "Image/x.png"); }, false},
        AskedPath{"companion_as_file", 0, [](const fs::path& h) { return in(h, "Video/Ext/a.mp4.bmp"); }, false},
        AskedPath{"missing_file", 0, [](const fs::path& h) { return in(h, "Video/gone.mp4"); }, false},
        AskedPath{"the_folder_itself", 0, [](const fs::path& h) { return in(h, "Video"); }, false}),
    testsupport::RowName());

// A file named twice is sent twice. Since t.xlsx is empty, its two copies are two heads with names
// and no bytes after them.
TEST_F(DepotTransfer, RequestGroupsFollowKindOrderNotRequestOrder) {
    fillDepot();
    pair.onMessage([&](TConnector_TCP& c, std::vector<uint8_t> m) { depot->SendMaterialFiles(c, m); });
    ASSERT_TRUE(pair.client.sendAll(fileRequest(
        {{4, wide(office / "t.xlsx")}, {0, wide(video / "b.mkv")}, {4, wide(office / "t.xlsx")}})));
    const auto files = readFiles(pair.client);
    ASSERT_TRUE(files);
    const std::vector<StreamFile> want = {expected(0, video / "b.mkv"), expected(4, office / "t.xlsx"),
                                          expected(4, office / "t.xlsx")};
    EXPECT_EQ(*files, want);
}

// Malformed requests: the connection is closed, or nothing is sent and a
// following good request is answered as if the bad one had not come.
struct BadRequest {
    const char* name;
    std::function<std::vector<uint8_t>(const fs::path& host)> bytes;
    // True when the connection ends; false when it stays open and must still serve the next
    // request.
    bool closes;
};

class MalformedRequest : public DepotTransfer, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(MalformedRequest, IsRefusedWithNothingSent) {
    const auto& row = GetParam();
    fillDepot();
    pair.onMessage([&](TConnector_TCP& c, std::vector<uint8_t> m) { depot->SendMaterialFiles(c, m); });
    ASSERT_TRUE(pair.client.sendAll(row.bytes(host.path())));
    if (row.closes) {
        EXPECT_TRUE(pair.client.seesEndOfStream(5s));
    } else {
        // Waiting for the counter makes sure the bad request has been judged before the good one
        // is sent on the same connection.
        ASSERT_TRUE(waitFor([&] { return depot->stats().refusedRequests == 1; }, 5s));
        ASSERT_TRUE(pair.client.sendAll(fileRequest({{0, wide(video / "b.mkv")}})));
        const auto files = readFiles(pair.client);
        ASSERT_TRUE(files);
        EXPECT_EQ(*files, std::vector<StreamFile>{expected(0, video / "b.mkv")});
    }
    // Exactly one: the good request that follows must not be counted as refused.
    EXPECT_EQ(depot->stats().refusedRequests, 1u);
}

// The rows below patch this by offset: the count is at 40 to 43, the single entry's kind at 44,
// its name length at 46 and 47, and the name starts at 48.
std::vector<uint8_t> goodRequest(const fs::path& h) {
    return fileRequest({{0, wide(hostpaths::videoDepotDir(h) / "b.mkv")}});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedRequest,
    ::testing::Values(
        BadRequest{"no_entries", [](const fs::path&) { return fileRequest({}, 0); }, true},
        BadRequest{"negative_count", [](const fs::path& h) {
                       auto r = goodRequest(h);
                       // All bits set read as -1 in the signed count.
                       r[40] = r[41] = r[42] = r[43] = 0xFF;
                       return r;
                   }, true},
        BadRequest{"count_beyond_message", [](const fs::path& h) {
                       auto r = goodRequest(h);
                       // Together with the next byte this makes the count 0x4240, or 16960, in a
                       // message that holds one entry.
                       r[40] = 0x40;
                       r[41] = 0x42;
                       return r;
                   }, true},
        BadRequest{"wrong_sign", [](const fs::path& h) {
                       auto r = goodRequest(h);
                       // Only the first byte changes. The size at offset 4 stays right, so the rig
                       // still reads the message whole and hands it to the depot.
                       r[0] ^= 0xFF;
                       return r;
                   }, true},
        BadRequest{"kind_above_eight", [](const fs::path& h) {
                       // The first entry is good and only the second has a kind out of range, yet
                       // the request is refused as a whole.
                       return fileRequest({{0, wide(hostpaths::videoDepotDir(h) / "b.mkv")}, {9, u"x"}});
                   }, false},
        BadRequest{"name_past_the_end", [](const fs::path& h) {
                       auto r = fileRequest({{0, wide(hostpaths::videoDepotDir(h) / "b.mkv")}, {0, u"x"}}, 2);
                       // The last entry takes 8 bytes: a 4-byte word, the letter and the
                       // terminator. Offset 3 is the high byte of its length, which goes from 4 to
                       // 0x7F04, or 32516.
                       r[r.size() - 8 + 3] = 0x7F;  // the last entry's length now runs far past the message
                       return r;
                   }, false},
        BadRequest{"odd_name_length", [](const fs::path& h) {
                       auto r = goodRequest(h);
                       // A UTF-16 name has an even byte length, so setting the low bit adds one.
                       // As the entry is the last, the length also reaches one byte past the
                       // message.
                       r[46] |= 1;
                       return r;
                   }, false}),
    testsupport::RowName());

}  // namespace
