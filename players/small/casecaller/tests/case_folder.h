#pragma once
// A case folder as the host leaves it: the case file written by the host's
// own case-set code, and one thumbnail per case that has a picture.
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/cases/preview_case_info.h"

namespace casecaller {

constexpr uint64_t kMorningId = 1001, kQuotedId = 1002, kNightId = 1003;

// Cases with 2, 0 and 1 viewers; the second name holds a quote and a backslash.
inline std::vector<viewers::RPreviewCaseInfo> sampleCases() {
    auto make = [](uint64_t id, std::u16string name, int viewers) {
        viewers::RPreviewCaseInfo c;
        c.Head_r.ID_u64 = id;
        c.CaseName_pc16 = std::move(name);
        for (int i = 0; i < viewers; ++i) {
            viewers::RPreviewCaseViewer v;
            v.ID_u64 = id * 10 + i;
            v.PlayContext_r.Host_pc16 = u"/clips/a.mp4";
            c.ViewerList_t.push_back(v);
        }
        return c;
    };
    return {make(kMorningId, u"Morning", 2), make(kQuotedId, u"Say \"hi\" \\ bye", 0), make(kNightId, u"Night", 1)};
}

// Where the third case begins in the encoded file.
inline size_t thirdCaseOffset(const std::vector<viewers::RPreviewCaseInfo>& cases) {
    return viewers::encodeCaseFile(std::vector(cases.begin(), cases.begin() + 2)).size();
}

inline void writeCases(const std::filesystem::path& folder, const std::vector<viewers::RPreviewCaseInfo>& cases) {
    std::filesystem::create_directories(folder);
    const auto bytes = viewers::encodeCaseFile(cases);
    std::ofstream(folder / "CaseInfo.ifm", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (uint64_t id : {kMorningId, kNightId})
        if (!std::filesystem::exists(folder / (std::to_string(id) + ".bmp")))
            std::ofstream(folder / (std::to_string(id) + ".bmp")) << "BM picture of case " << id;
}

}  // namespace casecaller
