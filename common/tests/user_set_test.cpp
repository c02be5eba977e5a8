/*
 * Runs common::TUserSet against a scratch folder and compares its answers with the bytes and modes
 * left on disk. The helpers write and read the user file directly, so a test can plant an
 * earlier-form or damaged file before the object is built, or inspect the result afterwards. A
 * second TUserSet on the same folder plays a restarted process or another running copy; the file
 * is what the two share.
 */
#include "common/config/user_set.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/digest.h"
#include "platform/files.h"
#include "testsupport/scratch.h"

namespace {

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The stream does not make folders; with the parent absent the open would fail silently and
    // the bytes would be lost.
    std::filesystem::create_directories(path.parent_path());
    // Opening truncates, so shorter content leaves no old tail; the temporary stream closes at the
    // end of the statement, before any reader opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first, no terminator and no bounds check: the caller must leave 2 * text.size() bytes
// after the offset.
void putUtf16(std::vector<uint8_t>& out, size_t offset, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        out[offset + 2 * i] = static_cast<uint8_t>(text[i]);
        out[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

// What the earlier programs wrote: name and password in clear, 24 units each.
std::vector<uint8_t> oldForm(std::u16string_view name, std::u16string_view password) {
    // The zero fill supplies the padding behind both texts. The password starts at byte 48 because
    // 24 units of two bytes come before it.
    std::vector<uint8_t> file(common::kUserFileSizeOld, 0);
    putUtf16(file, 0, name);
    putUtf16(file, 48, password);
    return file;
}

struct Folder {
    // Members are initialised in declaration order and each path builds on the one before, so
    // these three lines must not be reordered.
    testsupport::ScratchDir dir;
    std::filesystem::path system = dir.path() / "System";
    std::filesystem::path file = system / "User" / "Users.ifm";
};

struct CheckCase {
    const char* name;
    std::u16string user;
    std::u16string password;
    bool accepted;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
class BuiltInAccount : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BuiltInAccount, AppliesWithoutAFile) {
    const auto& c = GetParam();
    Folder f;
    common::TUserSet users{f.system};
    EXPECT_EQ(users.UserInfo_rp(), u"admin");
    EXPECT_EQ(users.CheckUser(c.user, c.password), c.accepted);
    EXPECT_FALSE(std::filesystem::exists(f.file)) << "reading never creates the file";
}

// The name must match exactly: letter case, a trailing space and an embedded NUL all count. The
// explicit length 7 keeps the NUL and the x; without it the string would end at "admin" and be the
// accepted account.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInAccount,
    ::testing::Values(CheckCase{"Exact", u"admin", u"", true},
                      CheckCase{"OtherLetterCase", u"Admin", u"", false},
                      CheckCase{"AllCapitals", u"ADMIN", u"", false},
                      CheckCase{"TrailingSpace", u"admin ", u"", false},
                      CheckCase{"SomePassword", u"admin", u"admin", false},
                      CheckCase{"EmptyName", u"", u"", false},
                      CheckCase{"EmbeddedNul", std::u16string(u"admin\0x", 7), u"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The account passed in replaces admin with the empty password; it is not added beside it.
TEST(UserSet, TheBuiltInAccountComesFromTheSetting) {
    Folder f;
    common::TUserSet users{f.system, {u"operator", u"wall-pass"}};
    EXPECT_TRUE(users.CheckUser(u"operator", u"wall-pass"));
    EXPECT_FALSE(users.CheckUser(u"admin", u""));
    EXPECT_FALSE(users.CheckUser(u"operator", u""));
}

TEST(UserSet, AnEarlierFormFileIsAcceptedAndRewrittenForItsOwner) {
    Folder f;
    writeBytes(f.file, oldForm(u"wall", u"secret"));
    // Starting from 0644 makes the 0600 check below prove that the mode was tightened.
    ASSERT_EQ(::chmod(f.file.c_str(), 0644), 0);

    common::TUserSet users{f.system};
    EXPECT_EQ(users.UserInfo_rp(), u"wall");
    EXPECT_TRUE(users.CheckUser(u"wall", u"secret"));
    EXPECT_FALSE(users.CheckUser(u"admin", u""));
    // No Save was called, so loading and checking alone must have rewritten the file.
    const auto file = readBytes(f.file);
    EXPECT_EQ(file.size(), common::kUserFileSize);
    EXPECT_EQ(platform::fileMode(f.file), 0600);
    // "secret" as little-endian UTF-16, the way the earlier form held it; a search that returns
    // end() found no trace.
    const std::vector<uint8_t> clear{'s', 0, 'e', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0};
    EXPECT_EQ(std::search(file.begin(), file.end(), clear.begin(), clear.end()), file.end())
        << "no password in clear is left behind";

    // Loads the rewritten file, which shows that the conversion kept the password usable.
    common::TUserSet again{f.system};
    EXPECT_TRUE(again.CheckUser(u"wall", u"secret"));
}

// The control server reads the file the host wrote: the layout is fixed.
TEST(UserSet, SavedFileHasTheCurrentLayout) {
    Folder f;
    common::TUserSet users{f.system};
    ASSERT_TRUE(users.Save(u"op", u"pw"));
    const auto file = readBytes(f.file);
    // A literal size, so that changing the constant alone cannot carry this test along with it.
    ASSERT_EQ(file.size(), 100u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 6),
              (std::vector<uint8_t>{'o', 0, 'p', 0, 0, 0}));
    // Two characters fill bytes 0 to 3; the rest of the 48-byte name field must be zero.
    EXPECT_TRUE(std::all_of(file.begin() + 4, file.begin() + 48, [](uint8_t b) { return b == 0; }));
    // The digest covers the 16 salt bytes at 48 followed by the password's UTF-16 bytes without a
    // terminator; its 32 bytes stand at 64 to 95.
    std::vector<uint8_t> salted(file.begin() + 48, file.begin() + 64);
    salted.insert(salted.end(), {'p', 0, 'w', 0});
    const auto digest = platform::sha256(salted);
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), file.begin() + 64));
    // The format number 1 as four little-endian bytes; DamagedFile alters the first of them.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 96, file.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(UserSet, SaveReplacesThePasswordAlsoForTheNextProcess) {
    Folder f;
    {
        // The block ends this object's life first, so the answers after it can come only from the
        // file.
        common::TUserSet users{f.system};
        ASSERT_TRUE(users.Save(u"admin", u"first"));
        ASSERT_TRUE(users.Save(u"admin", u"second"));
        EXPECT_FALSE(users.CheckUser(u"admin", u"first"));
        EXPECT_FALSE(users.CheckUser(u"admin", u""));
        EXPECT_TRUE(users.CheckUser(u"admin", u"second"));
    }
    common::TUserSet restarted{f.system};
    EXPECT_FALSE(restarted.CheckUser(u"admin", u"first"));
    EXPECT_TRUE(restarted.CheckUser(u"admin", u"second"));
    EXPECT_EQ(platform::fileMode(f.file), 0600);
    EXPECT_EQ(platform::fileMode(f.file.parent_path()), 0700);
}

TEST(UserSet, TwoSavesOfOnePasswordUseFreshSalts) {
    Folder f;
    common::TUserSet users{f.system};
    ASSERT_TRUE(users.Save(u"admin", u"same"));
    const auto first = readBytes(f.file);
    ASSERT_TRUE(users.Save(u"admin", u"same"));
    // Name and password are equal in both saves, so a repeated salt would give identical files.
    EXPECT_NE(readBytes(f.file), first);
}

struct LengthCase {
    size_t characters;
    size_t kept;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.characters << " characters"; }
class LongName : public ::testing::TestWithParam<LengthCase> {};

// The name field has 24 units and one is the terminator, which leaves 23 characters. Name and
// password are tried again through a second object, so the cut must hold in memory and in the
// file.
TEST_P(LongName, IsCutToTwentyThreeCharacters) {
    const auto [characters, kept] = GetParam();
    Folder f;
    std::u16string name;
    for (size_t i = 0; i < characters; ++i) name += static_cast<char16_t>(u'a' + i % 26);
    common::TUserSet users{f.system};
    ASSERT_TRUE(users.Save(name, u"pw"));
    const auto cut = name.substr(0, kept);
    EXPECT_EQ(users.UserInfo_rp(), cut);
    common::TUserSet restarted{f.system};
    EXPECT_EQ(restarted.UserInfo_rp(), cut);
    EXPECT_TRUE(restarted.CheckUser(cut, u"pw"));
    // CheckUser does not cut what it is given: the full 24-character name differs from the 23
    // stored and is refused, while a 23-character name is its own cut and passes.
    EXPECT_EQ(restarted.CheckUser(name, u"pw"), characters == kept);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName,
                         ::testing::Values(LengthCase{1, 1}, LengthCase{22, 22}, LengthCase{23, 23},
                                           LengthCase{24, 23}, LengthCase{40, 23}));

struct DamageCase {
    const char* name;
    size_t size;          // the file is cut or padded to this size
    uint8_t formatByte;   // byte 96 of a 100-byte file
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, LeavesTheBuiltInAccount) {
    const auto& c = GetParam();
    Folder f;
    {
        common::TUserSet writer{f.system};
        ASSERT_TRUE(writer.Save(u"wall", u"secret"));
    }
    auto bytes = readBytes(f.file);
    // Starts from a valid file, so each case spoils just its length or its format byte; growing
    // pads with 0xA5.
    bytes.resize(c.size, 0xA5);
    // The guard keeps the write inside the vector for the shorter cases.
    if (c.size > 96) bytes[96] = c.formatByte;
    writeBytes(f.file, bytes);

    common::TUserSet users{f.system};
    EXPECT_EQ(users.UserInfo_rp(), u"admin");
    EXPECT_TRUE(users.CheckUser(u"admin", u""));
    EXPECT_FALSE(users.CheckUser(u"wall", u"secret"));
    // Comparing with the exact bytes planted also catches a file rewritten at the same size.
    EXPECT_EQ(readBytes(f.file), bytes) << "a damaged file is left for inspection";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(DamageCase{"Empty", 0, 1}, DamageCase{"OneByte", 1, 1},
                      DamageCase{"HalfName", 30, 1}, DamageCase{"OneShortOfOld", 95, 1},
                      DamageCase{"OneOverOld", 97, 1}, DamageCase{"OneShort", 99, 1},
                      DamageCase{"OneOver", 101, 1}, DamageCase{"Oversized", 4096, 1},
                      DamageCase{"FormatTwo", 100, 2}, DamageCase{"FormatZero", 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserSet, AFileThatCannotBeWrittenKeepsTheOldAccount) {
    Folder f;
    common::TUserSet users{f.system};
    ASSERT_TRUE(users.Save(u"wall", u"secret"));
    std::filesystem::remove(f.file);
    // A folder blocks the write even for root, whom permission bits would not stop. The saved file
    // has to go first to free the name.
    std::filesystem::create_directory(f.file);  // a folder where the file belongs
    EXPECT_FALSE(users.Save(u"other", u"pw"));
    // The failed Save must leave the account in memory untouched as well.
    EXPECT_EQ(users.UserInfo_rp(), u"wall");
    EXPECT_TRUE(users.CheckUser(u"wall", u"secret"));
}

TEST(UserSet, RefreshPicksUpAFileWrittenByAnotherCopy) {
    Folder f;
    // Both objects are built before the save, so both begin with the built-in account.
    common::TUserSet server{f.system};
    common::TUserSet panel{f.system};
    ASSERT_TRUE(panel.Save(u"wall", u"new"));
    // Still the old account: CheckUser does not reread the file, and the change arrives with
    // Refresh.
    EXPECT_TRUE(server.CheckUser(u"admin", u""));
    server.Refresh();
    EXPECT_TRUE(server.CheckUser(u"wall", u"new"));
    EXPECT_FALSE(server.CheckUser(u"admin", u""));
}

}  // namespace
