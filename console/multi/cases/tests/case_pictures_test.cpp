// The case pictures' fetch after a login, against the real console server
// (its kept case list and its file sends) and against a fake that cuts a
// transfer the way a dropped link does.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "console/multi/cases/tests/case_fixtures.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "controlserver/consoles/file_send.h"
#include "controlserver/tests/net_server_rig.h"
#include "platform/text.h"
#include "testsupport/loopback.h"
#include "testsupport/scratch.h"

namespace console {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The stream buffer iterators take the bytes as they are, without skipping whitespace. A file that
// is not there reads as empty, so comparing it with a filled pattern fails as a plain mismatch.
// The extra parentheses keep the line from being parsed as a function declaration.
Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// a server or the case set reads it.
void writeFile(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<cases_test::CaseRow> rowsOf(std::initializer_list<uint64_t> ids) {
    std::vector<cases_test::CaseRow> rows;
    for (uint64_t id : ids) rows.push_back({id, u"case"});
    return rows;
}

class RealServerPictures : public csrvtest::NetServerRig {
protected:
    void SetUp() override {
        NetServerRig::SetUp();
        console_ = scratch_.path() / "console";
    }
    // The order matters: the sendFile link set in start() calls through files_, so the service is
    // released after the base has taken its part down.
    void TearDown() override {
        stream_.close();
        NetServerRig::TearDown();
        files_.reset();
    }
    // The server with the host's real file sends, and a console logged in.
    void start(const std::vector<cases_test::CaseRow>& cases) {
        // The list is in place before the server opens, so a console finds it at its first query.
        fakes.kept[202] = cases_test::caseListMessage(cases, static_cast<int32_t>(cases.size()));
        files_ = std::make_unique<controlserver::FileSendService>(hostDir());
        auto links = fakes.links();
        links.sendFile = [this](TConnector_TCP& c, const fs::path& p, uint16_t receiver, int64_t) {
            return files_->Send(c, p, receiver, {});
        };
        server = std::make_unique<TNetServer>(settings, links);
        ASSERT_TRUE(server->Open());
        stream_ = testsupport::PlainStream::connectTo(settings.consolePort);
        loginId_ = login(stream_);
        ASSERT_NE(loginId_, 0u);
    }
    fs::path hostPicture(uint64_t id) const { return hostDir() / "System" / "VPCase" / (std::to_string(id) + ".bmp"); }
    // Call this after start(), which sets the login id; before that the id is still 0.
    RCasePictureSource source() const {
        return {kComponentMultiConsole, "127.0.0.1", settings.consolePort, loginId_, fakes.host.CaseListFile};
    }
    // The folder is worked out at each call, not when the set is built. That is why console_ may
    // be declared later and filled in SetUp; the set must not be asked for a path earlier than
    // that.
    TVideoPreviewCaseSet set_{[this](uint64_t host) { return console_ / "System" / std::to_string(host) / "VPCase"; }};
    fs::path console_;
    testsupport::ScratchDir scratch_;
    std::unique_ptr<controlserver::FileSendService> files_;
    testsupport::PlainStream stream_;
    uint64_t loginId_ = 0;
};

// Four cases cover the outcomes: 1 and 3 are fetched, 2 is skipped because the host lacks it, and
// 4 is already here and counts as neither. So Fetched is 2 and Skipped is 1 of 4, while the
// progress still reaches 4. That 3 arrives shows the missing file did not end the run.
TEST_F(RealServerPictures, ExactlyTheMissingOnesByteForByteAndTheThirdAfterOneTheHostLacks) {
    const Bytes one = testsupport::patternBytes(700000, 1), three = testsupport::patternBytes(1234, 3);
    writeFile(hostPicture(1), one);
    writeFile(hostPicture(3), three);  // the host lacks 2.bmp
    // The host has its own 4.bmp with other bytes, so a needless fetch would show as changed
    // content in the local file.
    writeFile(hostPicture(4), testsupport::patternBytes(10, 4));
    const Bytes keptLocal = testsupport::patternBytes(50, 9);
    writeFile(set_.CaseImageFile(7, 4), keptLocal);  // already here: not asked again
    start(rowsOf({1, 2, 3, 4}));

    size_t lastDone = 0;
    const auto got = set_.DownloadCasesImage(7, source(), [&](size_t done, size_t count) {
        EXPECT_EQ(count, 4u);
        lastDone = done;
    });
    EXPECT_TRUE(got.Listed_b8);
    EXPECT_EQ(got.Cases, 4u);
    EXPECT_EQ(got.Fetched, 2u);
    EXPECT_EQ(got.Skipped, 1u);
    EXPECT_EQ(lastDone, 4u);
    EXPECT_EQ(readFile(set_.CaseImageFile(7, 1)), one);
    EXPECT_FALSE(fs::exists(set_.CaseImageFile(7, 2)));
    EXPECT_EQ(readFile(set_.CaseImageFile(7, 3)), three);
    EXPECT_EQ(readFile(set_.CaseImageFile(7, 4)), keptLocal);
    // No partly written file may stay behind under the .part extension.
    for (const auto& e : fs::directory_iterator(set_.GetCaseSetPath_Local(7)))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
}

TEST_F(RealServerPictures, AnEmptyCaseListRemovesThatHostsFolderAndNothingElse) {
    writeFile(set_.CaseImageFile(7, 1), {1, 2, 3});
    writeFile(set_.CaseImageFile(8, 1), {4, 5, 6});
    // Host 7's folder is System/7/VPCase, so two parents up is System and this file becomes
    // System/VST/STI.ifm, outside the folders of both hosts.
    const auto beside = set_.GetCaseSetPath_Local(7).parent_path().parent_path() / "VST" / "STI.ifm";
    writeFile(beside, {7});
    start({});
    // An empty list still counts as listed. That sets it apart from a connect that failed, where
    // Listed_b8 is false.
    const auto got = set_.DownloadCasesImage(7, source());
    EXPECT_TRUE(got.Listed_b8);
    EXPECT_EQ(got.Cases, 0u);
    EXPECT_FALSE(fs::exists(set_.GetCaseSetPath_Local(7)));
    EXPECT_TRUE(fs::exists(set_.CaseImageFile(8, 1)));
    EXPECT_TRUE(fs::exists(beside));
}

// A control server that answers the case-list query with the list given and
// each picture request as its row says: whole, the bare no-file, or the head
// and half the picture before it closes.
class CuttingServer {
public:
    // NoFile is also the answer to a path the map does not hold.
    enum class Answer { Whole, NoFile, Cut };
    CuttingServer(Bytes caseList, std::map<std::u16string, std::pair<Answer, Bytes>> files)
        : caseList_(std::move(caseList)), files_(std::move(files)), thread_([this] { loop(); }) {}
    // With no console connected the thread sees the flag within one accept wait of 100 ms. With
    // one still connected, the join lasts until its pending read ends, by a close or after 20 s.
    ~CuttingServer() {
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return listener_.port(); }
    int connections() const { return connections_; }
    // Switches the answer and keeps the bytes. The path should be one given to the constructor, as
    // an unknown one would get a new entry with an empty picture. The lock is needed because the
    // server thread looks up the same map.
    void setAnswer(const std::u16string& path, Answer a) {
        std::lock_guard lock(mutex_);
        files_[path].first = a;
    }

private:
    // Reads one whole message: the head first, then the rest by the total size at byte 4, which
    // includes the head. A size no larger than the head means there is no body. A closed link or a
    // read that times out gives nullopt, which ends the connection in serve().
    std::optional<Bytes> message(testsupport::PlainStream& s) {
        auto head = s.readExactly(kMessageHeadSize, std::chrono::seconds(20));
        if (!head) return std::nullopt;
        const uint32_t size = csrvtest::u32At(*head, 4);
        if (size > kMessageHeadSize) {
            auto rest = s.readExactly(size - kMessageHeadSize, std::chrono::seconds(20));
            if (!rest) return std::nullopt;
            head->insert(head->end(), rest->begin(), rest->end());
        }
        return head;
    }
    void loop() {
        while (!stop_) {
            auto s = listener_.accept(std::chrono::milliseconds(100));
            if (!s) continue;
            ++connections_;
            serve(s);  // one console at a time, as the fetch is
        }
    }
    // Serves one connection until the console closes it, a read times out, the server stops or a
    // picture is cut. Message 484 gets the case list; whatever else comes is taken as a picture
    // request.
    void serve(testsupport::PlainStream& s) {
        while (!stop_) {
            const auto m = message(s);
            if (!m) return;
            const uint16_t sub = csrvtest::u16At(*m, 10);
            if (sub == 484) {
                s.sendAll(caseList_);
                continue;
            }
            std::u16string path;
            // The path is UTF-16 from byte 34, low byte first, up to a zero unit or the end of the
            // message: 0x44 0x00 gives D. Testing at + 1 keeps the second byte of a pair inside
            // the message.
            for (size_t at = 34; at + 1 < m->size(); at += 2) {
                const char16_t c = char16_t((*m)[at] | (*m)[at + 1] << 8);
                if (c == 0) break;
                path.push_back(c);
            }
            std::pair<Answer, Bytes> file{Answer::NoFile, {}};
            {
                // The entry is copied under the lock and sent after it is released, so setAnswer()
                // does not wait for a transfer.
                std::lock_guard lock(mutex_);
                if (auto it = files_.find(path); it != files_.end()) file = it->second;
            }
            if (file.first == Answer::NoFile) {
                // This answer is four bytes with no message head, and the connection stays open
                // for the next request.
                s.sendAll({0xFF, 0xFF, 0xFF, 0xFF});
                continue;
            }
            auto head = makeHead(kMainQuery, 222, kComponentControlServer, kComponentMultiConsole,
                                 static_cast<uint32_t>(kMessageHeadSize + file.second.size()))
                            .bytes();
            // The head above states the full size even for a cut, so the console expects bytes
            // that never come. For a picture of 200000 bytes it is promised all of them and gets
            // 100000.
            const size_t body = file.first == Answer::Cut ? file.second.size() / 2 : file.second.size();
            head.insert(head.end(), file.second.begin(), file.second.begin() + std::ptrdiff_t(body));
            s.sendAll(head);
            if (file.first == Answer::Cut) return;  // the link drops mid-picture
        }
    }

    Bytes caseList_;
    std::mutex mutex_;
    std::map<std::u16string, std::pair<Answer, Bytes>> files_;
    testsupport::PlainListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    // Declared last because members are built in declaration order and loop() uses the listener,
    // the flags and the map as soon as the thread starts.
    std::thread thread_;
};

// The first connection carries the list, picture 1 and half of picture 2. Its drop forces a second
// one for picture 3, hence two connections in all. The half picture must leave neither 2.bmp nor a
// .part file, or the next login would take it as already here.
TEST(CasePicturesCut, ACutTransferLeavesNoFileAndComesAtTheNextLogin) {
    testsupport::ScratchDir scratch;
    TVideoPreviewCaseSet set([&](uint64_t) { return scratch.path() / "VPCase"; });
    const Bytes a = testsupport::patternBytes(3000, 1), b = testsupport::patternBytes(200000, 2),
                c = testsupport::patternBytes(5000, 3);
    // The host's separator is its own: the paths asked for keep it.
    CuttingServer server(cases_test::caseListMessage(rowsOf({1, 2, 3}), 3),
                         {{u"D:\\Wall\\VPCase\\1.bmp", {CuttingServer::Answer::Whole, a}},
                          {u"D:\\Wall\\VPCase\\2.bmp", {CuttingServer::Answer::Cut, b}},
                          {u"D:\\Wall\\VPCase\\3.bmp", {CuttingServer::Answer::Whole, c}}});
    // The source names the case list file, and the pictures are asked for beside it: CaseInfo.ifm
    // in D:\Wall\VPCase leads to 1.bmp in that same folder.
    const RCasePictureSource from{kComponentMultiConsole, "127.0.0.1", server.port(), 5, u"D:\\Wall\\VPCase\\CaseInfo.ifm"};

    const auto first = set.DownloadCasesImage(1, from);
    EXPECT_EQ(first.Fetched, 2u);
    EXPECT_EQ(first.Skipped, 1u);
    EXPECT_EQ(readFile(set.CaseImageFile(1, 1)), a);
    EXPECT_FALSE(fs::exists(set.CaseImageFile(1, 2)));
    EXPECT_EQ(readFile(set.CaseImageFile(1, 3)), c) << "the next picture comes over a new connection";
    EXPECT_EQ(server.connections(), 2);
    for (const auto& e : fs::directory_iterator(set.GetCaseSetPath_Local(1)))
        EXPECT_NE(e.path().extension(), ".part") << e.path();

    server.setAnswer(u"D:\\Wall\\VPCase\\2.bmp", CuttingServer::Answer::Whole);
    // Pictures 1 and 3 are already on disk, so the one fetched here is 2, now answered whole.
    const auto second = set.DownloadCasesImage(1, from);
    EXPECT_EQ(second.Fetched, 1u);
    EXPECT_EQ(readFile(set.CaseImageFile(1, 2)), b);
}

TEST(CasePicturesCut, AFailedConnectFetchesNothing) {
    testsupport::ScratchDir scratch;
    TVideoPreviewCaseSet set([&](uint64_t) { return scratch.path() / "VPCase"; });
    // The port is a free one with no listener behind it, so the connect itself fails.
    const RCasePictureSource from{kComponentMultiConsole, "127.0.0.1", testsupport::freeTcpPort(), 5, u"/w/c.ifm"};
    const auto got = set.DownloadCasesImage(1, from);
    EXPECT_FALSE(got.Listed_b8);
    EXPECT_EQ(got.Fetched, 0u);
}

}  // namespace
}  // namespace console
