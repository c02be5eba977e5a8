// Where the media library takes FFmpeg and SDL2 from: the program's Bin/FMP
// and Bin/SDL2 when they hold them, else the system's. Seen from a child
// process without FFmpeg of its own, over a scratch program folder.
#include "platform/process.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a scratch program folder, has a child process load the media library from it, and checks
// which folder each dependency came from. The expected files are those this test process has
// loaded itself. They are linked into the scratch folders as the row asks, and the child's list of
// loaded objects is then matched against them by file name. A file that was linked must come from
// the scratch folder, any other from the system folder.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool isSdl2(const fs::path& file) { return startsWith(file.filename().string(), "libSDL2"); }

// The FFmpeg and SDL2 files this test process runs with (it links them too).
std::vector<fs::path> systemMediaLibraries() {
    std::vector<fs::path> found;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const fs::path file = info->dlpi_name;
            const std::string name = file.filename().string();
            // "libsw" covers both swscale and swresample. The main program's entry has an empty
            // name on Linux and matches no prefix.
            if (startsWith(name, "libav") || startsWith(name, "libsw") || startsWith(name, "libSDL2"))
                static_cast<std::vector<fs::path>*>(out)->push_back(file);
            // A result other than 0 would end the walk at this object.
            return 0;
        },
        &found);
    return found;
}

std::vector<fs::path> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<fs::path> lines;
    for (std::string line; std::getline(in, line);) lines.emplace_back(line);
    return lines;
}

struct FolderRow {
    const char* name;
    bool withFmp;   // Bin/FMP holds the FFmpeg libraries
    bool withSdl2;  // Bin/SDL2 holds SDL2
};

class LibraryFolders : public ::testing::TestWithParam<FolderRow> {};

TEST_P(LibraryFolders, TakesTheProgramsCopiesFirst) {
    const auto& row = GetParam();
    const auto system = systemMediaLibraries();
    // With too few files found, the loops below would check little or nothing and still pass.
    ASSERT_GE(system.size(), 6u) << "avformat, avcodec, avutil, swscale, swresample and SDL2";
    testsupport::ScratchDir program;
    const fs::path kwx = program.path() / "Bin" / "KWX", fmp = program.path() / "Bin" / "FMP",
                   sdl2 = program.path() / "Bin" / "SDL2";
    fs::create_directories(kwx);
    fs::copy_file(MEDIABRIDGE_LIBRARY, kwx / "libmediabridge.so");
    for (const auto& file : system) {
        const bool sdl = isSdl2(file);
        // In the OnlyFmp row SDL2 is skipped and the FFmpeg files are linked. Folders are made
        // only for a file that goes in, so NeitherFolder has neither of them.
        if (sdl ? !row.withSdl2 : !row.withFmp) continue;
        fs::create_directories(sdl ? sdl2 : fmp);
        fs::create_symlink(file, (sdl ? sdl2 : fmp) / file.filename());
    }

    const fs::path list = program.path() / "loaded.txt";
    // Loading it in this process would prove nothing, as the loader would reuse the FFmpeg and
    // SDL2 already here.
    const auto child = platform::spawnProcess(MEDIABRIDGE_LOAD_HELPER, {(kwx / "libmediabridge.so").string(), list});
    ASSERT_GT(child.pid, 0) << child.error;
    const auto code = platform::waitForChildExit(child.pid, std::chrono::seconds(30));
    // No code means the child is still running after 30 seconds. It must be ended before the
    // assertion, which leaves the test at once; an empty code fails that too.
    if (!code) platform::endProcess(child.pid, std::chrono::seconds(2));
    ASSERT_EQ(code, 0) << "the library does not load";

    const auto loaded = readLines(list);
    for (const auto& file : system) {
        const auto it = std::find_if(loaded.begin(), loaded.end(),
                                     [&](const fs::path& p) { return p.filename() == file.filename(); });
        ASSERT_NE(it, loaded.end()) << file.filename() << " not loaded";
        const bool fromProgram = isSdl2(file) ? row.withSdl2 : row.withFmp;
        // Turns a path such as Bin/KWX/../FMP into Bin/FMP by text alone. Resolving the links
        // instead would lead back to the system folder and hide where the loader looked.
        const fs::path folder = it->parent_path().lexically_normal();
        if (fromProgram)
            EXPECT_EQ(folder, (isSdl2(file) ? sdl2 : fmp).lexically_normal()) << *it;
        else
            EXPECT_EQ(folder, file.parent_path().lexically_normal()) << *it;
    }
}

// OnlyFmp shows that the two folders are independent: FFmpeg comes from the program while SDL2
// falls back to the system.
INSTANTIATE_TEST_SUITE_P(Rows, LibraryFolders,
                         ::testing::Values(FolderRow{"BothFolders", true, true},
                                           FolderRow{"OnlyFmp", true, false},
                                           FolderRow{"NeitherFolder", false, false}),
                         testsupport::RowName{});

}  // namespace
