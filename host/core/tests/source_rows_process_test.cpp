// The real host carrying out the consoles' web-site and application edits
// (529-532): each presses the operator panel's button, so the list file, the
// control server's list and the sub-controller's notice come out as after the
// operator's own press, and no question box waits for an answer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_port_peer.h"
#include "host/core/tests/host_process_rig.h"
#include "host/panel/lists/app_list_file.h"
#include "host/panel/lists/website_list_view.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "platform/secret_store.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using Peer = HostPortPeer;

Bytes wallCommand(uint16_t subType, const Bytes& body, int16_t value = 0) {
    auto head = makeHead(kMainCommand, subType, kComponentSubController, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n16 = value;
    Bytes m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

Bytes siteBody(uint8_t kernel, std::u16string_view name, std::u16string_view url, uint8_t autoLogin,
               std::u16string_view user, std::u16string_view password, uint8_t timed, int32_t period) {
    common::ByteWriter w;
    w.u8(kernel);
    writeCountedString(w, name);
    writeCountedString(w, url);
    w.u8(autoLogin);
    writeCountedString(w, user);
    writeCountedString(w, password);
    w.u8(timed);
    w.u32(static_cast<uint32_t>(period));
    return w.take();
}

Bytes notice(uint16_t subType) { return makeHead(kMainCommand, subType, kComponentHost, kComponentSubController).bytes(); }

class SourceRowsProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        useOwnConfigFolder();
        // Bound inside the test's own network, which the base has just entered.
        server_.emplace(kComponentControlServer, 12421);
        subController_.emplace(kComponentSubController, 12321);
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        ASSERT_TRUE(server_->login(kVersionServerAndPlayers)) << "component " << server_->component;
        ASSERT_TRUE(subController_->login(kVersionHostAndConsoles)) << "component " << subController_->component;
    }
    fs::path tvi() const { return tree_.path() / "System" / "TVI"; }
    std::vector<panel::RWebsiteSite> sites() {
        platform::SecretStore store(tree_.path() / "config" / "wallhost" / "secret.key");
        return panel::decodeWebsiteFile(platform::readFile(tvi() / "ti.ifm", 1 << 20).bytes, &store).sites;
    }
    std::vector<panel::RAppProgram> programs() {
        return panel::decodeAppFile(platform::readFile(tvi() / "Ai.ifm", 1 << 20).bytes, [] { return uint64_t{0}; });
    }

    std::optional<Peer> server_;
    std::optional<Peer> subController_;
};

TEST_F(SourceRowsProcess, SitesAreAddedAndAllDeletedAsByTheButtons) {
    subController_->send(wallCommand(529, siteBody(1, u"新闻", u"a.com", 1, u"ann", u"pw", 1, 75), 1));
    const auto added = subController_->waitFor(kMainCommand, 529, 10s);
    ASSERT_TRUE(added) << "no notice 529";
    EXPECT_EQ(*added, notice(529));
    const auto list = server_->waitFor(kMainQuery, 206, 5s, 1);
    ASSERT_TRUE(list);
    auto stored = sites();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name_s16, u"新闻");
    EXPECT_EQ(stored[0].Site_s16, u"https://www.a.com") << "Value_n16 1 asks for the smart address";
    EXPECT_EQ(stored[0].Browser_u8, 1);
    EXPECT_TRUE(stored[0].AutoLogon_b8);
    EXPECT_EQ(stored[0].UserName_s16, u"ann");
    EXPECT_EQ(stored[0].Password_s16, u"pw");
    EXPECT_TRUE(stored[0].TimedUpdate_b8);
    EXPECT_EQ(stored[0].UpdateTime_u32, 75u);
    EXPECT_EQ(*list, panel::websiteListMessage(stored));

    subController_->send(wallCommand(529, siteBody(0, u"", u"192.168.1.5", 0, u"", u"", 0, 30), 0));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 529, 10s));
    stored = sites();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].Site_s16, u"192.168.1.5") << "Value_n16 0: the address as sent";

    // A cut site changes nothing and is noticed to nobody.
    auto cut = wallCommand(529, siteBody(0, u"x", u"b.com", 0, u"", u"", 0, 30));
    cut.resize(cut.size() - 3);
    cut[4] = static_cast<uint8_t>(cut.size());
    subController_->send(cut);
    common::ByteWriter program;
    for (auto text : {u"p", u"/bin/p", u""}) writeCountedString(program, text);
    subController_->send(wallCommand(531, program.take()));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 531, 10s)) << "the host handles its commands in order";
    EXPECT_EQ(sites().size(), 2u);

    subController_->send(wallCommand(530, {}, -1));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 530, 10s)) << "no notice 530";
    EXPECT_TRUE(sites().empty());
    const auto empty = server_->waitFor(kMainQuery, 206, 5s, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 24u);
}

