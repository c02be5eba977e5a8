#pragma once
// A wall whose viewers can show media files, pictures and web pages (objects
// that only remember their start), with files to show in its scratch folder.
#include <fstream>
#include <memory>
#include <string>

#include "host/viewers/tests/viewer_rig.h"
#include "platform/text.h"

namespace viewers::testing {

struct RememberedContent : ViewerContent {
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    bool replace(const ContentRequest&) override { return true; }
    void stop() override {}
};

inline void addRememberedContents(TWindowViewerFace& face) {
    for (uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{6}})
        face.contentMakers().add(kind, [](TWindowViewer&) { return std::make_unique<RememberedContent>(); });
}

inline std::u16string scratchFile(const testsupport::ScratchDir& dir, const std::string& name) {
    const auto path = dir.path() / name;
    std::ofstream(path) << "x";
    return platform::toUtf16(path.string());
}

inline uint8_t kindOf(const TWindowViewer& v) { return v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8; }
inline bool started(const TWindowViewer& v) { return v.content() != nullptr; }

}  // namespace viewers::testing
