/*
 * Checks which paths the plain file reader agrees to open and which reason it gives for the rest.
 * Each row builds its path in a new scratch folder, opens it, and then either compares the refusal
 * or reads the file to its end. A last case covers the query for free space.
 */
#include "platform/plain_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;

namespace {

struct OpenRow {
    std::string name;
    // Makes the thing to open in the scratch folder; its path.
    std::function<fs::path(const fs::path& dir)> make;
    std::optional<platform::PlainFileRefusal> refusal;  // nullopt: opened
    // Compared only in rows that open.
    uint64_t size = 0;
};

fs::path fileOf(const fs::path& dir, size_t bytes) {
    const auto path = dir / "file.mp4";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path;
}

fs::path linkTo(const fs::path& dir, const fs::path& target) {
    const auto path = dir / "link.mp4";
    fs::create_symlink(target, path);
    return path;
}

fs::path listeningSocket(const fs::path& dir) {
    const auto path = dir / "socket.mp4";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is never written, so the path stays
    // terminated. The bind makes the socket file, which remains in the folder after the descriptor
    // is closed.
    std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::close(fd);
    return path;
}

class PlainFileOpen : public ::testing::TestWithParam<OpenRow> {};

// A FIFO row would hang the case without the check, so each row runs to its end.
TEST_P(PlainFileOpen, OpensOnlyRegularFilesOutsideTheKernelTrees) {
    const auto& row = GetParam();
    testsupport::ScratchDir dir;
    const auto path = row.make(dir.path());
    // No row expects Unreadable, so a refusal that leaves the reason unset fails the comparison.
    auto why = platform::PlainFileRefusal::Unreadable;
    auto file = platform::PlainFileReader::open(path, why);
    if (row.refusal) {
        EXPECT_FALSE(file) << path;
        EXPECT_EQ(why, *row.refusal) << path;
        return;
    }
    ASSERT_TRUE(file) << path << " refused " << static_cast<int>(why);
    EXPECT_EQ(file->size(), row.size);
    // The ten spare bytes show a read that returns more than the size, and give the empty file a
    // buffer with room, so that 0 means end of file.
    std::vector<uint8_t> buffer(row.size + 10);
    EXPECT_EQ(file->read(buffer), static_cast<int64_t>(row.size));
    EXPECT_EQ(file->read(buffer), 0);
}

using R = platform::PlainFileRefusal;
// LinkToRegular expects 7, the size of the target and not of the link. /dev/zero is reported as
// KernelTree, so the tree outranks the file type, and /proc/self/status counts as a regular file
// for stat, so the type alone would not stop it. The parent of the root is the root itself, so the
// six steps up reach /proc from any folder at most six levels deep.
INSTANTIATE_TEST_SUITE_P(
    Paths, PlainFileOpen,
    ::testing::Values(
        OpenRow{"Regular", [](const fs::path& d) { return fileOf(d, 5000); }, std::nullopt, 5000},
        OpenRow{"Empty", [](const fs::path& d) { return fileOf(d, 0); }, std::nullopt, 0},
        OpenRow{"LinkToRegular", [](const fs::path& d) { return linkTo(d, fileOf(d, 7)); }, std::nullopt, 7},
        OpenRow{"Missing", [](const fs::path& d) { return d / "none.mp4"; }, R::Missing},
        OpenRow{"Folder", [](const fs::path& d) { return d; }, R::NotPlain},
        OpenRow{"Fifo",
                [](const fs::path& d) {
                    ::mkfifo((d / "fifo.mp4").c_str(), 0600);
                    return d / "fifo.mp4";
                },
                R::NotPlain},
        OpenRow{"Socket", listeningSocket, R::NotPlain},
        OpenRow{"DevZero", [](const fs::path&) { return fs::path("/dev/zero"); }, R::KernelTree},
        OpenRow{"ProcStatus", [](const fs::path&) { return fs::path("/proc/self/status"); }, R::KernelTree},
        OpenRow{"SysFile", [](const fs::path&) { return fs::path("/sys/kernel/uevent_seqnum"); }, R::KernelTree},
        OpenRow{"LinkIntoSys",
                [](const fs::path& d) { return linkTo(d, "/sys/kernel/uevent_seqnum"); }, R::KernelTree},
        OpenRow{"DotDotIntoProc",
                [](const fs::path& d) { return d / ".." / ".." / ".." / ".." / ".." / ".." / "proc" / "self" / "status"; },
                R::KernelTree}),
    testsupport::RowName{});

TEST(FreeBytes, IsKnownForAFolderAndNotForNothing) {
    testsupport::ScratchDir dir;
    const auto room = platform::freeBytes(dir.path());
    ASSERT_TRUE(room);
    EXPECT_GT(*room, 0u);
    // A folder that does not exist gives no value, which keeps it apart from a full disk with 0
    // bytes.
    EXPECT_FALSE(platform::freeBytes(dir.path() / "none"));
}

}  // namespace
