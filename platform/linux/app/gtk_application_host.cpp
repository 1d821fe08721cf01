/*
 * Wraps a single-instance GtkApplication. The constructor adds the --settings option and connects
 * the handlers, which reach the host through the data pointer. handle-local-options registers on
 * the session bus and, in the first instance only, passes the settings path to prepare. activate
 * and open build the window once through ensureWindow, which calls launch before presenting it,
 * and open then hands the URLs on.
 */
#include "platform/linux/app/gtk_application_host.h"

#include "platform/linux/app/application_folders.h"

namespace webshell {

GtkApplicationHost::GtkApplicationHost(Callbacks callbacks)
    : m_callbacks(std::move(callbacks))
    , m_application(adoptGRef(gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN)))
{
    GApplication* application = G_APPLICATION(m_application.get());
    // As a file-name option the path stays in file-name encoding, which the handler reads as the
    // byte string "^&ay".
    g_application_add_main_option(application, "settings", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
        "The installation's settings file", "FILE");
    m_handleLocalOptionsSignal = ScopedSignal(
        application, g_signal_connect(application, "handle-local-options", G_CALLBACK(handleLocalOptions), this));
    m_activateSignal = ScopedSignal(application, g_signal_connect(application, "activate", G_CALLBACK(activate), this));
    m_openSignal = ScopedSignal(application, g_signal_connect(application, "open", G_CALLBACK(open), this));
}

GtkApplicationHost::~GtkApplicationHost() = default;

int GtkApplicationHost::run(int argc, char** argv)
{
    return g_application_run(G_APPLICATION(m_application.get()), argc, argv);
}

gint GtkApplicationHost::handleLocalOptions(GApplication* application, GVariantDict* options, gpointer data)
{
    auto* self = static_cast<GtkApplicationHost*>(data);
    GUniqueOutPtr<GError> error;
    // Registering decides whether this process is the first instance or a remote one. A
    // non-negative return ends the process with that status, so without the bus it exits with 1.
    if (!g_application_register(application, nullptr, &error.outPtr())) {
        g_printerr("webshell: cannot register on the session bus: %s\n", error->message);
        return 1;
    }
    // A later instance only hands its URLs over; the settings are the
    // running instance's business.
    if (g_application_get_is_remote(application))
        return -1;

    const char* settingsPath = nullptr;
    g_variant_dict_lookup(options, "settings", "^&ay", &settingsPath);
    // An empty --settings value falls back to the default path, and prepare's return value is the
    // exit status or -1.
    return self->m_callbacks.prepare(settingsPath && *settingsPath ? settingsPath : defaultSettingsPath());
}

void GtkApplicationHost::activate(GApplication*, gpointer data)
{
    auto* self = static_cast<GtkApplicationHost*>(data);
    self->ensureWindow();
    gtk_window_present(self->m_window.window);
}

void GtkApplicationHost::open(GApplication*, GFile** files, gint count, const char*, gpointer data)
{
    auto* self = static_cast<GtkApplicationHost*>(data);
    // Opening URLs before any activation still builds the window, so launch always runs before
    // openURLs.
    self->ensureWindow();
    std::vector<std::string> urls;
    for (gint i = 0; i < count; ++i) {
        GUnique<char> uri(g_file_get_uri(files[i]));
        urls.emplace_back(uri.get());
    }
    self->m_callbacks.openURLs(urls);
}

void GtkApplicationHost::activeChanged(GObject* window, GParamSpec*, gpointer data)
{
    auto* self = static_cast<GtkApplicationHost*>(data);
    if (gtk_window_is_active(GTK_WINDOW(window)))
        self->m_callbacks.becameActive();
}

void GtkApplicationHost::ensureWindow()
{
    // The window is built and launch is called only once, however many activate or open signals
    // arrive.
    if (m_window.window)
        return;
    GtkWidget* window = gtk_application_window_new(m_application.get());
    gtk_window_set_title(GTK_WINDOW(window), "WebShell");
    gtk_window_set_default_size(GTK_WINDOW(window), kDefaultWidth, kDefaultHeight);

    GtkWidget* overlay = gtk_overlay_new();
    GtkWidget* content = gtk_fixed_new();
    // The content keeps the size it was laid out for; a smaller window shows
    // part of it rather than refusing to shrink (as the quit fade asks it to).
    GtkWidget* clip = gtk_scrolled_window_new();
    // With the EXTERNAL policy no scrollbars are shown, and the content may be larger than the
    // visible area.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(clip), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(clip), content);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), clip);
    gtk_window_set_child(GTK_WINDOW(window), overlay);

    m_window = HostWindow { m_application.get(), GTK_WINDOW(window), GTK_FIXED(content), GTK_OVERLAY(overlay),
        kDefaultWidth, kDefaultHeight };
    m_activeSignal
        = ScopedSignal(window, g_signal_connect(window, "notify::is-active", G_CALLBACK(activeChanged), this));
    m_callbacks.launch(m_window);
    gtk_window_present(GTK_WINDOW(window));
}

std::string defaultSettingsPath()
{
    GUnique<char> path(g_build_filename(applicationFolders().config.c_str(), "settings.ini", nullptr));
    return path.get();
}

} // namespace webshell
