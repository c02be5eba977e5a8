// The office proxy against a stand-in docplayer (real processes, real
// datagrams on the private network's loopback): the command line it is
// started with, the heartbeat that links it, the commands that follow the
// viewer, and a stop that ends exactly the process the proxy started.
#include "host/contents/office_player.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QLabel>

#include <fstream>
#include <regex>
#include <sstream>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "common/config/lgg_format.h"
#include "common/net/udp_server.h"
#include "host/core/port/wall_command.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/text.h"
#include "testsupport/language_tree.h"
#include "testsupport/player_endings.h"
#include "testsupport/private_network.h"
#include "testsupport/row_name.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using contents::EOfficeFileKind;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One row: a path, the type number the console sent with it, and the kind expected. An empty kind
// means that the file is not taken for an office document.
struct KindCase {
    const char16_t* file;
    uint16_t type;
    std::optional<EOfficeFileKind> kind;
};

// A known ending wins over the type: notes.docx with type 2 is Text, though type 2 alone gives
// Presentation. Case doesn't matter, as Plan.PPTX shows. Only the file name is searched for an
// ending, so the dot in the folder "/d.x/" is not one. Without an ending, 0 and 2 give
// Presentation, 1 Text and 4 Workbook, while 5 and 65535 give nothing.
TEST(OfficeFileKind, ByEndingElseByTheConsolesType) {
    const KindCase cases[] = {
        {u"/d/Plan.PPTX", 9, EOfficeFileKind::Presentation},
        {u"/d/a.pps", 3, EOfficeFileKind::Presentation},
        {u"/d/notes.docx", 2, EOfficeFileKind::Text},
        {u"/d/sheet.xlsm", 0, EOfficeFileKind::Workbook},
        {u"/d.x/noending", 2, EOfficeFileKind::Presentation},
        {u"/d/noending", 4, EOfficeFileKind::Workbook},
        {u"/d/noending", 1, EOfficeFileKind::Text},
        {u"/d/noending", 0, EOfficeFileKind::Presentation},
        {u"/d/noending", 5, std::nullopt},
        {u"/d/noending", 65535, std::nullopt},
        {u"/d/picture.png", 65535, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contents::officeFileKindOf(c.file, c.type), c.kind) << platform::toUtf8(c.file) << " " << c.type;
}

// One viewer per monitor of a 2 x 1 wall, the proxy set as the host makes it,
// and the command port's part: heartbeats on 36963 handed to the set.
class OfficeProxy : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::guiApp();
        const auto bin = host_.path() / "Bin" / "HApp";
        fs::create_directories(bin);
        fs::copy_file(FAKE_DOCPLAYER, bin / "docplayer");
        ::setenv("FAKE_DOCPLAYER_DIR", host_.path().c_str(), 1);
        ::unsetenv("FAKE_DOCPLAYER_STUBBORN");
        // Two monitors side by side, the second starting at x = 1920. They give the tests viewer 0
        // and viewer 1.
        platform::setMonitorLayout(*platform::parseMonitorLayout("*1920x1080+0+0,1920x1080+1920+0"));
        geometry_ = std::make_unique<viewers::TAutoAlignSplicing>(host_.path());
        geometry_->Align(false);
        viewers::ViewerEngine::Settings s;
        s.background.systemDir = host_.path() / "System";
        engine_ = std::make_unique<viewers::ViewerEngine>(*geometry_, std::move(s), viewers::ViewerLinks{});
        engine_->face().Show();
        // A quit player has 300 ms before it is ended by force. restartPolicy() is virtual and
        // called from SetUp, not from a constructor, so a derived fixture's policy is the one
        // used.
        launcher_ = std::make_unique<contents::TPlayerLauncher>(
            contents::TPlayerLauncher::Settings{host_.path(), std::chrono::milliseconds(300), restartPolicy()});
        contents::TOfficePlayerSet::Links links;
        links.launcher = launcher_.get();
        // Counts up before it returns, so the first player gets 7 and a second one 8.
        links.counter = [this] { return ++counter_; };
        links.languageId = [] { return 2052u; };
        links.regKind = [] { return uint8_t{0}; };
        set_ = std::make_unique<contents::TOfficePlayerSet>(std::move(links));
        // 3 is the main kind an office request carries; the restart test below reads it back from
        // the kept request.
        engine_->face().contentMakers().add(3, [this](viewers::TWindowViewer&) { return set_->make(); });
        port_.SetPort_u16p(36963);
        ASSERT_TRUE(port_.Open(false, "127.0.0.1"));
        document_ = host_.path() / "plan.docx";
        // A zip's signature, as a real .docx starts; the rest is not read by the stand-in.
        std::ofstream(document_, std::ios::binary) << std::string("PK\x03\x04", 4) << "not read by the stand-in";
    }
    // How players that end are brought back, for a case that needs other pauses.
    virtual contents::RestartPolicy restartPolicy() const { return {}; }
    void TearDown() override {
        engine_.reset();
        set_.reset();
        launcher_.reset();
        platform::clearMonitorLayout();
        testsupport::endProcessesRunningFrom(host_.path());
    }
    viewers::TWindowViewer& viewer(size_t i) { return *engine_->face().WindowViewerList_tp().at(i); }
    // Null when the viewer shows nothing or a content of another type. The viewer keeps ownership,
    // so the pointer must not be used once the viewer has stopped playing. content() gives out a
    // const pointer, hence the const_cast.
    contents::TOfficePlayer* proxy(size_t i) {
        return dynamic_cast<contents::TOfficePlayer*>(const_cast<viewers::ViewerContent*>(viewer(i).content()));
    }
    // The command port: heartbeats reach the set on the main thread.
    void pump() {
        // Takes in the waiting datagrams until a receive returns nothing or fails, and then lets
        // Qt deliver its events. Heartbeats reach the set by no other way in this fixture, so a
        // test that waits without pumping never sees a player linked.
        std::vector<uint8_t> buffer(512);
        sockaddr_in from{};
        for (;;) {
            const int32_t n = port_.ReceiveBuffer(buffer.data(), 512, from, 1);
            if (n <= 0) break;
            const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
            // A heartbeat is 48 bytes: the 24 of the head, then a 64-bit viewer id and four 32-bit
            // fields. The length is checked first, and a shorter or foreign datagram is dropped
            // without a word.
            if (n >= 48 && head && head->MainType_e8 == 9 && head->SubType_e16 == 6004 &&
                head->Sender_e16 == kComponentOfficePlayer)
                set_->heartbeat(RWallCommand{{buffer.begin(), buffer.begin() + n}, from});
        }
        QCoreApplication::processEvents();
    }
    // Pumps before it looks at the condition, so a heartbeat that has just come in already counts
    // in the same round.
    bool waitPumping(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
        return testsupport::waitFor([&] {
            pump();
            return condition();
        }, timeout);
    }
    fs::path record(int pid, const char* what) const {
        return host_.path() / ("docplayer-" + std::to_string(pid) + what);
    }
    // Compares only the start of a line, so the caller may leave out the end. The space in "750 "
    // matters: it keeps a longer number that begins with 750 from matching.
    bool gotCommand(int pid, const std::string& line) const {
        std::istringstream in(readAll(record(pid, ".got")));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(line, 0) == 0) return true;
        return false;
    }
    // Matches as gotCommand does; the comparison adds 1 for a line that fits and 0 for one that
    // doesn't.
    size_t countCommand(int pid, const std::string& line) const {
        std::istringstream in(readAll(record(pid, ".got")));
        size_t n = 0;
        for (std::string l; std::getline(in, l);) n += l.rfind(line, 0) == 0;
        return n;
    }
    // Starts a document and waits until a heartbeat has linked its player. It returns a value, so
    // it can't use the ASSERT macros: a failed expectation is noted and the code goes on. Callers
    // must test the pointer themselves, as it is null when the viewer has no office content.
    contents::TOfficePlayer* playLinked(size_t i, const fs::path& file) {
        const auto r = viewer(i).StartPlay_OfficeFile(3, platform::toUtf16(file.string()), false, false);
        EXPECT_EQ(r, viewers::PlayResult::Started);
        auto* p = proxy(i);
        if (!p) return nullptr;
        EXPECT_TRUE(waitPumping([&] { return p->linked(); }, 10s)) << "no heartbeat linked the stand-in";
        return p;
    }

    // Members are destroyed from the last to the first. The folder therefore outlasts everything
    // that works in it, and the geometry outlasts the engine that was given a reference to it.
    testsupport::ScratchDir host_;
    fs::path document_;
    // One below the first number wanted, because the counter link adds before it returns.
    uint32_t counter_ = 6;
    std::unique_ptr<viewers::TAutoAlignSplicing> geometry_;
    std::unique_ptr<contents::TPlayerLauncher> launcher_;
    std::unique_ptr<contents::TOfficePlayerSet> set_;
    std::unique_ptr<viewers::ViewerEngine> engine_;
    TServerSocket_UDP port_;
};

