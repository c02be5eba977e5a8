// The depot's file service against a fake control server: the download
// stream cut and shaped every way a server or a broken link shapes it, names
// that try to leave the depot, uploads, host-side copies, deletes, and the
// records' lists and lifetime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/depot/tests/depot_files.h"
#include "console/multi/tests/link_rig.h"
#include "host/core/depot/depot_wire.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console::DepotEntry;
using console_test::FakeControlServer;
using console_test::LinkRig;

namespace {

using Bytes = std::vector<uint8_t>;

using console_test::bytesOf;
using console_test::pattern;
using console_test::writeFile;

// A list that was never set (nullopt) and an empty one both give an empty vector here, so a case
// that must tell them apart compares the optional itself. Each UTF-16 unit is narrowed to one
// char, which keeps ASCII names only.
std::vector<std::string> names(const std::optional<console::DepotList>& list) {
    std::vector<std::string> out;
    if (list)
        for (const auto& p : *list) out.push_back(fs::path(std::string(p.begin(), p.end())).filename().string());
    return out;
}

// The size field covers just the head unless the caller passes more, as listReply does; a file
// stream behind the head is not counted in it. The count lands at offset 20 and the size at offset
// 4, the bytes that the pushed-list case patches by hand.
Bytes replyHead(uint16_t subType, int32_t count, uint32_t size = kMessageHeadSize, uint8_t kind = 0) {
    auto head = makeHead(kMainQuery, subType, kComponentControlServer, kComponentTouchConsole, size,
                         kVersionServerAndPlayers);
    head.Value_n32 = count;
    head.Head_r.Kind_u8 = kind;
    return head.bytes();
}

// A file as the server streams it: head, name, content.
Bytes streamed(uint8_t kind, std::u16string_view name, const Bytes& content) {
    // The head announces content.size() bytes, so a receiver finds the start of the next file only
    // by counting them off. Rows that need a false or cut stream alter the head or slice the
    // result afterwards.
    auto b = depot::fileHead(content.size(), kind, name);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copied into Bytes so that cat can take the mark as one more part behind the files.
Bytes endMark() {
    const auto m = depot::endMark();
    return {m.begin(), m.end()};
}

// What the fake sends, piece by piece, with a pause after each.
struct Piece {
    // May be empty: then nothing is sent and only the pause is kept.
    Bytes bytes;
    std::chrono::milliseconds pause{0};
};

// One console with its depot manager and one fake server, joined by a host record on 127.0.0.1.
// The usual order in a case is serve, login, then the depot call, and seen() afterwards for what
// the server was asked.
struct Depot {
    FakeControlServer fake;
    LinkRig rig;
    console::PZRPWInfo h = console_test::host(0, u"127.0.0.1");
    std::unique_ptr<console::TMaterialDepotManager> depot;
    std::mutex lock;
    std::vector<Bytes> requests;  // the first message of every file connection

    // The idle time is the one setting the cases vary. The 20 seconds by default never run out in
    // a case that gets its answer; cases about silence pass 400ms so that they end soon.
    explicit Depot(std::chrono::milliseconds idle = 20s) {
        console::TMaterialDepotManager::Settings s;
        s.programDir = rig.dir.path();
        s.idleTimeout = idle;
        // With both periods at 0 the cases do the timed work themselves: they call FreeStep
        // directly and start the fetches by hand, so request counts stay exact.
        s.freeTick = 0ms;
        s.fetchPeriod = 0ms;
        // The depot reads the time from the member now, so a case can move a minute ahead without
        // waiting for it.
        s.clock = [this] { return now; };
        rig.manager->AddZRPW(h);
        depot = std::make_unique<console::TMaterialDepotManager>(*rig.manager, s);
    }
    // The manager goes first, while everything its clock callback reads still exists. Left to the
    // members' own order, now, requests and lock would be destroyed before it, as they are
    // declared after it.
    ~Depot() { depot.reset(); }
    bool login() {
        // The fake's port is entered only here, so a case that skips login() has a host it never
        // connected to.
        h->Head_r.Port_u16 = fake.port();
        return rig.links->Login_BXOG(h) == console::kLoginOk;
    }
    uint64_t id() const { return h->Head_r.ID_u64; }
    // Every file connection gets the pieces, then the fake waits for the close.
    void serve(std::vector<Piece> pieces, bool closeAfter = false) {
        // The pieces are captured by value, so each connection plays them from the start. A later
        // serve() replaces the service for the connections that follow, which the copy and delete
        // cases use to change the answer halfway.
        fake.setFileService([this, pieces, closeAfter](testsupport::PlainStream& s, const Bytes& first) {
            {
                // Recorded before a single byte is sent: once a depot call has its answer, its
                // request is already in seen(). The block ends the lock before the sending and the
                // pauses, which could otherwise hold up seen() for seconds.
                std::lock_guard l(lock);
                requests.push_back(first);
            }
            for (const auto& p : pieces) {
                // A failed send means the console has hung up, which rows that break off the
                // download early may cause; the remaining pieces are then pointless.
                if (!p.bytes.empty() && !s.sendAll(p.bytes)) return;
                std::this_thread::sleep_for(p.pause);
            }
            // Holding the connection open proves that the console ended the transfer by itself, by
            // count, end mark, error or idle time. With closeAfter the service returns at once
            // instead and the stream breaks off.
            if (!closeAfter) s.seesClose(30s);
        });
    }
    std::vector<Bytes> seen() {
        // Returns a copy, since the fake's threads may still add to the vector.
        std::lock_guard l(lock);
        return requests;
    }
    fs::path local(uint8_t kind) const { return depot->LocalFolderOfKind(h->Head_r.ID_u64, kind); }
    // Every regular file below the program folder but the host list's.
    std::vector<fs::path> filesUnder(const fs::path& root) const {
        // Paths come back relative to root, and a root that was never created gives an empty list
        // rather than an error.
        std::vector<fs::path> all;
        if (fs::exists(root))
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file()) all.push_back(fs::relative(e.path(), root));
        // Directory iteration has no fixed order, so both sides of the comparison are sorted.
        std::sort(all.begin(), all.end());
        return all;
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

// ---- the download stream

struct StreamRow {
    const char* name;
    int32_t announced;
    // A function rather than the bytes, so the 70000-byte streams are built only when their row
    // runs.
    std::function<std::vector<Piece>()> pieces;
    bool closeAfter;
    std::vector<std::string> expected;  // files below Video/ afterwards, in order
    // Counts files put in place, not files received: a file skipped for its name is missing from
    // it while complete can still be true.
    size_t written;
    bool complete;
};

// Without this googletest would print a failing row as a dump of its raw bytes.
void PrintTo(const StreamRow& row, std::ostream* os) { *os << row.name; }

// The seed is the first byte, 1 in kA and 2 in kB, so swapped contents show. The i / 509 term
// breaks the 256-byte cycle of i * 7: kA[509] is 237, where the plain cycle would give 236.
const Bytes kA = pattern(70000, 1);
const Bytes kB = pattern(1234, 2);

std::vector<StreamRow> streamRows() {
    return {
        {"TwoFilesInOneRead", 2, [] { return std::vector<Piece>{{cat({replyHead(221, 2), streamed(0, u"a.mp4", kA), streamed(0, u"b.mp4", kB)})}}; },
         false, {"a.mp4", "b.mp4"}, 2, true},
        {"HeadSplitAcrossReads", 1,
         [] {
             // The file head is 16 bytes, size first and name length at 14. The cut at 7 falls
             // inside the 8-byte size, the cut at 20 inside the name. The 300ms pauses make
             // separate reads likely and stay below the 400ms idle time, so the transfer must go
             // on.
             const auto f = streamed(0, u"a.mp4", kA);
             return std::vector<Piece>{{replyHead(221, 1), 50ms}, {Bytes(f.begin(), f.begin() + 7), 300ms},
                                       {Bytes(f.begin() + 7, f.begin() + 20), 300ms}, {Bytes(f.begin() + 20, f.end())}};
         },
         false, {"a.mp4"}, 1, true},
        {"EndMarkRightAfterTheLastFile", 3,
         [] { return std::vector<Piece>{{cat({replyHead(221, 3), streamed(0, u"a.mp4", kA), streamed(0, u"b.mp4", kB), endMark()})}}; },
         false, {"a.mp4", "b.mp4"}, 2, true},
        {"MoreNamedThanSentThenClose", 2,
         [] {
             // Of the second file 20000 bytes are sent, head and name included, then the
             // connection closes. The first file stays, the partial one must leave nothing behind,
             // and the download is not complete.
             const auto second = streamed(0, u"b.mp4", pattern(50000, 3));
             return std::vector<Piece>{{cat({replyHead(221, 2), streamed(0, u"a.mp4", kA),
                                             Bytes(second.begin(), second.begin() + 20000)}),
                                        300ms}};
         },
         true, {"a.mp4"}, 1, false},
        {"NamesLeavingTheDepotKeepTheirLastPart", 3,
         [] {
             // Folders are dropped whichever slash is used. The name ".." has no usable last part,
             // so its file is not written, but its 70000 bytes must still be read off: only then
             // is the head of x.mp4 found. The stream therefore counts as complete with two files
             // written.
             return std::vector<Piece>{{cat({replyHead(221, 3), streamed(0, u"../../escape", kB),
                                             streamed(0, u"..", kA), streamed(0, u"..\\..\\x.mp4", kB)})}};
         },
         false, {"escape", "x.mp4"}, 2, true},
        {"NameWithANul", 2,
         [] {
             // The length 3 is given explicitly, as a plain literal would end at the NUL. Like the
             // name "..", this file is skipped and the one behind it still arrives.
             return std::vector<Piece>{{cat({replyHead(221, 2), streamed(0, std::u16string(u"a\0b", 3), kA),
                                             streamed(0, u"b.mp4", kB)})}};
         },
         false, {"b.mp4"}, 1, true},
        {"KindNineEndsTheDownload", 2,
         [] { return std::vector<Piece>{{cat({replyHead(221, 2), streamed(9, u"a.mp4", kA), streamed(0, u"b.mp4", kB)})}}; },
         false, {}, 0, false},
        {"NameLengthPastWhatIsHeld", 1,
         [] {
             // The size of 100 is plausible; only the name length is false. Little-endian 0x60,
             // 0xEA is 0xEA60, or 60000. The name must not be read past the bytes that came, and
             // the close then ends the download.
             auto head = depot::fileHead(100, 0, u"a.mp4");
             head[14] = 0x60;  // 60000 name bytes, of which the stream holds a few
             head[15] = 0xEA;
             return std::vector<Piece>{{cat({replyHead(221, 1), head}), 300ms}};
         },
         true, {}, 0, false},
        {"OddNameLength", 1,
         [] {
             // Name lengths count bytes of UTF-16, so 11 cannot be a whole name. The position of
             // the content is then unknown, which is why the download ends here instead of
             // skipping the file.
             auto head = depot::fileHead(kB.size(), 0, u"a.mp4");
             head[14] = 11;
             return std::vector<Piece>{{cat({replyHead(221, 1), head, kB})}};
         },
         false, {}, 0, false},
        {"SilenceEndsAtTheIdleTimeOut", 1,
         [] {
             // The connection stays open after 1000 bytes, so neither a close nor a count can end
             // the call, just the idle time. The part that came must not remain on disk.
             const auto f = streamed(0, u"a.mp4", kA);
             return std::vector<Piece>{{cat({replyHead(221, 1), Bytes(f.begin(), f.begin() + 1000)})}};
         },
         false, {}, 0, false},
    };
}

class DownloadStream : public ::testing::TestWithParam<StreamRow> {};

TEST_P(DownloadStream, WritesWhatCameWholeAndNothingElse) {
    const auto& row = GetParam();
    // Must stay above the 300ms pauses in the table, or the rows with pauses would end in a
    // time-out instead of the outcome they name.
    Depot d(400ms);
    d.serve(row.pieces(), row.closeAfter);
    ASSERT_TRUE(d.login());
    // Each row asks for the same two files whatever is sent back: names on disk come from the
    // stream, not from the request, as the row that yields "escape" shows.
    const std::vector<DepotEntry> asked = {{0, u"C:/Wall/Depot/Video/a.mp4"}, {0, u"C:/Wall/Depot/Video/b.mp4"}};
    const auto result = d.depot->Download_ZRPWMaterialDepotFiles(d.h, asked);
    // True in the failing rows too: connected speaks of the connection alone, while complete tells
    // whether the stream came to its proper end.
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.written, row.written);
    EXPECT_EQ(result.complete, row.complete);
    // Nothing anywhere but the expected files in the host's video folder.
    const auto depotRoot = d.rig.dir.path() / "MaterialFiles";
    // The whole tree is compared, so a leftover partial file or a file in another folder fails the
    // row as surely as a missing one.
    std::vector<fs::path> expected;
    for (const auto& name : row.expected) expected.push_back(fs::path(std::to_string(d.id())) / "Video" / name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(d.filesUnder(depotRoot), expected);
    // From <id>/Video the name ../../escape leads to MaterialFiles itself, which the comparison
    // above covers; this looks one level higher, in the program folder.
    for (const auto& e : fs::directory_iterator(d.rig.dir.path()))
        EXPECT_NE(e.path().filename(), "escape") << "a name left the depot";
    // Rows that expect a.mp4 all stream kA under that name, so one comparison serves them.
    if (!row.expected.empty() && row.expected[0] == "a.mp4") {
        EXPECT_EQ(bytesOf(d.local(0) / "a.mp4"), kA);
    }
    // The request: count at 32, the entries from 36, as asked.
    const auto requests = d.seen();
    ASSERT_EQ(requests.size(), 1u);
    // Read back with the parser for file requests, told where the console puts the count, so the
    // console's writing and that reading are tested against each other.
    const auto parsed = depot::parseFileRequest(requests[0], depot::kConsoleRequestCountOffset);
    ASSERT_EQ(parsed.outcome, depot::FileRequest::Outcome::Entries);
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[1].name, asked[1].Path_s16);
    // The login id sits at offset 24 and the sender at 14. The request goes over a connection of
    // its own, so it has to carry the login with it.
    EXPECT_EQ(common::ByteReader(requests[0].data() + 24, 8).u64(), d.h->LoginID_u64.load());
    EXPECT_EQ(common::ByteReader(requests[0].data() + 14, 2).u16(), kComponentMultiConsole);
}

// googletest accepts only letters, digits and underscores here, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadStream, ::testing::ValuesIn(streamRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DepotDownload, ReplacesAnOlderLocalCopyOnlyWhenWhole) {
    Depot d;
    const auto fresh = pattern(5000, 9);
    d.serve({{cat({replyHead(221, 1), streamed(0, u"a.mp4", fresh)})}});
    ASSERT_TRUE(d.login());
    // Written after the login, into the folder the depot itself names for this host. Three old
    // bytes against 5000 new ones would show an append or a partial overwrite.
    writeFile(d.local(0) / "a.mp4", {1, 2, 3});
    const std::vector<DepotEntry> asked = {{0, u"C:/Wall/Depot/Video/a.mp4"}};
    EXPECT_EQ(d.depot->Download_ZRPWMaterialDepotFiles(d.h, asked).written, 1u);
    EXPECT_EQ(bytesOf(d.local(0) / "a.mp4"), fresh);
}

// ---- lists and thumbnails

Bytes listReply(const std::vector<DepotEntry>& entries, uint8_t kind = 0) {
    // The body is built first because the head must state its length.
    Bytes body;
    for (const auto& e : entries) console::appendDepotEntry(body, e);
    return cat({replyHead(210, static_cast<int32_t>(entries.size()),
                          static_cast<uint32_t>(kMessageHeadSize + body.size()), kind),
                body});
}

TEST(DepotList, SortsTheListAndAsksForTheMissingThumbnailsOnly) {
    Depot d;
    // Types 0 to 4 each have a list of their own; the entry of type 7 must turn up in none. The
    // last video's path climbs out of its folder and must stay harmless in the thumbnail requests
    // below.
    const std::vector<DepotEntry> list = {
        {0, u"C:/Wall/Depot/Video/a.mp4"},  {1, u"C:/Wall/Depot/Image/p.png"}, {2, u"C:/Wall/Depot/Office/s.pptx"},
        {3, u"C:/Wall/Depot/Office/w.doc"}, {4, u"C:/Wall/Depot/Office/x.xls"}, {7, u"C:/Wall/Depot/odd"},
        {0, u"C:/Wall/Depot/Video/../../escape.mp4"},
    };
    d.serve({{listReply(list)}});
    ASSERT_TRUE(d.login());
    // The video's picture is here already; the rest is asked for.
    writeFile(d.depot->LocalFolderOfKind(d.id(), 5) / "a.mp4.bmp", {1});
    // The fetch asks for the list, then the thumbnails (the fake answers the
    // second with the same list, which is no 221: nothing is written).
    EXPECT_TRUE(d.depot->Download_MaterialDepotInfo(d.h));
    // The list keeps paths exactly as the host sent them, ".." included; only names derived from
    // them are cut to the last part.
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 0),
              (console::DepotList{u"C:/Wall/Depot/Video/a.mp4", u"C:/Wall/Depot/Video/../../escape.mp4"}));
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 1), (console::DepotList{u"C:/Wall/Depot/Image/p.png"}));
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 2), (console::DepotList{u"C:/Wall/Depot/Office/s.pptx"}));
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 3), (console::DepotList{u"C:/Wall/Depot/Office/w.doc"}));
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 4), (console::DepotList{u"C:/Wall/Depot/Office/x.xls"}));
    const auto requests = d.seen();
    // Exactly two connections: one for the list, one that asks for all missing thumbnails
    // together. The call still returns true although the second answer was useless, as its result
    // speaks of the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].size(), 32u);
    EXPECT_EQ(common::ByteReader(requests[0].data() + 8, 2).u16(), kMainFile << 8 | 1);  // ACK 1, MainType 3
    const auto parsed = depot::parseFileRequest(requests[1], depot::kConsoleRequestCountOffset);
    ASSERT_EQ(parsed.outcome, depot::FileRequest::Outcome::Entries);
    std::vector<std::pair<uint8_t, std::u16string>> asked;
    for (const auto& e : parsed.entries) asked.emplace_back(e.kind, e.name);
    // Kinds 5 and 6 are a video's .bmp and .txt, 7 and 8 an image's; Office files have none. a.mp4
    // lacks just its .txt, as its .bmp was written above. For ../../escape.mp4 the Ext folder is
    // joined to the last part alone.
    const std::vector<std::pair<uint8_t, std::u16string>> expected = {
        {6, u"C:/Wall/Depot/Video/Ext/a.mp4.txt"},
        {5, u"C:/Wall/Depot/Video/Ext/escape.mp4.bmp"},
        {6, u"C:/Wall/Depot/Video/Ext/escape.mp4.txt"},
        {7, u"C:/Wall/Depot/Image/Ext/p.png.bmp"},
        {8, u"C:/Wall/Depot/Image/Ext/p.png.txt"},
    };
    EXPECT_EQ(asked, expected);
}

