#pragma once

#include "platform/ui/web_view.h"

#include <memory>

namespace webshell {

// The screen's own view: the window's content, in which the web view sits.
class ScreenView {
public:
    virtual ~ScreenView() = default;

    virtual Rect frame() const = 0;
    virtual std::unique_ptr<WebView> createWebView(const Rect& frame) = 0;
    // Adds the web view as the top-most subview.
    virtual void addSubview(WebView& webView) = 0;
};

} // namespace webshell
