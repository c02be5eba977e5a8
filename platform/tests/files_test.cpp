#include "platform/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/scratch.h"

namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

void put(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct ModeCase {
    const char* name;
    platform::FileAccess access;
    int oldMode;  // -1: no old file
    int expected;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
class ReplacedFileMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ReplacedFileMode, FollowsTheAccessAsked) {
    const auto& c = GetParam();
    const mode_t previous = ::umask(022);
    testsupport::ScratchDir dir;
    const auto file = dir.path() / "record.ifm";
    if (c.oldMode >= 0) {
        put(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    EXPECT_EQ(platform::replaceFile(file, bytesOf("new"), c.access), 0);
    ::umask(previous);
    EXPECT_EQ(platform::fileMode(file), c.expected);
    const auto read = platform::readFile(file, 100);
    EXPECT_EQ(read.bytes, bytesOf("new"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedFileMode,
    ::testing::Values(ModeCase{"SharedNew", platform::FileAccess::Shared, -1, 0644},
                      ModeCase{"SharedKeepsOld", platform::FileAccess::Shared, 0640, 0640},
                      ModeCase{"OwnerOnlyNew", platform::FileAccess::OwnerOnly, -1, 0600},
                      ModeCase{"OwnerOnlyOverWide", platform::FileAccess::OwnerOnly, 0666, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFile, TellsMissingFromUnreadableAndTooLarge) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(platform::readFile(dir.path() / "none", 10).status, platform::FileRead::Status::Missing);
    put(dir.path() / "ten", "0123456789");
    EXPECT_EQ(platform::readFile(dir.path() / "ten", 10).status, platform::FileRead::Status::Read);
    const auto big = platform::readFile(dir.path() / "ten", 9);
    EXPECT_EQ(big.status, platform::FileRead::Status::Failed);
    EXPECT_EQ(big.error, EFBIG);
    EXPECT_EQ(platform::readFile(dir.path(), 10).status, platform::FileRead::Status::Failed)
        << "a folder is no file";
}

// Larger than one read of the file: the part read before the limit was hit
// used to come with the failure, and was taken for the file.
TEST(ReadFile, AFailedReadHandsOverNoBytes) {
    testsupport::ScratchDir dir;
    put(dir.path() / "big", std::string(40 * 1024, 'x'));
    const auto big = platform::readFile(dir.path() / "big", 20 * 1024);
    EXPECT_EQ(big.status, platform::FileRead::Status::Failed);
    EXPECT_TRUE(big.bytes.empty()) << big.bytes.size() << " bytes of a file that was not read";
}

TEST(SetFileAside, KeepsTheFileAsBad) {
    testsupport::ScratchDir dir;
    put(dir.path() / "list", "kept");
    ASSERT_EQ(platform::setFileAside(dir.path() / "list"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "list"));
    EXPECT_EQ(platform::readFile(dir.path() / "list.bad", 10).bytes, (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(platform::setFileAside(dir.path() / "gone"), ENOENT);
}

TEST(MakeFolders, GivesOnlyTheNewLevelsTheAccess) {
    testsupport::ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto leaf = dir.path() / "System" / "User";
    EXPECT_EQ(platform::makeFolders(leaf, platform::FileAccess::OwnerOnly), 0);
    EXPECT_EQ(platform::fileMode(dir.path() / "System"), 0700);
    EXPECT_EQ(platform::fileMode(leaf), 0700);
    EXPECT_EQ(platform::fileMode(dir.path()), 0755) << "an existing level stays as it was";
    EXPECT_EQ(platform::makeFolders(leaf), 0) << "existing folders are no error";

    put(dir.path() / "file", "x");
    EXPECT_EQ(platform::makeFolders(dir.path() / "file" / "sub"), ENOTDIR);
}

TEST(RemoveFile, AMissingFileIsNoError) {
    testsupport::ScratchDir dir;
    put(dir.path() / "a", "x");
    EXPECT_EQ(platform::removeFile(dir.path() / "a"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
    EXPECT_EQ(platform::removeFile(dir.path() / "a"), 0);
}

}  // namespace
