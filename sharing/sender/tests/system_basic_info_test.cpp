#include "sharing/sender/system_basic_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"
#include "testsupport/file_rights.h"
#include "testsupport/scratch.h"

namespace sender {
namespace {

constexpr const char* kChildFolder = "SENDER_SETTINGS_CHILD_FOLDER";

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    const auto read = platform::readFile(path, 4096);
    return read.status == platform::FileRead::Status::Read ? read.bytes : std::vector<uint8_t>{};
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

RLocalConfigInfo sample() {
    RLocalConfigInfo info;
    info.ShortCut_Key_u16 = 0x1234;
    info.ShortCut_CTRL_b8 = 1;
    info.ShortCut_SHIFT_b8 = 1;
    info.DefinitionFirst_b8 = 1;
    info.Idle_u8 = 7;
    info.Idle_u16 = 0xBEEF;
    const std::u16string name = u"Präsentation 3";
    std::copy(name.begin(), name.end(), info.Name_ac16.begin());
    const std::u16string address = u"192.168.10.20";
    std::copy(address.begin(), address.end(), info.ServerIP_ac16.begin());
    return info;
}

TEST(SenderSettingsRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    const auto bytes = encodeLocalConfigInfo(sample());
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 7);
    EXPECT_EQ(bytes[6], 0xEF);
    EXPECT_EQ(bytes[7], 0xBE);
    EXPECT_EQ(bytes[8], 'P');
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[12], 0xE4);  // ä, one UTF-16 unit
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[72], '1');
    EXPECT_EQ(bytes[72 + 2 * 12], '0');
    EXPECT_EQ(bytes[327], 0);
    EXPECT_EQ(decodeLocalConfigInfo(bytes), sample());
}

struct FileCase {
    const char* name;
    std::optional<size_t> size;  // nullopt: no file
    bool readsRecord;
    bool deleted;
};

class SenderSettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SenderSettingsFile, StartsFromWhatTheFileHolds) {
    const auto row = GetParam();
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "sc.ifm";
    std::vector<uint8_t> written;
    if (row.size) {
        const auto record = encodeLocalConfigInfo(sample());
        written.assign(record.begin(), record.end());
        written.resize(*row.size, 0x5A);
        writeBytes(path, written);
    }
    TSystemBasicInfo info(dir.path());
    EXPECT_EQ(info.ConfigFile_s16p(), path);
    EXPECT_EQ(info.LocalConfigInfo_rp(), row.readsRecord ? sample() : RLocalConfigInfo{});
    if (!row.readsRecord) {
        EXPECT_EQ(info.LocalConfigInfo_rp().ShortCut_Key_u16, 38);
        EXPECT_EQ(info.LocalConfigInfo_rp().Name_ac16[0], 0);
        EXPECT_EQ(info.LocalConfigInfo_rp().ServerIP_ac16[0], 0);
    }
    EXPECT_EQ(std::filesystem::exists(path), row.size && !row.deleted);
    if (row.size && !row.deleted) {
        EXPECT_EQ(fileBytes(path), written) << "a record read is left as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SenderSettingsFile,
                         ::testing::Values(FileCase{"Missing", std::nullopt, false, false},
                                           FileCase{"Empty", 0, false, true},
                                           FileCase{"OneShort", 327, false, true},
                                           FileCase{"Exact", 328, true, false},
                                           FileCase{"OneLong", 329, false, true},
                                           FileCase{"Large", 100000, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SenderSettingsFile, LocalIdIsTheSharedOne) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(TSystemBasicInfo(dir.path()).LocalID_u64p(), sharing::TArithmeticFunction::CreateLocalID());
}

// Run in a child by SaveIsReadBackByTheNextStart: a fresh process starting on
// the saved file writes back what it read.
TEST(SenderSettingsFile, ChildReportsWhatItRead) {
    const char* folder = std::getenv(kChildFolder);
    if (!folder) GTEST_SKIP() << "runs as the child of SaveIsReadBackByTheNextStart";
    TSystemBasicInfo info{std::filesystem::path(folder)};
    const auto bytes = encodeLocalConfigInfo(info.LocalConfigInfo_rp());
    writeBytes(std::filesystem::path(folder) / "child.bin", {bytes.begin(), bytes.end()});
}

TEST(SenderSettingsFile, SaveIsReadBackByTheNextStart) {
    testsupport::ScratchDir dir;
    TSystemBasicInfo info(dir.path());
    ASSERT_TRUE(info.Save(sample()));
    EXPECT_EQ(info.LocalConfigInfo_rp(), sample());
    const auto saved = fileBytes(dir.path() / "sc.ifm");
    ASSERT_EQ(saved.size(), kLocalConfigInfoSize);

    ::setenv(kChildFolder, dir.path().c_str(), 1);
    const auto child = platform::spawnProcess(platform::currentExecutablePath(),
                                              {"--gtest_filter=SenderSettingsFile.ChildReportsWhatItRead"});
    ::unsetenv(kChildFolder);
    ASSERT_TRUE(child) << platform::errorText(child.error);
    const auto code = platform::waitForChildExit(child.pid, std::chrono::seconds(60));
    if (!code) platform::endProcess(child.pid, std::chrono::seconds(2));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(fileBytes(dir.path() / "child.bin"), saved);
}

TEST(SenderSettingsFile, FailedSaveLeavesTheOldFileWhole) {
    testsupport::ScratchDir dir;
    TSystemBasicInfo info(dir.path());
    ASSERT_TRUE(info.Save(sample()));
    const auto before = fileBytes(dir.path() / "sc.ifm");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    RLocalConfigInfo changed = sample();
    changed.ShortCut_Key_u16 = 65535;
    bool saved = true;
    {
        testsupport::ObeyFileModes modes;
        ASSERT_TRUE(modes.holds());
        saved = info.Save(changed);
    }
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(info.LocalConfigInfo_rp(), changed) << "the record in memory stays";
    EXPECT_EQ(fileBytes(dir.path() / "sc.ifm"), before);
    EXPECT_EQ(TSystemBasicInfo(dir.path()).LocalConfigInfo_rp(), sample());
}

}  // namespace
}  // namespace sender
