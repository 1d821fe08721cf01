#include "platform/linux/app/glib_main_loop.h"

#include <glib.h>

#include <memory>

namespace webshell {

namespace {

gboolean runTask(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

void GLibMainLoop::post(std::function<void()> task)
{
    // g_main_context_invoke_full() would run the task at once when called on
    // the main thread; an idle source keeps post() asynchronous everywhere.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), deleteTask);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void GLibMainLoop::postDelayed(std::chrono::milliseconds delay, std::function<void()> task)
{
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), runTask,
        new std::function<void()>(std::move(task)), deleteTask);
}

} // namespace webshell