TEST(DepotList, AnEscapingThumbnailLandsInTheHostsExtFolder) {
    Depot d;
    // Three steps up from <id>/Video/Ext would reach MaterialFiles. The content check shows the
    // file in Ext, and the count of one shows that no second copy lies elsewhere in the depot.
    d.serve({{cat({replyHead(221, 1), streamed(5, u"../../../escape.mp4.bmp", kB), endMark()})}});
    ASSERT_TRUE(d.login());
    const std::vector<DepotEntry> asked = {{5, u"C:/Wall/Depot/Video/Ext/escape.mp4.bmp"}};
    EXPECT_EQ(d.depot->Download_ZRPWMaterialDepotFiles(d.h, asked).written, 1u);
    EXPECT_EQ(bytesOf(d.local(5) / "escape.mp4.bmp"), kB);
    EXPECT_EQ(d.filesUnder(d.rig.dir.path() / "MaterialFiles").size(), 1u);
}

TEST(DepotList, AnEmptyDepotClearsTheListsWithNewTimes) {
    Depot d;
    d.serve({{replyHead(210, 0)}});
    ASSERT_TRUE(d.login());
    // An old entry makes the clearing visible. The times are read after this, since setting a list
    // may give its type a new time.
    d.depot->SetMaterialFileList(d.id(), 2, {u"C:/Wall/Depot/Office/old.ppt"});
    std::array<console::DepotTime, 5> before;
    for (uint8_t t = 0; t < 5; ++t) before[t] = d.depot->GetUpdateTime(d.id(), t);
    // False although the host did answer: the result means that there are files. What sets an
    // empty depot apart from a failed fetch is that the lists are replaced.
    EXPECT_FALSE(d.depot->Download_MaterialDepotInfo(d.h));
    std::vector<DepotEntry> out;
    EXPECT_FALSE(d.depot->GetZRPWMaterialList(d.h, out));
    for (uint8_t t = 0; t < 5; ++t) {
        // Compared with an empty list, not with nullopt: the host is known to have nothing. All
        // five types get a new time, also those that were never filled.
        EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), t), console::DepotList{}) << int(t);
        EXPECT_NE(d.depot->GetUpdateTime(d.id(), t), before[t]) << int(t);
    }
}