// A line break would split a site or program into more lines than it has,
// and every one after it would read shifted (a name as an address, a
// password lost): such an edit is refused whole, the next one taken.
TEST_F(SourceRowsProcess, NamesWithALineBreakAreRefusedAndTheNextEditIsKept) {
    for (auto name : {u"Evil\r\nName", u"Evil\nName", u"Evil\rName"})
        subController_->send(wallCommand(529, siteBody(0, name, u"a.com", 0, u"", u"", 0, 30)));
    subController_->send(wallCommand(529, siteBody(0, u"ok", u"https://two.lines\n.com", 0, u"", u"", 0, 30)));
    subController_->send(wallCommand(529, siteBody(0, u"ok", u"b.com", 1, u"user\r\n", u"pw", 0, 30)));
    subController_->send(wallCommand(529, siteBody(0, u"next", u"c.com", 1, u"bob", u"s3cret", 0, 30)));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 529, 10s));
    auto stored = sites();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name_s16, u"next");
    EXPECT_EQ(stored[0].Site_s16, u"c.com");
    EXPECT_EQ(stored[0].UserName_s16, u"bob");
    EXPECT_EQ(stored[0].Password_s16, u"s3cret");

    for (auto texts : std::vector<std::vector<std::u16string>>{
             {u"Two\nLines", u"/bin/a", u""}, {u"a", u"/bin/\r\na", u""}, {u"a", u"/bin/a", u"-x\n-y"}}) {
        common::ByteWriter w;
        for (const auto& t : texts) writeCountedString(w, t);
        subController_->send(wallCommand(531, w.take()));
    }
    common::ByteWriter good;
    for (auto text : {u"after", u"/bin/after", u"-n"}) writeCountedString(good, text);
    subController_->send(wallCommand(531, good.take()));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 531, 10s));
    const auto programs = this->programs();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].Name_s16, u"after");
    EXPECT_EQ(programs[0].EXE_s16, u"/bin/after");
    EXPECT_EQ(programs[0].Param_s16, u"-n");
}

TEST_F(SourceRowsProcess, ProgramsAreAddedAndDeletedByIndex) {
    for (auto name : {u"gimp", u"xterm"}) {
        common::ByteWriter w;
        writeCountedString(w, name);
        writeCountedString(w, std::u16string(u"/usr/bin/") + name);
        writeCountedString(w, u"-n");
        subController_->send(wallCommand(531, w.take()));
        const auto added = subController_->waitFor(kMainCommand, 531, 10s);
        ASSERT_TRUE(added) << "no notice 531";
        EXPECT_EQ(*added, notice(531));
    }
    auto stored = programs();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Name_s16, u"gimp");
    EXPECT_EQ(stored[0].EXE_s16, u"/usr/bin/gimp");
    EXPECT_EQ(stored[0].Param_s16, u"-n");
    EXPECT_NE(stored[0].ID_u64, stored[1].ID_u64);

    subController_->send(wallCommand(532, {}, 2));  // past the end: nothing
    subController_->send(wallCommand(532, {}, 0));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 532, 10s));
    stored = programs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name_s16, u"xterm");
    subController_->send(wallCommand(532, {}, -1));
    ASSERT_TRUE(subController_->waitFor(kMainCommand, 532, 10s));
    EXPECT_TRUE(programs().empty());
}

}  // namespace
