/*
 * Runs the touch console's startup steps against a fake control server and checks which files end
 * up in a scratch Touch folder. The cases log in, choose how the server answers each file number,
 * and then call run, which lists the hook and progress calls in the order they came. Files that
 * already exist, a refusal and a stalled sender are covered. The last case needs no server and
 * parses the restart mark from sample command lines.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "console/multi/tests/fake_control_server.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/startup.h"
#include "platform/files.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using console_test::FileAnswer;

namespace {

struct StartupRig {
    StartupRig() {
        testsupport::coreApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        links = std::make_unique<console::touch::TQDMX_MessageManager>(s);
        folders.root = dir.path() / "Touch";
    }
    bool login() { return links->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"); }
    // Returns the run as one list of numbers: progress steps as they are, -2 for the depot hook
    // and -3 for the cases hook. Those two hooks only note that they were called.
    std::vector<int> run() {
        std::vector<int> steps;
        console::touch::StartupHooks hooks;
        hooks.depot = [&](const console::touch::FilesProgress&) { steps.push_back(-2); };
        hooks.cases = [&](const console::touch::FilesProgress&) { steps.push_back(-3); };
        hooks.progress = [&](int step) { steps.push_back(step); };
        console::touch::runStartupSteps(*links, folders, hooks);
        return steps;
    }
    // Declared before links, as server is, so the link manager is destroyed while its directory
    // and the server still exist.
    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    std::unique_ptr<console::touch::TQDMX_MessageManager> links;
    console::touch::TouchFolders folders;
};

std::vector<uint8_t> contentOf(const std::filesystem::path& p) { return platform::readFile(p, 1 << 24).bytes; }

// A failed ASSERT_EQ leaves only this helper; the case is marked as failed but goes on.
void write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    ASSERT_EQ(platform::replaceFile(p, bytes), 0);
}

}  // namespace

TEST(TouchStartup, TheStepsFetchIntoTheTouchTreeInOrder) {
    StartupRig rig;
    ASSERT_TRUE(rig.login());
    rig.server.setFile(2213, FileAnswer::Send, {1, 2, 3, 4});
    rig.server.setFile(2207, FileAnswer::Send, {0x89, 'P', 'N', 'G'});
    // The depot hook falls between steps 1 and 2, the cases hook between 2 and 3.
    EXPECT_EQ(rig.run(), (std::vector<int>{1, -2, 2, -3, 3, 4}));
    EXPECT_EQ(contentOf(rig.folders.SplitTemplates()), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(contentOf(rig.folders.Logo()), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST(TouchStartup, AnExistingSplitTemplateFileIsNotFetchedAndTheLogoAlwaysIs) {
    StartupRig rig;
    ASSERT_TRUE(rig.login());
    // Both old contents differ from what the server offers, so the bytes read back tell a kept
    // file from a fetched one.
    write(rig.folders.SplitTemplates(), {9, 9});
    write(rig.folders.Logo(), {7});
    rig.server.setFile(2213, FileAnswer::Send, {1, 2, 3, 4});
    rig.server.setFile(2207, FileAnswer::Send, {5, 6});
    rig.run();
    EXPECT_EQ(rig.server.fileRequests(2213), 0);
    EXPECT_EQ(contentOf(rig.folders.SplitTemplates()), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(rig.server.fileRequests(2207), 1);
    EXPECT_EQ(contentOf(rig.folders.Logo()), (std::vector<uint8_t>{5, 6}));
}

TEST(TouchStartup, ABareRefusalOfTheLogoLeavesNoLogo) {
    StartupRig rig;
    ASSERT_TRUE(rig.login());
    // With an old logo in place first, its absence at the end shows that the refusal removed it.
    write(rig.folders.Logo(), {7});
    rig.server.setFile(2207, FileAnswer::Refuse, {});
    rig.run();
    EXPECT_EQ(rig.server.fileRequests(2207), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.folders.Logo()));
    EXPECT_FALSE(std::filesystem::exists(rig.folders.SplitTemplates()));
}

TEST(TouchStartup, AStalledSenderIsGivenUpAndLeavesNoPartialFile) {
    StartupRig rig;
    ASSERT_TRUE(rig.login());
    rig.server.setFileService([](testsupport::PlainStream& s, const std::vector<uint8_t>& request) {
        const auto h = RMessageHead_Head::read(request);
        // Requests for other files get a short answer at once, so only the split templates stall
        // partway through a body.
        if (h->SubType_e16 != 2213) {
            s.sendAll({0xFF, 0xFF, 0xFF, 0xFF});
            s.seesClose(std::chrono::seconds(20));
            return;
        }
        // The head announces 24 + 1000 bytes but only 300 of the body follow, so 700 stay
        // outstanding and the receiver has to give up on its own.
        auto bytes = makeHead(kMainQuery, 2000, kComponentControlServer, kComponentTouchConsole, 24 + 1000).bytes();
        bytes.resize(bytes.size() + 300, 0x42);
        s.sendAll(bytes);
        // Holds the connection open without another byte.
        s.seesClose(std::chrono::seconds(30));
    });
    rig.run();
    EXPECT_FALSE(std::filesystem::exists(rig.folders.SplitTemplates()));
    // Any entry counts as a failure, so a partial file under another name is caught too. The
    // iterator throws if the folder is missing, so the run must have created it.
    for (const auto& e : std::filesystem::directory_iterator(rig.folders.SplitTemplates().parent_path()))
        ADD_FAILURE() << "left behind: " << e.path();
}

TEST(TouchStartup, TheRestartMarkCarriesAddressAndUser) {
    // The mark may follow other text, the semicolon after the user may be missing, and either
    // field may be empty: ";Restart;;admin;" gives an empty address and the user admin. The mark
    // alone still counts as a restart.
    struct Row {
        const char* line;
        bool restart;
        std::string address;
        std::u16string user;
    } rows[] = {
        {"touchconsole", false, "", u""},
        {"touchconsole ;Restart;10.0.0.5;admin;", true, "10.0.0.5", u"admin"},
        {"touchconsole x;Restart;10.0.0.5;operator", true, "10.0.0.5", u"operator"},
        {"touchconsole ;Restart;", true, "", u""},
        {"touchconsole ;Restart;;admin;", true, "", u"admin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(console::hasRestartMark(row.line), row.restart);
        const auto parsed = console::touch::parseRestart(row.line);
        // Both functions must agree on whether the mark is there.
        ASSERT_EQ(parsed.has_value(), row.restart);
        if (!parsed) continue;
        EXPECT_EQ(parsed->address, row.address);
        EXPECT_EQ(parsed->user, row.user);
    }
}