TEST(DepotList, AFailedFetchChangesNothing) {
    Depot d;
    // The count of 3 looks usable, but subtype 219 is not the 210 of a list. The old list and its
    // time must both stay, so that a bad answer is not taken for a change.
    d.serve({{replyHead(219, 3)}});  // not a list
    ASSERT_TRUE(d.login());
    d.depot->SetMaterialFileList(d.id(), 0, {u"C:/Wall/Depot/Video/kept.mp4"});
    const auto time = d.depot->GetUpdateTime(d.id(), 0);
    EXPECT_FALSE(d.depot->Download_MaterialDepotInfo(d.h));
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 0), (console::DepotList{u"C:/Wall/Depot/Video/kept.mp4"}));
    EXPECT_EQ(d.depot->GetUpdateTime(d.id(), 0), time);
}

TEST(DepotList, APushedListInstallsItsTypeWithinItsBody) {
    Depot d;
    ASSERT_TRUE(d.login());
    // The kind in the head chooses which type's list is replaced; the upper-case extension is kept
    // as sent.
    auto pushed = listReply({{2, u"C:/Wall/Depot/Office/a.pptx"}, {2, u"C:/Wall/Depot/Office/REPORT.PPTX"}}, 2);
    d.depot->OnPushedFileList(d.h, pushed);
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 2),
              (console::DepotList{u"C:/Wall/Depot/Office/a.pptx", u"C:/Wall/Depot/Office/REPORT.PPTX"}));
    // A count past the body, and a length past it, read nothing beyond.
    auto cut = listReply({{3, u"C:/Wall/Depot/Office/w.doc"}, {3, u"C:/Wall/Depot/Office/long.doc"}}, 3);
    // Count and entries disagree on purpose: 9 announced, one whole and one cut short. The reader
    // must keep w.doc and stop at the end of the message.
    cut[20] = 9;                     // count 9
    cut.resize(cut.size() - 6);      // the second entry runs past the end
    // The size is brought in line with the shortened message, so the cut entry is the only thing
    // wrong with its length. Patching the low byte is enough because the message is shorter than
    // 256 bytes.
    cut[4] = static_cast<uint8_t>(cut.size());
    d.depot->OnPushedFileList(d.h, cut);
    EXPECT_EQ(d.depot->GetMaterialFileList(d.id(), 3), (console::DepotList{u"C:/Wall/Depot/Office/w.doc"}));
}

