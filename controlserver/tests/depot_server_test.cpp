// The depot as the control server serves it, over a real TCP connection and
// a scratch host folder: requested files byte for byte, the paths a request
// may not name, bad file types, and the list messages.
#include "controlserver/consoles/depot_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace depotrig;
using testsupport::patternBytes;
using testsupport::waitFor;

namespace {

// A console's file request: head, login id at 24, u32 count at 32, entries from 36.
std::vector<uint8_t> consoleRequest(const std::vector<RequestEntry>& entries, int32_t count) {
    common::ByteWriter w;
    makeHead(kMainFile, 2210, kComponentMultiConsole, kComponentControlServer).writeTo(w);
    w.u64(0x1234);
    // The count is passed apart from the entries so that a row can claim more or fewer than the
    // message holds.
    w.i32(count);
    for (const auto& e : entries) {
        // The kind sits in the low 16 bits and the name's length in bytes, closing zero included,
        // in the high 16. "a.mp4" has 5 characters, so its length is 12 and the word for kind 0 is
        // 0x000C0000.
        w.u32(e.kind | (static_cast<uint32_t>(2 * e.name.size() + 2) << 16));
        for (const char16_t c : e.name) w.u16(c);
        w.u16(0);
    }
    // The head was written before the length was known, so the size field at offset 4 is filled in
    // last.
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

// Gives each case a scratch host folder with one listable file for types 0, 1 and 3, plus files
// that must stay out of the lists: a preview in Ext, an office lock file, and a link in the video
// folder to a file outside it. The depot runs on that folder and answers over a real connection,
// whose client end the cases read.
class DepotServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pair.connector());
        writeFile(video / "a.mp4", patternBytes(300 * 1024, 1));
        writeFile(video / "Ext" / "a.mp4.bmp", patternBytes(5000, 2));
        writeFile(image / "x.png", patternBytes(7000, 3));
        writeFile(office / "d.docx", patternBytes(1300, 4));
        writeFile(office / "~$d.docx", patternBytes(20, 5));
        writeFile(host.path() / "secret.txt", patternBytes(64, 6));
        fs::create_symlink(host.path() / "secret.txt", video / "link.mp4");
        depot = std::make_unique<controlserver::TMaterialDepotManager>(
            controlserver::TMaterialDepotManager::Settings{host.path(), std::chrono::seconds(1)});
        // The lists are filled in the background, so cases may start only once they are there.
        // Exactly one video also means that neither the link nor the preview was listed.
        ASSERT_TRUE(waitFor([&] { return listed(0) == 1 && listed(1) == 1 && listed(3) == 1; }, 15s));
    }
    size_t listed(uint8_t type) {
        const auto names = depot->GetMaterialFileList(type);
        // No list yet counts as 0, so a wait on this keeps polling until the first scan is done.
        return names ? names->size() : 0;
    }
    // The 221 head; its file count, or -1 when none came.
    int32_t downloadHead() {
        const auto head = pair.client.readExactly(24, 5s);
        if (!head) return -1;
        const auto h = RMessageHead_Head::read(*head);
        if (!h || h->SubType_e16 != 221 || h->MainType_e8 != 1 || h->Sender_e16 != kComponentControlServer) return -1;
        return h->Value_n32;
    }
    // A byte that does arrive is taken off the stream, so this belongs at the end of a case.
    bool quiet() { return !pair.client.readExactly(1, 300ms); }

    testsupport::ScratchDir host;
    // The folders are computed from host, and members are initialised in the order they are
    // declared, so host has to stay above them.
    fs::path video = hostpaths::videoDepotDir(host.path());
    fs::path image = hostpaths::imageDepotDir(host.path());
    fs::path office = hostpaths::officeDepotDir(host.path());
    ConnectorPair pair;  // outlives the depot, whose workers use its connector
    std::unique_ptr<controlserver::TMaterialDepotManager> depot;
};

TEST_F(DepotServer, RequestedFilesArriveByteForByteAfterTheirCount) {
    depot->SendMaterialFiles(*pair.connector(),
                             consoleRequest({{3, wide(office / "d.docx")},
                                             {0, wide(video / "a.mp4")},
                                             {5, wide(video / "Ext" / "a.mp4.bmp")},
                                             {1, wide(image / "x.png")}},
                                            4));
    EXPECT_EQ(downloadHead(), 4);
    const auto files = readFiles(pair.client);
    ASSERT_TRUE(files);
    // The files were asked for in the order 3, 0, 5, 1 but are expected by rising kind, so a
    // client cannot rely on its own order.
    const std::vector<StreamFile> want = {expected(0, video / "a.mp4"), expected(1, image / "x.png"),
                                          expected(3, office / "d.docx"), expected(5, video / "Ext" / "a.mp4.bmp")};
    EXPECT_EQ(*files, want);
}

