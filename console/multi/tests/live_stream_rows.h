#pragma once
// The live pictures' parameter rows, one parameterised case per row.
#include <gtest/gtest.h>

#include <string>

#include "console/multi/live_stream.h"

namespace console_test {

struct RowCase {
    const char* name;
    console::RLiveStreamRow row;
};

inline const RowCase kLiveStreamRows[] = {
    {"WallPreviewMain", console::kWallPreviewMain},
    {"WallPreviewSub", console::kWallPreviewSub},
    {"VisualEditor", console::kVisualEditorPicture},
    {"TouchPicture", console::kTouchPicture},
};

inline std::string rowName(const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; }

}  // namespace console_test
