// The binders over the system's own FFmpeg and SDL2: every listed name those
// libraries export is bound to that export, the names they lack stay unbound,
// and a library that is nowhere leaves its whole set unbound.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "media/binding/ffmpeg_binders.h"
#include "media/binding/sdl2_binder.h"
#include "media/binding/tests/scoped_env.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {

using binding::LibraryOrigin;
using binding::LibraryPlace;

struct SetReport {
    LibraryOrigin origin = LibraryOrigin::Nowhere;
    std::string openedAs;
    std::string soname;
    bool handle = false;
    std::vector<std::string> names;
    std::vector<std::string> bound;
    // Names whose field disagrees with what the library file itself exports.
    std::vector<std::string> mismatched;
};

// Independent of the binder's own check: the export's file, as dladdr names it,
// is the file the handle stands for.
void* ownExport(void* handle, const char* name) {
    void* address = ::dlsym(handle, name);
    link_map* map = nullptr;
    Dl_info info{};
    if (!address || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !::dladdr(address, &info))
        return nullptr;
    return std::string(info.dli_fname) == map->l_name ? address : nullptr;
}

template <class Set>
SetReport reportOf(const std::filesystem::path& folder, const LibraryPlace& place) {
    const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const Set set(folder, place);
    SetReport report;
    report.origin = set.origin();
    report.openedAs = set.openedAs();
    report.soname = place.soname;
    report.handle = set.LibHandle_u64m() != nullptr;
    const std::string soname(place.soname);
    void* reference = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    for (const auto& [name, address] : set.names()) {
        report.names.push_back(name);
        if (address)
            report.bound.push_back(name);
        const void* expected = reference ? ownExport(reference, name) : nullptr;
        if (address != expected)
            report.mismatched.push_back(name);
    }
    if (reference)
        ::dlclose(reference);
    return report;
}

template <class Set>
SetReport systemReport(const std::filesystem::path& folder) {
    return reportOf<Set>(folder, Set::kPlace);
}

template <class Set>
SetReport absentReport(const std::filesystem::path& folder) {
    return reportOf<Set>(folder, {Set::kPlace.folder, "libwall-absent-media.so.0"});
}

struct SetRow {
    const char* name;
    SetReport (*system)(const std::filesystem::path&);
    SetReport (*absent)(const std::filesystem::path&);
    size_t listed;
    // Names of later FFmpeg releases that the system's 5.1 does not export.
    std::vector<std::string> notIn51;
};

const SetRow kSetRows[] = {
    {"AVCodec", systemReport<TFFMpeg_AVCodec>, absentReport<TFFMpeg_AVCodec>, 141, {}},
    {"AVDevice", systemReport<TFFMpeg_AVDevice>, absentReport<TFFMpeg_AVDevice>, 14, {}},
    {"AVFilter", systemReport<TFFMpeg_AVFilter>, absentReport<TFFMpeg_AVFilter>, 63,
     {"avfilter_graph_segment_parse", "avfilter_graph_segment_create_filters",
      "avfilter_graph_segment_apply_opts", "avfilter_graph_segment_init",
      "avfilter_graph_segment_link", "avfilter_graph_segment_apply",
      "avfilter_graph_segment_free"}},
    {"AVFormat", systemReport<TFFMpeg_AVFormat>, absentReport<TFFMpeg_AVFormat>, 139, {}},
    {"AVUtil", systemReport<TFFMpeg_AVUtil>, absentReport<TFFMpeg_AVUtil>, 538,
     {"av_ambient_viewing_environment_alloc", "av_ambient_viewing_environment_create_side_data",
      "av_csp_approximate_trc_gamma", "av_csp_trc_func_from_id", "av_dict_iterate",
      "av_chroma_location_enum_to_pos", "av_chroma_location_pos_to_enum"}},
    {"PostProc", systemReport<TFFMpeg_PostProc>, absentReport<TFFMpeg_PostProc>, 8, {}},
    {"SwreSample", systemReport<TFFMpeg_SwreSample>, absentReport<TFFMpeg_SwreSample>, 24, {}},
    {"SWScale", systemReport<TFFMpeg_SWScale>, absentReport<TFFMpeg_SWScale>, 31, {}},
    // SDL's list plus SDL_GetVersion.
    {"SDL2", systemReport<TSDL2_LIBAPI>, absentReport<TSDL2_LIBAPI>, 194, {}},
};

class BoundSetOverSystem : public ::testing::TestWithParam<SetRow> {
protected:
    testsupport::ScratchDir programFolder_;  // no Bin/FMP, no Bin/SDL2
};

TEST_P(BoundSetOverSystem, ListsEveryNameOnce) {
    const auto report = GetParam().system(programFolder_.path());
    EXPECT_EQ(report.names.size(), GetParam().listed);
    const std::set<std::string> unique(report.names.begin(), report.names.end());
    EXPECT_EQ(unique.size(), report.names.size());
}

TEST_P(BoundSetOverSystem, BindsWhatTheSystemCopyExports) {
    const auto& row = GetParam();
    const auto report = row.system(programFolder_.path());
    EXPECT_EQ(report.origin, LibraryOrigin::System);
    EXPECT_EQ(report.openedAs, report.soname);
    EXPECT_TRUE(report.handle);
    EXPECT_EQ(report.mismatched, std::vector<std::string>{});
    EXPECT_EQ(report.bound.size(), row.listed - row.notIn51.size());
    for (const auto& name : row.notIn51)
        EXPECT_EQ(std::count(report.bound.begin(), report.bound.end(), name), 0) << name;
}

TEST_P(BoundSetOverSystem, LibraryMissingEverywhereLeavesTheSetUnbound) {
    const auto report = GetParam().absent(programFolder_.path());
    EXPECT_EQ(report.origin, LibraryOrigin::Nowhere);
    EXPECT_FALSE(report.handle);
    EXPECT_EQ(report.names.size(), GetParam().listed);
    EXPECT_EQ(report.bound, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sets, BoundSetOverSystem, ::testing::ValuesIn(kSetRows),
                         testsupport::RowName{});

TEST(BoundSetFields, HoldTheExportOfTheirName) {
    testsupport::ScratchDir programFolder;
    const TFFMpeg_AVFilter filter(programFolder.path());
    void* library = ::dlopen(std::string(TFFMpeg_AVFilter::kPlace.soname).c_str(),
                             RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(filter.av_buffersink_get_h_fm),
              ::dlsym(library, "av_buffersink_get_h"));
    EXPECT_EQ(filter.address("av_buffersink_get_h"), ::dlsym(library, "av_buffersink_get_h"));
    EXPECT_EQ(filter.address("not_a_listed_name"), nullptr);
    ::dlclose(library);
}

}  // namespace
