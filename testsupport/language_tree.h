#pragma once
// A language library in a scratch tree with every item number below 2000 in
// two languages: item n of language id reads "id:n", so a caption names the
// item it came from.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config/lgg_format.h"
#include "platform/text.h"
#include "testsupport/scratch.h"

namespace testsupport {

// Writes that library under root/Bin/Lgg.
inline void writeLanguageLibrary(const std::filesystem::path& root) {
    std::vector<common::lgg::LanguageSource> languages;
    for (const uint32_t id : {1033u, 1031u}) {
        common::lgg::LanguageSource l{id, platform::toUtf16("name " + std::to_string(id)), u"n", u"", {}};
        for (int n = 0; n < 2000; ++n) l.items.push_back(platform::toUtf16(std::to_string(id) + ":" + std::to_string(n)));
        languages.push_back(std::move(l));
    }
    const auto bytes = common::lgg::buildLibrary({2, u"1.0", u"test", u"test"}, languages);
    const auto llb = root / "Bin" / "Lgg" / "LGG.llb";
    std::filesystem::create_directories(llb.parent_path());
    std::ofstream out(llb, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LanguageTree {
public:
    LanguageTree() { writeLanguageLibrary(tree_.path()); }
    const std::filesystem::path& path() const { return tree_.path(); }

private:
    ScratchTree tree_;
};

}  // namespace testsupport
