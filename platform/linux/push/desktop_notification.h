#pragma once

#include "platform/push/push_payload.h"

#include <gio/gio.h>

namespace webshell {

// Shows a push notification on the desktop, as the system shows one on a
// phone: its title (the application's name when it has none) and its alert.
void showDesktopNotification(GApplication* application, const RemoteNotification& notification);

} // namespace webshell
