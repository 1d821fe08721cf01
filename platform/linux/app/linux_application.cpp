#include "platform/linux/app/linux_application.h"

#include "platform/app/console.h"
#include "platform/linux/app/url_opening.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace webshell {

namespace {

// Schemes that GIO opens by itself, with or without an application that
// declares them as x-scheme-handler.
constexpr std::array<std::string_view, 4> kSystemSchemes { "http", "https", "mailto", "file" };

// Unreserved, reserved and percent: the characters that RFC 3986 allows
// besides letters and digits.
constexpr char kURISymbols[] = "-._~:/?#[]@!$&'()*+,;=%";

constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";

bool schemeHasApplication(const std::string& scheme)
{
    return bool(adoptGRef(g_app_info_get_default_for_uri_scheme(scheme.c_str())));
}

void launchFinished(GObject*, GAsyncResult* result, gpointer)
{
    // Like the platform it stands in for, the shell does not look at the
    // outcome; finishing only releases the error.
    GUniqueOutPtr<GError> error;
    g_app_info_launch_default_for_uri_finish(result, &error.outPtr());
}

} // namespace

LinuxApplication::LinuxApplication(GApplication* application)
    : m_application(application)
{
}

bool LinuxApplication::formsURL(const std::string& text) const
{
    // GLib checks the structure and the percent escapes but lets through
    // characters that RFC 3986 has no place for (a space, for one), so those
    // are refused first.
    const bool onlyURICharacters = std::all_of(text.begin(), text.end(),
        [](char c) { return g_ascii_isalnum(c) || std::string_view(kURISymbols).find(c) != std::string_view::npos; });
    return onlyURICharacters && g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

void LinuxApplication::openURL(const std::string& url)
{
    const std::string scheme = urlScheme(url);
    switch (urlOpening(scheme, schemeHasApplication)) {
    case URLOpening::Open:
        break;
    case URLOpening::RefusedLocalContent:
        consoleLog("openUrl: not opened: a page may not open " + scheme + ": URLs, which show or run local content");
        return;
    case URLOpening::RefusedNoApplication:
        consoleLog("openUrl: not opened: no application takes " + scheme + ": URLs");
        return;
    }
    GRef<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default())
        context = adoptGRef(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    g_app_info_launch_default_for_uri_async(url.c_str(), context.get(), nullptr, launchFinished, nullptr);
}

bool LinuxApplication::canOpenURL(const std::string& url) const
{
    if (!formsURL(url))
        return false;
    const std::string scheme = urlScheme(url);
    if (scheme.empty())
        return false;
    for (const auto systemScheme : kSystemSchemes) {
        if (systemScheme == scheme)
            return true;
    }
    return schemeHasApplication(scheme);
}

void LinuxApplication::setApplicationIconBadgeNumber(int number)
{
    // Docks and panels that show counts listen for this signal; without a
    // session bus there is nobody to show a badge.
    GDBusConnection* connection = g_application_get_dbus_connection(m_application.get());
    const char* objectPath = g_application_get_dbus_object_path(m_application.get());
    const char* applicationId = g_application_get_application_id(m_application.get());
    if (!connection || !objectPath || !applicationId)
        return;

    const std::string appURI = std::string("application://") + applicationId + ".desktop";
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(number));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(number > 0));
    g_dbus_connection_emit_signal(connection, nullptr, objectPath, kLauncherEntryInterface, "Update",
        g_variant_new("(sa{sv})", appURI.c_str(), &properties), nullptr);
}

void LinuxApplication::setPasteboardString(const std::string& text)
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
}

void LinuxApplication::quit(int exitStatus)
{
    // The first request decides the status.
    if (!m_requestedExitStatus)
        m_requestedExitStatus = exitStatus;
    g_application_quit(m_application.get());
}

} // namespace webshell
