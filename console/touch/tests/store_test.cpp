/*
 * Checks how the touch console's login store is written to disk and read back. A login through the
 * message manager at a fake control server writes the store, and another manager made on the same
 * two files then shows what the disk holds, not what the first one remembers. The clear layout is
 * built by hand and one store is sealed under a different key, to see how reading copes with each.
 * Missing, cut and overlong input goes straight to loadLocalInfo, without a login.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "console/multi/tests/fake_control_server.h"
#include "console/touch/local_info.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    return platform::readFile(p, 1 << 20).bytes;
}

bool holds(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The old layout: the password in clear in its field.
std::vector<uint8_t> clearStore(const std::string& addr, std::u16string_view user, std::u16string_view password) {
    // Bytes that are not written below stay zero, so each field's unused tail is zero too.
    std::vector<uint8_t> b(console::touch::kLocalInfoSize, 0);
    // Low byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345.
    b[0] = 0x39;  // port 12345, forced to the default on reading
    b[1] = 0x30;
    std::copy(addr.begin(), addr.end(), b.begin() + 2);
    // Texts take two bytes a character and just the low one is written, so the arguments must be
    // plain ASCII. The name starts at 258 and the password at 354, which leaves (354 - 258) / 2 =
    // 48 characters before a name would run into the password.
    for (size_t i = 0; i < user.size(); ++i) b[258 + 2 * i] = static_cast<uint8_t>(user[i]);
    for (size_t i = 0; i < password.size(); ++i) b[354 + 2 * i] = static_cast<uint8_t>(password[i]);
    return b;
}

struct StoreRig {
    StoreRig() {
        testsupport::coreApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
    }
    // Each call gives a fresh manager on the same store and key files, so a later one has to read
    // what an earlier one saved.
    std::unique_ptr<console::touch::TQDMX_MessageManager> make() {
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        return std::make_unique<console::touch::TQDMX_MessageManager>(s);
    }
    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
};

const std::u16string kPassword = u"Sesame-0123456789-0123456789-0123456789-abcdefgh";  // 48 characters

}  // namespace

TEST(TouchStore, TheSameLoginDoesNotRewriteASealedStore) {
    StoreRig rig;
    const auto file = rig.dir.path() / "Local.ifm";
    // The store's port reads back as the default; the fake's port is another,
    // so the unchanged login is the one made again in the same run.
    auto links = rig.make();
    ASSERT_TRUE(links->Login_BXOG("127.0.0.1", rig.server.port(), u"admin", kPassword));
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto first = readAll(file);
    // An hour back, so that a rewrite shows in the time even where the file system's clock is
    // coarse. The stamp is then read back from the file, because the time set may be rounded.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = std::filesystem::last_write_time(file);
    ASSERT_TRUE(links->Login_BXOG("127.0.0.1", rig.server.port(), u"admin", kPassword));
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    EXPECT_EQ(readAll(file), first);
    // A changed password is kept, and reads back whole.
    ASSERT_TRUE(links->Login_BXOG("127.0.0.1", rig.server.port(), u"admin", u"other"));
    EXPECT_NE(std::filesystem::last_write_time(file), stamp);
    const auto again = rig.make()->LocalInfo_rp();
    EXPECT_EQ(again.Password_ac16, u"other");
    EXPECT_EQ(again.Addr_ac8, "127.0.0.1");
    EXPECT_EQ(again.Port_u16, console::touch::kDefaultPort);
}

TEST(TouchStore, AnOldClearStoreIsReadAndRewrittenSealedAtOnce) {
    StoreRig rig;
    const auto file = rig.dir.path() / "Local.ifm";
    const std::string password = "Sesame-Open";
    {
        // The inner block closes the stream, so the bytes are in the file before the manager reads
        // it.
        std::ofstream out(file, std::ios::binary);
        const auto bytes = clearStore("127.0.0.1", u"admin", u"Sesame-Open");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto links = rig.make();
    const auto info = links->LocalInfo_rp();
    EXPECT_EQ(info.Port_u16, console::touch::kDefaultPort);
    EXPECT_EQ(info.UserName_ac16, u"admin");
    EXPECT_EQ(info.Password_ac16, u"Sesame-Open");
    // Nothing changed, yet the clear password goes.
    ASSERT_TRUE(links->Login_BXOG("127.0.0.1", rig.server.port(), info.UserName_ac16, info.Password_ac16));
    const auto bytes = readAll(file);
    EXPECT_GT(bytes.size(), console::touch::kLocalInfoSize);
    EXPECT_FALSE(holds(bytes, {password.begin(), password.end()}));
    // clearStore follows each character with a zero byte, so the search for the bare characters
    // above would miss a password left in that form.
    std::vector<uint8_t> wide;
    for (char c : password) {
        wide.push_back(static_cast<uint8_t>(c));
        wide.push_back(0);
    }
    EXPECT_FALSE(holds(bytes, wide));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(rig.make()->LocalInfo_rp().Password_ac16, u"Sesame-Open");
}

TEST(TouchStore, ASealedPasswordThatDoesNotOpenLeavesItToTheUser) {
    StoreRig rig;
    const auto file = rig.dir.path() / "Local.ifm";
    {
        // Sealed under other.key, while the rig's manager opens the store with secret.key: the
        // name still reads, the password comes back empty.
        platform::SecretStore other(rig.dir.path() / "other.key");
        ASSERT_EQ(console::touch::saveLocalInfo(file, {console::touch::kDefaultPort, "127.0.0.1", u"admin", kPassword},
                                                other),
                  0);
    }
    auto links = rig.make();
    EXPECT_EQ(links->LocalInfo_rp().UserName_ac16, u"admin");
    EXPECT_TRUE(links->LocalInfo_rp().Password_ac16.empty());
}

TEST(TouchStore, CutAndMissingFilesKeepTheDefaults) {
    StoreRig rig;
    const auto file = rig.dir.path() / "Local.ifm";
    platform::SecretStore secrets(rig.dir.path() / "secret.key");
    EXPECT_EQ(console::touch::loadLocalInfo(file, secrets).info, console::touch::RLocalInfo{});
    {
        std::ofstream out(file, std::ios::binary);
        // 100 bytes end inside the address field, which runs from 2 up to the name at 258.
        out << std::string(100, 'x');
    }
    EXPECT_EQ(console::touch::loadLocalInfo(file, secrets).info, console::touch::RLocalInfo{});
    // A sealed text whose count runs past the file.
    auto bytes = clearStore("10.0.0.1", u"admin", u"");
    // Low byte first, FF 0F is 4095, and a single byte follows it.
    bytes.push_back(0xFF);
    bytes.push_back(0x0F);
    bytes.push_back('w');
    ASSERT_EQ(platform::replaceFile(file, bytes), 0);
    const auto read = console::touch::loadLocalInfo(file, secrets);
    EXPECT_TRUE(read.info.Password_ac16.empty());
    EXPECT_EQ(read.info.Port_u16, console::touch::kDefaultPort);
}
