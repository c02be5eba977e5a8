#include "host/contents/player_links.h"

#include "host/contents/image_shower.h"
#include "host/contents/media_file_player.h"
#include "host/contents/player_commands.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/log.h"

namespace contents {
namespace {

const platform::Log gLog("player-links");
constexpr uint8_t kKindMedia = 0;
constexpr uint8_t kKindPicture = 1;

template <class Proxy>
Proxy* proxyOf(viewers::TWindowViewer* viewer, uint8_t kind) {
    if (!viewer || viewer->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 != kind) return nullptr;
    return dynamic_cast<Proxy*>(viewer->content());
}

}  // namespace

TMediaFilePlayer* mediaPlayerOf(viewers::TWindowViewer* v) { return proxyOf<TMediaFilePlayer>(v, kKindMedia); }
TImageShower* imageShowerOf(viewers::TWindowViewer* v) { return proxyOf<TImageShower>(v, kKindPicture); }

void PlayerLinks::mediaHeartbeat(std::span<const uint8_t> message, const sockaddr_in& source) {
    const auto beat = readMediaHeartbeat(message);
    if (!beat || !env_.face) {
        ++stats_.malformed;
        return;
    }
    if (env_.caseShowing && env_.caseShowing()) {
        ++stats_.duringCase;
        return;
    }
    const auto quitTwice = [&] {
        const auto quit = quitAnswer(beat->head, kSubMediaQuit, beat->head.Head_r.Kind_u8);
        for (int i = 0; i < 2; ++i)
            if (env_.reply) env_.reply(source, quit);
    };
    TMediaFilePlayer* proxy = mediaPlayerOf(env_.face->GetWindowViewerByID(beat->viewerId));
    // A user value that is not the proxy's token comes from a player some other start made.
    if (!proxy || beat->userData != proxy->UserToken_u32p()) {
        ++stats_.orphaned;
        gLog.warnEvery(std::chrono::seconds(30), "media player on port %u names viewer %llu, which plays none of it: told to quit",
                       ntohs(source.sin_port), static_cast<unsigned long long>(beat->viewerId));
        quitTwice();
        return;
    }
    switch (proxy->linkHeartbeat(beat->window, beat->userData, beat->mediaHandle, source)) {
        case TMediaFilePlayer::LinkResult::Linked: ++stats_.linked; return;
        case TMediaFilePlayer::LinkResult::IgnoredReplaced: ++stats_.replacedIgnored; return;
        case TMediaFilePlayer::LinkResult::OtherWindow:
            ++stats_.otherWindow;
            quitTwice();
            return;
    }
}

void PlayerLinks::pictureHeartbeat(std::span<const uint8_t> message, const sockaddr_in& source) {
    const auto beat = readPictureHeartbeat(message);
    if (!beat || !env_.face) {
        ++stats_.malformed;
        return;
    }
    if (env_.caseShowing && env_.caseShowing()) {
        ++stats_.duringCase;
        return;
    }
    const auto quitTwice = [&](uint8_t kind) {
        const auto quit = quitAnswer(beat->head, kSubPictureQuit, kind);
        for (int i = 0; i < 2; ++i)
            if (env_.reply) env_.reply(source, quit);
    };
    TImageShower* shower = imageShowerOf(env_.face->GetWindowViewerByID(beat->viewerId));
    if (!shower || beat->userData != shower->UserToken_u32p()) {
        ++stats_.orphaned;
        gLog.warnEvery(std::chrono::seconds(30), "picture player on port %u names viewer %llu, which shows none of it: told to quit",
                       ntohs(source.sin_port), static_cast<unsigned long long>(beat->viewerId));
        quitTwice(kKindOrphanQuit);
        return;
    }
    if (shower->linkHeartbeat(beat->window, beat->userData, source) == TImageShower::LinkResult::OtherWindow) {
        ++stats_.otherWindow;
        quitTwice(0);
        return;
    }
    ++stats_.linked;
}

}  // namespace contents