TEST_F(OfficeProxy, StartsDocplayerWithItsSixteenFields) {
    auto* p = playLinked(0, document_);
    ASSERT_TRUE(p);
    const int pid = p->child().pid;
    const std::string line = readAll(record(pid, ".args"));
    // The line carries the left and top edges and then width and height, not the right and bottom
    // edges.
    const viewers::TRect r = viewer(0).BoundsRect();
    // The whole line has to match, so a field added, lost or moved fails. Left and top may be
    // negative, width and height may not, and neither window number may be 0.
    const std::regex shape(";qvrOffice_7;([0-9]+);([1-9][0-9]*);([1-9][0-9]*);(.*);1;0;([0-9]+);0;"
                           "(-?[0-9]+),(-?[0-9]+),([0-9]+),([0-9]+);0;2052;Y;");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    EXPECT_EQ(m[1], std::to_string(viewer(0).ID_u64p()));
    EXPECT_NE(m[2], m[3]) << "play window and cover are two windows";
    EXPECT_EQ(m[4], document_.string());
    EXPECT_EQ(m[5], std::to_string(p->userToken()));
    // Tokens tell one start of a player from another. The launcher never hands out 0, so a 0 here
    // would mean that none was drawn.
    EXPECT_NE(p->userToken(), 0u);
    EXPECT_EQ(m[6], std::to_string(r.Left));
    EXPECT_EQ(m[7], std::to_string(r.Top));
    EXPECT_EQ(m[8], std::to_string(r.Width()));
    EXPECT_EQ(m[9], std::to_string(r.Height()));
    EXPECT_EQ(p->caption(), "qvrOffice_7");
}