TEST(DepotList, TheLoginThreadFetchesTheListAndTheFetcherTheThumbnails) {
    FakeControlServer fake;
    LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    rig.manager->AddZRPW(h);
    console::TMaterialDepotManager::Settings s;
    s.programDir = rig.dir.path();
    s.freeTick = 0ms;
    s.fetchPeriod = 100ms;
    console::TMaterialDepotManager depot(*rig.manager, s);
    // The callback holds the local depot by reference, so it is taken out again at the end of the
    // case, before depot is destroyed ahead of rig.
    rig.links->SetDepotFetch([&](const console::PZRPWInfo& r) { depot.Download_MaterialDepotInfo(r); });
    // The list first; the thumbnails only from the third request on, as a
    // host whose thumbnail maker is late.
    std::atomic<int> served{0};
    fake.setFileService([&](testsupport::PlainStream& st, const Bytes& first) {
        // Atomic because connections may be served on different threads. Request 0 is the list,
        // request 1 the thumbnails asked for right after it and answered with none, and from
        // request 2 on the fetcher's retries get the files.
        const int n = served++;
        const auto head = RMessageHead_Head::read(first);
        if (head->SubType_e16 == 2211) {
            st.sendAll(listReply({{0, u"C:/Wall/Depot/Video/a.mp4"}}));
        } else if (n >= 2) {
            st.sendAll(cat({replyHead(221, 2), streamed(5, u"a.mp4.bmp", kB), streamed(6, u"a.mp4.txt", kA)}));
        } else {
            st.sendAll(replyHead(221, 0));
        }
        st.seesClose(10s);
    });
    // The login thread's body, on a thread of its own: it waits for the main form's answer.
    std::thread login([&] { rig.links->RunLogin(h); });
    // The wait comes before the join, as RunLogin needs an answer that it cannot get from a
    // blocked thread. The result is asserted only after the join: leaving the case with the thread
    // still joinable would terminate the program.
    const bool ready = rig.until([&] { return h->LoginReady_b8.load(); });
    login.join();
    ASSERT_TRUE(ready);
    EXPECT_EQ(fake.fileRequests(2211), 1);
    EXPECT_EQ(names(depot.GetMaterialFileList(h->Head_r.ID_u64, 0)), std::vector<std::string>{"a.mp4"});
    const auto ext = depot.LocalFolderOfKind(h->Head_r.ID_u64, 5);
    // The .txt is streamed after the .bmp, so once it exists the other has been received too.
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(ext / "a.mp4.txt"); }, 20s));
    EXPECT_EQ(bytesOf(ext / "a.mp4.bmp"), kB);
    EXPECT_EQ(bytesOf(ext / "a.mp4.txt"), kA);
    // Nothing more is asked once nothing is missing.
    const int asked = fake.fileRequests(2210);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(fake.fileRequests(2210), asked);
    rig.links->SetDepotFetch({});
}