struct RefusedRow {
    std::string name;
    uint32_t kind;
    std::string path;  // below the host folder, or absolute when it starts with /
};

class RefusedPath : public DepotServer, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedPath, GetsNothing) {
    const auto& row = GetParam();
    const fs::path asked = row.path.starts_with("/") ? fs::path(row.path) : host.path() / row.path;
    // The relative row sends just "a.mp4", a name that does exist in the video folder, so what
    // gets it refused is the missing full path and not a missing file.
    const std::u16string name = row.path.starts_with("rel:") ? u"a.mp4" : wide(asked);
    depot->SendMaterialFiles(*pair.connector(), consoleRequest({{row.kind, name}}, 1));
    // A refused path still gets its head, with a count of 0, so the console is not left waiting;
    // only a bad request is answered by closing.
    EXPECT_EQ(downloadHead(), 0);
    EXPECT_TRUE(quiet());
    EXPECT_GE(depot->stats().refusedPaths, 1u);
}

// The dot-dot path and the link both begin inside the video folder but lead to secret.txt, which
// exists, so comparing the start of the text would let them through. x.png is a real depot file
// too, but is asked for under the video kind.
INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedPath,
    ::testing::Values(RefusedRow{"DotDotOutOfTheDepot", 0, "MaterialFiles/Video/../../secret.txt"},
                      RefusedRow{"SymlinkOut", 0, "MaterialFiles/Video/link.mp4"},
                      RefusedRow{"AbsoluteElsewhere", 0, "/etc/hostname"},
                      RefusedRow{"Relative", 0, "rel:a.mp4"},
                      RefusedRow{"OtherKindsFolder", 0, "MaterialFiles/Image/x.png"},
                      RefusedRow{"Missing", 0, "MaterialFiles/Video/gone.mp4"}),
    testsupport::RowName{});

struct BadRequestRow {
    std::string name;
    uint32_t kind;
    int32_t count;
};

class BadRequest : public DepotServer, public ::testing::WithParamInterface<BadRequestRow> {};

TEST_P(BadRequest, ClosesTheConnectionWithNothingSent) {
    const auto& row = GetParam();
    // The path is a good one, so only the kind or the count can be the cause of the refusal.
    depot->SendMaterialFiles(*pair.connector(), consoleRequest({{row.kind, wide(video / "a.mp4")}}, row.count));
    EXPECT_TRUE(pair.client.seesEndOfStream(3s));
    EXPECT_GE(depot->stats().refusedRequests, 1u);
}

// Each message carries one entry. NoEntries claims 0 despite it, and MoreThanItHolds claims 50,
// which would lead a reader past the end.
INSTANTIATE_TEST_SUITE_P(Requests, BadRequest,
                         ::testing::Values(BadRequestRow{"KindNine", 9, 1}, BadRequestRow{"KindHigh", 0xFF, 1},
                                           BadRequestRow{"NoEntries", 0, 0},
                                           BadRequestRow{"MoreThanItHolds", 0, 50}),
                         testsupport::RowName{});

TEST_F(DepotServer, FileTypesAboveFourHaveNoFolderAndDeleteNothing) {
    EXPECT_TRUE(depot->GetMaterialDepotPath(5).empty());
    EXPECT_EQ(depot->GetMaterialFileList(5), nullptr);
    EXPECT_FALSE(depot->DeleteMaterialFile(video / "a.mp4", 5));
    EXPECT_TRUE(fs::exists(video / "a.mp4"));
    // Here the type is valid but the file lies outside that type's folder, and it must survive.
    EXPECT_FALSE(depot->DeleteMaterialFile(host.path() / "secret.txt", 0));
    EXPECT_TRUE(fs::exists(host.path() / "secret.txt"));
    EXPECT_TRUE(depot->DeleteMaterialFile(video / "a.mp4", 0));
    EXPECT_FALSE(fs::exists(video / "a.mp4"));
    // Deleting a video takes its preview in Ext along.
    EXPECT_FALSE(fs::exists(video / "Ext" / "a.mp4.bmp"));
}