TEST_F(OfficeProxy, EditResizeAndLanguageReachTheLinkedPlayer) {
    auto* p = playLinked(0, document_);
    ASSERT_TRUE(p);
    const int pid = p->child().pid;
    ASSERT_TRUE(viewer(0).StartClientEdit());
    EXPECT_TRUE(waitPumping([&] { return gotCommand(pid, "751 1 0 2 30006"); }, 5s));
    ASSERT_TRUE(viewer(0).StopClientEdit());
    EXPECT_TRUE(waitPumping([&] { return gotCommand(pid, "751 0 0 2 30006"); }, 5s));
    const viewers::TRect b = viewer(0).BoundsRect();
    // Half the width and height, so the bounds really differ from those the player was started
    // with.
    viewer(0).SetBoundsRect({b.Left, b.Top, b.Left + b.Width() / 2, b.Top + b.Height() / 2});
    EXPECT_TRUE(waitPumping([&] { return gotCommand(pid, "752 0 0 2 30006"); }, 5s));
    set_->languageChosen(1033);
    EXPECT_TRUE(waitPumping([&] { return gotCommand(pid, "753 0 1033 2 30006"); }, 5s));
}

// Two players run the same document, so nothing but the process and its token tells them apart.
// Stopping one must leave the other running and without a quit.
TEST_F(OfficeProxy, StopEndsItsOwnDocplayerOnly) {
    auto* first = playLinked(0, document_);
    auto* second = playLinked(1, document_);
    ASSERT_TRUE(first && second);
    // The pids are copied now because stopping drops the viewer's content, after which the first
    // proxy can no longer be asked.
    const int firstPid = first->child().pid, secondPid = second->child().pid;
    viewer(0).StopPlay(false);
    EXPECT_TRUE(platform::waitForChildExit(firstPid, 5s).has_value());
    EXPECT_EQ(countCommand(firstPid, "750 "), 1u) << "the stand-in ends on the first of the three";
    EXPECT_TRUE(platform::isProcessRunning(secondPid));
    EXPECT_FALSE(gotCommand(secondPid, "750 "));
}