TEST(DepotList, OneThumbnailFetchAtATimePerHost) {
    FakeControlServer fake;
    LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    rig.manager->AddZRPW(h);
    console::TMaterialDepotManager::Settings s;
    s.programDir = rig.dir.path();
    s.freeTick = 0ms;
    s.fetchPeriod = 50ms;
    fake.setFileService([&](testsupport::PlainStream& st, const Bytes& first) {
        if (RMessageHead_Head::read(first)->SubType_e16 == 2211) {
            st.sendAll(listReply({{1, u"C:/Wall/Depot/Image/p.png"}}));
        } else {
            // A slow host: the fetcher's ticks come while this one runs.
            std::this_thread::sleep_for(600ms);
            st.sendAll(cat({replyHead(221, 2), streamed(7, u"p.png.bmp", kB), streamed(8, u"p.png.txt", kA)}));
        }
        st.seesClose(10s);
    });
    ASSERT_EQ(rig.links->Login_BXOG(h), console::kLoginOk);
    console::TMaterialDepotManager depot(*rig.manager, s);
    EXPECT_TRUE(depot.Download_MaterialDepotInfo(h));
    std::this_thread::sleep_for(300ms);
    // The one request is the call's own. After it nothing is missing, so the further 300ms of
    // ticks add none.
    EXPECT_EQ(fake.fileRequests(2210), 1);
    EXPECT_EQ(bytesOf(depot.LocalFolderOfKind(h->Head_r.ID_u64, 7) / "p.png.bmp"), kB);
    EXPECT_EQ(bytesOf(depot.LocalFolderOfKind(h->Head_r.ID_u64, 8) / "p.png.txt"), kA);
}