TEST_F(DepotServer, ACopyIntoTheDepotReportsItsTotalAndEveryBlock) {
    const auto source = host.path() / "Incoming" / "clip.mp4";
    writeFile(source, patternBytes(700 * 1024, 9));
    depot->InDepot_MaterialFile(source, 0, *pair.connector());
    // The reply starts with the total as 8 bytes, followed by one 4-byte block size for each step,
    // with no message head around them.
    const auto total = pair.client.readExactly(8, 5s);
    ASSERT_TRUE(total);
    ASSERT_EQ(depotrig::u64At(*total, 0), 700u * 1024);
    uint64_t copied = 0;
    // The block sizes must add up to the total of 716800. How the copy is divided is left open,
    // but a block of 0 or less fails the case, which also keeps this loop from running on forever.
    while (copied < 700u * 1024) {
        const auto step = pair.client.readExactly(4, 5s);
        ASSERT_TRUE(step);
        common::ByteReader r(*step);
        const int32_t block = r.i32();
        ASSERT_GT(block, 0);
        copied += static_cast<uint64_t>(block);
    }
    EXPECT_EQ(copied, 700u * 1024);
    // The last block may be reported before the file is there under its final name, so its
    // appearance is waited for.
    EXPECT_TRUE(waitFor([&] { return fs::exists(video / "clip.mp4"); }, 3s));
    EXPECT_EQ(readFile(video / "clip.mp4"), readFile(source));
}

TEST_F(DepotServer, ACopyWithABadFileTypeClosesTheConnection) {
    const auto source = host.path() / "Incoming" / "clip.mp4";
    writeFile(source, patternBytes(100, 9));
    depot->InDepot_MaterialFile(source, 7, *pair.connector());
    // The close is waited for first, so the check on the folder comes after the refusal and not
    // before the request was handled.
    EXPECT_TRUE(pair.client.seesEndOfStream(3s));
    EXPECT_FALSE(fs::exists(video / "clip.mp4"));
}

// What a console may have copied in: a file of the kind it names, by the
// kind's own endings, and nothing else of the wall PC (a link is judged by
// the file it leads to).
struct CopySourceRow {
    std::string name;
    std::string source;  // below the scratch host folder, or absolute
    uint8_t fileType;
    bool copied;
};

class CopySources : public DepotServer, public ::testing::WithParamInterface<CopySourceRow> {};

// Every row gets the same set of sources and picks one. The two kinds of link matter most:
// passwd.mp4 has a video name but leads to a system file, and video.txt leads to a video but has a
// text name. Both are refused, so the name and the target must each fit.
TEST_P(CopySources, OnlyAFileOfTheNamedKindIsCopied) {
    const auto& row = GetParam();
    writeFile(host.path() / "Incoming" / "notes.txt", patternBytes(100, 1));
    writeFile(host.path() / "Incoming" / "photo.jpg", patternBytes(100, 2));
    writeFile(host.path() / "Incoming" / "CLIP.MP4", patternBytes(100, 3));
    fs::create_directories(host.path() / "Incoming" / "folder.mp4");
    fs::create_symlink("/etc/passwd", host.path() / "Incoming" / "passwd.mp4");
    fs::create_symlink(host.path() / "Incoming" / "CLIP.MP4", host.path() / "Incoming" / "link.avi");
    fs::create_symlink(host.path() / "Incoming" / "CLIP.MP4", host.path() / "Incoming" / "video.txt");
    const fs::path source = row.source.front() == '/' ? fs::path(row.source) : host.path() / row.source;
    depot->InDepot_MaterialFile(source, row.fileType, *pair.connector());
    const auto folder = depot->GetMaterialDepotPath(row.fileType);
    if (!row.copied) {
        EXPECT_TRUE(pair.client.seesEndOfStream(3s)) << "a refusal closes the connection";
        EXPECT_FALSE(fs::exists(folder / source.filename()));
        // A copy through the link could also have landed under the name of its target, so that
        // name is checked as well.
        EXPECT_FALSE(fs::exists(folder / "passwd"));
        return;
    }
    const auto total = pair.client.readExactly(8, 5s);
    ASSERT_TRUE(total);
    // For link.avi too this is 100, the size of the file the link leads to, and the copy keeps the
    // link's own name.
    EXPECT_EQ(depotrig::u64At(*total, 0), 100u);
    EXPECT_TRUE(waitFor([&] { return fs::exists(folder / source.filename()); }, 3s));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CopySources,
    ::testing::Values(CopySourceRow{"SystemFile", "/etc/passwd", 0, false},
                      CopySourceRow{"TextAsVideo", "Incoming/notes.txt", 0, false},
                      CopySourceRow{"PictureAsVideo", "Incoming/photo.jpg", 0, false},
                      CopySourceRow{"VideoAsPicture", "Incoming/CLIP.MP4", 1, false},
                      CopySourceRow{"FolderWithAVideoName", "Incoming/folder.mp4", 0, false},
                      CopySourceRow{"LinkToASystemFile", "Incoming/passwd.mp4", 0, false},
                      CopySourceRow{"Missing", "Incoming/gone.mp4", 0, false},
                      CopySourceRow{"TextLinkToAVideo", "Incoming/video.txt", 0, false},
                      CopySourceRow{"VideoInCapitals", "Incoming/CLIP.MP4", 0, true},
                      CopySourceRow{"LinkToAVideo", "Incoming/link.avi", 0, true}),
    testsupport::RowName{});