TEST_F(OfficeProxy, ADocplayerDeafToTheQuitIsEndedAfterTheGrace) {
    ::setenv("FAKE_DOCPLAYER_STUBBORN", "1", 1);
    auto* p = playLinked(0, document_);
    ASSERT_TRUE(p);
    const int pid = p->child().pid;
    viewer(0).StopPlay(false);
    EXPECT_TRUE(waitPumping([&] { return countCommand(pid, "750 ") == 3; }, 5s)) << "three quit messages";
    // The grace runs out in the event loop, so this wait has to keep pumping for the process to be
    // ended at all.
    EXPECT_TRUE(waitPumping([&] { return !platform::isProcessRunning(pid); }, 5s));
}

// What an office file must start with to be the document its ending says.
TEST(OfficeSignature, AFileIsCheckedAgainstItsEnding) {
    testsupport::ScratchDir dir;
    std::string random(3000, '\0');
    uint32_t x = 12345;
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The product
    // wraps round in 32 bits, which is defined for unsigned numbers, and the top byte is the one
    // kept.
    for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    random[0] = 'Q';  // not by chance a signature
    // The lengths are given because both strings end in a zero byte, where a plain C string would
    // stop. The zip start has 6 bytes and the compound one 9.
    const std::string zip("PK\x03\x04\x14\x00", 6), compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9);
    struct Case {
        const char* name;
        std::string bytes;
        bool fits;
    };
    // Two families are kept apart: docx, xlsx and odp want a zip, while doc and ppt want the
    // compound start, so zip.doc and compound.pptx both fail. The ending is read without regard to
    // case, as real.XLSX shows. An empty file and the two bytes "PK" are too short to fit.
    const Case cases[] = {
        {"random.docx", random, false}, {"random.pptx", random, false}, {"random.xls", random, false},
        {"empty.xlsx", "", false},      {"short.docx", "PK", false},    {"zip.doc", zip, false},
        {"real.docx", zip, true},       {"real.XLSX", zip, true},       {"real.odp", zip, true},
        {"old.doc", compound, true},    {"old.ppt", compound, true},    {"compound.pptx", compound, false},
        {"text.rtf", "{\\rtf1 hi", true}, {"plain.rtf", "hello", false}, {"paper.pdf", "%PDF-1.7", true},
        {"notes", random, true},  // no ending: nothing to check against
    };
    for (const Case& c : cases) {
        const auto file = dir.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        const auto why = contents::officeSignatureMismatch(platform::toUtf16(file.string()));
        // An empty reason means that the file fits its ending.
        EXPECT_EQ(why.empty(), c.fits) << c.name << ": " << platform::toUtf8(why);
    }
    // Uses random.docx as the loop above left it, so it must stay after the loop. The reason names
    // the ending, and a file that can't be read gets a reason too instead of passing.
    EXPECT_EQ(contents::officeSignatureMismatch(platform::toUtf16((dir.path() / "random.docx").string())),
              u"not a docx document");
    EXPECT_FALSE(contents::officeSignatureMismatch(platform::toUtf16((dir.path() / "gone.docx").string())).empty());
}