// ---- upload, host-side copy, delete

struct Delivery {
    uint8_t type;
    // total and done are in KiB. state is 0 at the start, 1 for progress, 2 at the end and -1 on
    // failure.
    int32_t total, done, state;
};

TEST(DepotUpload, SendsHeadNameAndContentWithEvents) {
    Depot d;
    // The odd 5 bytes make the size no multiple of 1024: the event's total is 1300, while the
    // content on the wire must still be whole.
    const auto content = pattern(1300 * 1024 + 5, 4);
    std::mutex m;
    Bytes got;
    d.fake.setFileService([&](testsupport::PlainStream& s, const Bytes& first) {
        // What follows the 32-byte message: a 16-byte file head, "up.mp4" as 6 units of 2 bytes,
        // its 2-byte NUL, and the content.
        auto rest = s.readExactly(16 + 2 * 6 + 2 + content.size(), 20s);
        std::lock_guard l(m);
        got = first;
        // On a short read got keeps the first message alone, and the size check below reports it
        // rather than the wait running out.
        if (rest) got.insert(got.end(), rest->begin(), rest->end());
        s.seesClose(20s);
    });
    ASSERT_TRUE(d.login());
    const auto file = d.rig.dir.path() / "local" / "up.mp4";
    writeFile(file, content);
    std::vector<Delivery> events;
    int tag = 0;
    EXPECT_TRUE(d.depot->InDepot_ClientMaterialFile(
        d.h, file, 0,
        [&](uint8_t t, int32_t total, int32_t done, int32_t state, void* user) {
            EXPECT_EQ(user, &tag);
            events.push_back({t, total, done, state});
        },
        &tag));
    ASSERT_TRUE(testsupport::waitFor([&] { std::lock_guard l(m); return !got.empty(); }, 20s));
    std::lock_guard l(m);
    ASSERT_EQ(got.size(), 48 + 14 + content.size());
    // The size field covers the message head alone. The file head starts at 32, with the kind at
    // 32 + 13 and the name length, 14 with the NUL, at 32 + 14; content begins at 48 + 14 = 62.
    EXPECT_EQ(common::ByteReader(got.data() + 4, 4).u32(), 32u);
    EXPECT_EQ(common::ByteReader(got.data() + 32, 8).i64(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(got[45], 0);
    EXPECT_EQ(common::ByteReader(got.data() + 46, 2).u16(), 14u);
    EXPECT_EQ(Bytes(got.begin() + 62, got.end()), content);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front().state, 0);
    EXPECT_EQ(events.front().total, static_cast<int32_t>(content.size() / 1024));
    // Only the events between the first and the last are progress; at least two of them are
    // required by the count above.
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].state, 1);
    EXPECT_EQ(events.back().state, 2);
}

