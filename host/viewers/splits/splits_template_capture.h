#pragma once
// Turning the viewers now on the wall into a split template for the template
// file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/viewers/splits/split_templates.h"

namespace viewers {

class TBackground;
class TWindowViewer;
class TWindowViewerFace;

// One node per viewer in list order; nullopt without viewers. WHScal_f64 is the
// work area's width over its height (0 for an empty area).
std::optional<RTemplate_SplitsPadInfo> makeSplitsTemplate(const std::vector<TWindowViewer*>& viewers,
                                                          uint32_t templateId, const TRect& workArea);

// Appends the face's current layout to file; false without viewers or when the
// file cannot be written. templateId: the caller's millisecond tick plus
// TSystemBasicInfo::MilliCounting_u32c, so two saves never share an ID.
bool CreateSplitsTemplate(const TWindowViewerFace& face, const TBackground& background,
                          const std::filesystem::path& file, uint32_t templateId);

}  // namespace viewers
