// The process-wide set loads every library after the siblings it links, so a
// copy in the program folder never pulls in the system's copy of a sibling.
// Checked against what the system's libraries really link (their DT_NEEDED).
#include <link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "media/binding/tests/scoped_env.h"
#include "testsupport/scratch.h"

namespace {

struct Loaded {
    const void* member;  // members are laid out, and built, in declaration order
    std::string soname;
    std::vector<std::string> needed;
};

std::vector<std::string> neededOf(void* handle) {
    std::vector<std::string> needed;
    link_map* map = nullptr;
    if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return needed;
    const char* strings = nullptr;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
    for (const ElfW(Dyn)* entry = map->l_ld; strings && entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_NEEDED)
            needed.emplace_back(strings + entry->d_un.d_val);
    return needed;
}

template <class Set>
Loaded loadedOf(const Set& set) {
    return {&set, std::string(Set::kPlace.soname), neededOf(set.LibHandle_u64m())};
}

TEST(BoundLibrariesOrder, EachLibraryAfterTheSiblingsItLinks) {
    const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    testsupport::ScratchDir programFolder;
    const binding::BoundLibraries libs(programFolder.path());
    std::vector<Loaded> sets = {
        loadedOf(libs.avUtil),   loadedOf(libs.swreSample), loadedOf(libs.swScale),
        loadedOf(libs.postProc), loadedOf(libs.avCodec),    loadedOf(libs.avFormat),
        loadedOf(libs.avFilter), loadedOf(libs.avDevice),   loadedOf(libs.sdl2)};
    std::sort(sets.begin(), sets.end(),
              [](const Loaded& a, const Loaded& b) { return std::less<>{}(a.member, b.member); });
    ASSERT_FALSE(neededOf(libs.avDevice.LibHandle_u64m()).empty());  // the reading works
    for (size_t later = 0; later < sets.size(); ++later)
        for (const auto& needed : sets[later].needed)
            for (size_t sibling = later; sibling < sets.size(); ++sibling)
                EXPECT_NE(sets[sibling].soname, needed)
                    << sets[later].soname << " is loaded before or with its sibling " << needed;
}

}  // namespace
