#pragma once
// Web pages (kind 2) as a viewer content: the viewer's start makes a
// TWebViewer over the viewer's client area and executes it; the stop closes
// and frees it.
#include "host/contents/web_viewer.h"
#include "host/viewers/viewer/viewer_content.h"

namespace contents {

constexpr uint8_t kWebPageKind = 2;

class TWebViewerContent : public viewers::ViewerContent {
public:
    explicit TWebViewerContent(WebViewerServices services) : services_(std::move(services)) {}
    ~TWebViewerContent() override;
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    void stop() override;
    bool startClientEdit() override;
    bool stopClientEdit() override;
    viewers::PlayResult startRefusal() const override { return refusal_; }
    TWebViewer* proxy() const { return proxy_.get(); }

private:
    WebViewerServices services_;
    std::unique_ptr<TWebViewer> proxy_;
    viewers::PlayResult refusal_ = viewers::PlayResult::ContentFailed;
};

void registerWebViewer(viewers::ContentMakers& makers, WebViewerServices services);

}  // namespace contents
