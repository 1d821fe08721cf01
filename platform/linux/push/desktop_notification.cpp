/*
 * Builds a desktop notification from a decoded push and hands it to the GApplication to show. The
 * title comes from the push, then from the application's name, then is empty.
 */
#include "platform/linux/push/desktop_notification.h"

#include "platform/linux/glib_ref.h"

namespace webshell {

void showDesktopNotification(GApplication* application, const RemoteNotification& notification)
{
    const char* applicationName = g_get_application_name();
    // The null check is needed because a std::string cannot be built from a null pointer.
    const std::string title = notification.title.value_or(applicationName ? applicationName : std::string());
    auto desktopNotification = adoptGRef(g_notification_new(title.c_str()));
    g_notification_set_body(desktopNotification.get(), notification.alert.c_str());
    // No id: every push is a notification of its own.
    g_application_send_notification(application, nullptr, desktopNotification.get());
}

} // namespace webshell
