/*
 * Checks what a camsdk::Logger leaves on disk: entry layout, message cut, the move to .bak, a
 * missing folder and the choice of folder. Tests that write do so in a ScratchDir of their own and
 * read the files back, which works because log() has closed the file when it returns. The size
 * cases measure one entry with entryLength() and then prefill the log so that the next write lands
 * on an exact size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "libs/camera/util/logger.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One entry, always from the same line, so every call writes the same length.
void writeEntry(camsdk::Logger& log, const std::string& message) {
    log.log(camsdk::LogKind::Info, "src/camera/entry.cpp", 42, 0, "%s", message.c_str());
}

// Writes the message once through a separate logger in its own folder, so the file size is exactly
// one entry. It holds for other loggers too, since the time has a fixed width and the process id
// is the same.
uintmax_t entryLength(const std::string& message) {
    testsupport::ScratchDir dir;
    camsdk::Logger probe("work.log", "error.log", dir.path());
    writeEntry(probe, message);
    return fs::file_size(probe.workPath());
}

TEST(CamLogger, EntriesHaveTheirLayoutAndFile) {
    testsupport::ScratchDir dir;
    camsdk::Logger log("w.log", "e.log", dir.path());
    // The path mixes both separators, and only net.cpp may remain of it.
    log.log(camsdk::LogKind::Info, "a/b\\c/net.cpp", 7, 0, "hello %d", 5);
    log.log(camsdk::LogKind::ErrInfo, "x.cpp", 8, 0, "bad");
    log.log(camsdk::LogKind::ErrCode, "y.cpp", 9, 111, "worse");
    const std::string pid = std::to_string(::getpid());
    const std::string time = R"(\[Time\]:     \d{4}-\d\d-\d\d \d\d:\d\d:\d\d-\d{3}\r\n)";
    EXPECT_TRUE(std::regex_match(readAll(log.workPath()),
                                 std::regex(time + R"(\[Source\]:   net\.cpp\[7\]\()" + pid +
                                            R"(\)\r\n\[Info\]:     hello 5\r\n\r\n)")))
        << readAll(log.workPath());
    // Both error kinds share the error file in call order. Only ErrCode writes its number, so 111
    // appears and the 0 of the first entry does not.
    EXPECT_TRUE(std::regex_match(
        readAll(log.errorPath()),
        std::regex(time + R"(\[Source\]:   x\.cpp\[8\]\()" + pid + R"(\)\r\n\[Err-Info\]: bad\r\n\r\n)" + time +
                   R"(\[Source\]:   y\.cpp\[9\]\()" + pid + R"(\)\r\n\[Err-Code\]: 111\r\n\[Err-Info\]: worse\r\n\r\n)")))
        << readAll(log.errorPath());
}

TEST(CamLogger, MessageIsCutAt599Characters) {
    testsupport::ScratchDir dir;
    camsdk::Logger log("w.log", "e.log", dir.path());
    writeEntry(log, std::string(2000, 'x'));
    const std::string text = readAll(log.workPath());
    // The run of 599 must end in the line break and no run of 600 may exist, which together pin
    // the cut exactly.
    EXPECT_NE(text.find(std::string(599, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(600, 'x')), std::string::npos);
}

struct RotateCase {
    const char* name;
    intmax_t sizeAfterWrite;  // relative to the limit
    bool moved;
};

class CamLoggerRotation : public ::testing::TestWithParam<RotateCase> {};

TEST_P(CamLoggerRotation, MovesToBakOnlyAfterTheWriteThatCrossedTheLimit) {
    const std::string message = "entry";
    const uintmax_t entry = entryLength(message);
    testsupport::ScratchDir dir;
    camsdk::Logger log("cam.log", "cam_err.log", dir.path());
    // If an entry had 100 bytes, OneOver would prefill 20971520 + 1 - 100 = 20971421 bytes, and
    // the write would bring the file to 20971521.
    const uintmax_t prefill = camsdk::Logger::kRotateBytes + GetParam().sizeAfterWrite - entry;
    {
        // resize_file needs an existing file, so one byte creates it and the rest is filled with
        // zeros.
        std::ofstream(log.workPath()).put('\n');
        fs::resize_file(log.workPath(), prefill);
    }
    writeEntry(log, message);
    const fs::path bak = dir.path() / "cam.bak";
    ASSERT_EQ(fs::exists(bak), GetParam().moved);
    if (!GetParam().moved) {
        EXPECT_EQ(fs::file_size(log.workPath()), prefill + entry);
        return;
    }
    EXPECT_EQ(fs::file_size(bak), prefill + entry);
    // The move leaves no work file behind; the next entry creates it afresh and is alone in it.
    EXPECT_FALSE(fs::exists(log.workPath()));
    writeEntry(log, message);
    EXPECT_EQ(fs::file_size(log.workPath()), entry);
    EXPECT_EQ(readAll(log.workPath()).rfind("[Time]:     ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CamLoggerRotation,
                         ::testing::Values(RotateCase{"AtTheLimit", 0, false}, RotateCase{"OneOver", 1, true},
                                           RotateCase{"FarOver", 5000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CamLoggerRotation, ReplacesAnOlderBak) {
    testsupport::ScratchDir dir;
    camsdk::Logger log("cam.log", "cam_err.log", dir.path());
    std::ofstream(dir.path() / "cam.bak") << "old";
    {
        std::ofstream(log.workPath()).put('\n');
        fs::resize_file(log.workPath(), camsdk::Logger::kRotateBytes);
    }
    writeEntry(log, "x");
    // The old backup had 3 bytes, so a size above the limit shows that the rename replaced it.
    EXPECT_GT(fs::file_size(dir.path() / "cam.bak"), camsdk::Logger::kRotateBytes);
}

TEST(CamLogger, MissingFolderWritesNothingAndFailsNothing) {
    testsupport::ScratchDir dir;
    const fs::path missing = dir.path() / "absent";
    camsdk::Logger log("w.log", "e.log", missing);
    writeEntry(log, "lost");
    log.log(camsdk::LogKind::ErrCode, "f.cpp", 1, 2, "lost too");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CamLogger, FolderComesFromTheEnvironment) {
    const char* before = std::getenv("CAMSDK_LOG_DIR");
    // Copied, since setenv may invalidate the string that getenv returned.
    const std::string saved = before ? before : "";
    ::setenv("CAMSDK_LOG_DIR", "/some/where", 1);
    EXPECT_EQ(camsdk::Logger::logFolder(), fs::path("/some/where"));
    ::unsetenv("CAMSDK_LOG_DIR");
    ::setenv("XDG_STATE_HOME", "/state", 1);
    // The state folder gets camlog appended, while CAMSDK_LOG_DIR is used as given.
    EXPECT_EQ(camsdk::Logger::logFolder(), fs::path("/state/camlog"));
    if (before) ::setenv("CAMSDK_LOG_DIR", saved.c_str(), 1);
}

}  // namespace
