/*
 * Ties a web proxy to the start and stop of the viewer's content. A proxy exists only between a
 * successful start and the next stop, so the edit calls use its presence to tell whether a page is
 * there.
 */
#include "host/contents/web_viewer_content.h"

#include "common/base/web_address.h"
#include "host/contents/web_login_data.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/text.h"

namespace contents {

TWebViewerContent::~TWebViewerContent() { stop(); }

bool TWebViewerContent::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& r) {
    // Nothing is started for an address the page engine must not be given.
    const auto login = splitWebLogin(r.text);
    // Checked before the proxy is built, so that the viewer can tell a refused address from a
    // player that failed to start.
    if (!common::webAddressAllowed(login ? login->address : r.text, services_.depotFolder)) {
        refusal_ = viewers::PlayResult::AddressRefused;
        return false;
    }
    refusal_ = viewers::PlayResult::ContentFailed;
    proxy_ = std::make_unique<TWebViewer>(&viewer, services_);
    // Set before Execute, because the keeper begins watching the player inside it.
    proxy_->setPlayerReports(reportsToViewer([&viewer] { return &viewer; }, this));
    // Behind whatever else the viewer holds, the cover still over the page.
    proxy_->cover().lower();
    // The widget lowered last ends up lowest; in the other order the cover would lie beneath the
    // page.
    proxy_->lower();
    if (!proxy_->Execute(&viewer, r.text, static_cast<uint8_t>(r.subKind), r.timedReload, r.reloadSeconds)) {
        proxy_.reset();
        return false;
    }
    return true;
}

// Harmless without a proxy, so the destructor can call it after an earlier stop.
void TWebViewerContent::stop() {
    if (!proxy_) return;
    proxy_->Close();
    proxy_.reset();
}

bool TWebViewerContent::startClientEdit() {
    if (!proxy_) return false;
    proxy_->StartClientEdit();
    return true;
}

bool TWebViewerContent::stopClientEdit() {
    if (!proxy_) return false;
    proxy_->StopClientEdit();
    return true;
}

void registerWebViewer(viewers::ContentMakers& makers, WebViewerServices services) {
    makers.add(kWebPageKind, [services](viewers::TWindowViewer&) {
        return std::make_unique<TWebViewerContent>(services);
    });
}

}  // namespace contents
