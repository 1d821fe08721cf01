// The start-up timeline: a library that bench/run preloads (LD_PRELOAD) into
// the measured program, the shell and its floor alike, so that neither
// carries benchmark code of its own. It stands between the program and the
// libraries it calls, notes when each start-up step begins and ends, and
// ends the process when the first page load has finished, printing
//   TIMELINE t_<step>=<ms> ...
// in the order the steps happened, each in milliseconds since the probe
// started the process (WEBSHELL_BENCH_START_NS, CLOCK_MONOTONIC). A step
// that happens more than once is noted each time, with a number behind its
// name. A failed page load ends the process with status 1.

#include "platform/linux/glib_ref.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <libsoup/soup.h>
#include <malloc.h>
#include <mosquitto.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

long long nowNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class Timeline {
public:
    Timeline()
    {
        const char* start = std::getenv("WEBSHELL_BENCH_START_NS");
        m_startNs = start ? std::atoll(start) : nowNanoseconds();
    }

    void note(std::string step)
    {
        const double ms = (nowNanoseconds() - m_startNs) / 1e6;
        std::lock_guard lock(m_mutex);
        const int count = ++m_counts[step];
        if (count > 1)
            step.append("_").append(std::to_string(count));
        m_steps.emplace_back(std::move(step), ms);
    }

    [[noreturn]] void printAndExit(int status)
    {
        std::string line = "TIMELINE";
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [step, ms] : m_steps) {
                char figure[32];
                std::snprintf(figure, sizeof figure, "=%.1f", ms);
                line += " t_" + step + figure;
            }
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        _exit(status);
    }

private:
    long long m_startNs = 0;
    std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::vector<std::pair<std::string, double>> m_steps;
};

Timeline& timeline()
{
    static Timeline instance;
    return instance;
}

// The next definition of a function in the libraries' search order: the one
// this library stands in front of.
template <typename Function> Function* next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Notes the step's begin, calls through, notes its end.
template <typename Function, typename... Arguments>
auto around(const char* name, const std::string& step, Arguments... arguments)
{
    timeline().note(step);
    struct EndNote {
        std::string step;
        ~EndNote() { timeline().note(step + "_end"); }
    } end { step };
    return next<Function>(name)(arguments...);
}

std::string programName(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    std::string name = slash ? slash + 1 : (path ? path : "unknown");
    for (char& c : name) {
        c = g_ascii_isalnum(c) ? g_ascii_tolower(c) : '_';
    }
    return name;
}

// With WEBSHELL_BENCH_SMAPS set, the process's memory map at the load's
// finish is copied to that file, and the heap's arenas to that file with
// ".malloc" behind its name, for bench/run memory-map.
void keepMemoryMap()
{
    const char* path = std::getenv("WEBSHELL_BENCH_SMAPS");
    if (!path)
        return;
    webshell::GUniqueOutPtr<char> contents;
    gsize length = 0;
    if (g_file_get_contents("/proc/self/smaps", &contents.outPtr(), &length, nullptr))
        g_file_set_contents(path, contents.get(), static_cast<gssize>(length), nullptr);
    // Where the heap's memory lies: one arena per thread that allocated.
    const std::string mallocPath = std::string(path) + ".malloc";
    if (FILE* file = std::fopen(mallocPath.c_str(), "w")) {
        malloc_info(0, file);
        std::fclose(file);
    }
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        timeline().note("load_started");
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    case WEBKIT_LOAD_COMMITTED:
        timeline().note("load_committed");
        break;
    case WEBKIT_LOAD_FINISHED:
        timeline().note("load_finished");
        keepMemoryMap();
        timeline().printAndExit(0);
    }
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer)
{
    std::fprintf(stderr, "startup-timeline: the load of %s failed: %s\n", uri, error ? error->message : "");
    timeline().note("load_failed");
    timeline().printAndExit(1);
}

} // namespace

// WebKit's processes inherit the environment; they have no use for this
// library, and the web process's sandbox could not even reach it.
__attribute__((constructor)) static void startTimeline()
{
    timeline().note("preloaded");
    unsetenv("LD_PRELOAD");
}

extern "C" {

gboolean g_application_register(GApplication* application, GCancellable* cancellable, GError** error)
{
    return around<decltype(g_application_register)>(
        "g_application_register", "application_register", application, cancellable, error);
}

void gtk_window_present(GtkWindow* window)
{
    around<decltype(gtk_window_present)>("gtk_window_present", "window_present", window);
}

GtkWidget* webkit_web_view_new()
{
    return around<decltype(webkit_web_view_new)>("webkit_web_view_new", "web_view_new");
}

void webkit_web_view_evaluate_javascript(WebKitWebView* view, const char* script, gssize length, const char* world,
    const char* sourceURI, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
{
    around<decltype(webkit_web_view_evaluate_javascript)>("webkit_web_view_evaluate_javascript", "script", view, script,
        length, world, sourceURI, cancellable, callback, data);
}

void webkit_web_view_load_uri(WebKitWebView* view, const char* uri)
{
    // The first web view asked to load a page is the one watched.
    static bool watching = false;
    if (!std::exchange(watching, true)) {
        g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
        g_signal_connect(view, "load-failed", G_CALLBACK(loadFailed), nullptr);
    }
    around<decltype(webkit_web_view_load_uri)>("webkit_web_view_load_uri", "load_uri", view, uri);
}

GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv, GError** error)
{
    return around<decltype(g_subprocess_launcher_spawnv)>(
        "g_subprocess_launcher_spawnv", "spawn_" + programName(argv ? argv[0] : nullptr), launcher, argv, error);
}

SecretService* secret_service_get_sync(SecretServiceFlags flags, GCancellable* cancellable, GError** error)
{
    return around<decltype(secret_service_get_sync)>(
        "secret_service_get_sync", "secret_service", flags, cancellable, error);
}

GList* secret_service_search_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
    SecretSearchFlags flags, GCancellable* cancellable, GError** error)
{
    return around<decltype(secret_service_search_sync)>(
        "secret_service_search_sync", "secret_search", service, schema, attributes, flags, cancellable, error);
}

gboolean secret_service_store_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
    const gchar* collection, const gchar* label, SecretValue* value, GCancellable* cancellable, GError** error)
{
    return around<decltype(secret_service_store_sync)>("secret_service_store_sync", "secret_store", service, schema,
        attributes, collection, label, value, cancellable, error);
}

void soup_session_send_async(SoupSession* session, SoupMessage* message, int priority, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer data)
{
    around<decltype(soup_session_send_async)>(
        "soup_session_send_async", "request_sent", session, message, priority, cancellable, callback, data);
}

GInputStream* soup_session_send_finish(SoupSession* session, GAsyncResult* result, GError** error)
{
    return around<decltype(soup_session_send_finish)>(
        "soup_session_send_finish", "answer_headers_read", session, result, error);
}

gboolean g_file_set_contents_full(
    const gchar* filename, const gchar* contents, gssize length, GFileSetContentsFlags flags, int mode, GError** error)
{
    return around<decltype(g_file_set_contents_full)>(
        "g_file_set_contents_full", "file_write", filename, contents, length, flags, mode, error);
}

// A JavaScript context in this process: WebKit makes one for the first
// script answer it hands over.
void* JSGlobalContextCreate(void* globalObjectClass)
{
    return around<void*(void*)>("JSGlobalContextCreate", "javascript_context", globalObjectClass);
}

int mosquitto_lib_init()
{
    return around<decltype(mosquitto_lib_init)>("mosquitto_lib_init", "push_library_init");
}

} // extern "C"