// 3000 random bytes named .docx: docplayer would show them as text. The viewer
// shows the stand-in with the reason; nothing is started, nothing plays.
TEST_F(OfficeProxy, ADocumentThatIsNotWhatItsEndingSaysShowsWhy) {
    const auto file = host_.path() / "garbage.docx";
    {
        std::ofstream out(file, std::ios::binary);
        // The bytes follow a fixed rule and begin with 13 and 252, so they can't be taken for the
        // "PK" of a zip.
        for (int i = 0; i < 3000; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
    }
    EXPECT_EQ(viewer(0).StartPlay_OfficeFile(3, platform::toUtf16(file.string()), false, false),
              viewers::PlayResult::ContentFailed);
    EXPECT_NE(viewer(0).standInText().find(u"not a docx document"), std::u16string::npos)
        << platform::toUtf8(viewer(0).standInText());
    EXPECT_FALSE(viewer(0).ShowsContent_b8p());
    // The size tells the states apart: 41 here, where nothing plays, against the 47 that the
    // OfficeEndings test takes for playing.
    EXPECT_EQ(viewer(0).playStateMessage().size(), 41u);
    EXPECT_EQ(viewer(0).PlayContext_prp().Host_pc16, platform::toUtf16(file.string())) << "the request is kept";
    for (const auto& e : fs::directory_iterator(host_.path()))
        EXPECT_EQ(e.path().filename().string().rfind("docplayer-", 0), std::string::npos) << "docplayer was started";
}

// Every way docplayer can end while it shows: the same line again after each
// of the bounded tries, then the stand-in with the reason; the request stays.
struct OfficeEndingRow {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    testsupport::PlayerEnding ending;
};
// Adds a parameter to the OfficeProxy fixture and changes nothing but the restart policy.
class OfficeEndings : public OfficeProxy, public ::testing::WithParamInterface<OfficeEndingRow> {
protected:
    contents::RestartPolicy restartPolicy() const override {
        contents::RestartPolicy p;
        // Three pauses allow three restarts, hence four starts in all before the viewer gives up.
        // They are short to keep the test quick.
        p.pauses = {50ms, 100ms, 150ms};
        // Needed for the StopsAnswering row: that process is still there, so only its silence can
        // show that it is lost.
        p.silence = 1500ms;
        p.look = 50ms;
        return p;
    }
};

// The walk over the endings is shared code that knows no viewers. The probe gives it what it
// needs: a way to wait while heartbeats are pumped, the pid to act on, and what the viewer shows
// and reports.
TEST_P(OfficeEndings, ComeBackWithTheSameLineThenShowWhy) {
    const auto ending = GetParam().ending;
    ASSERT_EQ(viewer(0).StartPlay_OfficeFile(3, platform::toUtf16(document_.string()), false, false),
              viewers::PlayResult::Started);
    auto* p = proxy(0);
    ASSERT_TRUE(p);
    testsupport::PlayerEndingsProbe probe;
    probe.wait = [&](const std::function<bool()>& c, std::chrono::milliseconds t) { return waitPumping(c, t); };
    // Gives 0 until the child of the same proxy is running and linked, so the walk never acts on a
    // player that hasn't been heard yet. The proxy is compared first: once the viewer has dropped
    // it, p is no longer followed.
    probe.playerPid = [&] { return proxy(0) == p && p->child() && p->linked() ? p->child().pid : 0; };
    probe.shows = [&] { return viewer(0).ShowsContent_b8p(); };
    probe.reportedPlaying = [&] {
        return engine_->face().allViewerInfo().viewers.at(0).info.Playing_b8 || viewer(0).playStateMessage().size() == 47;
    };
    // Both parts are needed. The content must be gone, and the viewer must have kept the failed
    // start, which a plain stop wouldn't show.
    probe.givenUp = [&] { return viewer(0).content() == nullptr && viewer(0).failedStart().has_value(); };
    probe.endByItself = [&](int pid) { testsupport::askToEnd(host_.path(), pid); };
    const auto pids = testsupport::walkPlayerEndings(ending, probe);
    ASSERT_EQ(pids.size(), 4u) << "the first start and three restarts";
    const std::string line = readAll(record(pids[0], ".args"));
    // The line holds the window numbers, the token and the counter's name. Equal lines therefore
    // show that a restart uses the same ones again and draws no new ones.
    for (int pid : pids) EXPECT_EQ(readAll(record(pid, ".args")), line) << "a restart with another line";
    // Covers the player that only stopped answering as well: it must be ended, not just replaced
    // by another.
    for (int pid : pids) {
        EXPECT_TRUE(waitPumping([&] { return !platform::isProcessRunning(pid); }, 10s)) << "left running: " << pid;
    }
    EXPECT_NE(viewer(0).standInText().find(platform::toUtf16(testsupport::endingReason(ending))), std::u16string::npos)
        << platform::toUtf8(viewer(0).standInText());
    EXPECT_FALSE(probe.reportedPlaying());
    EXPECT_EQ(viewer(0).PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, 3);
    EXPECT_EQ(viewer(0).PlayContext_prp().Host_pc16, platform::toUtf16(document_.string()));
}

INSTANTIATE_TEST_SUITE_P(Players, OfficeEndings,
                         ::testing::Values(OfficeEndingRow{"Killed", testsupport::PlayerEnding::Killed},
                                           OfficeEndingRow{"EndsByItself", testsupport::PlayerEnding::EndsByItself},
                                           OfficeEndingRow{"StopsAnswering", testsupport::PlayerEnding::StopsAnswering}),
                         testsupport::RowName{});

// Semicolons divide the fields of the player's line. This path would be read as two fields, "a"
// and "b.docx", and push those after it out of place.
TEST_F(OfficeProxy, APathWithASemicolonStartsNothing) {
    const auto file = host_.path() / "a;b.docx";
    std::ofstream(file) << "x";
    EXPECT_EQ(viewer(0).StartPlay_OfficeFile(3, platform::toUtf16(file.string()), false, false),
              viewers::PlayResult::ContentFailed);
    EXPECT_EQ(set_->players(), 0u);
    for (const auto& e : fs::directory_iterator(host_.path()))
        EXPECT_EQ(e.path().string().find("docplayer-"), std::string::npos) << e.path();
}

// A heartbeat that names no player here, or another start's token, is told to quit twice.
TEST_F(OfficeProxy, ForeignHeartbeatsAreToldToQuit) {
    auto* p = playLinked(0, document_);
    ASSERT_TRUE(p);
    struct Beat {
        const char* name;
        uint64_t viewer;
        uint32_t token;
    };
    // Each row has one thing wrong and the other right: a viewer nobody has with the good token,
    // then the good viewer with the token one too high. So either of the two is enough to be
    // turned away.
    const Beat beats[] = {{"unknown viewer", 12345, p->userToken()}, {"stale token", viewer(0).ID_u64p(), p->userToken() + 1}};
    for (const auto& b : beats) {
        // A fresh socket for each row, so quits answering the first beat can't be counted for the
        // second.
        TClientSocket_UDP stale;
        common::ByteWriter w;
        makeHead(kMainForward, 6004, kComponentOfficePlayer, kComponentHost, 48, kVersionServerAndPlayers).writeTo(w);
        // The body in its order: viewer, two numbers, token and a last 0. That is 8 + 4 x 4 = 24
        // bytes after the head, which makes the 48 that pump() asks for.
        w.u64(b.viewer);
        w.u32(77);
        w.u32(77);
        w.u32(b.token);
        w.u32(0);
        const auto beat = w.take();
        stale.SendBuffer("127.0.0.1", 36963, beat.data(), int32_t(beat.size()));
        int quits = 0;
        // Pumping hands the beat to the set, and the answer comes back to the socket that sent it.
        // One datagram is read in each round. The result of the wait is not used because the count
        // below gives the verdict.
        waitPumping([&] {
            std::vector<uint8_t> got(64);
            sockaddr_in from{};
            const int32_t n = stale.ReceiveBuffer(got.data(), 64, from, 1);
            const auto h = n >= 24 ? RMessageHead_Head::read(std::span<const uint8_t>(got.data(), 24)) : std::nullopt;
            if (h && h->SubType_e16 == 750 && h->MainType_e8 == kMainCommand && h->Recevier_e16 == kComponentOfficePlayer)
                ++quits;
            return quits == 2;
        }, 5s);
        EXPECT_EQ(quits, 2) << b.name;
    }
    EXPECT_TRUE(platform::isProcessRunning(p->child().pid)) << "the linked player is not touched";
}

}  // namespace

