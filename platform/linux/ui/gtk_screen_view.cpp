#include "platform/linux/ui/gtk_screen_view.h"

#include "platform/linux/ui/webkit_web_view.h"

namespace webshell {

std::unique_ptr<WebView> GtkScreenView::createWebView(const Rect& frame)
{
    return std::make_unique<WebKitWebViewAdapter>(frame);
}

void GtkScreenView::addSubview(WebView& webView)
{
    // Only web views made by createWebView() are added here.
    auto& adapter = static_cast<WebKitWebViewAdapter&>(webView);
    const Rect frame = adapter.frame();
    gtk_fixed_put(m_container, GTK_WIDGET(adapter.webView()), frame.x, frame.y);
}

} // namespace webshell
