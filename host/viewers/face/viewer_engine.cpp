#include "host/viewers/face/viewer_engine.h"

namespace viewers {

ViewerEngine::ViewerEngine(const TAutoAlignSplicing& geometry, Settings settings, ViewerLinks links)
    : background_(std::make_unique<TBackground>(geometry, std::move(settings.background),
                                                std::move(settings.backgroundHooks))),
      face_(std::make_unique<TWindowViewerFace>(*background_, std::move(settings.config), std::move(links),
                                                settings.face)) {}

ViewerEngine::~ViewerEngine() { face_.reset(); }

}  // namespace viewers