struct ListEntry {
    uint8_t kind;
    std::string path;
    bool operator==(const ListEntry&) const = default;
};
// Lets a failed comparison print readable entries. It has to live in the namespace of ListEntry
// for the test library to find it.
std::ostream& operator<<(std::ostream& o, const ListEntry& e) { return o << int(e.kind) << " " << e.path; }

// Reads one 210 message: its Kind byte and entries.
std::optional<std::pair<uint8_t, std::vector<ListEntry>>> readList(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->SubType_e16 != 210 || head->Head_r.Size_u32 != message.size()) return std::nullopt;
    // Each entry after the 24-byte head is a kind byte, a byte that is skipped here, a 16-bit
    // length in bytes and the name in UTF-16.
    common::ByteReader r(message.subspan(24));
    std::vector<ListEntry> entries;
    for (int32_t i = 0; i < head->Value_n32; ++i) {
        const uint8_t kind = r.u8();
        r.u8();
        const auto length = r.u16();
        const auto text = r.bytes(length);
        entries.push_back({kind, platform::toUtf8(utf16At({text.begin(), text.end()}))});
    }
    // Reading past the end is caught once, after the loop, and bytes left over are refused as
    // well, so the count, the lengths and the size must all agree.
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return std::pair{head->Head_r.Kind_u8, entries};
}

TEST_F(DepotServer, TheFileListNamesEveryDepotFileButOfficeLocks) {
    ASSERT_TRUE(depot->SendMaterialFileList(*pair.connector()));
    const auto head = pair.client.readExactly(24, 3s);
    ASSERT_TRUE(head);
    // Reads the 8 bytes from offset 4 and keeps the low 4, which are the size field because the
    // low byte comes first.
    const uint32_t size = static_cast<uint32_t>(depotrig::u64At(*head, 4) & 0xFFFFFFFF);
    auto message = *head;
    const auto body = pair.client.readExactly(size - 24, 3s);
    ASSERT_TRUE(body);
    message.insert(message.end(), body->begin(), body->end());
    const auto list = readList(message);
    ASSERT_TRUE(list);
    // One message covers all types, in rising order, with full paths. The lock file, the preview
    // in Ext and the link that leads outside are absent.
    const std::vector<ListEntry> want = {{0, (video / "a.mp4").string()},
                                         {1, (image / "x.png").string()},
                                         {3, (office / "d.docx").string()}};
    EXPECT_EQ(list->second, want);

    std::chrono::system_clock::time_point stamp{};
    // The single-type form carries the type in the head's Kind byte and hands back the list's
    // update time through stamp. The check against the epoch below shows that stamp was really
    // written.
    const auto one = readList(depot->EncodeFileListData_ToTouchconsole(1, stamp));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->first, 1);
    EXPECT_EQ(one->second, (std::vector<ListEntry>{{1, (image / "x.png").string()}}));
    EXPECT_EQ(stamp, depot->GetUpdateTime(1));
    EXPECT_NE(stamp, std::chrono::system_clock::time_point{});
    // A type without a folder gives an empty buffer, not a message with no entries.
    EXPECT_TRUE(depot->EncodeFileListData_ToTouchconsole(5, stamp).empty());
}

// Extensions count whole and without case in what consoles are told too.
TEST_F(DepotServer, TheVideoListTakesAnUpperCaseExtensionAndNoCutOne) {
    // The wrong ones first: a scan between the writes cannot pass for the right list.
    writeFile(video / "clip.mp", patternBytes(10, 8));
    writeFile(video / "clip.m4", patternBytes(10, 9));
    writeFile(video / "clip.MP4", patternBytes(10, 7));
    // The two are a.mp4 and clip.MP4. Had a cut ending such as .mp or .m4 been accepted, the list
    // would hold more.
    ASSERT_TRUE(waitFor([&] { return listed(0) == 2; }, 15s));
    std::chrono::system_clock::time_point stamp{};
    const auto list = readList(depot->EncodeFileListData_ToTouchconsole(0, stamp));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->second, (std::vector<ListEntry>{{0, (video / "a.mp4").string()}, {0, (video / "clip.MP4").string()}}));
}

}  // namespace
