// The content kinds whose proxies live in this folder.
#include "host/contents/docker.h"
#include "host/contents/image_shower.h"
#include "host/contents/media_file_player.h"
#include "host/contents/proxy_environment.h"
#include "host/viewers/viewer/window_viewer.h"

namespace contents {

void registerContentMakers(viewers::ContentMakers& makers, const ProxyEnvironment& env) {
    makers.add(0, [env](viewers::TWindowViewer& v) { return std::make_unique<TMediaFilePlayer>(v, env); });
    makers.add(1, [env](viewers::TWindowViewer&) { return std::make_unique<TImageShower>(env); });
    makers.add(kContentKindDocked, [env](viewers::TWindowViewer&) { return std::make_unique<TDocker>(env); });
}

}  // namespace contents
