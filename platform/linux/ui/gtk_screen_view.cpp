#include "platform/linux/ui/gtk_screen_view.h"

#include "platform/linux/ui/webkit_web_view.h"

namespace webshell {

std::unique_ptr<WebView> GtkScreenView::createWebView(const Rect& frame)
{
    auto webView = std::make_unique<WebKitWebViewAdapter>(frame);
    // The screen's first load waits for the device's registration; its web
    // process comes up meanwhile.
    webView->startWebProcess();
    return webView;
}

void GtkScreenView::addSubview(WebView& webView)
{
    // Only web views made by createWebView() are added here.
    auto& adapter = static_cast<WebKitWebViewAdapter&>(webView);
    const Rect frame = adapter.frame();
    gtk_fixed_put(m_container, GTK_WIDGET(adapter.webView()), frame.x, frame.y);
}

} // namespace webshell