namespace {

void writeLanguages(const fs::path& root) { testsupport::writeLanguageLibrary(root); }

}  // namespace

// The operator panel's language box as the host wires it: the language
// manager tells the office players, so only another language reaches them.
TEST_F(OfficeProxy, PanelLanguageSwitchReachesTheDocplayerOnlyForAnotherLanguage) {
    writeLanguages(host_.path());
    TLanguageManager language(host_.path(), [] { return 1033u; });
    ASSERT_EQ(language.GetCurrentLanguageID_u32p(), 1033u);
    language.SetOnLanguageChosen([this](uint32_t id) { set_->languageChosen(id); });
    panel::TFunctionManagerForm::Links links;
    links.language = &language;
    // Declared after the manager it points to, so it is destroyed first.
    panel::TFunctionManagerForm form(std::move(links));
    auto* p = playLinked(0, document_);
    ASSERT_TRUE(p);
    const int pid = p->child().pid;
    // Taken before the switch, to be compared with the title afterwards. The titles begin with the
    // language's number, which makes the change visible.
    const QString before = form.PageTitle();
    EXPECT_FALSE(form.SwitchLanguage(1033));
    EXPECT_TRUE(form.SwitchLanguage(1031));
    EXPECT_TRUE(waitPumping([&] { return gotCommand(pid, "753 0 1031 2 30006"); }, 5s));
    // Checked only after 1031 has arrived: a 1033 sent by the earlier call would have been noted
    // before it.
    EXPECT_FALSE(gotCommand(pid, "753 0 1033 2 30006")) << "the current language went out again";
    EXPECT_EQ(before, "1033:1769");
    EXPECT_EQ(form.PageTitle(), "1031:1769");
}
