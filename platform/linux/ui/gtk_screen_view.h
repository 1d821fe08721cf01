#pragma once

#include "platform/ui/screen_view.h"

#include <gtk/gtk.h>

namespace webshell {

// The screen's view: a fixed-position container filling the window, whose
// size is the window's size when the screen loads.
class GtkScreenView final : public ScreenView {
public:
    GtkScreenView(GtkFixed* container, Rect frame)
        : m_container(container)
        , m_frame(frame)
    {
    }

    Rect frame() const override { return m_frame; }
    std::unique_ptr<WebView> createWebView(const Rect& frame) override;
    void addSubview(WebView& webView) override;

private:
    GtkFixed* m_container;
    Rect m_frame;
};

} // namespace webshell