TEST(DepotUpload, AnEmptyOrMissingFileFailsWithoutConnecting) {
    Depot d;
    d.serve({});
    ASSERT_TRUE(d.login());
    // Taken after the login, which opens a connection of its own.
    const int before = d.fake.connectionCount();
    const auto empty = d.rig.dir.path() / "local" / "empty.mp4";
    writeFile(empty, {});
    for (const auto& file : {empty, d.rig.dir.path() / "local" / "missing.mp4"}) {
        std::vector<Delivery> events;
        EXPECT_FALSE(d.depot->InDepot_ClientMaterialFile(
            d.h, file, 0, [&](uint8_t t, int32_t a, int32_t b, int32_t s, void*) { events.push_back({t, a, b, s}); },
            nullptr));
        // A single failure with no start event before it: the file is checked before the transfer
        // is announced.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].state, -1);
    }
    // Gives a wrongly opened connection time to reach the fake before it is counted.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(d.fake.connectionCount(), before);
    EXPECT_EQ(d.fake.fileRequests(2301), 0);
}

TEST(DepotCopy, ReportsTheHostsProgressAndFailsWhenItFallsSilent) {
    Depot d(400ms);
    common::ByteWriter answer;
    // The answer has no message head: an 8-byte total, then one 4-byte number for each block
    // copied. The numbers are steps, not running sums, so done goes 1024, 2048, 3072 KiB. With the
    // start and the end that makes five events.
    answer.i64(3 * 1024 * 1024);
    for (int i = 0; i < 3; ++i) answer.i32(1024 * 1024);
    d.serve({{answer.take()}});
    ASSERT_TRUE(d.login());
    std::vector<Delivery> events;
    auto record = [&](uint8_t t, int32_t a, int32_t b, int32_t s, void*) { events.push_back({t, a, b, s}); };
    EXPECT_TRUE(d.depot->InDepot_ZRPWMaterialFile(d.h, u"/home/wall/clip.mp4", 0, record, nullptr));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].state, 0);
    EXPECT_EQ(events[0].total, 3072);
    EXPECT_EQ(events[2].done, 2048);
    EXPECT_EQ(events[4].state, 2);
    const auto request = d.seen().at(0);
    // 32 bytes of head, 1 byte, a 2-byte length, 19 units of path and the NUL: 75 in all. The
    // length at 33 counts the NUL, so it is 40.
    EXPECT_EQ(request.size(), 37u + 2 * 19);
    EXPECT_EQ(common::ByteReader(request.data() + 16, 2).u16(), kComponentHost);
    EXPECT_EQ(common::ByteReader(request.data() + 33, 2).u16(), 2 * 19 + 2);

    // Never answered: the idle time-out ends it.
    d.serve({});
    events.clear();
    EXPECT_FALSE(d.depot->InDepot_ZRPWMaterialFile(d.h, u"/home/wall/clip.mp4", 0, record, nullptr));
    // No start event here, nor for a total of 0 below: the start is reported only once a usable
    // total has come.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, -1);
    // A total of 0 fails too.
    common::ByteWriter zero;
    zero.i64(0);
    d.serve({{zero.take()}});
    events.clear();
    EXPECT_FALSE(d.depot->InDepot_ZRPWMaterialFile(d.h, u"/home/wall/clip.mp4", 0, record, nullptr));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, -1);
}

TEST(DepotDelete, NamesTheFilePartAndWaitsForTheReply) {
    Depot d;
    d.serve({{replyHead(2001, 0)}});
    ASSERT_TRUE(d.login());
    EXPECT_TRUE(d.depot->Delete_ZRPWMaterialFile(d.h, u"C:/Wall/Depot/Video/a b.mp4", 0));
    const auto request = d.seen().at(0);
    // A fixed size whatever the name: the name starts at offset 40, which leaves 512 bytes for it
    // and its NUL.
    ASSERT_EQ(request.size(), 552u);
    EXPECT_EQ(request[32], 0);
    std::u16string name;
    // Joins little-endian byte pairs up to the NUL. The folders are gone from the name; the space
    // in it is kept.
    for (size_t at = 40; request[at] || request[at + 1]; at += 2)
        name.push_back(static_cast<char16_t>(request[at] | request[at + 1] << 8));
    EXPECT_EQ(name, u"a b.mp4");
    // The server is silent for a file it does not have.
    d.serve({});
    // Called below the manager to set a wait of 500ms. Silence is the only sign that the file is
    // missing, so the call can fail in no other way than by running out of time.
    console::DepotLink link{"127.0.0.1", d.fake.port(), d.h->LoginID_u64, kComponentMultiConsole};
    EXPECT_FALSE(console::deleteDepotFile(link, u"gone.mp4", 0, 500ms));
}

