// The start-up's depot step: the touch console's one host in the shared
// depot manager, against a fake control server that serves the list and the
// thumbnails as the real one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/depot/tests/depot_files.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/startup.h"
#include "console/touch/touch_host.h"
#include "host/core/depot/depot_wire.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console::DepotEntry;
using console_test::bytesOf;
using console_test::writeFile;

namespace {

using Bytes = std::vector<uint8_t>;

// The default size suits a reply whose head announces no body. The list reply passes head plus
// body; the download reply keeps the default, and its files follow the head uncounted.
Bytes replyHead(uint16_t subType, int32_t count, uint32_t size = kMessageHeadSize) {
    auto head = makeHead(kMainQuery, subType, kComponentControlServer, kComponentTouchConsole, size,
                         kVersionServerAndPlayers);
    head.Value_n32 = count;
    return head.bytes();
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

const std::vector<DepotEntry> kList = {
    {0, u"C:/Wall/Depot/Video/a.mp4"},
    {1, u"C:/Wall/Depot/Image/p.png"},
    {2, u"C:/Wall/Depot/Office/s.pptx"},
};
// The three contents differ in length, so a file saved with the wrong content fails the
// comparison.
const Bytes kThumb = console_test::pattern(3000, 3), kInfo = console_test::pattern(40, 4), kPicture = console_test::pattern(900, 5);

// Joins a fake server, a link manager and the touch host in one scratch folder. The server records
// each request its file service gets before answering, so a test can check both what was asked and
// what reached the disk. Nothing is logged in until a test calls login().
struct DepotStepRig {
    DepotStepRig() {
        testsupport::coreApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        links = std::make_unique<console::touch::TQDMX_MessageManager>(s);
        host = std::make_unique<console::touch::TTouchHost>(
            console::touch::TTouchHost::Settings{root(), links.get(), nullptr});
        // The list, then the files of whatever a download asks for.
        server.setFileService([this](testsupport::PlainStream& st, const Bytes& first) {
            const auto h = RMessageHead_Head::read(first);
            {
                // The service callback writes requests while the test may read them through
                // seen(), so both take the lock.
                std::lock_guard l(lock);
                requests.push_back(first);
            }
            Bytes answer;
            if (h && h->SubType_e16 == console::kSubDepotList) {
                Bytes body;
                for (const auto& e : kList) console::appendDepotEntry(body, e);
                answer = replyHead(console::kSubDepotListReply, static_cast<int32_t>(kList.size()),
                                   static_cast<uint32_t>(kMessageHeadSize + body.size()));
                append(answer, body);
            } else if (h && h->SubType_e16 == console::kSubDepotDownload) {
                const auto asked = depot::parseFileRequest(first, depot::kConsoleRequestCountOffset);
                answer = replyHead(console::kSubDepotDownloadReply, static_cast<int32_t>(asked.entries.size()));
                for (const auto& e : asked.entries) {
                    // Only the file name goes back: "C:/Wall/Depot/Video/a.mp4" becomes "a.mp4". A
                    // name without a slash stays whole, since npos + 1 is 0.
                    const auto name = e.name.substr(e.name.find_last_of(u'/') + 1);
                    // Kind 5 gets the thumbnail, 7 the picture and any other kind the information
                    // text. The first test expects kThumb in the .bmp files and kInfo in the .txt
                    // files.
                    const Bytes& content = e.kind == 5 ? kThumb : e.kind == 7 ? kPicture : kInfo;
                    append(answer, depot::fileHead(content.size(), e.kind, name));
                    append(answer, content);
                }
                // The end mark follows the last file, and is also sent when no entry was asked
                // for.
                const auto end = depot::endMark();
                answer.insert(answer.end(), end.begin(), end.end());
            } else {
                answer = {0xFF, 0xFF, 0xFF, 0xFF};
            }
            st.sendAll(answer);
            // Holds the connection until the other side closes it, for at most 20 seconds.
            st.seesClose(20s);
        });
    }
    ~DepotStepRig() {
        // The host was given a plain pointer to the link manager, so it must go first. Both are
        // gone before lock and requests, which the service callback uses.
        host.reset();
        links.reset();
    }
    fs::path root() const { return dir.path() / "Touch"; }
    bool login() { return links->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"); }
    std::vector<Bytes> seen() {
        // Returns a copy, so the caller can go through it without holding the lock.
        std::lock_guard l(lock);
        return requests;
    }
    // Paths are relative to the given folder and sorted, because directory iteration has no fixed
    // order and the tests compare whole lists. A missing folder gives an empty list.
    std::vector<fs::path> filesUnder(const fs::path& at) const {
        std::vector<fs::path> all;
        if (fs::exists(at))
            for (const auto& e : fs::recursive_directory_iterator(at))
                if (e.is_regular_file()) all.push_back(fs::relative(e.path(), at));
        std::sort(all.begin(), all.end());
        return all;
    }

    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    std::unique_ptr<console::touch::TQDMX_MessageManager> links;
    std::unique_ptr<console::touch::TTouchHost> host;
    std::mutex lock;
    std::vector<Bytes> requests;
};

}  // namespace

TEST(TouchDepotStep, TheListAndTheMissingThumbnailsLandInTheTouchTreeWithoutAHostFolder) {
    DepotStepRig rig;
    ASSERT_TRUE(rig.login());
    // The picture's thumbnail is here already: only its information file is asked for.
    writeFile(rig.root() / "MaterialFiles/Image/Ext/p.png.bmp", {1, 2});
    std::vector<std::pair<size_t, size_t>> files;
    console::touch::StartupHooks hooks;
    // The cases and progress hooks stay empty, so step 3 does nothing and the ends of the steps go
    // unreported. runStartupSteps hands hooks.files to this hook as its progress argument.
    hooks.depot = [&](const console::touch::FilesProgress& progress) { rig.host->DownloadDepot(progress); };
    hooks.files = [&](size_t done, size_t total) { files.emplace_back(done, total); };
    console::touch::TouchFolders folders{rig.root()};
    console::touch::runStartupSteps(*rig.links, folders, hooks);

    // The second argument picks the kind given in kList: 0 for the video, 1 for the image, 2 for
    // the office file.
    EXPECT_EQ(rig.host->Depot().GetMaterialFileList(0, 0), (console::DepotList{u"C:/Wall/Depot/Video/a.mp4"}));
    EXPECT_EQ(rig.host->Depot().GetMaterialFileList(0, 1), (console::DepotList{u"C:/Wall/Depot/Image/p.png"}));
    EXPECT_EQ(rig.host->Depot().GetMaterialFileList(0, 2), (console::DepotList{u"C:/Wall/Depot/Office/s.pptx"}));
    // Steps 1 and 4 write under Bin and System, so this folder shows the work of the depot step
    // alone. The office file gets no thumbnail and no information file.
    EXPECT_EQ(rig.filesUnder(rig.root() / "MaterialFiles"),
              (std::vector<fs::path>{"Image/Ext/p.png.bmp", "Image/Ext/p.png.txt", "Video/Ext/a.mp4.bmp",
                                     "Video/Ext/a.mp4.txt"}));
    EXPECT_EQ(bytesOf(rig.root() / "MaterialFiles/Video/Ext/a.mp4.bmp"), kThumb);
    EXPECT_EQ(bytesOf(rig.root() / "MaterialFiles/Video/Ext/a.mp4.txt"), kInfo);
    // Still the two bytes written before the run: a thumbnail already present is not replaced.
    EXPECT_EQ(bytesOf(rig.root() / "MaterialFiles/Image/Ext/p.png.bmp"), (Bytes{1, 2}));
    // Three files are missing: two for the video and the information file of the image. The first
    // report comes before any file is done, the last when all three are.
    EXPECT_EQ(files.front(), (std::pair<size_t, size_t>{0, 3}));
    EXPECT_EQ(files.back(), (std::pair<size_t, size_t>{3, 3}));

    // Both depot exchanges name the touch console and its login.
    std::vector<uint16_t> depotAsks;
    for (const auto& r : rig.seen()) {
        const auto h = RMessageHead_Head::read(r);
        ASSERT_TRUE(h);
        // Steps 1 and 4 fetch from the same address and port, so requests that are not the depot's
        // may be among these and are passed over.
        if (h->SubType_e16 != console::kSubDepotList && h->SubType_e16 != console::kSubDepotDownload) continue;
        depotAsks.push_back(h->SubType_e16);
        EXPECT_EQ(h->Sender_e16, kComponentTouchConsole);
        common::ByteReader reader(r);
        // In both requests the login id is the u64 at offset 24.
        reader.skip(24);
        EXPECT_EQ(reader.u64(), rig.links->LoginID_u64p());
    }
    // One list request, then a single download request for all the missing files together.
    EXPECT_EQ(depotAsks, (std::vector<uint16_t>{console::kSubDepotList, console::kSubDepotDownload}));
}

TEST(TouchDepotStep, WithoutALoginNothingIsAskedAndNothingChanges) {
    DepotStepRig rig;
    // login() was not called, so the download must return false before any request reaches the
    // file service or any material file is written. It is also called without a progress function
    // here.
    EXPECT_FALSE(rig.host->DownloadDepot());
    EXPECT_TRUE(rig.seen().empty());
    EXPECT_TRUE(rig.filesUnder(rig.root() / "MaterialFiles").empty());
}
