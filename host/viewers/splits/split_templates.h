#pragma once
// Saved viewer layouts: each template holds the split rectangles of the
// viewers as fractions of the wall, their parent links and free/split kind.
// The template file has no head: a plain run of 24-byte template records, each
// followed by its 80-byte nodes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/geometry/rect.h"
#include "platform/log.h"

namespace viewers {

constexpr size_t kSplitsPadInfoSize = 24;
constexpr size_t kSplitInfoNodeSize = 80;

struct RTemplate_SplitInfoNode {
    uint64_t ParentID_u64 = 0;  // 0 or all ones: top-level
    uint64_t ID_u64 = 0;        // the viewer's ID when saved
    bool ManualCreate_b8 = false;  // free viewer rather than split cell
    TRect Rect_r;                  // informative; readers place by FRect_r
    RCoordinateRect FRect_r;       // split rectangle as fractions of the wall
    bool operator==(const RTemplate_SplitInfoNode&) const = default;
};

// The stored chain of nodes is kept as a list in file order.
struct RTemplate_SplitsPadInfo {
    uint32_t TemplateID_u32 = 0;
    double WHScal_f64 = 0;  // width / height of the wall work area when saved
    std::vector<RTemplate_SplitInfoNode> Splits;
    bool operator==(const RTemplate_SplitsPadInfo&) const = default;
};

void encodeSplitsTemplate(common::ByteWriter& w, const RTemplate_SplitsPadInfo& t);
// Every whole template of the file in order. A template whose count is negative
// or runs past the end ends the reading; one whose fractions are not numbers is
// dropped and the next one read. Each drop is one warning naming the file.
std::vector<RTemplate_SplitsPadInfo> decodeSplitsTemplates(std::span<const uint8_t> file,
                                                           const std::string& name, const platform::Log& log);

// The templates in the file; none when it is missing.
std::vector<RTemplate_SplitsPadInfo> LoadTemplates(const std::filesystem::path& file);
// Adds one template after the stored ones, creating the folder when missing.
// The file is replaced as a whole, so a crash keeps the templates saved before.
bool AppendSplitsTemplate(const std::filesystem::path& file, const RTemplate_SplitsPadInfo& t);

const RTemplate_SplitsPadInfo* GetTemplateInfo(std::span<const RTemplate_SplitsPadInfo> templates, uint32_t id);

}  // namespace viewers