TEST(DepotService, NothingWithoutALogin) {
    Depot d;
    d.serve({{replyHead(210, 0)}});
    std::vector<DepotEntry> out;
    EXPECT_FALSE(d.depot->GetZRPWMaterialList(d.h, out));
    EXPECT_FALSE(d.depot->Delete_ZRPWMaterialFile(d.h, u"a.mp4", 0));
    // Both calls must give up before they connect; the reply prepared above is there to show that
    // it is not used.
    EXPECT_EQ(d.fake.connectionCount(), 0);
}

// ---- records, paths

TEST(DepotRecords, ARemovedHostsRecordLivesAMinute) {
    Depot d;
    ASSERT_TRUE(d.login());
    d.depot->SetMaterialFileList(d.id(), 0, {u"C:/Wall/Depot/Video/a.mp4"});
    // Held weakly, so the case can watch the record without keeping it alive.
    std::weak_ptr<console::RZRPW_MaterialDepotInfo> held = d.depot->MaterialDepotInfo(d.h);
    ASSERT_FALSE(held.expired());
    d.depot->DeleteMaterialDepotInfo(d.h);
    EXPECT_FALSE(d.depot->GetMaterialFileList(d.id(), 0));  // no longer the host's
    // 59 seconds is just inside the minute, the further 2 seconds make 61 and pass it. FreeStep is
    // what drops the record; the clock alone changes nothing.
    d.now += 59s;
    d.depot->FreeStep();
    {
        // The block matters: this shared_ptr would keep the record alive through the next
        // FreeStep, and expired() below would be false.
        const auto record = held.lock();
        ASSERT_TRUE(record);
        EXPECT_EQ(d.depot->CopyList(*record, 0), (console::DepotList{u"C:/Wall/Depot/Video/a.mp4"}));
    }
    d.now += 2s;
    d.depot->FreeStep();
    EXPECT_TRUE(held.expired());
}

TEST(DepotPaths, LocalAndHostFolders) {
    Depot d;
    ASSERT_TRUE(d.login());
    const auto root = d.rig.dir.path() / "MaterialFiles" / std::to_string(d.id());
    // The empty last part stands for a trailing separator, which path comparison does tell apart.
    // Types 2 to 4 share the Office folder.
    EXPECT_EQ(d.depot->GetMaterialDepotPath(d.id(), 0), root / "Video" / "");
    EXPECT_EQ(d.depot->GetMaterialDepotPath(d.id(), 4), root / "Office" / "");
    EXPECT_EQ(d.depot->LocalFolderOfKind(d.id(), 8), root / "Image" / "Ext" / "");
    // Id 0 names no host and type 5 is a thumbnail kind, which only LocalFolderOfKind knows; both
    // give an empty path.
    EXPECT_TRUE(d.depot->GetMaterialDepotPath(0, 0).empty());
    EXPECT_TRUE(d.depot->GetMaterialDepotPath(d.id(), 5).empty());
    EXPECT_EQ(d.depot->GetMaterialDepotPath_Logined(d.h->LoginID_u64, 1), root / "Image" / "");
    EXPECT_EQ(d.depot->GetZRPWMaterialDepotPath(d.id(), 3), u"C:/Wall/Depot/Office/");
    EXPECT_TRUE(d.depot->IsDepotPath(root / "Video" / "x"));
    EXPECT_TRUE(d.depot->IsDepotPath(d.rig.dir.path() / "MaterialFiles"));
    // ".." must be resolved before comparing, and whole folder names must match: MaterialFilesX
    // begins with the same letters but is another folder.
    EXPECT_FALSE(d.depot->IsDepotPath(d.rig.dir.path() / "MaterialFiles" / ".." / "System"));
    EXPECT_FALSE(d.depot->IsDepotPath(d.rig.dir.path() / "MaterialFilesX"));
    writeFile(root / "Video" / "Ext" / "a.mp4.bmp", {1});
    writeFile(root / "Image" / "Ext" / "p.png.txt", {1});
    EXPECT_EQ(d.depot->GetAllExtFile(d.id()).size(), 2u);
}

TEST(DepotPaths, TheTouchConsoleKeepsNoHostFolder) {
    console_test::ManagerRig rig;
    rig.make();
    console::TMaterialDepotManager::Settings s;
    s.programDir = rig.dir.path();
    // Without host folders the id is left out of the path, so id 0 gives a usable folder here, and
    // any id, such as 77, the same tree.
    s.hostFolders = false;
    s.sender = kComponentTouchConsole;
    s.freeTick = 0ms;
    s.fetchPeriod = 0ms;
    console::TMaterialDepotManager depot(*rig.manager, s);
    EXPECT_EQ(depot.GetMaterialDepotPath(0, 2), rig.dir.path() / "MaterialFiles" / "Office" / "");
    EXPECT_EQ(depot.LocalFolderOfKind(77, 6), rig.dir.path() / "MaterialFiles" / "Video" / "Ext" / "");
}

}  // namespace
