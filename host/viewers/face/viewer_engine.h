#pragma once
// The viewer engine as the host's start-up creates it, after the main form:
// the background over the work area, then the collection of viewers on it.
//
//   auto engine = std::make_unique<viewers::ViewerEngine>(geometry, settings, links);
//   viewers::connectCommandPort(*engine, commandPort);  // command_port_link.h
//   engine->face().Show();
#include <memory>

#include "host/viewers/geometry/background.h"
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

class ViewerEngine {
public:
    struct Settings {
        TBackground::Settings background;
        TBackground::Hooks backgroundHooks;
        ViewerConfig config;
        TWindowViewerFace::Settings face;
    };

    ViewerEngine(const TAutoAlignSplicing& geometry, Settings settings, ViewerLinks links);
    ~ViewerEngine();

    TBackground& background() { return *background_; }
    TWindowViewerFace& face() { return *face_; }

private:
    std::unique_ptr<TBackground> background_;
    std::unique_ptr<TWindowViewerFace> face_;  // before the background goes
};

}  // namespace viewers
