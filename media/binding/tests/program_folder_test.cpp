// Copies in the program's own folder win over the system's: a stand-in library
// placed there under the real soname is the one called, its siblings resolve
// to the folder's copies, and a copy that does not open falls back to the
// system's.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "media/binding/bound_libraries.h"
#include "media/binding/tests/scoped_env.h"
#include "standin_results.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {

namespace fs = std::filesystem;
using binding::LibraryOrigin;
using binding::LibraryPlace;

fs::path placeInFolder(const fs::path& programFolder, const LibraryPlace& place,
                       const fs::path& file) {
    const auto target = programFolder / place.folder / place.soname;
    fs::create_directories(target.parent_path());
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    return target;
}

fs::path writeInFolder(const fs::path& programFolder, const LibraryPlace& place,
                       const std::string& bytes) {
    const auto target = programFolder / place.folder / place.soname;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
}

TEST(ProgramFolder, StandInIsPreferredAndBindsOnlyWhatItHas) {
    testsupport::ScratchDir programFolder;
    const auto placed =
        placeInFolder(programFolder.path(), TFFMpeg_AVCodec::kPlace, STANDIN_AVCODEC);
    const TFFMpeg_AVCodec codec(programFolder.path());
    EXPECT_EQ(codec.origin(), LibraryOrigin::ProgramFolder);
    EXPECT_EQ(codec.openedAs(), placed.string());
    ASSERT_NE(codec.avcodec_version_fm, nullptr);
    EXPECT_EQ(codec.avcodec_version_fm(), STANDIN_AVCODEC_VERSION);
    ASSERT_NE(codec.avcodec_configuration_fm, nullptr);
    EXPECT_STREQ(codec.avcodec_configuration_fm(), STANDIN_AVCODEC_CONFIGURATION);
    EXPECT_EQ(codec.avcodec_license_fm, nullptr);
    EXPECT_EQ(codec.avcodec_open2_fm, nullptr);
    EXPECT_EQ(codec.boundCount(), 2u);
}

// The stand-in sibling links avutil, whose names the loader then reaches
// through it; as avutil's copy it still binds nothing, since none of the
// listed names is its own export.
TEST(ProgramFolder, NamesOnlyADependencyExportsStayUnbound) {
    testsupport::ScratchDir programFolder;
    placeInFolder(programFolder.path(), TFFMpeg_AVUtil::kPlace, STANDIN_AVCODEC_SIBLING);
    const TFFMpeg_AVUtil util(programFolder.path());
    ASSERT_EQ(util.origin(), LibraryOrigin::ProgramFolder);
    ASSERT_NE(::dlsym(util.LibHandle_u64m(), "avutil_version"), nullptr);
    EXPECT_EQ(util.avutil_version_fm, nullptr);
    EXPECT_EQ(util.boundCount(), 0u);
}

struct BrokenCopy {
    const char* name;
    std::string bytes;
};

class FolderCopyThatDoesNotOpen : public ::testing::TestWithParam<BrokenCopy> {};

TEST_P(FolderCopyThatDoesNotOpen, FallsBackToTheSystemCopy) {
    testsupport::ScratchDir programFolder;
    writeInFolder(programFolder.path(), TFFMpeg_SWScale::kPlace, GetParam().bytes);
    const TFFMpeg_SWScale scale(programFolder.path());
    EXPECT_EQ(scale.origin(), LibraryOrigin::System);
    EXPECT_EQ(scale.openedAs(), TFFMpeg_SWScale::kPlace.soname);
    EXPECT_EQ(scale.boundCount(), TFFMpeg_SWScale::kNameCount);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, FolderCopyThatDoesNotOpen,
    ::testing::Values(BrokenCopy{"Empty", ""}, BrokenCopy{"Text", "not a library\n"},
                      BrokenCopy{"ElfHeadOnly", std::string("\x7f" "ELF\x02\x01\x01", 7) +
                                                    std::string(57, '\0')}),
    testsupport::RowName{});

// In a child process of its own: a system avutil that an earlier case loaded
// would otherwise satisfy the stand-in's dependency, whatever the order.
TEST(ProgramFolderDeathTest, SiblingsResolveToTheFolderCopies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir programFolder;
    const auto folder = programFolder.path();
    placeInFolder(folder, TFFMpeg_AVUtil::kPlace, STANDIN_AVUTIL);
    placeInFolder(folder, TFFMpeg_AVCodec::kPlace, STANDIN_AVCODEC_SIBLING);
    EXPECT_EXIT(
        {
            const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
            const binding::BoundLibraries libs(folder);
            const bool fromFolder = libs.avUtil.origin() == LibraryOrigin::ProgramFolder &&
                                    libs.avCodec.origin() == LibraryOrigin::ProgramFolder;
            const bool sibling = libs.avCodec.avcodec_version_fm &&
                                 libs.avCodec.avcodec_version_fm() == STANDIN_AVUTIL_VERSION + 1;
            std::_Exit(fromFolder ? (sibling ? 0 : 2) : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct SdlStart {
    const char* name;
    const char* initResult;
    bool audioEnable;
};

class SdlStandIn : public ::testing::TestWithParam<SdlStart> {};

TEST_P(SdlStandIn, QuitsAtUnloadOnlyWhenAudioStarted) {
    testsupport::ScratchDir programFolder;
    const auto quitLog = programFolder.path() / "quit.log";
    const ScopedEnv init(STANDIN_SDL_INIT_RESULT, GetParam().initResult);
    const ScopedEnv log(STANDIN_SDL_QUIT_LOG, quitLog.string());
    placeInFolder(programFolder.path(), TSDL2_LIBAPI::kPlace, STANDIN_SDL);
    {
        const TSDL2_LIBAPI sdl(programFolder.path());
        ASSERT_EQ(sdl.origin(), LibraryOrigin::ProgramFolder);
        EXPECT_EQ(sdl.boundCount(), 2u);
        EXPECT_EQ(sdl.AudioEnable_b8p(), GetParam().audioEnable);
        EXPECT_FALSE(fs::exists(quitLog));
    }
    EXPECT_EQ(fs::exists(quitLog), GetParam().audioEnable);
}

INSTANTIATE_TEST_SUITE_P(Starts, SdlStandIn,
                         ::testing::Values(SdlStart{"Started", "0", true},
                                           SdlStart{"StartedWithCount", "1", true},
                                           SdlStart{"Refused", "-1", false}),
                         testsupport::RowName{});

TEST(ProgramFolder, MissingSdlLeavesAudioOff) {
    testsupport::ScratchDir programFolder;
    const TSDL2_LIBAPI sdl(programFolder.path(), {"Bin/SDL2", "libwall-absent-sdl.so.0"});
    EXPECT_EQ(sdl.origin(), LibraryOrigin::Nowhere);
    EXPECT_FALSE(sdl.AudioEnable_b8p());
    EXPECT_EQ(sdl.SDL_Init_fm, nullptr);
}

}  // namespace
