#pragma once

#include "platform/linux/glib_ref.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace webshell {

// What the window gives the screen: the window itself, the container the
// screen's view fills, and the overlay layer above it.
struct HostWindow {
    GtkApplication* application = nullptr;
    GtkWindow* window = nullptr;
    GtkFixed* content = nullptr;
    GtkOverlay* overlay = nullptr;
    int width = 0;
    int height = 0;
};

// The single-instance GTK application: the first process owns the window;
// a later `webshell URL` hands its URLs to it over the session bus.
class GtkApplicationHost {
public:
    struct Callbacks {
        // In the first instance only, before anything is shown: checks the
        // options; returns an exit status to stop, or -1 to go on.
        std::function<int(const std::string& settingsPath)> prepare;
        // Once, when the first instance is activated or asked to open URLs.
        std::function<void(const HostWindow&)> launch;
        // URLs handed to the application, after launch.
        std::function<void(const std::vector<std::string>& urls)> openURLs;
        // Each time the window becomes the active window.
        std::function<void()> becameActive;
    };

    static constexpr char kApplicationId[] = "org.webshell.WebShell";
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    explicit GtkApplicationHost(Callbacks callbacks);
    ~GtkApplicationHost();

    GtkApplicationHost(const GtkApplicationHost&) = delete;
    GtkApplicationHost& operator=(const GtkApplicationHost&) = delete;

    int run(int argc, char** argv);

private:
    static gint handleLocalOptions(GApplication*, GVariantDict* options, gpointer data);
    static void activate(GApplication*, gpointer data);
    static void open(GApplication*, GFile** files, gint count, const char* hint, gpointer data);
    static void activeChanged(GObject* window, GParamSpec*, gpointer data);
    void ensureWindow();

    Callbacks m_callbacks;
    GRef<GtkApplication> m_application;
    HostWindow m_window;
    ScopedSignal m_handleLocalOptionsSignal;
    ScopedSignal m_activateSignal;
    ScopedSignal m_openSignal;
    ScopedSignal m_activeSignal;
};

// The settings file used when none is given: $XDG_CONFIG_HOME/webshell/settings.ini.
std::string defaultSettingsPath();

} // namespace webshell
